/*
 * Reads archives of the previous version into plain QV structures. The bytes are decoded as a
 * typed stream, or failing that as a keyed archive, and the root dictionary's resources and
 * projects are then decoded object by object. Each object is read through LegacyValues, which
 * hides whether its fields come in sequence or by key. The decoders check value kinds with small
 * helpers that turn null into an empty value. The first failure message is kept in m_error and any
 * failure aborts the whole read; noteType may also save newly seen resource types to the
 * preferences.
 */
#include "exchange/legacyarchive.h"

#include "platform/keyedunarchiver.h"
#include "platform/preferences.h"
#include "platform/typedstreamunarchiver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The values one legacy object wrote: in order for a sequential archive,
// by key for a keyed one (where a missing key reads as 0 or nil).
class LegacyValues
{
public:
    // keyed fixes the mode for the object's whole life. True looks fields up by name; false reads
    // them in order through m_reader and ignores the key.
    LegacyValues(const ArchiveObject &object, bool keyed)
        : m_object(object)
        , m_reader(object)
        , m_keyed(keyed)
    {
    }

    bool keyed() const { return m_keyed; }
    // A keyed object has no position, so it always reports being at its end.
    bool atEnd() const { return m_keyed || m_reader.atEnd(); }

    std::optional<ArchiveValue> object(const QString &key)
    {
        if (m_keyed)
            return m_object.field(key);
        return m_reader.readObject();
    }
    // "i", "c", "I": the integer kinds of both archives.
    std::optional<qint64> integer(const QString &key)
    {
        // In sequential mode the key is ignored and the next value must carry one of these
        // one-letter type codes. Callers must therefore ask for values in the order the writer
        // wrote them.
        const std::optional<ArchiveValue> v = next(key, "cCsSiIlLqQB");
        // Null passes this check, so a missing keyed field gives toInt() of null. Anything neither
        // null nor numeric is rejected.
        if (!v || (!v->isNull() && !v->isNumeric()))
            return std::nullopt;
        return v->toInt();
    }
    std::optional<double> real(const QString &key)
    {
        const std::optional<ArchiveValue> v = next(key, "fd");
        if (!v || (!v->isNull() && !v->isNumeric()))
            return std::nullopt;
        const double d = v->toDouble();
        // Infinities and NaN become 0.0 rather than a failure.
        return std::isfinite(d) ? d : 0.0;
    }
    std::optional<QString> selector(const QString &key)
    {
        // Only the ':' type code is accepted in sequence; a keyed field must be a string or null.
        const std::optional<ArchiveValue> v = next(key, ":");
        if (!v || (!v->isNull() && v->type() != ArchiveValue::Type::String))
            return std::nullopt;
        return v->toString();
    }

private:
    std::optional<ArchiveValue> next(const QString &key, QByteArrayView codes)
    {
        if (m_keyed)
            return m_object.field(key);
        const QByteArray type = m_reader.nextType();
        // Anything but a single matching code, including a type of several characters, makes the
        // read fail.
        if (type.size() != 1 || !codes.contains(type[0]))
            return std::nullopt;
        return m_reader.read(type);
    }

    const ArchiveObject &m_object;
    ArchiveValueReader m_reader;
    bool m_keyed;
};

// textOf, dateOf and colorOf share one rule: null gives an empty value, and any other wrong kind
// gives nullopt, which the callers report as a value of the wrong kind.
std::optional<QString> textOf(const ArchiveValue &value)
{
    if (value.isNull())
        return QString();
    if (value.type() != ArchiveValue::Type::String)
        return std::nullopt;
    return value.toString();
}

std::optional<CalendarDate> dateOf(const ArchiveValue &value)
{
    if (value.isNull())
        return CalendarDate();
    if (value.type() != ArchiveValue::Type::Date)
        return std::nullopt;
    return value.toDate();
}

// The outer optional says whether the value was acceptable, the inner one whether it held a color.
// Null gives an engaged outer optional that holds no color.
std::optional<std::optional<KPColor>> colorOf(const ArchiveValue &value)
{
    if (value.isNull())
        return std::optional<KPColor>();
    if (value.type() != ArchiveValue::Type::Color)
        return std::nullopt;
    return value.toColor();
}

// Attribute maps may hold more than a font and a paragraph style; anything
// else than a map is ignored, as the new project does not depend on them.
std::optional<KPTextAttributes> attributesOf(const ArchiveValue &value)
{
    return value.toTextAttributes();
}

// Keys of the old dictionaries are numbers (ids).
std::optional<qint64> idOf(const ArchiveValue &value)
{
    // Real keys are cut toward zero by the cast, so 42.9 gives 42. Values larger than 9.0e15 in
    // size, and values that are not finite, are refused.
    if (value.isNumeric()) {
        if (value.numberKind() == ArchiveValue::Type::Real) {
            const double d = value.toDouble();
            if (!std::isfinite(d) || std::abs(d) > 9.0e15)
                return std::nullopt;
            return qint64(d);
        }
        return value.toInt();
    }
    // A string key counts only when the whole string parses as a base-ten integer: "17" gives 17,
    // while "17a" is refused.
    if (value.type() == ArchiveValue::Type::String) {
        bool ok = false;
        const qint64 id = value.toString().toLongLong(&ok);
        if (ok)
            return id;
    }
    return std::nullopt;
}

int clampInt(qint64 v)
{
    // Example: 5000000000 becomes 2147483647, and a negative value below the int range becomes the
    // int minimum.
    return int(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// Keeps only the first message set since read() cleared m_error, and always returns false.
bool KPLegacyArchiveReader::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

void KPLegacyArchiveReader::noteType(const QString &type)
{
    if (!m_preferences)
        return;
    const QString key = QStringLiteral("types");
    // When the key is absent, the list starts from four default types, and that seeding alone
    // counts as a change to save.
    QVariantList types = m_preferences->arrayForKey(key);
    bool changed = false;
    if (!m_preferences->contains(key)) {
        types = {tr("human"), tr("vehicle"), tr("material"), tr("classroom")};
        changed = true;
    }
    bool known = false;
    for (const QVariant &t : std::as_const(types))
        known = known || t.toString() == type;
    // An empty type is never added, and a known type is matched by exact string comparison.
    if (!known && !type.isEmpty()) {
        types.append(type);
        changed = true;
    }
    // Preferences are written and synchronized only when the list changed, so an already known
    // type causes no write.
    if (changed) {
        m_preferences->setObject(key, types);
        m_preferences->synchronize();
    }
}

std::optional<QVResource> KPLegacyArchiveReader::resource(const ArchiveValue &value)
{
    const ArchiveObjectPtr o = value.object();
    if (!o || !o->isCustom()) {
        fail(tr("a resource is not a resource object"));
        return std::nullopt;
    }
    // An object with named fields is read as keyed; one without is read in sequence, so the order
    // of the reads below must match the file's field order.
    LegacyValues v(*o, !o->fields().isEmpty());
    QVResource r;
    const auto version = v.integer(QStringLiteral("version"));
    const auto name = v.object(QStringLiteral("name"));
    const auto attributes = v.object(QStringLiteral("name attributes"));
    const auto color = v.object(QStringLiteral("box color"));
    const auto anonymous = v.integer(QStringLiteral("anonymous"));
    const auto cost = v.real(QStringLiteral("cost"));
    // Missing or misfitting fields fail here; values of the wrong kind inside them fail just
    // below, with a different message.
    if (!version || !name || !attributes || !color || !anonymous || !cost) {
        fail(tr("a resource cannot be read"));
        return std::nullopt;
    }
    r.version = clampInt(*version);
    const auto text = textOf(*name);
    const auto boxColor = colorOf(*color);
    if (!text || !boxColor) {
        fail(tr("a resource holds a value of the wrong kind"));
        return std::nullopt;
    }
    r.name = *text;
    r.nameAttributes = attributesOf(*attributes);
    r.boxColor = *boxColor;
    r.anonymous = *anonymous != 0;
    r.cost = *cost;
    // The type field exists from version 12 on. Earlier resources get the translated "human" type
    // without touching the preferences.
    if (r.version >= 12) {
        const auto type = v.object(QStringLiteral("type"));
        const auto typeText = type ? textOf(*type) : std::nullopt;
        if (!typeText) {
            fail(tr("a resource's type cannot be read"));
            return std::nullopt;
        }
        r.type = *typeText;
        noteType(r.type);
    } else {
        r.type = tr("human");
    }
    return r;
}

std::optional<QVTask> KPLegacyArchiveReader::task(const ArchiveValue &value)
{
    const ArchiveObjectPtr o = value.object();
    if (!o || !o->isCustom()) {
        fail(tr("a task is not a task object"));
        return std::nullopt;
    }
    LegacyValues v(*o, !o->fields().isEmpty());
    QVTask t;
    const auto version = v.integer(QStringLiteral("version"));
    const auto name = v.object(QStringLiteral("name"));
    const auto resourceId = v.object(QStringLiteral("resource id"));
    const auto earliest = v.object(QStringLiteral("earliest begin date"));
    const auto latest = v.object(QStringLiteral("latest end date"));
    const auto duration = v.real(QStringLiteral("duration"));
    const auto attributes = v.object(QStringLiteral("name attributes"));
    const auto notes = v.object(QStringLiteral("notes"));
    const auto color = v.object(QStringLiteral("box color"));
    const auto completion = v.integer(QStringLiteral("percentage completed"));
    if (!version || !name || !resourceId || !earliest || !latest || !duration || !attributes ||
        !notes || !color || !completion) {
        fail(tr("a task cannot be read"));
        return std::nullopt;
    }
    t.version = clampInt(*version);
    const auto nameText = textOf(*name);
    const auto notesText = textOf(*notes);
    const auto begin = dateOf(*earliest);
    const auto end = dateOf(*latest);
    const auto boxColor = colorOf(*color);
    // A null resource id means no resource and becomes 0. Otherwise idOf decides, so both "5" and
    // 5.0 give 5.
    const auto id = resourceId->isNull() ? std::optional<qint64>(0) : idOf(*resourceId);
    if (!nameText || !notesText || !begin || !end || !boxColor || !id) {
        fail(tr("a task holds a value of the wrong kind"));
        return std::nullopt;
    }
    t.name = *nameText;
    t.resourceId = *id;
    t.earliestBeginDate = *begin;
    t.latestEndDate = *end;
    t.duration = *duration;
    t.nameAttributes = attributesOf(*attributes);
    t.notes = *notesText;
    t.boxColor = *boxColor;
    // The percentage is clamped only to the int range, not to 0..100.
    t.completionPercentage = clampInt(*completion);
    // The lock field exists from version 11 on; older tasks leave locked as QVTask initializes it.
    if (t.version >= 11) {
        const auto locked = v.integer(QStringLiteral("locked"));
        if (!locked) {
            fail(tr("a task's lock cannot be read"));
            return std::nullopt;
        }
        t.locked = *locked != 0;
    }
    return t;
}

std::optional<QVDependence> KPLegacyArchiveReader::dependence(const ArchiveValue &value)
{
    const ArchiveObjectPtr o = value.object();
    if (!o || !o->isCustom()) {
        fail(tr("a link is not a link object"));
        return std::nullopt;
    }
    LegacyValues v(*o, !o->fields().isEmpty());
    QVDependence d;
    const auto version = v.integer(QStringLiteral("version"));
    const auto preceding = v.object(QStringLiteral("preceding task id"));
    const auto following = v.object(QStringLiteral("following task id"));
    if (!version || !preceding || !following) {
        fail(tr("a link cannot be read"));
        return std::nullopt;
    }
    d.version = clampInt(*version);
    // An id that is missing or no number names no task: the link is skipped.
    d.precedingTaskId = idOf(*preceding);
    d.followingTaskId = idOf(*following);
    // The delay comes last and is not carried over; older writers may have
    // left it out of keyed archives.
    if (const auto delay = v.real(QStringLiteral("delay")))
        d.delay = *delay;
    return d;
}

template<typename T, typename Decode>
std::optional<QVOrderedMutableDictionary<T>>
KPLegacyArchiveReader::orderedDictionary(const ArchiveValue &value, Decode decode)
{
    QVOrderedMutableDictionary<T> result;
    // A null value stands for an empty dictionary, with version and selector left as
    // QVOrderedMutableDictionary initializes them.
    if (value.isNull())
        return result;
    const ArchiveObjectPtr o = value.object();
    if (!o || !o->isCustom()) {
        fail(tr("an ordered dictionary is not one"));
        return std::nullopt;
    }
    ArchiveValue dictionary;
    std::optional<QString> selector;
    if (!o->fields().isEmpty()) {
        // Keyed: the version by its key, the dictionary and the method name
        // under whatever keys the writer chose.
        result.version = clampInt(o->field(u"version").toInt());
        // Among the fields, the first that holds a dictionary becomes the dictionary and the first
        // string becomes the selector, in the order fields() yields them; the version field is a
        // number, so it is picked up by neither.
        for (const auto &[key, field] : o->fields()) {
            const ArchiveObjectPtr inner = field.object();
            if (dictionary.isNull() && inner && inner->isDictionary())
                dictionary = field;
            else if (!selector && field.type() == ArchiveValue::Type::String)
                selector = field.toString();
        }
    } else {
        // Sequential form: version, dictionary and selector, in that order, all required.
        LegacyValues v(*o, false);
        const auto version = v.integer({});
        const auto dict = v.object({});
        selector = v.selector({});
        if (!version || !dict || !selector) {
            fail(tr("an ordered dictionary cannot be read"));
            return std::nullopt;
        }
        result.version = clampInt(*version);
        dictionary = *dict;
    }
    result.selector = selector.value_or(QString());
    const ArchiveObjectPtr dict = dictionary.object();
    // The dictionary slot may be null, meaning no entries, but must not hold anything else.
    if (!dictionary.isNull() && (!dict || !dict->isDictionary())) {
        fail(tr("an ordered dictionary holds no dictionary"));
        return std::nullopt;
    }
    if (dict) {
        // Entries keep the order entries() gives. A key that idOf cannot read is skipped, while an
        // item that fails to decode fails the whole dictionary.
        for (const auto &[key, item] : dict->entries()) {
            const std::optional<qint64> id = idOf(key);
            if (!id)
                continue; // an entry no id can name
            std::optional<T> decoded = decode(item);
            if (!decoded)
                return std::nullopt;
            result.ordered.append({*id, std::move(*decoded)});
        }
    }
    return result;
}

std::optional<QVProject> KPLegacyArchiveReader::project(const ArchiveValue &value)
{
    const ArchiveObjectPtr o = value.object();
    if (!o || !o->isCustom()) {
        fail(tr("a project is not a project object"));
        return std::nullopt;
    }
    LegacyValues v(*o, !o->fields().isEmpty());
    QVProject p;
    // Thirteen values are fetched, in the order a sequential archive stores them, before any is
    // checked.
    const auto version = v.integer(QStringLiteral("version"));
    const auto displayed = v.integer(QStringLiteral("displayed"));
    const auto name = v.object(QStringLiteral("name"));
    const auto resources = v.object(QStringLiteral("resources array"));
    const auto tasks = v.object(QStringLiteral("tasks array"));
    const auto dependencies = v.object(QStringLiteral("dependencies array"));
    const auto color = v.object(QStringLiteral("box color"));
    const auto nameAttributes = v.object(QStringLiteral("name attributes"));
    const auto descriptionAttributes = v.object(QStringLiteral("description attributes"));
    const auto begin = v.object(QStringLiteral("begin date"));
    const auto deadline = v.object(QStringLiteral("deadline"));
    const auto secured = v.integer(QStringLiteral("secured"));
    const auto hash = v.integer(QStringLiteral("password hash"));
    if (!version || !displayed || !name || !resources || !tasks || !dependencies || !color ||
        !nameAttributes || !descriptionAttributes || !begin || !deadline || !secured || !hash) {
        fail(tr("a project cannot be read"));
        return std::nullopt;
    }
    const auto nameText = textOf(*name);
    const auto boxColor = colorOf(*color);
    const auto beginDate = dateOf(*begin);
    const auto deadlineDate = dateOf(*deadline);
    if (!nameText || !boxColor || !beginDate || !deadlineDate) {
        fail(tr("a project holds a value of the wrong kind"));
        return std::nullopt;
    }
    p.version = clampInt(*version);
    p.displayed = *displayed != 0;
    p.name = *nameText;
    p.boxColor = *boxColor;
    p.nameAttributes = attributesOf(*nameAttributes);
    p.descriptionAttributes = attributesOf(*descriptionAttributes);
    p.beginDate = *beginDate;
    p.deadline = *deadlineDate;
    p.secured = *secured != 0;
    // The cast keeps the low 32 bits of the stored integer.
    p.passwordHash = quint32(*hash);

    // Items of the resource id list that are not ids are dropped silently. Only a value that is
    // neither a list nor null fails.
    if (const ArchiveObjectPtr ids = resources->object(); ids && ids->isArray()) {
        for (const ArchiveValue &id : ids->items()) {
            if (const auto n = idOf(id))
                p.impliedResourcesArray.append(*n);
        }
    } else if (!resources->isNull()) {
        fail(tr("a project's resource list is no list"));
        return std::nullopt;
    }
    auto ordered =
        orderedDictionary<QVTask>(*tasks, [this](const ArchiveValue &t) { return task(t); });
    if (!ordered)
        return std::nullopt;
    p.tasksArray = std::move(*ordered);
    // Example with begin dates: the 3rd, none and the 5th sort to the 5th, the 3rd, none. Equal
    // dates keep their file order because the sort is stable.
    if (p.tasksArray.selector == QStringView(kTaskCompare)) {
        // Later begin dates first; tasks without a date last.
        std::stable_sort(p.tasksArray.ordered.begin(), p.tasksArray.ordered.end(),
                         [](const auto &a, const auto &b) {
                             const CalendarDate &da = a.second.earliestBeginDate;
                             const CalendarDate &db = b.second.earliestBeginDate;
                             if (da.isValid() != db.isValid())
                                 return da.isValid();
                             return da.isValid() && db < da;
                         });
    }
    if (const ArchiveObjectPtr list = dependencies->object(); list && list->isArray()) {
        // One unreadable link fails the whole project, whereas an unreadable id inside a link only
        // leaves that id empty.
        for (const ArchiveValue &item : list->items()) {
            const auto d = dependence(item);
            if (!d)
                return std::nullopt;
            p.dependenciesArray.append(*d);
        }
    } else if (!dependencies->isNull()) {
        fail(tr("a project's link list is no list"));
        return std::nullopt;
    }
    return p;
}

std::optional<KPLegacyArchive> KPLegacyArchiveReader::read(const QByteArray &data)
{
    // Cleared first, so the message left after this read belongs to it.
    m_error.clear();
    KPResult<ArchiveValue> root = TypedStreamUnarchiver::unarchive(data);
    if (!root) {
        // The old classes could also be archived with keys.
        KPResult<ArchiveValue> keyed = KeyedUnarchiver::unarchive(data);
        if (!keyed) {
            // The reported reason follows the data's shape: the typed-stream error when the bytes
            // look like a typed stream, otherwise the keyed error.
            fail(tr("the file is not an archive of the previous version (%1)")
                     .arg(TypedStreamUnarchiver::looksLikeTypedStream(data) ? root.error()
                                                                            : keyed.error()));
            return std::nullopt;
        }
        root = std::move(keyed);
    }
    const ArchiveObjectPtr dict = root->object();
    // The root must be a dictionary holding "projects array"; the resources are taken from its
    // "resources array" entry.
    if (!dict || !dict->isDictionary() || !dict->contains(u"projects array")) {
        fail(tr("the file holds no projects of the previous version"));
        return std::nullopt;
    }
    KPLegacyArchive archive;
    // Resources are decoded before projects, so a bad resource reports its error even when the
    // projects would also fail.
    const auto resources = orderedDictionary<QVResource>(
        dict->value(u"resources array"), [this](const ArchiveValue &r) { return resource(r); });
    if (!resources)
        return std::nullopt;
    archive.resources = *resources;
    // Sorted by name, ignoring case, when the stored selector names the resource comparison. The
    // stable sort keeps file order among equal names.
    if (archive.resources.selector == QStringView(kResourceCompare)) {
        std::stable_sort(archive.resources.ordered.begin(), archive.resources.ordered.end(),
                         [](const auto &a, const auto &b) {
                             return a.second.name.compare(b.second.name, Qt::CaseInsensitive) < 0;
                         });
    }
    const ArchiveObjectPtr projects = dict->value(u"projects array").object();
    if (!projects || !projects->isArray()) {
        fail(tr("the file's project list is no list"));
        return std::nullopt;
    }
    // Projects are decoded in list order, and one failure discards the whole archive, with m_error
    // holding the first reason.
    for (const ArchiveValue &item : projects->items()) {
        std::optional<QVProject> p = project(item);
        if (!p)
            return std::nullopt;
        archive.projects.append(std::move(*p));
    }
    return archive;
}

/*
 * Decodes NSKeyedArchiver property lists into ArchiveValue trees, taking binary lists directly and
 * XML lists after libplist converts them to binary form. KeyedDecoder::open validates the top
 * dictionary and maps each $objects entry to a Slot. root() then follows the root UID through
 * decode, which caches every entry and recurses into archived objects through decodeObject,
 * decodeFields, decodeField and decodeReferences. Known value classes such as strings, data,
 * dates, colours, geometry, images and null become plain values. Back edges to objects still being
 * read become weak references, and nesting depth, chain height and inline list size are bounded;
 * the first error message is what KeyedUnarchiver reports.
 */
#include "platform/keyedunarchiver.h"

#include "platform/archiveformats.h"
#include "platform/binaryplistreader.h"
#include "platform/keyedbinaryplist.h"
#include "platform/keyedplistcheck.h"

#include <QHash>
#include <QTimeZone>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Keyed archives nest a handful of levels; the object graph goes through UIDs.
// Also the limit for lists written inside fields.
constexpr int kMaxPlistDepth = 32;
// Inputs over 1 GiB (1 << 30 bytes) are refused in open, which also keeps the size within the
// uint32_t length passed to plist_from_memory.
constexpr qsizetype kMaxDataSize = 1 << 30;

// The archived classes this decoder turns into plain values or containers; None marks any other
// class, which stays a custom object with its fields.
enum class Known
{
    None,
    String,
    Data,
    Array,
    Dictionary,
    Date,
    Color,
    Value,
    Null,
    Image
};

// Walks the class chain from the object's own class to its ancestors and returns the first name
// found in the table, so a subclass inherits its base's handling: a chain MyList, NSMutableArray,
// NSArray, NSObject yields Array. A chain with no listed name gives None.
Known knownClass(const QList<ArchiveClass> &chain)
{
    static const QHash<QString, Known> known{
        {QStringLiteral("NSString"), Known::String},
        {QStringLiteral("NSMutableString"), Known::String},
        {QStringLiteral("NSData"), Known::Data},
        {QStringLiteral("NSMutableData"), Known::Data},
        {QStringLiteral("NSArray"), Known::Array},
        {QStringLiteral("NSMutableArray"), Known::Array},
        {QStringLiteral("NSSet"), Known::Array},
        {QStringLiteral("NSMutableSet"), Known::Array},
        {QStringLiteral("NSOrderedSet"), Known::Array},
        {QStringLiteral("NSMutableOrderedSet"), Known::Array},
        {QStringLiteral("NSDictionary"), Known::Dictionary},
        {QStringLiteral("NSMutableDictionary"), Known::Dictionary},
        {QStringLiteral("NSDate"), Known::Date},
        {QStringLiteral("NSCalendarDate"), Known::Date},
        {QStringLiteral("NSColor"), Known::Color},
        {QStringLiteral("NSValue"), Known::Value},
        {QStringLiteral("NSNull"), Known::Null},
        {QStringLiteral("NSImage"), Known::Image},
    };
    for (const ArchiveClass &c : chain) {
        const auto it = known.constFind(c.name);
        if (it != known.constEnd())
            return *it;
    }
    return Known::None;
}

// Cached per class record in KeyedDecoder::classOf, so objects that share a $class reference share
// one entry.
struct ClassInfo
{
    QList<ArchiveClass> chain;
    Known known = Known::None;
    // Taken from the object's own class name only, not from its ancestors; strings and data built
    // from the object carry it.
    bool isMutable = false; // an NSMutable... class
};

// The first of the keys present: the named key, else the generated one that
// other writers use ("$0"...).
ArchiveValue fieldOf(const ArchiveObject &o, QStringView key, QStringView fallback = {})
{
    if (o.hasField(key))
        return o.field(key);
    // With no fallback key the result is a null ArchiveValue.
    return fallback.isEmpty() ? ArchiveValue() : o.field(fallback);
}

// Accepts finite intervals under 1e14 seconds in magnitude; NaN, infinities and larger values make
// dateFrom give up, leaving the date object as written.
bool plausibleInterval(double t)
{
    return std::isfinite(t) && std::abs(t) < 1e14;
}

std::optional<ArchiveValue> colorFrom(const ArchiveObject &o)
{
    // unit maps NaN to 0 and clamps every component into [0, 1], so 1.7 becomes 1 and -0.2 becomes
    // 0.
    auto unit = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
    auto components = [&](QStringView key) {
        return archiveParseColorComponents(o.field(key).toData());
    };
    // When NSColorSpace is absent the space is guessed from the fields present: NSRGB gives 1,
    // otherwise NSWhite gives 3, otherwise 0, which falls to the default branch and yields no
    // colour.
    qint64 space = o.field(u"NSColorSpace").toInt();
    if (!o.hasField(u"NSColorSpace"))
        space = o.hasField(u"NSRGB") ? 1 : o.hasField(u"NSWhite") ? 3 : 0;
    QList<double> c;
    switch (space) {
    // Spaces 1 and 2 read red, green and blue from NSRGB, falling back to NSComponents when NSRGB
    // parses to fewer than three numbers; a fourth number is alpha, else alpha is 1.
    case 1:
    case 2:
        c = components(u"NSRGB");
        if (c.size() < 3)
            c = components(u"NSComponents");
        if (c.size() < 3)
            return std::nullopt;
        return ArchiveValue::color(
            {unit(c[0]), unit(c[1]), unit(c[2]), c.size() > 3 ? unit(c[3]) : 1.0});
    // Spaces 3 and 4 are grey: the first number is copied into all three channels and a second
    // one, if any, is alpha.
    case 3:
    case 4:
        c = components(u"NSWhite");
        if (c.isEmpty())
            return std::nullopt;
        return ArchiveValue::color(
            {unit(c[0]), unit(c[0]), unit(c[0]), c.size() > 1 ? unit(c[1]) : 1.0});
    // Space 5 converts CMYK to RGB as (1 - c)(1 - k) per channel: c = 0.2 with k = 0.5 gives red
    // 0.8 × 0.5 = 0.4. Both key spellings NSCMYK and NSCYMK are tried; a fifth number is alpha.
    case 5: {
        c = components(u"NSCMYK");
        if (c.size() < 4)
            c = components(u"NSCYMK");
        if (c.size() < 4)
            return std::nullopt;
        const double k = unit(c[3]);
        return ArchiveValue::color({(1 - unit(c[0])) * (1 - k), (1 - unit(c[1])) * (1 - k),
                                    (1 - unit(c[2])) * (1 - k), c.size() > 4 ? unit(c[4]) : 1.0});
    }
    // Space 6 takes the colour from the nested NSColor field and otherwise yields a default
    // KPColor, so this case never returns nullopt.
    case 6:
        if (const auto fallback = o.field(u"NSColor").toColor())
            return ArchiveValue::color(*fallback);
        return ArchiveValue::color(KPColor{});
    // Any other space returns nullopt, and decodeObject then keeps the colour as a custom object.
    default:
        return std::nullopt;
    }
}

// NS.special selects point (1), size (2) or rect (3); another selector, or a field that does not
// convert, gives nullopt so the NSValue stays a custom object.
std::optional<ArchiveValue> geometryFrom(const ArchiveObject &o)
{
    switch (o.field(u"NS.special").toInt()) {
    case 1:
        if (const auto p = o.field(u"NS.pointval").toPoint())
            return ArchiveValue::point(*p);
        break;
    case 2:
        if (const auto s = o.field(u"NS.sizeval").toSize())
            return ArchiveValue::size(*s);
        break;
    case 3:
        if (const auto r = o.field(u"NS.rectval").toRect())
            return ArchiveValue::rect(*r);
        break;
    default:
        break;
    }
    return std::nullopt;
}

ArchiveValue imageFrom(const ArchiveObject &o)
{
    // NSSize is applied only when both sides lie in [0, 1e6); the int conversion truncates, so a
    // width of 12.9 becomes 12. Otherwise width and height keep KPImage's defaults.
    KPImage image;
    if (const auto size = o.field(u"NSSize").toSize(); size && size->width() >= 0 &&
                                                       size->width() < 1e6 && size->height() >= 0 &&
                                                       size->height() < 1e6) {
        image.width = int(size->width());
        image.height = int(size->height());
    }
    // NSReps: a list holding lists of 0 and the representations.
    auto bitmap = [](const ArchiveValue &rep) -> std::optional<QByteArray> {
        if (rep.type() == ArchiveValue::Type::Data)
            return rep.toData();
        if (const ArchiveObjectPtr r = rep.object();
            r && r->isCustom() &&
            r->field(u"NSTIFFRepresentation").type() == ArchiveValue::Type::Data)
            return r->field(u"NSTIFFRepresentation").toData();
        return std::nullopt;
    };
    if (const ArchiveObjectPtr reps = o.field(u"NSReps").object(); reps && reps->isArray()) {
        // Each entry is tried as a representation itself or, when it is an array, through its
        // items; the first bitmap found ends the search. With no NSReps or no bitmap the image is
        // returned without data.
        for (const ArchiveValue &entry : reps->items()) {
            QList<ArchiveValue> candidates{entry};
            if (const ArchiveObjectPtr list = entry.object(); list && list->isArray())
                candidates = list->items();
            for (const ArchiveValue &rep : candidates) {
                if (const auto bytes = bitmap(rep)) {
                    image.data = *bytes;
                    return ArchiveValue::image(image);
                }
            }
        }
    }
    return ArchiveValue::image(image);
}

} // namespace

// open must succeed before root is called, since root reads m_top and the slots that open fills.
class KeyedDecoder
{
public:
    // Returns false with error() set unless the data is an NSKeyedArchiver archive with $version
    // 100000, an $objects array and a $top dictionary.
    bool open(const QByteArray &data);
    // Decodes the object named by $top's root entry; nullopt means error() holds the reason.
    std::optional<ArchiveValue> root();
    // Fields of the root object to read; empty reads them all.
    void setRootFields(const QStringList &fields) { m_rootFields = fields; }
    // Holds only the first failure reported through fail, prefixed "keyed archive: ".
    QString error() const { return m_error; }

private:
    using Object = BinaryPlistReader::Object;
    using Type = BinaryPlistReader::Type;

    // Key strings are classified once in keyAt, so lookups of $class, NS.objects, NS.keys and
    // NS.string compare an enum instead of text.
    enum class KeyKind : quint8
    {
        Other,
        Class,
        Objects,
        Keys,
        String
    };
    struct Key
    {
        QString name; // "$$" unescaped
        KeyKind kind = KeyKind::Other;
    };

    // Only the first message is kept, so later reports while unwinding leave it unchanged;
    // returning nullopt lets it end any optional-returning step.
    std::nullopt_t fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("keyed archive: ") + message;
        return std::nullopt;
    }
    // The bool-returning form of fail, for steps that report success as true.
    bool refuse(const QString &message)
    {
        fail(message);
        return false;
    }
    // Reports a property-list object the reader could not parse, using the reader's problem text
    // when it gives one.
    std::nullopt_t damaged(quint64 object, const Object &o)
    {
        return fail(QStringLiteral("property-list object %1: %2")
                        .arg(object)
                        .arg(QLatin1StringView(o.problem ? o.problem : "damaged")));
    }
    // Linear scan comparing each key's text with key; returns the value's object index, or nullopt
    // when absent.
    std::optional<quint64> find(const Object &dictionary, QLatin1StringView key) const;
    // Same scan, but matching the KeyKind cached by keyAt, so repeated lookups of $class or
    // NS.objects avoid string comparison.
    std::optional<quint64> find(const Object &dictionary, KeyKind kind);
    const Key *keyAt(quint64 object);
    // Gets the $objects index from a UID, or from the single-entry {CF$UID: integer} dictionary of
    // XML lists.
    std::optional<quint64> reference(const Object &o) const;
    // Rejects heights above kArchiveMaxDepth and otherwise raises the height recorded for the
    // object currently being read.
    bool owns(int height);
    std::optional<ArchiveValue> decode(quint64 index, int depth);
    std::optional<ArchiveValue> decodeObject(quint64 index, const Object &dictionary, int depth);
    std::optional<ArchiveValue> decodeField(quint64 object, int depth, int listDepth);
    bool decodeFields(const Object &dictionary, ArchiveObject &object, int depth);
    bool decodeReferences(std::optional<quint64> list, QList<ArchiveValue> &out, int depth);
    const ClassInfo *classOf(const Object &dictionary);
    std::optional<ArchiveValue> dateFrom(const ArchiveObject &o);
    ArchiveValue plainDate(double secs) const;

    // The view opened by m_plist points into these bytes when the input was XML.
    QByteArray m_converted; // XML input in binary form
    BinaryPlistReader m_plist;
    // The $top dictionary, whose root entry root() follows.
    Object m_top;
    // Slot states: Unread until decode first reaches the entry, Reading while a dictionary's
    // members are decoded, Read once its value is cached.
    enum : quint8
    {
        Unread,
        Reading,
        Read
    };
    // One per entry of $objects, together: each reference looks at all.
    struct Slot
    {
        quint64 object = 0; // the property-list object
        // Read objects; arrays, dictionaries and custom objects being read
        // hold themselves here, for the edges back to them.
        ArchiveValue value;
        int height = 0; // objects: the longest chain of owned objects from it
        quint8 state = Unread;
    };
    // Sized once in open to the $objects count and never resized, so references to slots stay
    // valid during recursion.
    std::vector<Slot> m_slots;
    // A stack: decode pushes 0 before reading a dictionary, owns raises the top entry to the
    // tallest height among the objects it receives, and the dictionary's height is that plus one.
    std::vector<int> m_tallest;       // per object being read: its tallest owned object
    // Filled by classOf, keyed by the $objects index of the class record.
    std::vector<qint32> m_classSlots; // per $objects index: into m_classes, -1 unread
    // A deque so that ClassInfo pointers handed out by classOf survive later insertions.
    std::deque<ClassInfo> m_classes;
    // Non-string keys are never cached and stay -1.
    std::vector<qint32> m_keySlots; // per property-list object: into m_keys, -1 unread
    std::deque<Key> m_keys;         // stable: callers hold a key while reading deeper
    // Caches, per zone name, the resolved QTimeZone and the dates already placed in it.
    struct Zone
    {
        QTimeZone zone;
        QHash<quint64, CalendarDate> dates; // by the bits of the archived interval
    };
    QHash<QString, Zone> m_zones;
    // Zone for plain property-list dates, which carry no zone of their own.
    QTimeZone m_systemZone = QTimeZone::systemTimeZone();
    quint64 m_listBudget = 0; // items of lists inside fields still allowed
    QStringList m_rootFields;
    QString m_error;
};

bool KeyedDecoder::open(const QByteArray &data)
{
    if (data.isEmpty())
        return refuse(QStringLiteral("empty data"));
    if (data.size() > kMaxDataSize)
        return refuse(QStringLiteral("data too large"));
    QByteArrayView bytes = data;
    // Binary lists are recognised by their "bplist00" magic; anything else is treated as XML.
    if (!bytes.startsWith("bplist00")) {
        // XML archives are rare and small: libplist parses them (after a
        // check that keeps its recursion shallow) and the binary form of
        // its tree is read like any other.
        if (const KPResult<void> checked = keyedPlistStructureOk(data, kMaxPlistDepth); !checked)
            return refuse(checked.error());
        // plist starts null, so a failed parse is seen as no tree.
        plist_t plist = nullptr;
        plist_from_memory(data.constData(), uint32_t(data.size()), &plist);
        if (!plist)
            return refuse(QStringLiteral("not a property list"));
        m_converted = keyedBinaryPlist(plist);
        // The libplist tree is freed right after conversion; only m_converted is read from here
        // on.
        plist_free(plist);
        if (m_converted.isEmpty())
            return refuse(QStringLiteral("not a property list"));
        bytes = m_converted;
    }
    if (!m_plist.open(bytes))
        return refuse(m_plist.error());
    // Lists inside fields are not shared by the writers we know: their
    // items fit in the data many times over.
    m_listBudget = 4 * quint64(bytes.size()) + 4096;
    // Key slots are indexed by property-list object, not by $objects entry, because dictionary
    // keys are plain strings that dictionaries refer to directly.
    m_keySlots.assign(m_plist.objectCount(), -1);

    // The top object must be a dictionary holding $archiver, $version, $objects and $top; each is
    // checked in turn and a failure names the missing part.
    const Object top = m_plist.object(m_plist.topObject());
    if (top.type != Type::Dictionary)
        return refuse(QStringLiteral("not a keyed archive"));
    const auto archiver = find(top, QLatin1StringView("$archiver"));
    if (!archiver ||
        !m_plist.equals(m_plist.object(*archiver), QLatin1StringView("NSKeyedArchiver")))
        return refuse(QStringLiteral("not a keyed archive ($archiver)"));
    const auto version = find(top, QLatin1StringView("$version"));
    const Object v = version ? m_plist.object(*version) : Object();
    // Only an integer $version of 100000 passes.
    if (v.type != Type::Integer || v.integer != 100000)
        return refuse(QStringLiteral("unsupported $version"));
    const auto objects = find(top, QLatin1StringView("$objects"));
    const auto topDictionary = find(top, QLatin1StringView("$top"));
    const Object list = objects ? m_plist.object(*objects) : Object();
    m_top = topDictionary ? m_plist.object(*topDictionary) : Object();
    if (list.type != Type::Array || m_top.type != Type::Dictionary)
        return refuse(QStringLiteral("no $objects or $top"));
    // Each slot records the property-list object for its $objects entry; an entry the reader
    // cannot resolve fails the open.
    m_slots.resize(list.count);
    for (quint64 i = 0; i < list.count; ++i) {
        const auto object = m_plist.item(list, i);
        if (!object)
            return refuse(QStringLiteral("$objects refers beyond the property list"));
        m_slots[i].object = *object;
    }
    // Class slots parallel the object slots because $class references are $objects indices.
    m_classSlots.assign(m_slots.size(), -1);
    return true;
}

std::optional<ArchiveValue> KeyedDecoder::root()
{
    // $top's root entry must be a reference; decode starts at depth 0, the only depth decodeFields
    // treats as the root.
    const auto root = find(m_top, QLatin1StringView("root"));
    const auto ref = root ? reference(m_plist.object(*root)) : std::nullopt;
    if (!ref)
        return fail(QStringLiteral("no root object"));
    return decode(*ref, 0);
}

std::optional<quint64> KeyedDecoder::find(const Object &dictionary, QLatin1StringView key) const
{
    for (quint64 i = 0; i < dictionary.count; ++i) {
        const auto k = m_plist.key(dictionary, i);
        if (k && m_plist.equals(m_plist.object(*k), key))
            return m_plist.value(dictionary, i);
    }
    return std::nullopt;
}

std::optional<quint64> KeyedDecoder::find(const Object &dictionary, KeyKind kind)
{
    for (quint64 i = 0; i < dictionary.count; ++i) {
        const auto k = m_plist.key(dictionary, i);
        const Key *known = k ? keyAt(*k) : nullptr;
        if (known && known->kind == kind)
            return m_plist.value(dictionary, i);
    }
    return std::nullopt;
}

const KeyedDecoder::Key *KeyedDecoder::keyAt(quint64 object)
{
    // Every object of a class repeats its keys, and writers store each key
    // string once: one text per key object.
    qint32 &slot = m_keySlots[object];
    // A negative slot means not yet read; a non-string key returns nullptr without caching, so it
    // is examined again on each lookup.
    if (slot < 0) {
        const Object o = m_plist.object(object);
        if (!o.isString())
            return nullptr;
        Key key;
        key.name = m_plist.string(o);
        // The four archiver keys get their kinds; any other name starting "$$" loses one dollar,
        // so "$$class" becomes the field name "$class" with kind Other.
        if (key.name == u"$class")
            key.kind = KeyKind::Class;
        else if (key.name == u"NS.objects")
            key.kind = KeyKind::Objects;
        else if (key.name == u"NS.keys")
            key.kind = KeyKind::Keys;
        else if (key.name == u"NS.string")
            key.kind = KeyKind::String;
        else if (key.name.startsWith(u"$$"))
            key.name.remove(0, 1);
        // The index is taken before push_back, so it names the new key.
        slot = qint32(m_keys.size());
        m_keys.push_back(std::move(key));
    }
    return &m_keys[size_t(slot)];
}

std::optional<quint64> KeyedDecoder::reference(const Object &o) const
{
    // Binary lists store references as UID objects whose integer is the $objects index.
    if (o.type == Type::Uid)
        return o.integer;
    // XML lists write references as {CF$UID: n}.
    if (o.type != Type::Dictionary || o.count != 1)
        return std::nullopt;
    const auto k = m_plist.key(o, 0);
    const auto v = m_plist.value(o, 0);
    if (!k || !v || !m_plist.equals(m_plist.object(*k), QLatin1StringView("CF$UID")))
        return std::nullopt;
    const Object n = m_plist.object(*v);
    if (n.type != Type::Integer)
        return std::nullopt;
    return n.integer;
}

const ClassInfo *KeyedDecoder::classOf(const Object &dictionary)
{
    const auto classKey = find(dictionary, KeyKind::Class);
    const auto ref = classKey ? reference(m_plist.object(*classKey)) : std::nullopt;
    // Index 0 is the $null entry, so it and out-of-range references give no class and decodeObject
    // fails.
    if (!ref || *ref == 0 || *ref >= m_slots.size())
        return nullptr;
    // Cached by the index of the class record and shared by every object of that class.
    if (m_classSlots[*ref] >= 0)
        return &m_classes[size_t(m_classSlots[*ref])];
    const Object record = m_plist.object(m_slots[*ref].object);
    if (record.type != Type::Dictionary)
        return nullptr;
    const auto nameObject = find(record, QLatin1StringView("$classname"));
    const Object name = nameObject ? m_plist.object(*nameObject) : Object();
    // $classname must be a non-empty string; otherwise no ClassInfo is made or cached.
    if (!name.isString() || name.count == 0)
        return nullptr;
    ClassInfo info;
    info.chain.append({m_plist.string(name), 0});
    const auto classesObject = find(record, QLatin1StringView("$classes"));
    const Object classes = classesObject ? m_plist.object(*classesObject) : Object();
    if (classes.type == Type::Array) {
        // At most 256 ancestors are read; a leading entry equal to $classname is skipped since the
        // chain already starts with it, and any non-string entry rejects the whole class without
        // caching it.
        for (quint64 i = 0; i < classes.count && i < 256; ++i) {
            const auto c = m_plist.item(classes, i);
            const Object text = c ? m_plist.object(*c) : Object();
            if (!text.isString())
                return nullptr;
            const QString className = m_plist.string(text);
            if (i == 0 && className == info.chain.first().name)
                continue;
            info.chain.append({className, 0});
        }
    }
    // known comes from the whole chain; isMutable only from the object's own class name.
    info.known = knownClass(info.chain);
    info.isMutable = info.chain.first().name.startsWith(u"NSMutable");
    m_classSlots[*ref] = qint32(m_classes.size());
    m_classes.push_back(std::move(info));
    return &m_classes.back();
}

ArchiveValue KeyedDecoder::plainDate(double secs) const
{
    // Property-list dates are placed in the system zone and carry no format.
    return ArchiveValue::date(archiveDateFromInterval(secs, m_systemZone));
}

std::optional<ArchiveValue> KeyedDecoder::dateFrom(const ArchiveObject &o)
{
    // Both the named keys and the generated ones are accepted: $0 for the time, $1 for the format,
    // $2 for the zone.
    const ArchiveValue time = fieldOf(o, u"NS.time", u"$0");
    // A missing or implausible time gives nullopt, so the caller keeps the date object with its
    // fields.
    if (!time.isNumeric() || !plausibleInterval(time.toDouble()))
        return std::nullopt;
    QString zoneName;
    const ArchiveValue zone = fieldOf(o, u"NS.timezone", u"$2");
    // The zone may be an archived object with a name field, or a value read as a string.
    if (const ArchiveObjectPtr z = zone.object())
        zoneName = fieldOf(*z, u"NS.name", u"$0").toString();
    else
        zoneName = zone.toString();
    // Looking a zone up by name is slow, and so is placing an instant in a
    // zone; a project's dates share a few zones and many instants.
    auto zoneIt = m_zones.find(zoneName);
    if (zoneIt == m_zones.end())
        zoneIt = m_zones.insert(zoneName, Zone{archiveTimeZone(zoneName), {}});
    const double secs = time.toDouble();
    // The cache key is the double's bit pattern, so equal times share one entry while 0.0 and -0.0
    // are kept apart.
    quint64 bits;
    std::memcpy(&bits, &secs, sizeof bits);
    auto dateIt = zoneIt->dates.constFind(bits);
    if (dateIt == zoneIt->dates.constEnd())
        dateIt = zoneIt->dates.insert(bits, archiveDateFromInterval(secs, zoneIt->zone));
    QString format = fieldOf(o, u"NS.format", u"$1").toString();
    // A format equal to kArchiveDefaultDateFormat is stored as empty.
    if (format == QStringView(kArchiveDefaultDateFormat))
        format.clear();
    return ArchiveValue::date(*dateIt, format);
}

std::optional<ArchiveValue> KeyedDecoder::decode(quint64 index, int depth)
{
    // Indices come from the archive, so each is checked against the $objects count before use.
    if (index >= m_slots.size())
        return fail(
            QStringLiteral("reference %1 beyond the %2 objects").arg(index).arg(m_slots.size()));
    // Entry 0 of $objects is the $null marker, so reference 0 reads as a null value without
    // touching its slot.
    if (index == 0)
        return ArchiveValue();
    Slot &slot = m_slots[index];
    // A cached value is shared, but its height still counts toward the object now reading it,
    // which can fail the chain limit.
    if (slot.state == Read) {
        if (!owns(slot.height))
            return std::nullopt;
        return slot.value;
    }
    // Only arrays, dictionaries and classes of no known kind are stored in their slot before their
    // members, so only for those does the weak reference point at the object.
    if (slot.state == Reading) {
        // An edge back to an object still being read closes a cycle: hand it
        // out weakly so the graph can be freed.
        return ArchiveValue::weakObject(slot.value.object());
    }
    // The depth limit applies only to entries not yet read, since cached and in-progress ones have
    // returned above.
    if (depth > kArchiveMaxDepth)
        return fail(QStringLiteral("objects nested too deeply"));
    const Object o = m_plist.object(slot.object);
    ArchiveValue value;
    switch (o.type) {
    // Primitive entries of $objects become number, string, data or date values with height 0.
    case Type::AsciiString:
    case Type::Utf16String:
        value = ArchiveValue(m_plist.string(o));
        break;
    case Type::Integer:
        value = ArchiveValue::intNumber(qint64(o.integer));
        break;
    case Type::Real:
        value = ArchiveValue::realNumber(o.real);
        break;
    case Type::Bool:
        value = ArchiveValue::boolNumber(o.integer != 0);
        break;
    case Type::Data:
        value = ArchiveValue::data(m_plist.bytes(o).toByteArray());
        break;
    case Type::Date:
        value = plainDate(o.real);
        break;
    // Dictionaries are archived objects: the slot is marked Reading so edges back to it become
    // weak, and a fresh m_tallest entry collects the heights of the objects decoded within it.
    case Type::Dictionary: {
        slot.state = Reading;
        m_tallest.push_back(0);
        auto decoded = decodeObject(index, o, depth);
        // An object whose members are all primitives keeps tallest 0 and gets height 1; an array
        // holding it has its tallest raised to 1 and gets height 2.
        const int height = m_tallest.back() + 1;
        m_tallest.pop_back();
        if (!decoded)
            return std::nullopt;
        value = std::move(*decoded);
        // (`slot` stays: the slots never grow.)
        slot.height = value.isObject() ? height : 0;
        // Reports this height to the enclosing object and refuses it when above kArchiveMaxDepth.
        if (!owns(slot.height))
            return std::nullopt;
        break;
    }
    case Type::Invalid:
        return damaged(slot.object, o);
    // Other property-list types, such as a UID or an array directly in $objects, are not archived
    // objects and fail.
    default:
        return fail(QStringLiteral("object %1 is of no archived kind").arg(index));
    }
    // Only here does an entry become Read; a failure earlier returns without caching a value.
    slot.state = Read;
    slot.value = std::move(value);
    return slot.value;
}

bool KeyedDecoder::owns(int height)
{
    // Objects read earlier can be chained far longer than the reading ever
    // nests; such a chain would be freed (and walked) by recursion, so it has
    // the same limit.
    if (height > kArchiveMaxDepth)
        return refuse(QStringLiteral("objects chained too deeply"));
    // With no object being read, as for the root, there is no enclosing height to raise.
    if (!m_tallest.empty())
        m_tallest.back() = std::max(m_tallest.back(), height);
    return true;
}

bool KeyedDecoder::decodeReferences(std::optional<quint64> list, QList<ArchiveValue> &out,
                                    int depth)
{
    if (!list)
        return true; // missing keys decode as empty
    const Object array = m_plist.object(*list);
    // A key that is present must name a list.
    if (!array.isList())
        return refuse(QStringLiteral("a list of references is no array"));
    out.reserve(qsizetype(array.count));
    for (quint64 i = 0; i < array.count; ++i) {
        const auto item = m_plist.item(array, i);
        const auto ref = item ? reference(m_plist.object(*item)) : std::nullopt;
        // Each item must be a reference and is decoded one level deeper; the first failure
        // abandons the list, leaving out partly filled.
        auto v = ref ? decode(*ref, depth + 1) : fail(QStringLiteral("list entry is no reference"));
        if (!v)
            return false;
        out.append(std::move(*v));
    }
    return true;
}

std::optional<ArchiveValue> KeyedDecoder::decodeField(quint64 object, int depth, int listDepth)
{
    const Object o = m_plist.object(object);
    // A reference leads back into $objects; anything else is a value written inline in the field.
    if (const auto ref = reference(o))
        return decode(*ref, depth + 1);
    switch (o.type) {
    // Inline primitives use the boolean, integer and real constructors, unlike the Number ones
    // decode uses for $objects entries.
    case Type::Bool:
        return ArchiveValue::boolean(o.integer != 0);
    case Type::Integer:
        return ArchiveValue::integer(qint64(o.integer));
    case Type::Real:
        return ArchiveValue::real(o.real);
    case Type::AsciiString:
    case Type::Utf16String:
        return ArchiveValue(m_plist.string(o));
    case Type::Data:
        return ArchiveValue::data(m_plist.bytes(o).toByteArray());
    case Type::Date:
        return plainDate(o.real);
    case Type::Array:
    case Type::Set: {
        // Not written by the platform, but some writers inline lists. They
        // can hold themselves, or one list many times over: both are bounded.
        if (listDepth >= kMaxPlistDepth)
            return fail(QStringLiteral("lists inside a field nested too deeply"));
        // The budget is shared by all inline lists of one archive and charged before the items are
        // read: for 1000 bytes of input it is 4 × 1000 + 4096 = 8096 items.
        if (o.count > m_listBudget)
            return fail(QStringLiteral("lists inside fields too large"));
        m_listBudget -= o.count;
        QList<ArchiveValue> items;
        items.reserve(qsizetype(o.count));
        for (quint64 i = 0; i < o.count; ++i) {
            const auto item = m_plist.item(o, i);
            if (!item)
                return fail(QStringLiteral("list entry refers beyond the property list"));
            // Items are read as fields, so each may be a reference into $objects or another inline
            // list one level deeper.
            auto v = decodeField(*item, depth + 1, listDepth + 1);
            if (!v)
                return std::nullopt;
            items.append(std::move(*v));
        }
        return ArchiveValue(ArchiveObject::makeArray(items, false));
    }
    case Type::Invalid:
        return damaged(object, o);
    default:
        return fail(QStringLiteral("a field holds a value of no archived kind"));
    }
}

bool KeyedDecoder::decodeFields(const Object &dictionary, ArchiveObject &object, int depth)
{
    // Only $class is dropped; every other key, escaped names included, becomes a field in
    // dictionary order.
    object.m_fields.reserve(qsizetype(dictionary.count));
    for (quint64 i = 0; i < dictionary.count; ++i) {
        const auto k = m_plist.key(dictionary, i);
        const auto v = m_plist.value(dictionary, i);
        const Key *key = k ? keyAt(*k) : nullptr;
        if (!key || !v)
            return refuse(QStringLiteral("a field has no name"));
        if (key->kind == KeyKind::Class)
            continue;
        // The root is the only object read at depth 0.
        if (depth == 0 && !m_rootFields.isEmpty() && !m_rootFields.contains(key->name))
            continue;
        // Fields start at list depth 0; the object's depth is passed on so references it holds are
        // read one level deeper.
        auto value = decodeField(*v, depth, 0);
        if (!value)
            return false;
        object.m_fields.emplaceBack(key->name, std::move(*value));
    }
    return true;
}

std::optional<ArchiveValue> KeyedDecoder::decodeObject(quint64 index, const Object &dictionary,
                                                       int depth)
{
    const ClassInfo *info = classOf(dictionary);
    // Every archived object needs a resolvable class record; without one the whole decoding fails.
    if (!info)
        return fail(QStringLiteral("object %1 has no class").arg(index));
    const Known known = info->known;
    // A count of 2 means the class and one other key; if that key is not NS.string text, the
    // general path below runs.
    if (known == Known::String && dictionary.count == 2) {
        // Most objects of a file are strings: read the common form, a class
        // and the text itself, without building the object first.
        const auto text = find(dictionary, KeyKind::String);
        const Object o = text ? m_plist.object(*text) : Object();
        if (o.isString())
            return ArchiveValue::string(m_plist.string(o), info->isMutable);
    }
    // Only arrays and dictionaries get container kinds; value classes start as custom objects and
    // may be replaced by plain values below.
    const ArchiveObject::Kind kind = known == Known::Array        ? ArchiveObject::Kind::Array
                                     : known == Known::Dictionary ? ArchiveObject::Kind::Dictionary
                                                                  : ArchiveObject::Kind::Custom;
    ArchiveObjectPtr object = ArchiveObject::make(kind, info->chain);
    // Objects that others may point back to are known before their members.
    if (known == Known::Array || known == Known::Dictionary || known == Known::None)
        m_slots[index].value = ArchiveValue(object);
    switch (known) {
    // Arrays and sets read their members from NS.objects; a missing key gives an empty list.
    case Known::Array:
        if (!decodeReferences(find(dictionary, KeyKind::Objects), object->m_items, depth))
            return std::nullopt;
        return ArchiveValue(object);
    case Known::Dictionary: {
        QList<ArchiveValue> keys;
        QList<ArchiveValue> values;
        if (!decodeReferences(find(dictionary, KeyKind::Keys), keys, depth) ||
            !decodeReferences(find(dictionary, KeyKind::Objects), values, depth))
            return std::nullopt;
        // Keys and values pair by position, so their counts must match.
        if (keys.size() != values.size())
            return fail(QStringLiteral("dictionary %1 has %2 keys for %3 values")
                            .arg(index)
                            .arg(keys.size())
                            .arg(values.size()));
        object->m_entries.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            object->m_entries.append({keys[i], values[i]});
        // A dictionary accepted by archiveIsPlainTextAttributes becomes text attributes when the
        // conversion succeeds, and otherwise stays a dictionary.
        if (archiveIsPlainTextAttributes(*object)) {
            if (const auto attributes = archiveTextAttributesFromDictionary(*object))
                return ArchiveValue::textAttributes(*attributes);
        }
        return ArchiveValue(object);
    }
    default:
        break;
    }
    // Every other class, known or not, first has all its fields decoded into the custom object.
    if (!decodeFields(dictionary, *object, depth))
        return std::nullopt;
    const bool isMutable = info->isMutable;
    std::optional<ArchiveValue> value;
    switch (known) {
    // NS.string text is preferred and UTF-8 bytes in NS.bytes are the fallback; with neither,
    // value stays empty.
    case Known::String: {
        const ArchiveValue text = object->field(u"NS.string");
        if (text.type() == ArchiveValue::Type::String)
            value = ArchiveValue::string(text.toString(), isMutable);
        else if (object->field(u"NS.bytes").type() == ArchiveValue::Type::Data)
            value = ArchiveValue::string(QString::fromUtf8(object->field(u"NS.bytes").toData()),
                                         isMutable);
        break;
    }
    case Known::Data:
        if (object->field(u"NS.data").type() == ArchiveValue::Type::Data)
            value = ArchiveValue::data(object->field(u"NS.data").toData(), isMutable);
        break;
    case Known::Date:
        value = dateFrom(*object);
        break;
    case Known::Color:
        value = colorFrom(*object);
        break;
    case Known::Value:
        value = geometryFrom(*object);
        break;
    // NSNull becomes a null value, like reference 0.
    case Known::Null:
        value = ArchiveValue();
        break;
    case Known::Image:
        value = imageFrom(*object);
        break;
    default:
        break;
    }
    // A value class in a form we do not know stays as it was written.
    return value ? *value : ArchiveValue(object);
}

KPResult<ArchiveValue> KeyedUnarchiver::unarchiveRootFields(const QByteArray &data,
                                                            const QStringList &rootFields)
{
    // A fresh decoder per call, so no cache carries over between archives.
    KeyedDecoder decoder;
    decoder.setRootFields(rootFields);
    if (!decoder.open(data))
        return KPResult<ArchiveValue>::failure(decoder.error());
    auto root = decoder.root();
    // error() then holds the reason recorded by fail or refuse.
    if (!root)
        return KPResult<ArchiveValue>::failure(decoder.error());
    return *root;
}

KPResult<ArchiveValue> KeyedUnarchiver::unarchive(const QByteArray &data)
{
    // An empty field list reads every field of the root object.
    return unarchiveRootFields(data, {});
}

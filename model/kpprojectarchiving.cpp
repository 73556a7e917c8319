/*
 * Turns a project model into a graph of archive objects, and reads such a graph back into a new
 * project. ProjectEncoder writes the project, its resource tree, tasks, links and alerts field by
 * field. Given an EncodeCache, it keeps each archived object beside its model object and revision,
 * and hands it out again while nothing it holds has changed; it rebuilds only what changed and the
 * objects that point at it. ProjectDecoder reads keyed objects or sequential ones, whose values
 * Fields names by the same keys, and builds tasks before links because links find their tasks by
 * archived object. After reading it applies repairs, derives missing task dates and drops
 * oversized resource images, then returns either the project with its repair messages or the first
 * error met.
 */
#include "model/kpprojectarchiving.h"

#include "model/kpproject.h"
#include "model/kpprojectrepair.h"
#include "model/kpressourcearchiving.h"
#include "model/kpressourceicons.h"
#include "model/kpressourcewalk.h"
#include "platform/archiveobject.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace KPProjectArchiving;

namespace {

// Keys of the stored graph, in the order written.
const QString kSaveName = QStringLiteral("save name");
const QString kProjectName = QStringLiteral("project name");
const QString kProjectComment = QStringLiteral("project comment");
const QString kProjectBegin = QStringLiteral("project begin date");
const QString kProjectEnd = QStringLiteral("project end date");
const QString kProjectPassword = QStringLiteral("project password");
const QString kProjectColor = QStringLiteral("project color");
const QString kNobody = QStringLiteral("nobody exists");
const QString kTree = QStringLiteral("project ressources tree");
const QString kTasks = QStringLiteral("project tasks");
const QString kDependencies = QStringLiteral("project dependencies");
const QString kAlerts = QStringLiteral("project alerts");
const QString kDocuments = QStringLiteral("project documents");
const QString kNameAttributes = QStringLiteral("project name attributes");
const QString kDescriptionAttributes = QStringLiteral("project description attributes");
const QString kShared = QStringLiteral("project shared");
const QString kWeb = QStringLiteral("project web");
const QString kDotMac = QStringLiteral("project dot mac");
const QString kCost = QStringLiteral("projectCost");
const QString kStyles = QStringLiteral("styles");
const QString kCurrency = QStringLiteral("currency symbol");
// Only in the sequential form.
const QString kHeaderBox = QStringLiteral("header box");
const QString kBodyBox = QStringLiteral("body box");

// Keys of an archived task. The encoder writes the first seventeen in this order. taskSequence
// reads a sequential task in the same order, followed by the two points and the tooltip tag.
const QString kTaskBegin = QStringLiteral("task begin date");
const QString kTaskEnd = QStringLiteral("task end date");
const QString kTaskRessources = QStringLiteral("task ressources");
const QString kTaskPositions = QStringLiteral("task positions");
const QString kTaskRects = QStringLiteral("task rects");
const QString kTaskName = QStringLiteral("task name");
const QString kTaskNotes = QStringLiteral("task notes");
const QString kTaskColor = QStringLiteral("task color");
const QString kTaskNameAttributes = QStringLiteral("task name attributes");
const QString kTaskDocuments = QStringLiteral("task documents");
const QString kTaskDuration = QStringLiteral("task duration");
const QString kTaskCompletion = QStringLiteral("task completion");
const QString kTaskStyle = QStringLiteral("task style");
const QString kDisplayPriority = QStringLiteral("display priority");
const QString kTaskType = QStringLiteral("task type");
const QString kTaskLocked = QStringLiteral("task locked");
const QString kTaskCritical = QStringLiteral("task critical path");
// Only in the sequential form.
const QString kStartPoint = QStringLiteral("start point");
const QString kEndPoint = QStringLiteral("end point");
const QString kTooltipTag = QStringLiteral("tooltip tag");

// Keys of an archived link. The encoder writes all seven, with link style last. The sequential
// form has no link style and carries the two points after the flags instead, so the decoder reads
// the style only when it is present.
const QString kPreceding = QStringLiteral("dependency preceding task");
const QString kFollowing = QStringLiteral("dependency following task");
const QString kPrecedingRessource = QStringLiteral("preceding task ressource");
const QString kFollowingRessource = QStringLiteral("following task ressource");
const QString kDepCritical = QStringLiteral("dep critical path");
const QString kDepSelected = QStringLiteral("dep selected");
const QString kLinkStyle = QStringLiteral("link style");

// Keys of an archived alert, written and read in this order in both forms.
const QString kAlertName = QStringLiteral("alert name");
const QString kAlertComment = QStringLiteral("alert comment");
const QString kAlertStart = QStringLiteral("alert start hour");
const QString kAlertEnd = QStringLiteral("alert end hour");

// The one field of a keyed rectangle object; a sequential rectangle object holds just its struct
// value.
const QString kRectStruct = QStringLiteral("rect struct");

const QString kIcon = QStringLiteral("Icon");

const QByteArray kRectType = QByteArrayLiteral("{_NSRect={_NSPoint=ff}{_NSSize=ff}}");
const QByteArray kPointType = QByteArrayLiteral("{_NSPoint=ff}");

// ---------------------------------------------------------------------------
// Writing

// The class chain of one of our classes.
QList<ArchiveClass> chainOf(const char16_t *className)
{
    // Each chain has two entries, the named class and NSObject, both with 0 as their second
    // member. The encoder builds one chain per class and shares it across all objects of that
    // class.
    return {{QString::fromUtf16(className), 0}, {QStringLiteral("NSObject"), 0}};
}

// The names the record encoder gives a group's member list and the tree object. The cached path
// writes records and the tree itself, so it uses the same names to produce the same shape.
const QString kChilds = QStringLiteral("Childs");
const QString kTreeClass = QStringLiteral("KPRessourcesTree");
const QString kTreeField = QStringLiteral("ressources tree struct");

// Equal immutable values are stored once.
struct SharedValues
{
    // By instant; the zone is checked on a hit (the same instant in another
    // zone is rare and simply not shared).
    QHash<qint64, std::pair<QTimeZone, ArchiveValue>> dates;
    // Colours and attributes are compared one by one against these lists. color() and attributes()
    // stop adding at 64 entries; after that, each new value is encoded every time and not shared.
    QList<std::pair<KPColor, ArchiveValue>> colors;
    QList<std::pair<KPTextAttributes, ArchiveValue>> attributes;
};

// An archived object kept for a model object. The owner is held so that its
// address is not reused by another object while the entry exists.
template<typename Owner> struct Kept
{
    Owner owner;
    // The owner's revision when the object was built; an entry whose owner now shows another
    // revision is rebuilt.
    quint64 revision = 0;
    ArchiveObjectPtr object;
    quint64 pass = 0; // the last encoding that used it
};

struct KeptRecord : Kept<KPRessourceRecordPtr>
{
    // Whether the record had a member list when built. A record that gains or loses one is
    // rebuilt, even at the same revision.
    bool isGroup = false;
    QList<const ArchiveObject *> members; // the archived members of a group
};

// Tasks and links are kept in the order of the project's lists: an edit
// leaves the lists as they were, so each finds its entry at its own index
// without a lookup. An entry without an object was left out of the graph.
struct KeptTask
{
    KPTaskPtr owner;
    quint64 revision = 0;
    // Null for a null task and for a repeat of a task listed earlier; such an entry is left out of
    // the task array.
    ArchiveObjectPtr object;
    bool outside = false; // lies on a record that is not in the tree
};

struct KeptLink
{
    KPDependencyPtr owner;
    quint64 revision = 0;
    ArchiveObjectPtr object;
    // The link's two tasks when the entry was last refreshed. They are compared by address only,
    // to tell when a link was moved to other tasks.
    const KPTask *preceding = nullptr;
    const KPTask *following = nullptr;
    bool outside = false;
};

// Whether the kept entries are those of the list, in its order.
template<typename Entry, typename List>
bool sameOwners(const std::vector<Entry> &kept, const List &list)
{
    // Example: entries for tasks A, B against the list A, B give true. Against B, A or A, B, C
    // they give false, and the list is then matched entry by entry.
    if (kept.size() != size_t(list.size()))
        return false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (kept[size_t(i)].owner != list[i])
            return false;
    }
    return true;
}

// The entry of `owner` in the previous list, taken out of it: at the same
// index when the list did not move, else looked up.
template<typename Entry, typename Owner>
Entry takeEntry(std::vector<Entry> &previous, std::optional<QHash<const void *, size_t>> &index,
                size_t i, const Owner &owner)
{
    // Example: after a task is appended, every earlier task still finds its entry at its own
    // index, and only the new one falls through to the lookup.
    if (i < previous.size() && previous[i].owner == owner)
        return std::move(previous[i]);
    // The address index is built on the first miss only and reused for the rest of this list;
    // entries with a null owner are not indexed.
    if (!index) {
        index.emplace();
        for (size_t j = 0; j < previous.size(); ++j) {
            if (previous[j].owner)
                index->insert(previous[j].owner.get(), j);
        }
    }
    const auto it = index->constFind(owner.get());
    // The owner is compared again because the index holds bare addresses. A miss gives a default
    // entry without an object, which the caller's refresh then builds.
    if (it == index->cend() || previous[*it].owner != owner)
        return {};
    return std::move(previous[*it]);
}

template<typename Hash> void dropUnused(Hash &hash, quint64 pass)
{
    // Keeps the entries stamped with this pass and erases the rest. An entry that keptRecord or
    // keptAlert did not touch in this encoding belongs to a model object the project no longer
    // reaches.
    for (auto it = hash.begin(); it != hash.end();)
        it = it->pass == pass ? std::next(it) : hash.erase(it);
}

} // namespace

struct KPProjectArchiving::EncodeCache::Data
{
    // Raised by one at the start of each cached encoding. Kept records and alerts are stamped with
    // it, so dropUnused can tell which ones were used this time.
    quint64 pass = 0;
    SharedValues values;
    std::vector<KeptTask> tasks;
    std::vector<KeptLink> links;
    // The last lists as archived, used again while nothing in them changed.
    ArchiveObjectPtr taskArray;
    ArchiveObjectPtr linkArray;
    // The tree's top-level records and the nobody record, as archived.
    QList<const ArchiveObject *> top;
    // Alerts and records are dropped after an encoding that did not reach them. Tasks and links
    // live in the vectors above, which are rebuilt to match the project's lists instead.
    QHash<const KPAlert *, Kept<KPAlertPtr>> alerts;
    QHash<const KPRessourceRecord *, KeptRecord> records;
    // Reset at each cached encoding; counted() adds one for each record, task, link and alert
    // looked at, as either reused or rebuilt.
    Counts counts;

    // Empties every kept object and the shared values but leaves pass and counts, so the next
    // cached encoding rebuilds everything.
    void clear()
    {
        values = {};
        tasks.clear();
        links.clear();
        taskArray.reset();
        linkArray.reset();
        top.clear();
        alerts.clear();
        records.clear();
    }
};

namespace {

// Builds the archived project in one call to encode. Without a cache it hands records and the tree
// to KPRessourceEncoder and builds every task, link and alert afresh. With a cache it goes through
// the kept methods, which fill per-encoding maps of what was reached and what was rebuilt, so
// later steps can decide cheaply. These maps are never emptied, so each encoder serves a single
// encode call, which is how both public encode functions use it.
class ProjectEncoder
{
public:
    // Without a cache every object is built afresh.
    explicit ProjectEncoder(EncodeCache::Data *cache = nullptr)
        : m_cache(cache)
        , m_values(cache ? &cache->values : &m_ownValues)
    {
    }
    ArchiveValue encode(const KPProject &project);
    // A group that holds itself was met: the cached encoding gives up.
    bool metCycle() const { return m_cycle; }

private:
    ArchiveValue date(const CalendarDate &date);
    ArchiveValue color(const std::optional<KPColor> &color);
    ArchiveValue attributes(const std::optional<KPTextAttributes> &attributes);
    ArchiveValue strings(const QStringList &list);
    ArchiveValue record(const KPRessourceRecordPtr &record);
    ArchiveValue records(const KPRessourceList &list);
    ArchiveValue tree(const KPRessourcesTree &tree);
    ArchiveObjectPtr task(const KPTask &task);
    // With the archived objects of its two tasks.
    ArchiveObjectPtr dependency(const KPDependency &dependency, const ArchiveObjectPtr &preceding,
                                const ArchiveObjectPtr &following);
    ArchiveObjectPtr alert(const KPAlert &alert);

    // With the cache: the kept object while the model object and what it
    // points at are unchanged, else a new one.
    ArchiveValue keptRecord(const KPRessourceRecordPtr &record, int depth);
    bool recordRebuilt(const KPRessourceRecordPtr &record);
    // Whether a record of the list was rebuilt by this encoding; says too
    // whether one lies outside the tree.
    bool recordsRebuilt(const KPRessourceList &records, bool &outside);
    void encodeLists(const KPProject &project, ArchiveObject &o);
    // Bring a kept entry up to date; true when its object changed.
    bool refreshTask(KeptTask &kept, const KPTaskPtr &task);
    bool refreshLink(KeptLink &kept, const KPDependencyPtr &link);
    ArchiveValue keptTasks(const KPProject &project);
    ArchiveValue keptDependencies(const KPProject &project);
    // The archived task, once the tasks are done.
    ArchiveObjectPtr taskObject(const KPTask *task);
    ArchiveObjectPtr keptAlert(const KPAlertPtr &alert);
    void counted(bool rebuilt);

    // One shared class chain per class for all its objects.
    const QList<ArchiveClass> m_projectChain = chainOf(kProjectClass);
    const QList<ArchiveClass> m_taskChain = chainOf(kTaskClass);
    const QList<ArchiveClass> m_dependencyChain = chainOf(kDependencyClass);
    const QList<ArchiveClass> m_alertChain = chainOf(kAlertClass);
    const QList<ArchiveClass> m_rectChain = chainOf(kRectClass);
    KPRessourceEncoder m_records;
    // Each task's archived object in this encoding, also used to skip a task listed twice. The
    // full path fills it in encodeLists. The cached path fills it when the task list changed;
    // otherwise taskObject fills it from the cache on first need.
    QHash<const KPTask *, ArchiveObjectPtr> m_tasks;
    EncodeCache::Data *m_cache;
    SharedValues m_ownValues;
    // Points at the cache's shared values when there is a cache, so sharing spans encodings;
    // otherwise at m_ownValues, for this encoding only.
    SharedValues *m_values;

    // This encoding's objects of the records, those of them built afresh,
    // the groups being written and the tasks built afresh.
    QHash<const KPRessourceRecord *, ArchiveObjectPtr> m_recordsDone;
    QSet<const KPRessourceRecord *> m_recordsRebuilt;
    QSet<const KPRessourceRecord *> m_recordsOpen;
    QHash<const KPTask *, ArchiveObjectPtr> m_tasksRebuilt;
    // The records the tree reaches; whether any of them (or the tree's
    // shape) changed since the last encoding; whether the task list did.
    QHash<const KPRessourceRecord *, ArchiveObjectPtr> m_treeRecords;
    bool m_treeChanged = false;
    // Starts true, so refreshLink looks up task objects unless keptTasks found the list unchanged.
    bool m_taskListChanged = true;
    // Set when keptRecord meets a record that is still open higher up its own member chain; that
    // record is then left out.
    bool m_cycle = false;
};

ArchiveValue ProjectEncoder::date(const CalendarDate &date)
{
    if (!date.isValid())
        return {};
    // Shared by instant. Example: a date at 1000 seconds in zone Z is stored. A later date at 1000
    // seconds in Z gets the same value, while one in zone Y gets a fresh value that is not stored.
    // An invalid date gives a null value.
    auto &dates = m_values->dates;
    const auto it = dates.constFind(date.toSecsSinceEpoch());
    if (it != dates.constEnd()) {
        if (it->first == date.timeZone())
            return it->second;
        return ArchiveValue::date(date);
    }
    const ArchiveValue value = ArchiveValue::date(date);
    dates.insert(date.toSecsSinceEpoch(), {date.timeZone(), value});
    return value;
}

ArchiveValue ProjectEncoder::color(const std::optional<KPColor> &color)
{
    // No colour gives a null value, which the reader turns back into no colour.
    if (!color)
        return {};
    for (const auto &[known, value] : std::as_const(m_values->colors)) {
        if (known == *color)
            return value;
    }
    const ArchiveValue value = ArchiveValue::color(*color);
    if (m_values->colors.size() < 64)
        m_values->colors.append({*color, value});
    return value;
}

ArchiveValue ProjectEncoder::attributes(const std::optional<KPTextAttributes> &attributes)
{
    if (!attributes)
        return {};
    for (const auto &[known, value] : std::as_const(m_values->attributes)) {
        if (known == *attributes)
            return value;
    }
    const ArchiveValue value = ArchiveValue::textAttributes(*attributes);
    if (m_values->attributes.size() < 64)
        m_values->attributes.append({*attributes, value});
    return value;
}

ArchiveValue ProjectEncoder::strings(const QStringList &list)
{
    // Every entry becomes a string value; an empty list gives an empty array, not a null value.
    ArchiveObjectPtr array = ArchiveObject::makeArray(true);
    array->items().reserve(list.size());
    for (const QString &text : list)
        array->appendItem(ArchiveValue::string(text));
    return ArchiveValue(array);
}

ArchiveValue ProjectEncoder::record(const KPRessourceRecordPtr &record)
{
    // A lone record starts at depth 0 and list entries at depth 1, so depth counts levels from
    // where this encoding began.
    return m_cache ? keptRecord(record, 0) : m_records.encode(record);
}

ArchiveValue ProjectEncoder::records(const KPRessourceList &list)
{
    if (!m_cache)
        return m_records.encodeList(list);
    // As the record encoder writes a list.
    ArchiveObjectPtr array = ArchiveObject::makeArray(true);
    // A record that gives a null value (null, too deep, or part of a cycle) is left out, so the
    // array can be shorter than the list.
    for (const KPRessourceRecordPtr &r : list) {
        ArchiveValue encoded = keptRecord(r, 1);
        if (!encoded.isNull())
            array->appendItem(encoded);
    }
    return ArchiveValue(array);
}

ArchiveValue ProjectEncoder::tree(const KPRessourcesTree &tree)
{
    if (!m_cache)
        return m_records.encodeTree(tree);
    // As the record encoder writes a tree.
    ArchiveObjectPtr object = ArchiveObject::makeCustom(kTreeClass, 0);
    const ArchiveValue list = records(tree.ressourcesTree());
    object->setField(kTreeField, list);
    object->appendValue("@", list);
    return ArchiveValue(object);
}

void ProjectEncoder::counted(bool rebuilt)
{
    // Called only when there is a cache; each call counts one object looked at in this encoding.
    ++(rebuilt ? m_cache->counts.rebuilt : m_cache->counts.reused);
}

ArchiveValue ProjectEncoder::keptRecord(const KPRessourceRecordPtr &record, int depth)
{
    // A null record, or one deeper than kArchiveMaxDepth, gives a null value, which the calling
    // lists then skip.
    if (!record || depth > kArchiveMaxDepth)
        return {};
    // A record reached twice in one encoding, for example from the tree and from a task, gets the
    // same object and is counted only once.
    if (const auto it = m_recordsDone.constFind(record.get()); it != m_recordsDone.cend())
        return ArchiveValue(*it);
    // The record is still being encoded higher up its own chain of members, which means it
    // contains itself.
    if (m_recordsOpen.contains(record.get())) {
        m_cycle = true;
        return {};
    }
    // The members first: a group is kept only while they are.
    QList<ArchiveValue> members;
    const KPRessourceList *childs = record->childs();
    if (childs) {
        // Marked open only around its own members, so a record met twice side by side is not taken
        // for a cycle; m_recordsDone answers the second meeting.
        m_recordsOpen.insert(record.get());
        members.reserve(childs->size());
        for (const KPRessourceRecordPtr &child : *childs) {
            ArchiveValue encoded = keptRecord(child, depth + 1);
            if (!encoded.isNull())
                members.append(encoded);
        }
        m_recordsOpen.remove(record.get());
    }
    const auto sameMembers = [&](const QList<const ArchiveObject *> &kept) {
        if (kept.size() != members.size())
            return false;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            if (kept[i] != members[i].objectPointer())
                return false;
        }
        return true;
    };
    // Taken only after the members are encoded, because their entries are inserted into this same
    // hash, and an insertion can leave an earlier reference into it dangling.
    KeptRecord &kept = m_cache->records[record.get()];
    // Kept only if built at this revision, with the same group shape and exactly the member
    // objects this encoding returned. Example: group A holds B, and B's revision changes. B gets a
    // new object, A's member list no longer matches, so A is rebuilt too, and so on up to the
    // tree.
    const bool current = kept.object && kept.revision == record->revision() &&
                         kept.isGroup == (childs != nullptr) && sameMembers(kept.members);
    if (!current) {
        // As the record encoder writes a record: its values, then "Childs".
        ArchiveObjectPtr dict = ArchiveObject::makeDictionary(true);
        const QVariantMap &values = record->values();
        // Values that encodeVariant cannot write are left out of the dictionary.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            ArchiveValue encoded = KPRessourceEncoder::encodeVariant(it.value());
            if (!encoded.isNull())
                dict->insert(it.key(), encoded);
        }
        // Member addresses are stored only for groups; a plain record keeps an empty list, which
        // matches its empty members next time.
        kept.members.clear();
        if (childs) {
            for (const ArchiveValue &member : std::as_const(members))
                kept.members.append(member.objectPointer());
            dict->insert(kChilds, ArchiveValue(ArchiveObject::makeArray(members, true)));
        }
        kept.owner = record;
        kept.revision = record->revision();
        kept.isGroup = childs != nullptr;
        kept.object = dict;
        // Lets the tasks and links that hold this record see that they must be rebuilt too.
        m_recordsRebuilt.insert(record.get());
    }
    counted(!current);
    // The stamp keeps the entry past dropUnused at the end of this encoding.
    kept.pass = m_cache->pass;
    m_recordsDone.insert(record.get(), kept.object);
    return ArchiveValue(kept.object);
}

bool ProjectEncoder::recordRebuilt(const KPRessourceRecordPtr &record)
{
    // Reached here first, or earlier in this encoding.
    keptRecord(record, 1);
    // True when this encoding built a new object for the record, either just now or at an earlier
    // meeting; a null record gives false.
    return record && m_recordsRebuilt.contains(record.get());
}

ArchiveObjectPtr ProjectEncoder::task(const KPTask &task)
{
    // Fields are added in the order of the task keys, and 17 is their count.
    ArchiveObjectPtr o = ArchiveObject::make(ArchiveObject::Kind::Custom, m_taskChain);
    o->reserveFields(17);
    o->addField(kTaskBegin, date(task.taskBeginDate()));
    o->addField(kTaskEnd, date(task.taskEndDate()));
    o->addField(kTaskRessources, records(task.taskRessources()));
    // One integer per listed position, in the order of the resources, which the reader pairs with
    // them.
    ArchiveObjectPtr positions = ArchiveObject::makeArray(true);
    positions->items().reserve(task.taskPositions().size());
    for (int p : task.taskPositions())
        positions->appendItem(ArchiveValue::intNumber(p, 'i'));
    o->addField(kTaskPositions, ArchiveValue(positions));
    ArchiveObjectPtr rects = ArchiveObject::makeArray(true);
    // Each rectangle is wrapped in an object of its own class that holds a single struct field.
    for (const NSRectObject &r : task.taskRects()) {
        ArchiveObjectPtr rect = ArchiveObject::make(ArchiveObject::Kind::Custom, m_rectChain);
        const KPRect k = r.rect();
        rect->addField(kRectStruct, ArchiveValue::rect(QRectF(k.x, k.y, k.width, k.height)));
        rects->appendItem(ArchiveValue(rect));
    }
    o->addField(kTaskRects, ArchiveValue(rects));
    o->addField(kTaskName, ArchiveValue::string(task.taskName(), true));
    o->addField(kTaskNotes, ArchiveValue::string(task.taskNotes(), true));
    o->addField(kTaskColor, color(task.taskColor()));
    o->addField(kTaskNameAttributes, attributes(task.taskNameAttributes()));
    o->addField(kTaskDocuments, strings(task.taskAttachedFiles()));
    o->addField(kTaskDuration, ArchiveValue::integer(task.duration(), 'i'));
    o->addField(kTaskCompletion, ArchiveValue::integer(task.taskCompletion(), 'i'));
    o->addField(kTaskStyle, ArchiveValue::integer(task.taskStyle(), 'i'));
    o->addField(kDisplayPriority, ArchiveValue::integer(task.displayPriority(), 'i'));
    o->addField(kTaskType, ArchiveValue::integer(task.type(), 'i'));
    o->addField(kTaskLocked, ArchiveValue::boolean(task.isLocked()));
    o->addField(kTaskCritical, ArchiveValue::boolean(task.isPartOfCriticalPath()));
    return o;
}

bool ProjectEncoder::recordsRebuilt(const KPRessourceList &records, bool &outside)
{
    bool rebuilt = false;
    outside = false;
    for (const KPRessourceRecordPtr &r : records) {
        // A record the tree and the nobody row do not reach is not covered by m_treeChanged, so
        // its owner must look at it at every encoding.
        if (r && !m_treeRecords.contains(r.get()))
            outside = true;
        // Every record is looked at, without stopping at the first rebuilt one, so each gets
        // encoded and counted, and outside covers the whole list.
        if (recordRebuilt(r))
            rebuilt = true;
    }
    return rebuilt;
}

bool ProjectEncoder::refreshTask(KeptTask &kept, const KPTaskPtr &task)
{
    // Example: a task at the same revision, with an unchanged tree and all its records in the
    // tree, is reused without looking at its records.
    bool current = kept.object && kept.revision == task->revision();
    // Its records are looked at only when something may have moved them.
    if (!current || m_treeChanged || kept.outside) {
        // This also updates kept.outside for the next encoding.
        if (recordsRebuilt(task->taskRessources(), kept.outside))
            current = false;
    }
    // Rebuilding encodes the records again, which only returns the objects this encoding already
    // holds for them.
    if (!current) {
        kept.owner = task;
        kept.revision = task->revision();
        kept.object = this->task(*task);
        // Links that hold this task see here that their task object changed.
        m_tasksRebuilt.insert(task.get(), kept.object);
    }
    counted(!current);
    return !current;
}

ArchiveValue ProjectEncoder::keptTasks(const KPProject &project)
{
    const KPTaskList &list = project.projectTasks();
    std::vector<KeptTask> &kept = m_cache->tasks;
    // The list counts as changed when its size or any owner differs. In that case m_tasks is
    // filled here, and links look up their ends in it.
    m_taskListChanged = !sameOwners(kept, list);
    bool changed = m_taskListChanged || !m_cache->taskArray;
    if (!m_taskListChanged) {
        // Left out last time (none, or listed before): left out again.
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (kept[size_t(i)].object && refreshTask(kept[size_t(i)], list[i]))
                changed = true;
        }
    } else {
        // Previous entries are moved aside and taken back one by one, so a reordered or grown list
        // keeps the objects of tasks that did not change.
        std::vector<KeptTask> previous = std::move(kept);
        kept.clear();
        kept.reserve(size_t(list.size()));
        std::optional<QHash<const void *, size_t>> index;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const KPTaskPtr &t = list[i];
            // A null or repeated task gets an entry without an object, which later encodings leave
            // out for as long as the list stays the same.
            if (!t || m_tasks.contains(t.get())) {
                kept.push_back(KeptTask{t, 0, nullptr, false});
                continue;
            }
            KeptTask entry = takeEntry(previous, index, size_t(i), t);
            refreshTask(entry, t);
            m_tasks.insert(t.get(), entry.object);
            kept.push_back(std::move(entry));
        }
    }
    // The array is rebuilt only when an entry's object changed, the list changed, or no array
    // exists yet; otherwise the same array object is returned.
    if (changed) {
        ArchiveObjectPtr array = ArchiveObject::makeArray(true);
        array->items().reserve(list.size());
        for (const KeptTask &entry : kept) {
            if (entry.object)
                array->appendItem(ArchiveValue(entry.object));
        }
        m_cache->taskArray = array;
    }
    return ArchiveValue(m_cache->taskArray);
}

ArchiveObjectPtr ProjectEncoder::taskObject(const KPTask *task)
{
    // A task rebuilt in this encoding is found here without filling m_tasks.
    if (const auto it = m_tasksRebuilt.constFind(task); it != m_tasksRebuilt.cend())
        return *it;
    // Built only when a link needs it (its ends or the task list moved).
    if (m_tasks.isEmpty()) {
        for (const KeptTask &kept : m_cache->tasks) {
            if (kept.object)
                m_tasks.insert(kept.owner.get(), kept.object);
        }
    }
    // A task not in the list, or left out of it, gives null, and the link is then not written.
    return m_tasks.value(task);
}

ArchiveObjectPtr ProjectEncoder::dependency(const KPDependency &dependency,
                                            const ArchiveObjectPtr &preceding,
                                            const ArchiveObjectPtr &following)
{
    ArchiveObjectPtr o = ArchiveObject::make(ArchiveObject::Kind::Custom, m_dependencyChain);
    // Seven fields, in the order of the link keys.
    o->reserveFields(7);
    o->addField(kPreceding, ArchiveValue(preceding));
    o->addField(kFollowing, ArchiveValue(following));
    o->addField(kPrecedingRessource, record(dependency.precedingTaskRessource()));
    o->addField(kFollowingRessource, record(dependency.followingTaskRessource()));
    o->addField(kDepCritical, ArchiveValue::boolean(dependency.isPartOfCriticalPath()));
    o->addField(kDepSelected, ArchiveValue::boolean(dependency.isSelected()));
    o->addField(kLinkStyle, ArchiveValue::integer(dependency.style(), 'i'));
    return o;
}

bool ProjectEncoder::refreshLink(KeptLink &kept, const KPDependencyPtr &link)
{
    const KPTask *preceding = link->dependencyPrecedingTask().get();
    const KPTask *following = link->dependencyFollowingTask().get();
    // The same link object with the same two tasks as when it was last refreshed.
    const bool sameEnds =
        kept.owner == link && kept.preceding == preceding && kept.following == following;
    // A link is written only with both its tasks: a reader refuses a link to
    // a task outside the list. That holds while the list and its ends do.
    const bool written = !m_taskListChanged && sameEnds
                             ? kept.object != nullptr
                             : taskObject(preceding) && taskObject(following);
    if (!written) {
        const bool wasWritten = kept.object != nullptr;
        kept = KeptLink{link, 0, nullptr, preceding, following, false};
        return wasWritten;
    }
    // A link holds the archived objects of its tasks, so a rebuilt task forces a rebuilt link even
    // at the same revision.
    bool current = kept.object && kept.revision == link->revision() &&
                   !m_tasksRebuilt.contains(preceding) && !m_tasksRebuilt.contains(following);
    // As for tasks, the two resource records are looked at only when the link changed, the tree
    // changed, or a record lies outside the tree.
    if (!current || m_treeChanged || kept.outside) {
        if (recordsRebuilt({link->precedingTaskRessource(), link->followingTaskRessource()},
                           kept.outside))
            current = false;
    }
    if (!current) {
        // A task not rebuilt has the object the link held before.
        const auto end = [&](const KPTask *t, const QString &key) {
            // Example: the following task was rebuilt but the preceding one was not. The preceding
            // object is read back from the old link object, and only the following one is looked
            // up.
            if (sameEnds && kept.object && !m_tasksRebuilt.contains(t))
                return kept.object->field(key).object();
            return taskObject(t);
        };
        const ArchiveObjectPtr precedingObject = end(preceding, kPreceding);
        const ArchiveObjectPtr followingObject = end(following, kFollowing);
        kept.owner = link;
        kept.revision = link->revision();
        kept.preceding = preceding;
        kept.following = following;
        kept.object = dependency(*link, precedingObject, followingObject);
    }
    counted(!current);
    return !current;
}

ArchiveValue ProjectEncoder::keptDependencies(const KPProject &project)
{
    const KPDependencyList &list = project.projectDependencies();
    std::vector<KeptLink> &kept = m_cache->links;
    // The same pattern as keptTasks. A null link keeps an empty entry, whose null owner matches
    // the null in the list the next time.
    const bool listChanged = !sameOwners(kept, list);
    bool changed = listChanged || !m_cache->linkArray;
    if (!listChanged) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i] && refreshLink(kept[size_t(i)], list[i]))
                changed = true;
        }
    } else {
        std::vector<KeptLink> previous = std::move(kept);
        kept.clear();
        kept.reserve(size_t(list.size()));
        std::optional<QHash<const void *, size_t>> index;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const KPDependencyPtr &d = list[i];
            KeptLink entry = d ? takeEntry(previous, index, size_t(i), d) : KeptLink{};
            if (d)
                refreshLink(entry, d);
            kept.push_back(std::move(entry));
        }
    }
    // As with tasks, an unchanged array is handed out again as the same object.
    if (changed) {
        ArchiveObjectPtr array = ArchiveObject::makeArray(true);
        array->items().reserve(list.size());
        for (const KeptLink &entry : kept) {
            if (entry.object)
                array->appendItem(ArchiveValue(entry.object));
        }
        m_cache->linkArray = array;
    }
    return ArchiveValue(m_cache->linkArray);
}

ArchiveObjectPtr ProjectEncoder::alert(const KPAlert &alert)
{
    ArchiveObjectPtr o = ArchiveObject::make(ArchiveObject::Kind::Custom, m_alertChain);
    o->addField(kAlertName, ArchiveValue::string(alert.alertName(), true));
    o->addField(kAlertComment, ArchiveValue::string(alert.alertComment(), true));
    o->addField(kAlertStart, date(alert.alertStartHour()));
    o->addField(kAlertEnd, date(alert.alertEndHour()));
    return o;
}

ArchiveObjectPtr ProjectEncoder::keptAlert(const KPAlertPtr &alert)
{
    // Keyed by address. For a new alert, operator[] inserts an empty entry with no object, so the
    // alert is built.
    Kept<KPAlertPtr> &kept = m_cache->alerts[alert.get()];
    const bool current = kept.object && kept.revision == alert->revision();
    if (!current) {
        kept.owner = alert;
        kept.revision = alert->revision();
        kept.object = this->alert(*alert);
    }
    counted(!current);
    kept.pass = m_cache->pass;
    return kept.object;
}

void ProjectEncoder::encodeLists(const KPProject &project, ArchiveObject &o)
{
    // Without a cache, each task is built afresh; null tasks and repeats of a task listed earlier
    // are skipped.
    ArchiveObjectPtr tasks = ArchiveObject::makeArray(true);
    tasks->items().reserve(project.projectTasks().size());
    m_tasks.reserve(project.projectTasks().size());
    for (const KPTaskPtr &t : project.projectTasks()) {
        if (!t || m_tasks.contains(t.get()))
            continue;
        ArchiveObjectPtr encoded = task(*t);
        m_tasks.insert(t.get(), encoded);
        tasks->appendItem(ArchiveValue(encoded));
    }
    o.addField(kTasks, ArchiveValue(tasks));

    ArchiveObjectPtr dependencies = ArchiveObject::makeArray(true);
    dependencies->items().reserve(project.projectDependencies().size());
    for (const KPDependencyPtr &d : project.projectDependencies()) {
        // A link is written only with both its tasks: a reader refuses a link
        // to a task outside the list.
        if (!d || !m_tasks.contains(d->dependencyPrecedingTask().get()) ||
            !m_tasks.contains(d->dependencyFollowingTask().get()))
            continue;
        dependencies->appendItem(
            ArchiveValue(dependency(*d, m_tasks.value(d->dependencyPrecedingTask().get()),
                                    m_tasks.value(d->dependencyFollowingTask().get()))));
    }
    o.addField(kDependencies, ArchiveValue(dependencies));
}

ArchiveValue ProjectEncoder::encode(const KPProject &project)
{
    if (m_cache) {
        ++m_cache->pass;
        m_cache->counts = {};
        // Dates of objects long gone would pile up over a long session.
        const qsizetype dated =
            2 * (project.projectTasks().size() + project.projectAlerts().size());
        // Example: 10 tasks and 5 alerts give dated = 30, so the shared dates are dropped once
        // they exceed 2 × 30 + 1024 = 1084 entries.
        if (m_cache->values.dates.size() > 2 * dated + 1024)
            m_cache->values.dates.clear();
    }
    // Fields are added in the order of the project keys. The header and body boxes belong only to
    // the sequential form and are not written here.
    ArchiveObjectPtr o = ArchiveObject::make(ArchiveObject::Kind::Custom, m_projectChain);
    o->addField(kSaveName, ArchiveValue::string(project.saveName(), true));
    o->addField(kProjectName, ArchiveValue::string(project.projectName(), true));
    o->addField(kProjectComment, ArchiveValue::string(project.projectComment(), true));
    o->addField(kProjectBegin, date(project.projectBeginDate()));
    o->addField(kProjectEnd, date(project.projectEndDate()));
    o->addField(kProjectPassword, ArchiveValue::string(project.projectPassword(), true));
    o->addField(kProjectColor, color(project.projectColor()));
    // The nobody record and the tree are encoded before tasks and links, so at this point
    // m_recordsDone holds exactly the records the tree and the nobody row reach.
    o->addField(kNobody, record(project.nobody()));
    o->addField(kTree, tree(project.ressources()));

    if (m_cache) {
        // The archived objects of the top-level records and the nobody row. Comparing them by
        // address with the last encoding's catches records added, removed or reordered even when
        // none was rebuilt.
        QList<const ArchiveObject *> top;
        for (const KPRessourceRecordPtr &r : project.ressources().ressourcesTree())
            top.append(r ? m_recordsDone.value(r.get()).get() : nullptr);
        top.append(project.nobody() ? m_recordsDone.value(project.nobody().get()).get() : nullptr);
        m_treeChanged = !m_recordsRebuilt.isEmpty() || top != m_cache->top;
        m_cache->top = top;
        // Copied before tasks and links add their own records to m_recordsDone, so it marks only
        // what the tree reaches.
        m_treeRecords = m_recordsDone;
        // Tasks come before links because refreshLink relies on m_tasksRebuilt, m_taskListChanged
        // and m_tasks as keptTasks leaves them.
        o->addField(kTasks, keptTasks(project));
        o->addField(kDependencies, keptDependencies(project));
    } else {
        encodeLists(project, *o);
    }

    ArchiveObjectPtr alerts = ArchiveObject::makeArray(true);
    // Null alerts are left out of the array.
    for (const KPAlertPtr &a : project.projectAlerts()) {
        if (a)
            alerts->appendItem(ArchiveValue(m_cache ? keptAlert(a) : alert(*a)));
    }
    o->addField(kAlerts, ArchiveValue(alerts));
    o->addField(kDocuments, strings(project.projectAttachedFiles()));
    o->addField(kNameAttributes, attributes(project.projectNameAttributes()));
    o->addField(kDescriptionAttributes, attributes(project.projectDescriptionAttributes()));
    o->addField(kShared, ArchiveValue::boolean(project.shared()));
    o->addField(kWeb, ArchiveValue::boolean(project.web()));
    o->addField(kDotMac, ArchiveValue::boolean(project.canSynchWithDotMac()));
    // No cost gives a null value.
    o->addField(kCost, project.projectCost() ? ArchiveValue::realNumber(*project.projectCost(), 'd')
                                             : ArchiveValue());
    // Styles always get a value: an empty array when the list cannot be encoded.
    ArchiveValue styles = KPRessourceEncoder::encodeVariant(QVariant(project.styles()));
    if (styles.isNull())
        styles = ArchiveValue(ArchiveObject::makeArray(true));
    o->addField(kStyles, styles);
    // A null currency symbol gives a null value, which the reader turns into the empty string.
    o->addField(kCurrency, project.currencySymbol().isNull()
                               ? ArchiveValue()
                               : ArchiveValue::string(project.currencySymbol()));

    if (m_cache) {
        // What this encoding did not reach is gone from the project.
        const quint64 pass = m_cache->pass;
        // Tasks and links need no such step, because their vectors were just rebuilt or checked
        // against the lists.
        dropUnused(m_cache->alerts, pass);
        dropUnused(m_cache->records, pass);
    }
    return ArchiveValue(o);
}

// ---------------------------------------------------------------------------
// Reading

// The values of one stored object by key: the fields of a keyed object, or
// the sequential values read in their order and named like the keyed ones.
class Fields
{
public:
    // Keyed form: every lookup goes straight to the object.
    explicit Fields(const ArchiveObject *keyed)
        : m_keyed(keyed)
    {
    }
    Fields() = default;

    bool has(const QString &key) const
    {
        return m_keyed ? m_keyed->hasField(key) : m_values.contains(key);
    }
    ArchiveValue get(const QString &key) const
    {
        return m_keyed ? m_keyed->field(key) : m_values.value(key);
    }
    // Only the sequential form fills the map; a later put of the same key replaces the earlier
    // value.
    void put(const QString &key, const ArchiveValue &value) { m_values.insert(key, value); }

private:
    const ArchiveObject *m_keyed = nullptr;
    QHash<QString, ArchiveValue> m_values;
};

// The kind of value each position of a sequential object must hold; fitsKind checks the stored
// type code against it.
enum class Kind
{
    Object,  // "@"
    Integer, // "i"
    Flag,    // "c"
    Rect,    // "{_NSRect=...}"
    Point,   // "{_NSPoint=ff}"
};

struct SequentialValue
{
    // Points at one of the key constants, so a sequential value is stored under the same name as
    // its keyed field.
    const QString *key;
    Kind kind;
};

bool isIntegerType(const QByteArray &type)
{
    // Only single-character codes from this set count as integers; longer codes never do.
    return type.size() == 1 && QByteArrayView("cCsSiIlLqQB").contains(type[0]);
}

bool fitsKind(const QByteArray &type, Kind kind)
{
    switch (kind) {
    case Kind::Object:
        return type == "@";
    case Kind::Integer:
    case Kind::Flag:
        return isIntegerType(type);
    case Kind::Rect:
    case Kind::Point:
        // Rect and Point accept any code that opens a struct, without telling the two apart.
        return type.startsWith('{');
    }
    return false;
}

// The stored order of a sequential project. It has no styles entry, so a sequential project is
// read with an empty styles list.
const QList<SequentialValue> &projectSequence()
{
    static const QList<SequentialValue> sequence{
        {&kSaveName, Kind::Object},
        {&kProjectName, Kind::Object},
        {&kProjectComment, Kind::Object},
        {&kProjectBegin, Kind::Object},
        {&kProjectEnd, Kind::Object},
        {&kProjectPassword, Kind::Object},
        {&kProjectColor, Kind::Object},
        {&kNobody, Kind::Object},
        {&kTree, Kind::Object},
        {&kTasks, Kind::Object},
        {&kDependencies, Kind::Object},
        {&kAlerts, Kind::Object},
        {&kDocuments, Kind::Object},
        {&kNameAttributes, Kind::Object},
        {&kDescriptionAttributes, Kind::Object},
        {&kCost, Kind::Object},
        {&kCurrency, Kind::Object},
        {&kHeaderBox, Kind::Rect},
        {&kBodyBox, Kind::Rect},
        {&kShared, Kind::Flag},
        // Later versions added these two; older files end before them.
        {&kWeb, Kind::Flag},
        {&kDotMac, Kind::Flag},
    };
    return sequence;
}
// The first 20 values must be present. A file may end right after the shared flag, leaving web and
// dot-mac off.
constexpr qsizetype kProjectRequired = 20;

const QList<SequentialValue> &taskSequence()
{
    static const QList<SequentialValue> sequence{
        {&kTaskBegin, Kind::Object},
        {&kTaskEnd, Kind::Object},
        {&kTaskRessources, Kind::Object},
        {&kTaskPositions, Kind::Object},
        {&kTaskRects, Kind::Object},
        {&kTaskName, Kind::Object},
        {&kTaskNotes, Kind::Object},
        {&kTaskColor, Kind::Object},
        {&kTaskNameAttributes, Kind::Object},
        {&kTaskDocuments, Kind::Object},
        {&kTaskDuration, Kind::Integer},
        {&kTaskCompletion, Kind::Integer},
        {&kTaskStyle, Kind::Integer},
        {&kDisplayPriority, Kind::Integer},
        {&kTaskType, Kind::Integer},
        {&kTaskLocked, Kind::Flag},
        {&kTaskCritical, Kind::Flag},
        {&kStartPoint, Kind::Point},
        {&kEndPoint, Kind::Point},
        {&kTooltipTag, Kind::Integer},
    };
    return sequence;
}

const QList<SequentialValue> &dependencySequence()
{
    static const QList<SequentialValue> sequence{
        {&kPreceding, Kind::Object},          {&kFollowing, Kind::Object},
        {&kPrecedingRessource, Kind::Object}, {&kFollowingRessource, Kind::Object},
        {&kDepCritical, Kind::Flag},          {&kDepSelected, Kind::Flag},
        {&kStartPoint, Kind::Point},          {&kEndPoint, Kind::Point},
    };
    return sequence;
}

const QList<SequentialValue> &alertSequence()
{
    static const QList<SequentialValue> sequence{
        {&kAlertName, Kind::Object},
        {&kAlertComment, Kind::Object},
        {&kAlertStart, Kind::Object},
        {&kAlertEnd, Kind::Object},
    };
    return sequence;
}

// k is the duration, plus one when the begin day is not a working day, and days.forward moves k on
// from the begin day. Example: duration 0 on a working day gives k = 0 and the begin date itself;
// duration 3 on a non-working day gives k = 4.
CalendarDate endDateFrom(const KPWorkingDays &days, const CalendarDate &begin, int duration)
{
    const qint64 day = begin.localDayNumber();
    const qint64 k = days.isWorkingDay(day) ? duration : qint64(duration) + 1;
    if (k <= 0)
        return begin;
    return begin.addDays(days.forward(day, k) - day);
}

// The mirror of endDateFrom: it moves back from the end with days.backward, using the same rule
// for k.
CalendarDate beginDateFrom(const KPWorkingDays &days, const CalendarDate &end, int duration)
{
    const qint64 day = end.localDayNumber();
    const qint64 k = days.isWorkingDay(day) ? duration : qint64(duration) + 1;
    if (k <= 0)
        return end;
    return end.addDays(days.backward(day, k) - day);
}

// Example: 5,000,000,000 becomes 2,147,483,647, and −5,000,000,000 becomes −2,147,483,648.
int clampToInt(qint64 v)
{
    return int(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Reads one archived project into a new KPProject. It keeps only the first error, counts each kind
// of repair while reading, and turns the counts into messages at the end of run.
class ProjectDecoder
{
public:
    ProjectDecoder(const DecodeOptions &options, bool unkeyed)
        : m_options(options)
        , m_unkeyed(unkeyed)
    {
    }

    DecodeResult run(const ArchiveValue &root);

private:
    // Keeps only the first message and returns false, so callers can write return fail(...) or ok
    // = fail(...), and later failures do not hide the first.
    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }
    KPTaskPtr failTask(const QString &message)
    {
        fail(message);
        return nullptr;
    }
    void repaired(const QString &what) { m_repairs.append(what); }

    std::optional<Fields> fieldsOf(const ArchiveObject &object, const QList<SequentialValue> &seq,
                                   qsizetype required, const QString &what);
    std::optional<Fields> fieldsOfObject(const ArchiveValue &value, const QString &className,
                                         const QList<SequentialValue> &seq, qsizetype required);

    bool text(const Fields &f, const QString &key, QString &out);
    bool date(const Fields &f, const QString &key, CalendarDate &out);
    bool color(const Fields &f, const QString &key, std::optional<KPColor> &out);
    bool attributes(const Fields &f, const QString &key, std::optional<KPTextAttributes> &out);
    bool integer(const Fields &f, const QString &key, qint64 &out);
    bool flag(const Fields &f, const QString &key, bool &out);
    bool list(const Fields &f, const QString &key, QList<ArchiveValue> &out);
    bool record(const ArchiveValue &value, KPRessourceRecordPtr &out, const QString &what);
    bool stringList(const Fields &f, const QString &key, QStringList &out);

    KPTaskPtr task(const ArchiveValue &value);
    bool dependency(const ArchiveValue &value, KPDependencyList &out);
    KPAlertPtr alert(const ArchiveValue &value);
    void deriveDates(KPProject &project);
    void repairIcons(KPProject &project);

    const DecodeOptions &m_options;
    const bool m_unkeyed;
    KPRessourceDecoder m_records;
    // Each decoded task, keyed by the address of its archived object; both the duplicate check and
    // the link lookup use it.
    QHash<const ArchiveObject *, KPTaskPtr> m_tasks;
    QString m_error;
    QStringList m_repairs;
    int m_missingLists = 0;
    int m_positionsFixed = 0;
    int m_linksDropped = 0;
    int m_completionClamped = 0;
    int m_durationClamped = 0;
    // Tasks whose stored duration was out of range; deriveDates computes their duration from their
    // two dates.
    KPTaskList m_durationsOutOfRange;
    int m_duplicateTasks = 0;
};

std::optional<Fields> ProjectDecoder::fieldsOf(const ArchiveObject &object,
                                               const QList<SequentialValue> &seq,
                                               qsizetype required, const QString &what)
{
    // Keyed form: the object is used as it is, and missing keys read as null.
    if (!m_unkeyed)
        return Fields(&object);
    Fields fields;
    ArchiveValueReader reader(object);
    // Example for a project: 20 values and then the end read as a complete shorter project, while
    // 19 values fail, as does a flag stored where an object is expected.
    for (qsizetype i = 0; i < seq.size(); ++i) {
        const QByteArray type = reader.nextType();
        if (type.isEmpty() && i >= required)
            break; // an older version of the class wrote fewer values
        if (type.isEmpty() || !fitsKind(type, seq[i].kind)) {
            fail(QStringLiteral("%1 ends early or holds a value of the wrong type").arg(what));
            return std::nullopt;
        }
        fields.put(*seq[i].key, *reader.read(type));
    }
    return fields;
}

std::optional<Fields> ProjectDecoder::fieldsOfObject(const ArchiveValue &value,
                                                     const QString &className,
                                                     const QList<SequentialValue> &seq,
                                                     qsizetype required)
{
    const ArchiveObjectPtr object = value.object();
    // Fails when the value is not an object, not a custom object, or of a class that does not
    // derive from the expected one.
    if (!object || !object->isCustom() || !object->inherits(className)) {
        fail(QStringLiteral("a %1 was expected, %2 found").arg(className, value.typeName()));
        return std::nullopt;
    }
    return fieldsOf(*object, seq, required, className);
}

bool ProjectDecoder::text(const Fields &f, const QString &key, QString &out)
{
    const ArchiveValue v = f.get(key);
    // Missing text reads as a null string without an error; only a value of another type fails.
    if (v.isNull()) {
        out = QString();
        return true;
    }
    if (v.type() != ArchiveValue::Type::String)
        return fail(QStringLiteral("\"%1\" is no text").arg(key));
    out = v.toString();
    return true;
}

bool ProjectDecoder::date(const Fields &f, const QString &key, CalendarDate &out)
{
    const ArchiveValue v = f.get(key);
    // out is reset first, so on a null value the caller gets an invalid date.
    out = CalendarDate();
    if (v.isNull())
        return true;
    if (v.type() != ArchiveValue::Type::Date)
        return fail(QStringLiteral("\"%1\" is no date").arg(key));
    out = v.toDate();
    return true;
}

bool ProjectDecoder::color(const Fields &f, const QString &key, std::optional<KPColor> &out)
{
    const ArchiveValue v = f.get(key);
    out.reset();
    if (v.isNull())
        return true;
    if (v.type() != ArchiveValue::Type::Color)
        return fail(QStringLiteral("\"%1\" is no colour").arg(key));
    out = v.toColor();
    return true;
}

bool ProjectDecoder::attributes(const Fields &f, const QString &key,
                                std::optional<KPTextAttributes> &out)
{
    const ArchiveValue v = f.get(key);
    out.reset();
    if (v.isNull())
        return true;
    // A ready attribute value is taken as it is; otherwise a dictionary is converted.
    if (v.type() == ArchiveValue::Type::TextAttributes) {
        out = v.toTextAttributes();
        return true;
    }
    const ArchiveObjectPtr o = v.object();
    if (!o || !o->isDictionary())
        return fail(QStringLiteral("\"%1\" is no attribute map").arg(key));
    // An attribute map without font or paragraph style has the defaults.
    out = v.toTextAttributes().value_or(KPTextAttributes());
    return true;
}

bool ProjectDecoder::integer(const Fields &f, const QString &key, qint64 &out)
{
    const ArchiveValue v = f.get(key);
    out = 0;
    if (v.isNull())
        return true;
    if (!v.isNumeric())
        return fail(QStringLiteral("\"%1\" is no number").arg(key));
    if (v.numberKind() == ArchiveValue::Type::Real) {
        const double d = v.toDouble();
        // A real number is clamped to ±9.0e15 before conversion, and NaN or infinity reads as 0.
        // Example: 1e20 gives 9,000,000,000,000,000.
        out = std::isfinite(d) ? qint64(std::clamp(d, -9.0e15, 9.0e15)) : 0;
    } else {
        out = v.toInt();
    }
    return true;
}

bool ProjectDecoder::flag(const Fields &f, const QString &key, bool &out)
{
    const ArchiveValue v = f.get(key);
    out = false;
    if (v.isNull())
        return true;
    if (!v.isNumeric())
        return fail(QStringLiteral("\"%1\" is no boolean").arg(key));
    out = v.toBool();
    return true;
}

bool ProjectDecoder::list(const Fields &f, const QString &key, QList<ArchiveValue> &out)
{
    const ArchiveValue v = f.get(key);
    out.clear();
    if (v.isNull()) {
        // A missing list is no error: it reads as empty and is later reported in one repair
        // message with a count.
        ++m_missingLists;
        return true;
    }
    const ArchiveObjectPtr o = v.object();
    if (!o || !o->isArray())
        return fail(QStringLiteral("\"%1\" is no list").arg(key));
    out = o->items();
    return true;
}

bool ProjectDecoder::record(const ArchiveValue &value, KPRessourceRecordPtr &out,
                            const QString &what)
{
    out.reset();
    if (value.isNull())
        return true;
    const ArchiveObjectPtr o = value.object();
    if (!o || !o->isDictionary())
        return fail(QStringLiteral("%1 is no resource record").arg(what));
    // A dictionary that the record decoder cannot turn into a record is reported as one that
    // contains itself.
    out = m_records.decode(value);
    if (!out)
        return fail(QStringLiteral("%1 is a record that contains itself").arg(what));
    return true;
}

bool ProjectDecoder::stringList(const Fields &f, const QString &key, QStringList &out)
{
    QList<ArchiveValue> items;
    if (!list(f, key, items))
        return false;
    out.clear();
    out.reserve(items.size());
    for (const ArchiveValue &item : std::as_const(items)) {
        // A single entry of another type fails the whole list.
        if (item.type() != ArchiveValue::Type::String)
            return fail(QStringLiteral("\"%1\" holds something that is no text").arg(key));
        out.append(item.toString());
    }
    return true;
}

KPTaskPtr ProjectDecoder::task(const ArchiveValue &value)
{
    const ArchiveObjectPtr object = value.object();
    if (object) {
        // The same archived object was already decoded. Null is returned without an error, so run
        // skips it instead of failing.
        if (const auto it = m_tasks.constFind(object.get()); it != m_tasks.constEnd()) {
            ++m_duplicateTasks;
            return nullptr; // the same task twice in the list: kept once
        }
    }
    // All 20 sequential values are required for a task.
    const auto f = fieldsOfObject(value, QString::fromUtf16(kTaskClass), taskSequence(),
                                  taskSequence().size());
    if (!f)
        return nullptr;

    // Not through KPTask(name, prefs): nothing of a new task's defaults is
    // wanted but the name attributes when the file has none.
    KPTaskPtr t = KPTask::create(QString());
    CalendarDate begin, end;
    QString name, notes;
    std::optional<KPColor> c;
    std::optional<KPTextAttributes> a;
    qint64 duration = 0, completion = 0, style = 0, priority = 0, type = 0;
    bool locked = false, critical = false;
    QStringList documents;
    QList<ArchiveValue> ressources, positions, rects;
    if (!date(*f, kTaskBegin, begin) || !date(*f, kTaskEnd, end) ||
        !list(*f, kTaskRessources, ressources) || !list(*f, kTaskPositions, positions) ||
        !list(*f, kTaskRects, rects) || !text(*f, kTaskName, name) ||
        !text(*f, kTaskNotes, notes) || !color(*f, kTaskColor, c) ||
        !attributes(*f, kTaskNameAttributes, a) || !stringList(*f, kTaskDocuments, documents) ||
        !integer(*f, kTaskDuration, duration) || !integer(*f, kTaskCompletion, completion) ||
        !integer(*f, kTaskStyle, style) || !integer(*f, kDisplayPriority, priority) ||
        !integer(*f, kTaskType, type) || !flag(*f, kTaskLocked, locked) ||
        !flag(*f, kTaskCritical, critical))
        return nullptr;

    // Resources with their sub-rows, kept parallel.
    KPRessourceList records;
    QList<int> subRows;
    records.reserve(ressources.size());
    subRows.reserve(ressources.size());
    // Lengths that differ count as a repair even before any duplicate is found.
    bool positionsFixed = positions.size() != ressources.size();
    for (qsizetype i = 0; i < ressources.size(); ++i) {
        KPRessourceRecordPtr r;
        if (!record(ressources[i], r, QStringLiteral("a task's resource")))
            return nullptr;
        if (!r)
            return failTask(QStringLiteral("a task's resource list holds a null entry"));
        int subRow = 0;
        // Missing positions give sub-row 0, and positions beyond the resources are ignored.
        // Example: resources A, B, A (the third being the same record as the first) with positions
        // 1, 2 give A on sub-row 1 and B on sub-row 2, counted as one fixed task.
        if (i < positions.size()) {
            if (!positions[i].isNumeric())
                return failTask(
                    QStringLiteral("\"task positions\" holds something that is no number"));
            subRow = clampToInt(positions[i].toInt());
        }
        // A record already listed is kept once, with its first sub-row.
        if (records.contains(r)) {
            positionsFixed = true; // one row per resource
            continue;
        }
        records.append(r);
        subRows.append(subRow);
    }
    if (positionsFixed)
        ++m_positionsFixed;

    QList<NSRectObject> taskRects;
    taskRects.reserve(rects.size());
    for (const ArchiveValue &item : std::as_const(rects)) {
        const ArchiveObjectPtr r = item.object();
        if (!r || !r->isCustom() || !r->inherits(QString::fromUtf16(kRectClass)))
            return failTask(QStringLiteral("\"task rects\" holds something that is no rectangle"));
        std::optional<QRectF> rect;
        // A sequential rectangle holds one struct value; anything else leaves rect empty, and the
        // task fails.
        if (m_unkeyed) {
            ArchiveValueReader reader(*r);
            const QByteArray type = reader.nextType();
            if (type.startsWith('{'))
                rect = reader.read(type)->toRect();
        } else {
            rect = r->field(kRectStruct).toRect();
        }
        if (!rect)
            return failTask(QStringLiteral("a task rectangle cannot be read"));
        taskRects.append(NSRectObject(KPRect{float(rect->x()), float(rect->y()),
                                             float(rect->width()), float(rect->height())}));
    }

    // The raw duration is still stored below; deriveDates replaces it from the dates when the task
    // is not a milestone and has both dates.
    if (duration < 0 || duration > KPTask::kMaxDuration) {
        ++m_durationClamped;
        m_durationsOutOfRange.append(t);
    }
    // Counted here and clamped when stored below.
    if (completion < 0 || completion > 100)
        ++m_completionClamped;

    t->storeBeginDate(begin);
    t->storeEndDate(end);
    t->setRessources(records, subRows);
    t->setRects(taskRects);
    t->setNotes(notes);
    t->setColor(c);
    if (a)
        t->setTaskNameAttributes(*a);
    t->setAttachedFiles(documents);
    t->setDuration(duration);
    t->setCompletion(int(std::clamp<qint64>(completion, 0, 100)));
    t->setTaskStyle(clampToInt(style));
    t->setDisplayPriority(clampToInt(priority));
    t->setType(clampToInt(type));
    t->setLocked(locked);
    t->setPartOfCriticalPath(critical);
    // Only the sequential form carries the two points and the tooltip tag; a value that is not a
    // point reads as (0, 0).
    if (m_unkeyed) {
        const auto point = [&](const QString &key) {
            const QPointF p = f->get(key).toPoint().value_or(QPointF());
            return KPPoint{float(p.x()), float(p.y())};
        };
        t->setStartPoint(point(kStartPoint));
        t->setEndPoint(point(kEndPoint));
        qint64 tag = 0;
        integer(*f, kTooltipTag, tag);
        t->setTaskTooltipTag(clampToInt(tag));
    }
    // The name last: setName would mark a project, and the task has none yet.
    t->setName(name);
    // Recorded so that a second listing of this archived object, and the links pointing at it,
    // find this task.
    m_tasks.insert(object.get(), t);
    return t;
}

bool ProjectDecoder::dependency(const ArchiveValue &value, KPDependencyList &out)
{
    const auto f = fieldsOfObject(value, QString::fromUtf16(kDependencyClass), dependencySequence(),
                                  dependencySequence().size());
    if (!f)
        return false;
    // Links are read after all tasks, so each end is looked up among the tasks already decoded.
    KPTaskPtr ends[2];
    const QString *keys[2] = {&kPreceding, &kFollowing};
    bool missing = false;
    for (int i = 0; i < 2; ++i) {
        const ArchiveValue v = f->get(*keys[i]);
        // A missing end does not fail at once: the rest of the link is still checked, and only
        // then is the link dropped and counted.
        if (v.isNull()) {
            missing = true;
            continue;
        }
        const ArchiveObjectPtr o = v.object();
        ends[i] = o ? m_tasks.value(o.get()) : nullptr;
        if (!ends[i])
            return fail(QStringLiteral("a link points at a task that is not in the task list"));
    }
    KPRessourceRecordPtr precedingRessource, followingRessource;
    bool critical = false, selected = false;
    if (!record(f->get(kPrecedingRessource), precedingRessource,
                QStringLiteral("a link's preceding resource")) ||
        !record(f->get(kFollowingRessource), followingRessource,
                QStringLiteral("a link's following resource")) ||
        !flag(*f, kDepCritical, critical) || !flag(*f, kDepSelected, selected))
        return false;
    if (missing) {
        ++m_linksDropped;
        return true;
    }
    // Creation gives the style of "default links Style"; a stored one wins.
    KPDependencyPtr d = KPDependency::create(ends[0], ends[1], precedingRessource,
                                             followingRessource, m_options.preferences);
    d->setPartOfCriticalPath(critical);
    d->setSelected(selected);
    // Only the keyed form can hold a link style; otherwise the style given at creation stays.
    if (f->has(kLinkStyle)) {
        qint64 style = 0;
        if (!integer(*f, kLinkStyle, style))
            return false;
        d->setStyleFast(clampToInt(style));
    }
    if (m_unkeyed) {
        const auto point = [&](const QString &key) {
            const QPointF p = f->get(key).toPoint().value_or(QPointF());
            return KPPoint{float(p.x()), float(p.y())};
        };
        d->setStartPoint(point(kStartPoint));
        d->setEndPoint(point(kEndPoint));
    }
    out.append(d);
    return true;
}

KPAlertPtr ProjectDecoder::alert(const ArchiveValue &value)
{
    const auto f = fieldsOfObject(value, QString::fromUtf16(kAlertClass), alertSequence(),
                                  alertSequence().size());
    if (!f)
        return nullptr;
    QString name, comment;
    CalendarDate start, end;
    if (!text(*f, kAlertName, name) || !text(*f, kAlertComment, comment) ||
        !date(*f, kAlertStart, start) || !date(*f, kAlertEnd, end))
        return nullptr;
    auto a = std::make_shared<KPAlert>();
    a->setAlertName(name);
    a->setAlertComment(comment);
    a->setStartHour(start);
    a->setEndHour(end);
    return a;
}

void ProjectDecoder::deriveDates(KPProject &project)
{
    const KPWorkingDays days = m_options.workingDays.value_or(
        KPWorkingDays({false, true, true, true, true, true, false}, {}));
    // A duration out of range says nothing: two dates say how long the task
    // is (a milestone's stays 0).
    for (const KPTaskPtr &t : std::as_const(m_durationsOutOfRange)) {
        const CalendarDate begin = t->taskBeginDate();
        const CalendarDate end = t->taskEndDate();
        // Milestones, and tasks missing a date, keep the out-of-range duration as stored.
        if (t->type() == KPTask::MilestoneType || !begin.isValid() || !end.isValid())
            continue;
        const qint64 first = begin.localDayNumber();
        const qint64 last = end.inTimeZone(begin.timeZone()).localDayNumber();
        // The duration is the count that days gives from the begin day up to the day after the end
        // day, less one. The end is first moved into the begin's time zone so both day numbers are
        // counted the same way.
        t->setDuration(days.count(first, last + 1) - 1);
    }
    int derived = 0;
    for (const KPTaskPtr &t : project.projectTasks()) {
        CalendarDate begin = t->taskBeginDate();
        CalendarDate end = t->taskEndDate();
        // A new project has no dates until its dialog sets them: a task
        // without any date then has nothing to be derived from.
        if ((begin.isValid() && end.isValid()) ||
            (!begin.isValid() && !end.isValid() && !project.projectBeginDate().isValid()))
            continue;
        ++derived;
        const bool milestone = t->type() == KPTask::MilestoneType;
        // Example: a task with only an end date gets its begin by counting its duration back in
        // working days. A milestone gets the day after its end, and a missing milestone end is the
        // day before its begin. Derived begins start at midnight and derived ends at 23:59.
        if (!begin.isValid()) {
            if (end.isValid())
                begin = milestone ? end.addDays(1) : beginDateFrom(days, end, t->duration());
            else
                begin = project.projectBeginDate();
            t->storeBeginDate(begin.withTime(0, 0, 0));
        }
        if (!end.isValid()) {
            end = milestone ? begin.addDays(-1) : endDateFrom(days, begin, t->duration());
            t->storeEndDate(end.withTime(23, 59, 0));
        }
    }
    if (derived)
        repaired(QStringLiteral("%1 task(s) had a missing date, derived from the other date "
                                "and the duration or from the project's begin")
                     .arg(derived));
}

void ProjectDecoder::repairIcons(KPProject &project)
{
    // Every record of the tree and the nobody row, each once.
    KPRessourceList roots = project.ressources().ressourcesTree();
    if (project.nobody())
        roots.append(project.nobody());
    // Records reached more than once, as members of several groups or as both tree entry and
    // nobody, are checked once, and their members are skipped the second time.
    QSet<const KPRessourceRecord *> seen;
    int dropped = 0;
    KPRessourceWalk::walk(std::as_const(roots), [&](const auto &visit) {
        const KPRessourceRecordPtr &r = visit.record;
        if (seen.contains(r.get()))
            return KPRessourceWalk::Step::SkipMembers;
        seen.insert(r.get());
        if (r->contains(kIcon)) {
            const QVariant icon = r->value(kIcon);
            // Only icons held as images are checked; an icon larger than kMaxIconBytes, or wider
            // or taller than kMaxIconSide, is removed.
            if (icon.metaType() == QMetaType::fromType<KPImage>()) {
                const KPImage image = icon.value<KPImage>();
                if (image.data.size() > kMaxIconBytes || image.width > kMaxIconSide ||
                    image.height > kMaxIconSide) {
                    r->removeValue(kIcon);
                    ++dropped;
                }
            }
        }
        return KPRessourceWalk::Step::Continue;
    });
    if (dropped)
        repaired(QStringLiteral("%1 oversized resource image(s) dropped").arg(dropped));
    // Icons are restored for the tree and the nobody row only when the options give an icon
    // provider.
    if (const KPIconProvider *icons = m_options.services.iconProvider) {
        KPRessourceIcons::restoreIcons(project.ressources().ressourcesTree(), icons);
        if (project.nobody())
            KPRessourceIcons::restoreIcons({project.nobody()}, icons);
    }
}

DecodeResult ProjectDecoder::run(const ArchiveValue &root)
{
    DecodeResult result;
    // A sequential project may end after its first 20 values.
    const auto f = fieldsOfObject(root, QString::fromUtf16(kProjectClass), projectSequence(),
                                  kProjectRequired);
    if (!f) {
        result.error = m_error;
        return result;
    }
    std::unique_ptr<KPProject> project = KPProject::createForReading(m_options.services);

    QString saveName, name, comment, password;
    CalendarDate begin, end;
    std::optional<KPColor> projectColor;
    KPRessourceRecordPtr nobody;
    std::optional<KPTextAttributes> nameAttributes, descriptionAttributes;
    QStringList documents;
    bool shared = false, web = false, dotMac = false;
    QList<ArchiveValue> taskValues, dependencyValues, alertValues;
    // The scalar fields are read first; && stops at the first failure, whose message fail has
    // kept.
    bool ok = text(*f, kSaveName, saveName) && text(*f, kProjectName, name) &&
              text(*f, kProjectComment, comment) && date(*f, kProjectBegin, begin) &&
              date(*f, kProjectEnd, end) && text(*f, kProjectPassword, password) &&
              color(*f, kProjectColor, projectColor) &&
              attributes(*f, kNameAttributes, nameAttributes) &&
              attributes(*f, kDescriptionAttributes, descriptionAttributes) &&
              stringList(*f, kDocuments, documents) && flag(*f, kShared, shared) &&
              flag(*f, kWeb, web) && flag(*f, kDotMac, dotMac);

    // The tree first, so tasks and links meet its very records.
    std::optional<KPRessourcesTree> tree;
    if (ok) {
        const ArchiveValue treeValue = f->get(kTree);
        // A missing tree is repaired as an empty tree named after the project; a tree that is
        // present but cannot be decoded fails the read.
        if (treeValue.isNull()) {
            repaired(QStringLiteral("the resources tree was missing"));
            tree = KPRessourcesTree(name);
        } else if (!(tree = m_records.decodeTree(treeValue))) {
            ok = fail(QStringLiteral("\"%1\" is no resources tree").arg(kTree));
        }
    }
    // Each step runs only while everything before it succeeded.
    ok = ok && record(f->get(kNobody), nobody, QStringLiteral("the nobody resource"));
    ok = ok && list(*f, kTasks, taskValues) && list(*f, kDependencies, dependencyValues) &&
         list(*f, kAlerts, alertValues);

    std::optional<double> cost;
    QString currency;
    QVariantList styles;
    if (ok) {
        const ArchiveValue costValue = f->get(kCost);
        // The cost must be numeric when present; a non-finite value is stored as 0.
        if (!costValue.isNull() && !costValue.isNumeric())
            ok = fail(QStringLiteral("\"%1\" is no number").arg(kCost));
        const double c = costValue.toDouble();
        cost = std::isfinite(c) ? c : 0.0;
        ok = ok && text(*f, kCurrency, currency);
        // Styles are read only when the key exists, which the sequential form never has; a null
        // value gives an empty list.
        if (ok && f->has(kStyles)) {
            const ArchiveValue stylesValue = f->get(kStyles);
            const ArchiveObjectPtr o = stylesValue.object();
            if (!stylesValue.isNull() && (!o || !o->isArray()))
                ok = fail(QStringLiteral("\"styles\" is no list"));
            else
                styles = KPRessourceDecoder::decodeVariant(stylesValue).toList();
        }
    }

    KPTaskList tasks;
    tasks.reserve(taskValues.size());
    // A null task without an error is a repeat and is skipped; a null task with an error ends the
    // read.
    for (qsizetype i = 0; ok && i < taskValues.size(); ++i) {
        KPTaskPtr t = task(taskValues[i]);
        if (t)
            tasks.append(t);
        else if (!m_error.isEmpty())
            ok = false;
    }
    KPDependencyList dependencies;
    dependencies.reserve(dependencyValues.size());
    for (qsizetype i = 0; ok && i < dependencyValues.size(); ++i)
        ok = dependency(dependencyValues[i], dependencies);
    KPAlertList alerts;
    for (qsizetype i = 0; ok && i < alertValues.size(); ++i) {
        KPAlertPtr a = alert(alertValues[i]);
        if (!a)
            ok = false;
        else
            alerts.append(a);
    }
    // Without a kept message a generic one is returned, and result.project is not set.
    if (!ok) {
        result.error = m_error.isEmpty() ? QStringLiteral("the project cannot be read") : m_error;
        return result;
    }

    // Properties before the tasks: the end date's setter drops the critical
    // path, which the tasks carry.
    project->setSaveName(saveName);
    project->setName(name);
    project->setComment(comment);
    if (begin.isValid())
        project->setBeginDate(begin);
    if (end.isValid())
        project->setEndDate(end);
    project->setPassword(password);
    project->setColor(projectColor);
    // tree is set here, because ok holds only if the tree branch above set it.
    project->setRessources(*tree, nobody);
    project->setProjectAttachedFiles(documents);
    project->setProjectNameAttributes(nameAttributes);
    project->setProjectDescriptionAttributes(descriptionAttributes);
    project->setShared(shared);
    project->setWeb(web);
    project->setCanSynchWithDotMac(dotMac);
    project->setProjectCost(cost);
    // Missing or none: the empty string, not absent.
    project->setCurrencySymbol(currency.isNull() ? QString::fromLatin1("") : currency);
    project->setStylesList(styles);
    if (m_unkeyed) {
        const auto box = [&](const QString &key) {
            const QRectF r = f->get(key).toRect().value_or(QRectF());
            return KPRect{float(r.x()), float(r.y()), float(r.width()), float(r.height())};
        };
        project->setBoxRects(box(kHeaderBox), box(kBodyBox));
    }
    // putTasksOnRows runs on the finished lists, and its messages come before the counted repairs.
    project->setProjectTasks(tasks);
    project->setProjectDependencies(dependencies);
    project->setProjectAlerts(alerts);
    for (const QString &repair : KPProjectRepair::putTasksOnRows(*project))
        repaired(repair);

    // Repair messages follow in this fixed order, each only when its count is not zero.
    if (m_missingLists)
        repaired(QStringLiteral("%1 missing list(s) read as empty").arg(m_missingLists));
    if (m_duplicateTasks)
        repaired(QStringLiteral("%1 task(s) listed twice kept once").arg(m_duplicateTasks));
    if (m_positionsFixed)
        repaired(QStringLiteral("%1 task(s) had sub-rows not matching their resources")
                     .arg(m_positionsFixed));
    if (m_linksDropped)
        repaired(QStringLiteral("%1 link(s) without both tasks dropped").arg(m_linksDropped));
    if (m_durationClamped)
        repaired(QStringLiteral("%1 duration(s) brought within range").arg(m_durationClamped));
    if (m_completionClamped)
        repaired(QStringLiteral("%1 completion(s) brought within 0..100").arg(m_completionClamped));
    // Dates are derived once the tasks are in the project, since a task with no dates takes the
    // project's begin.
    deriveDates(*project);
    repairIcons(*project);

    project->finishReading();
    result.project = std::move(project);
    result.repairs = m_repairs;
    return result;
}

} // namespace

ArchiveValue KPProjectArchiving::encode(const KPProject &project)
{
    // A fresh encoder with no cache: everything is built afresh and nothing is kept.
    return ProjectEncoder().encode(project);
}

KPProjectArchiving::EncodeCache::EncodeCache()
    : m_data(std::make_unique<Data>())
{
}

KPProjectArchiving::EncodeCache::~EncodeCache() = default;

// The counts of the most recent cached encoding. After a cycle fallback they are still the counts
// that encoding gathered, because clear() does not reset them.
KPProjectArchiving::EncodeCache::Counts KPProjectArchiving::EncodeCache::lastCounts() const
{
    return m_data->counts;
}

ArchiveValue KPProjectArchiving::encode(const KPProject &project, EncodeCache &cache)
{
    ArchiveValue graph;
    bool cycle = false;
    {
        // The encoder lives only in this block, so it no longer refers to the cache data once that
        // is cleared.
        ProjectEncoder encoder(&cache.data());
        graph = encoder.encode(project);
        cycle = encoder.metCycle();
    }
    if (!cycle)
        return graph;
    // A resource group inside itself (never in a sound tree): the full
    // encoder writes it as a reference to itself, as a save does.
    cache.data().clear();
    return encode(project);
}

DecodeResult KPProjectArchiving::decodeKeyed(const ArchiveValue &root, const DecodeOptions &options)
{
    // The same decoder serves both forms; only the way fields are found differs.
    return ProjectDecoder(options, false).run(root);
}

DecodeResult KPProjectArchiving::decodeUnkeyed(const ArchiveValue &root,
                                               const DecodeOptions &options)
{
    return ProjectDecoder(options, true).run(root);
}

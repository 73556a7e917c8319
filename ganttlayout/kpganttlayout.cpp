/*
 * Lays out a Gantt chart. It gives each row a top and a height, packs overlapping tasks on one
 * resource row into stacked sub-rows, places a rectangle for every task on each row it shows on,
 * and routes dependency links between those rectangles. compute fills the row lookups, then the
 * sub-row counts (chart by resource only), then the row tops, the items and, outside the one-day
 * view, the links. The queries afterwards answer from those tables. prepare normalises end dates
 * in the project, and apply writes the finished rectangles, sub-rows, displayed flags and link
 * endpoints back into it. Items are addressed by their index in m_items, through per-row lists and
 * a (task, resource) map.
 */
#include "ganttlayout/kpganttlayout.h"

#include "model/kpproject.h"
#include "model/kpressourcestree.h"
#include "model/kpressourcewalk.h"
#include "platform/kpworkingdays.h"
#include "scheduling/kpcalendar.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The end date of a working-day duration, as the calendar computes it, over
// a mask and closed-day list read once for the whole pass.
CalendarDate endDateFor(const KPWorkingDays &days, const CalendarDate &begin, qint64 duration)
{
    // An invalid begin is returned as it is.
    if (!begin.isValid())
        return begin;
    const qint64 day = begin.localDayNumber();
    // The duration is capped at KPCalendar::kMaxDuration. A begin on a closed day asks forward for
    // one step more, so duration 3 gives k = 3 from a working day and k = 4 from a closed one.
    const qint64 n = std::min<qint64>(duration, KPCalendar::kMaxDuration);
    const qint64 k = days.isWorkingDay(day) ? n : n + 1;
    // Zero or negative durations end on the begin date itself.
    if (k <= 0)
        return begin;
    // forward answers a day number, and only its distance from the begin day is added, as whole
    // days.
    return begin.addDays(days.forward(day, k) - day);
}

// Group rows are never packed into sub-rows: a row counts as one when it is expandable or its
// resource is a group.
bool isGroupRow(const KPGanttRow &row)
{
    return row.expandable || (row.ressource && row.ressource->isGroup());
}

// Levels with more kept tasks than this answer collisions from two prefix
// maxima instead of a scan.
constexpr int kScanLimit = 32;

// Prefix maximum over compressed begin indexes (Fenwick tree).
class PrefixMax
{
public:
    // Slot 0 is unused. Every slot starts at LLONG_MIN, which is what maximum returns for an empty
    // prefix or one with nothing raised.
    explicit PrefixMax(int size)
        : m_tree(size_t(size) + 1, LLONG_MIN)
    {
    }
    void raise(int index, qint64 value)
    {
        // Climbs to each node covering the index by adding the lowest set bit (i & (~i + 1) equals
        // i & -i). Values only ever grow; nothing is lowered.
        for (size_t i = size_t(index) + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] = std::max(m_tree[i], value);
    }
    // Maximum over indexes [0, count).
    qint64 maximum(int count) const
    {
        qint64 best = LLONG_MIN;
        // Walks down by stripping the lowest set bit. For example, count 6 visits slot 6 (indexes
        // 4 and 5) and slot 4 (indexes 0 to 3).
        for (size_t i = size_t(count); i > 0; i -= i & (~i + 1))
            best = std::max(best, m_tree[i]);
        return best;
    }

private:
    std::vector<qint64> m_tree;
};

// The tasks kept on one sub-row so far.
class SubRowLevel
{
public:
    // Holds references to the caller's task list and sorted distinct begins, so both must outlive
    // the level, as they do inside assignSubRows.
    SubRowLevel(const QList<KPSubRowTask> &tasks, const std::vector<qint64> &begins)
        : m_tasks(tasks)
        , m_begins(begins)
    {
    }

    // Tells whether task j collides with any task kept here. It answers as collide(kept, j) would
    // for each kept task: by scan while the level is small, by the two trees once indexed.
    bool blocks(int j) const
    {
        if (!m_indexed) {
            for (int i : m_kept) {
                if (KPGanttLayout::collide(m_tasks[i], m_tasks[j]))
                    return true;
            }
            return false;
        }
        const KPSubRowTask &t = m_tasks[j];
        // Kept tasks that begin before t ends and end after t begins.
        const int before =
            int(std::lower_bound(m_begins.begin(), m_begins.end(), t.end) - m_begins.begin());
        // A kept milestone blocks a milestone only at the same begin. So a milestone candidate
        // checks kept plain tasks by overlap and kept milestones by exact begin.
        if (t.type == KPTask::MilestoneType) {
            if (m_onlyTasks->maximum(before) > t.begin)
                return true;
            return m_milestoneBegins.contains(t.begin);
        }
        // Any other candidate overlaps when the largest end among kept tasks and milestones
        // starting before t.end exceeds t.begin. Kept processes are never indexed, matching
        // collide, where a kept process blocks nothing.
        return m_tasksAndMilestones->maximum(before) > t.begin;
    }

    // Records i as kept. When the 33rd task is kept, the level switches to the trees for good and
    // indexes everything kept so far.
    void keep(int i)
    {
        m_kept.push_back(i);
        if (m_indexed) {
            index(i);
        } else if (int(m_kept.size()) > kScanLimit) {
            m_indexed = true;
            // The trees span every distinct begin of the whole input, not just this level's, so
            // compressed positions agree across levels.
            const int size = int(m_begins.size());
            m_onlyTasks = std::make_unique<PrefixMax>(size);
            m_tasksAndMilestones = std::make_unique<PrefixMax>(size);
            for (int k : m_kept)
                index(k);
        }
    }

private:
    void index(int i)
    {
        const KPSubRowTask &t = m_tasks[i];
        // t.begin is always present in m_begins, so at is its exact compressed position.
        const int at =
            int(std::lower_bound(m_begins.begin(), m_begins.end(), t.begin) - m_begins.begin());
        // Only tasks and milestones are entered. Any other type stays out of both trees, as it
        // never blocks in collide.
        if (t.type == KPTask::TaskType) {
            m_onlyTasks->raise(at, t.end);
            m_tasksAndMilestones->raise(at, t.end);
        } else if (t.type == KPTask::MilestoneType) {
            m_tasksAndMilestones->raise(at, t.end);
            // Milestone begins are also kept by value for the exact-begin test in blocks.
            m_milestoneBegins.insert(t.begin);
        }
    }

    const QList<KPSubRowTask> &m_tasks;
    const std::vector<qint64> &m_begins;
    // Indexes into m_tasks, in the order they were kept.
    std::vector<int> m_kept;
    bool m_indexed = false;
    // Built only once m_indexed is set; null before that.
    std::unique_ptr<PrefixMax> m_onlyTasks;
    std::unique_ptr<PrefixMax> m_tasksAndMilestones;
    QSet<qint64> m_milestoneBegins;
};

// Every record's parent group in the project's tree.
QHash<const KPRessourceRecord *, KPRessourceRecordPtr> parentsOf(const KPProject &project)
{
    QHash<const KPRessourceRecord *, KPRessourceRecordPtr> parents;
    // A group met again (shared by a damaged file) is walked once.
    QSet<const KPRessourceRecord *> seen;
    KPRessourceWalk::walk(project.ressources().ressourcesTree(), [&](const auto &visit) {
        const KPRessourceRecord *record = visit.record.get();
        // Each record maps to the first group under which the walk meets it; later parents of a
        // shared record are ignored.
        if (visit.parent && !parents.contains(record))
            parents.insert(record, visit.parent);
        if (!visit.record->isGroup())
            return KPRessourceWalk::Step::Continue;
        // On a second visit to a group its members are not walked again, so each group's members
        // are seen once and a group containing itself ends the walk there.
        if (seen.contains(record))
            return KPRessourceWalk::Step::SkipMembers;
        seen.insert(record);
        return KPRessourceWalk::Step::Continue;
    });
    return parents;
}

qint64 secsOf(const CalendarDate &date)
{
    // Invalid dates map to 0 seconds, so a task with no dates sits at the epoch when sub-rows are
    // assigned.
    return date.isValid() ? date.toSecsSinceEpoch() : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// The sub-row rule.

bool KPGanttLayout::collide(const KPSubRowTask &i, const KPSubRowTask &j)
{
    // Two milestones collide only at the same begin, whatever their ends.
    if (i.type == KPTask::MilestoneType && j.type == KPTask::MilestoneType)
        return i.begin == j.begin;
    // Otherwise the half-open spans [begin, end) must overlap and the first argument must be a
    // task or milestone. A kept process never pushes a later task down. Touching spans such as
    // [0,10) and [10,20) do not collide.
    return i.begin < j.end && i.end > j.begin &&
           (i.type == KPTask::TaskType || i.type == KPTask::MilestoneType);
}

// A task keeps a sub-row when no earlier task kept there collides with it,
// so each task lands on the first sub-row that earlier tasks leave free for
// it: one pass in project order, each sub-row answering from what it holds.
QList<int> KPGanttLayout::assignSubRows(const QList<KPSubRowTask> &tasks, int *count)
{
    QList<int> result(tasks.size(), 1);
    std::vector<qint64> begins;
    begins.reserve(size_t(tasks.size()));
    for (const KPSubRowTask &t : tasks)
        begins.push_back(t.begin);
    // Sorted distinct begins give every level one shared compressed index for its trees.
    std::sort(begins.begin(), begins.end());
    begins.erase(std::unique(begins.begin(), begins.end()), begins.end());

    std::vector<std::unique_ptr<SubRowLevel>> levels;
    // Example: A[0,10), B[5,15), C[10,20) in that order. A gets level 1, B level 2 (it overlaps
    // A), C level 1 (it only touches A), and count is 2.
    for (int j = 0; j < int(tasks.size()); ++j) {
        size_t level = 0;
        // First fit: levels are tried from the top, so a task never lands below a level that would
        // take it.
        while (level < levels.size() && levels[level]->blocks(j))
            ++level;
        if (level == levels.size())
            levels.push_back(std::make_unique<SubRowLevel>(tasks, begins));
        levels[level]->keep(j);
        result[j] = int(level) + 1;
    }
    if (count)
        *count = levels.empty() ? 1 : int(levels.size());
    return result;
}

// ---------------------------------------------------------------------------

bool KPGanttLayout::takesPart(const KPTask &task, const Options &options)
{
    // A task is shown when its display priority is 0 or every task is requested.
    const bool shown = task.displayPriority() == 0 || options.showAllTask;
    switch (task.type()) {
    case KPTask::TaskType:
        return shown;
    case KPTask::ProcessType:
        // Processes are drawn only in the chart without resources.
        return options.drawingMode == WithoutRessources && shown;
    case KPTask::MilestoneType:
        // In the chart by resource every milestone takes part, whatever its priority.
        return options.drawingMode == ByRessource || shown;
    default:
        // Any other task type never takes part.
        return false;
    }
}

void KPGanttLayout::prepare(KPProject &project, const KPCalendar &calendar, const Options &options)
{
    // Only the two drawing modes that lay out items touch the project.
    if (options.drawingMode != ByRessource && options.drawingMode != WithoutRessources)
        return;
    // Working days are read from the calendar once for the whole pass.
    const KPWorkingDays days = calendar.workingDays();
    // A normalisation may push successors through the scheduler; copy the
    // list so a change to it cannot disturb the walk.
    const KPTaskList tasks = project.projectTasks();
    for (const KPTaskPtr &task : tasks) {
        if (task)
            prepareTask(*task, days, options);
    }
}

void KPGanttLayout::prepareTask(KPTask &task, const KPWorkingDays &days, const Options &options)
{
    // Milestones, tasks left out of the chart and tasks with no begin keep their stored end.
    if (task.type() == KPTask::MilestoneType || !takesPart(task, options))
        return;
    const CalendarDate begin = task.taskBeginDate();
    if (!begin.isValid())
        return;
    const CalendarDate end = endDateFor(days, begin, task.duration());
    const CalendarDate stored = task.taskEndDate();
    // The stored end counts as current when it is valid, in the same zone, on the computed local
    // day and at 23:59:00. Only otherwise is setEndDate called, so unchanged tasks see no write.
    const bool same = stored.isValid() && stored.timeZone() == end.timeZone() &&
                      stored.localDayNumber() == end.localDayNumber() && stored.hour() == 23 &&
                      stored.minute() == 59 && stored.second() == 0;
    if (!same)
        task.setEndDate(end);
}

// Caches pixels per day and the ruler's first date for every item placed in one pass.
KPGanttLayout::ItemGeometry::ItemGeometry(const KPCalendar &calendar)
    : calendar(calendar)
    , ppd(calendar.pixelsPerDay())
    , rulerBegin(calendar.rulerViewBeginDate())
{
}

float KPGanttLayout::ItemGeometry::x(const CalendarDate &date) const
{
    return calendar.positionForDate(date);
}

float KPGanttLayout::ItemGeometry::barX(const KPTask &task) const
{
    const CalendarDate begin = task.taskBeginDate();
    const CalendarDate end = task.taskEndDate();
    // A bar starting before the ruler is measured back from its end. d is the span in days plus
    // one, truncated: 2.5 days gives d = 3 and a left edge 3 * ppd before x(end).
    if (begin.isValid() && rulerBegin.isValid() && begin < rulerBegin) {
        const qint64 d = qint64(double(begin.secsTo(end)) / 86400.0 + 1.0);
        return x(end) - float(d) * ppd;
    }
    return x(begin);
}

bool KPGanttLayout::ItemGeometry::milestoneBeforeRuler(const KPTask &task) const
{
    // True for a milestone with no begin or one dated before the ruler; placeItem then drops it.
    return !task.taskBeginDate().isValid() ||
           (rulerBegin.isValid() && task.taskBeginDate() < rulerBegin);
}

// Packs the tasks at indexes `on` of one resource into sub-rows and stores each level under (task,
// record), returning the sub-row count. With `moved`, a task whose stored level is unchanged is
// skipped and every other one is added to `moved`. Without it, every level is written.
int KPGanttLayout::layOutSubRows(const KPTaskList &tasks, const QList<int> &on,
                                 const KPRessourceRecord *record,
                                 QHash<const KPTask *, KPTaskPtr> *moved)
{
    QList<KPSubRowTask> inputs;
    inputs.reserve(on.size());
    for (int ti : on) {
        const KPTask &task = *tasks[ti];
        // Dates become seconds since the epoch; invalid ones become 0.
        inputs.append({secsOf(task.taskBeginDate()), secsOf(task.taskEndDate()), task.type()});
    }
    int count = 1;
    const QList<int> levels = assignSubRows(inputs, &count);
    for (int k = 0; k < int(on.size()); ++k) {
        const std::pair<const KPTask *, const KPRessourceRecord *> key{tasks[on[k]].get(), record};
        if (moved) {
            const auto it = m_subRows.find(key);
            if (it != m_subRows.end() && *it == levels[k])
                continue;
            moved->insert(key.first, tasks[on[k]]);
        }
        m_subRows.insert(key, levels[k]);
    }
    return count;
}

KPGanttLayout KPGanttLayout::compute(const KPProject &project, const KPGanttRowList &rows,
                                     const KPCalendar &calendar, const Options &options,
                                     const KPGanttStyles &styles)
{
    KPGanttLayout layout;
    layout.m_options = options;
    // A non-positive row height falls back to 20 and non-positive spacing to 0. The stored options
    // carry the corrected values for later passes and queries.
    const float R = options.rowHeight > 0.0f ? options.rowHeight : 20.0f;
    const float s = options.rowSpacing > 0.0f ? options.rowSpacing : 0.0f;
    layout.m_options.rowHeight = R;
    layout.m_options.rowSpacing = s;
    const int mode = options.drawingMode;
    const KPTaskList &tasks = project.projectTasks();
    const int rowCount = int(rows.size());

    // When a resource or task appears on several rows, the first row wins for lookups.
    for (int i = 0; i < rowCount; ++i) {
        const KPGanttRow &row = rows[i];
        if (row.ressource && !layout.m_rowOfRessource.contains(row.ressource.get()))
            layout.m_rowOfRessource.insert(row.ressource.get(), i);
        if (row.task && !layout.m_rowOfTask.contains(row.task.get()))
            layout.m_rowOfTask.insert(row.task.get(), i);
    }

    // Sub-rows, per resource row, in the chart by resource.
    layout.m_subRowCounts = QList<int>(rowCount, 1);
    // Sub-row counts start at 1 and change only for non-group resource rows in the chart by
    // resource.
    if (mode == ByRessource) {
        QHash<const KPRessourceRecord *, QList<int>> tasksOf;
        tasksOf.reserve(rowCount);
        layout.m_subRows.reserve(tasks.size());
        // Tasks are listed per resource in project order, which is the order assignSubRows packs
        // them in. Resources with no row are left out.
        for (int ti = 0; ti < int(tasks.size()); ++ti) {
            const KPTaskPtr &task = tasks[ti];
            if (!task)
                continue;
            for (const KPRessourceRecordPtr &record : task->taskRessources()) {
                if (!record || !layout.m_rowOfRessource.contains(record.get()))
                    continue;
                QList<int> &list = tasksOf[record.get()];
                // A task naming the same resource twice is listed once, because its own index
                // would already be last in the list.
                if (list.isEmpty() || list.last() != ti)
                    list.append(ti);
            }
        }
        QHash<const KPRessourceRecord *, int> countOf;
        for (int i = 0; i < rowCount; ++i) {
            const KPGanttRow &row = rows[i];
            if (!row.ressource || isGroupRow(row))
                continue;
            const KPRessourceRecord *record = row.ressource.get();
            // A resource shown on several rows is packed once, and every such row gets the same
            // count.
            if (const auto done = countOf.constFind(record); done != countOf.constEnd()) {
                layout.m_subRowCounts[i] = *done;
                continue;
            }
            // A resource with no tasks gets an empty list here, and so one sub-row.
            const int count = layout.layOutSubRows(tasks, tasksOf[record], record, nullptr);
            layout.m_subRowCounts[i] = count;
            countOf.insert(record, count);
        }
    }

    layout.m_groupRows = QList<bool>(rowCount, false);
    for (int i = 0; i < rowCount; ++i)
        layout.m_groupRows[i] = isGroupRow(rows[i]);
    // Row tops need the sub-row counts, so they are computed after packing.
    layout.layOutRowTops();
    layout.m_itemsOfRow = QList<QList<int>>(rowCount);

    // Other modes stop with rows laid out but no items or links.
    if (mode != ByRessource && mode != WithoutRessources)
        return layout;
    layout.layOutItems(project, calendar);
    // The one-day view builds no links. Otherwise every link is built afresh, as no earlier links
    // are passed in, and the indexes in `made` are dropped.
    if (!options.viewPerDays) {
        QList<int> made;
        layout.layOutLinks(project, styles, {}, {}, &made);
    }
    return layout;
}

// Row tops as running sums; the truncated totals answer positions.
void KPGanttLayout::layOutRowTops()
{
    // m_rowTops gets rowCount + 1 entries: entry i is the top of row i and the last one is the
    // total height. Each row adds its sub-rows times R plus the spacing.
    const float R = m_options.rowHeight;
    const float s = m_options.rowSpacing;
    const int rowCount = int(m_subRowCounts.size());
    m_rowTops.clear();
    m_truncatedBottoms.clear();
    m_rowTops.reserve(rowCount + 1);
    m_truncatedBottoms.reserve(rowCount);
    float top = 0.0f;
    float truncated = 0.0f;
    m_rowTops.append(0.0f);
    for (int i = 0; i < rowCount; ++i) {
        const float h = float(m_subRowCounts[i]) * R;
        top += h + s;
        m_rowTops.append(top);
        // The truncated totals drop the fraction at every step. For example, R = 20, s = 0.5 and
        // counts 1 and 2 give tops 0, 20.5, 61 but truncated bottoms 20 and 60.
        truncated = std::trunc(truncated + h + s);
        m_truncatedBottoms.append(truncated);
    }
}

int KPGanttLayout::subRowOn(const KPTask *task, int row, const KPRessourceRecord *record) const
{
    // Rows out of range and group rows always use the first sub-row. An unknown pair also gets 1,
    // and stored levels below 1 are raised to 1.
    if (row < 0 || row >= int(m_groupRows.size()) || m_groupRows[row])
        return 1;
    return std::max(1, m_subRows.value({task, record}, 1));
}

std::optional<KPGanttLayout::Item> KPGanttLayout::placeItem(const ItemGeometry &geometry,
                                                            const KPTaskPtr &task,
                                                            const KPRessourceRecordPtr &record,
                                                            int row) const
{
    const float R = m_options.rowHeight;
    const float ppd = geometry.ppd;
    const float rowTop = m_rowTops[row];
    const int kind = task->type();
    Item item;
    item.task = task;
    item.ressource = record;
    item.row = row;
    // In the chart by resource, items sit on their sub-row k, shifted down (k - 1) row heights.
    // For example, R = 20, row top 40 and k = 2 put a bar at y 61 with height 19, and a milestone
    // at y 66.
    if (m_options.drawingMode == ByRessource) {
        const int k = subRowOn(task.get(), row, record.get());
        if (kind == KPTask::MilestoneType) {
            // Milestones with no begin or dated before the ruler get no item.
            if (geometry.milestoneBeforeRuler(*task))
                return std::nullopt;
            // Milestones are 10 by 10, centred across their day and down their sub-row, and offset
            // one pixel down as bars are.
            const float mx = geometry.x(task->taskBeginDate()) + (ppd - 10.0f) / 2.0f;
            const float my = rowTop + (R - 10.0f) / 2.0f + 1.0f + float(k - 1) * R;
            item.kind = ItemKind::Milestone;
            item.rect = KPRect{mx, my, 10.0f, 10.0f};
        } else {
            const float bx = geometry.barX(*task);
            const float y = rowTop + 1.0f + float(k - 1) * R;
            item.kind = ItemKind::Bar;
            // The width runs from barX to the end date's position; the height works out to R - 1.
            item.rect = KPRect{bx, y, geometry.x(task->taskEndDate()) - bx, (y + R - 1.0f) - y};
        }
    } else if (kind == KPTask::MilestoneType) {
        if (geometry.milestoneBeforeRuler(*task))
            return std::nullopt;
        const float mx = geometry.x(task->taskBeginDate()) + (ppd - 10.0f) / 2.0f;
        const float my = rowTop + (R - 10.0f) / 2.0f + 1.0f;
        item.kind = ItemKind::Milestone;
        item.rect = KPRect{mx, my, 10.0f, 10.0f};
    } else {
        const float bx = geometry.barX(*task);
        // Outside the chart by resource, processes get their own kind and milestones ignore
        // sub-rows.
        item.kind = kind == KPTask::ProcessType ? ItemKind::Process : ItemKind::Bar;
        item.rect = KPRect{bx, rowTop + 1.0f, geometry.x(task->taskEndDate()) - bx, R - 1.0f};
    }
    return item;
}

void KPGanttLayout::addItem(const Item &item)
{
    // An item's index in m_items is its handle. The per-row list only takes rows in range,
    // summaries stay out of the (task, resource) map, and a second item for the same pair replaces
    // the first there.
    const int index = int(m_items.size());
    m_items.append(item);
    if (item.row >= 0 && item.row < int(m_itemsOfRow.size()))
        m_itemsOfRow[item.row].append(index);
    if (item.kind != ItemKind::Summary && item.task)
        m_itemOf.insert({item.task.get(), item.ressource.get()}, index);
}

void KPGanttLayout::layOutItems(const KPProject &project, const KPCalendar &calendar)
{
    const Options &options = m_options;
    const float R = options.rowHeight;
    const int mode = options.drawingMode;
    const KPTaskList &tasks = project.projectTasks();
    // Every table filled here is cleared first, so the method can run again on the same layout.
    // The row lists keep their number and only lose their content.
    m_items.clear();
    m_itemOf.clear();
    m_displayed.clear();
    m_summaries.clear();
    m_tasksToDisplay.clear();
    for (QList<int> &list : m_itemsOfRow)
        list.clear();

    // One bar per task and resource, most of the time.
    qsizetype bars = 0;
    // The reserve counts one item per resource, or one for a task with none.
    for (const KPTaskPtr &task : tasks)
        bars += task ? std::max<qsizetype>(1, task->taskRessources().size()) : 0;
    m_items.reserve(bars);
    m_itemOf.reserve(bars);
    m_displayed.reserve(tasks.size());

    const ItemGeometry geometry(calendar);

    if (options.viewPerDays) {
        // The one-day view: the tasks of the day, across the column.
        const KPWorkingDays days = calendar.workingDays();
        const CalendarDate day = options.dayToDisplay;
        const float L = options.dayColumnWidth;
        if (day.isValid()) {
            for (const KPTaskPtr &task : tasks) {
                if (!task || !task->taskBeginDate().isValid())
                    continue;
                const CalendarDate begin = task->taskBeginDate();
                // A task is listed when the day falls strictly after its begin and strictly before
                // the end that its duration plus one would give.
                if (begin < day && day < endDateFor(days, begin, qint64(task->duration()) + 1))
                    m_tasksToDisplay.append(task);
            }
        }
        // Every listed task stays in m_tasksToDisplay, but only those taking part get items.
        for (const KPTaskPtr &task : std::as_const(m_tasksToDisplay)) {
            if (!takesPart(*task, options))
                continue;
            const int kind = task->type();
            bool displayed = true;
            // Items fill the whole column width L, with milestones centred in it. Sub-row offsets
            // work as in placeItem.
            auto place = [&](int row, int k, const KPRessourceRecordPtr &record) {
                const float rowTop = m_rowTops[row];
                Item item;
                item.task = task;
                item.ressource = record;
                item.row = row;
                if (kind == KPTask::MilestoneType) {
                    item.kind = ItemKind::Milestone;
                    item.rect =
                        KPRect{(L - 10.0f) / 2.0f,
                               rowTop + (R - 10.0f) / 2.0f + 1.0f + float(k - 1) * R, 10.0f, 10.0f};
                } else {
                    item.kind = kind == KPTask::ProcessType ? ItemKind::Process : ItemKind::Bar;
                    item.rect = KPRect{0.0f, rowTop + 1.0f + float(k - 1) * R, L, R - 1.0f};
                }
                addItem(item);
            };
            if (mode == ByRessource) {
                for (const KPRessourceRecordPtr &record : task->taskRessources()) {
                    const int row = record ? m_rowOfRessource.value(record.get(), -1) : -1;
                    // A resource without a row marks the task as not displayed, but its other
                    // resources still get items.
                    if (row < 0) {
                        displayed = false;
                        continue;
                    }
                    place(row, subRowOn(task.get(), row, record.get()), record);
                }
            } else {
                const int row = m_rowOfTask.value(task.get(), -1);
                if (row >= 0)
                    place(row, 1, nullptr);
                else
                    displayed = false;
            }
            m_displayed.insert(task.get(), displayed);
        }
        // The one-day view makes no summaries.
        return;
    }

    // The span and count of the tasks a collapsed group stands for: earliest valid begin and
    // latest valid end.
    struct Gathered
    {
        CalendarDate begin;
        CalendarDate end;
        int count = 0;
    };
    // Keyed by row, so summaries come out in row order.
    QMap<int, Gathered> gathered;
    QHash<const KPRessourceRecord *, KPRessourceRecordPtr> parents;
    // Parents are looked up only when a hidden resource first needs them, and then once for the
    // pass.
    bool parentsKnown = false;

    for (const KPTaskPtr &task : tasks) {
        if (!task || !takesPart(*task, options))
            continue;
        const int kind = task->type();
        bool displayed = true;
        if (mode == ByRessource) {
            for (const KPRessourceRecordPtr &record : task->taskRessources()) {
                const int row = record ? m_rowOfRessource.value(record.get(), -1) : -1;
                if (row < 0) {
                    displayed = false;
                    // Only plain tasks on a non-null resource are gathered into a group summary.
                    if (kind != KPTask::TaskType || !record)
                        continue;
                    // A collapsed group shows what its hidden members hold.
                    if (!parentsKnown) {
                        parents = parentsOf(project);
                        parentsKnown = true;
                    }
                    KPRessourceRecordPtr up = parents.value(record.get());
                    // Climbs until an ancestor has a row, at most KPRessourcesTree::maxDepth steps
                    // past the first parent. With no such ancestor the task adds nothing.
                    int guard = 0;
                    while (up && !m_rowOfRessource.contains(up.get()) &&
                           ++guard <= KPRessourcesTree::maxDepth)
                        up = parents.value(up.get());
                    if (!up || !m_rowOfRessource.contains(up.get()))
                        continue;
                    Gathered &g = gathered[m_rowOfRessource.value(up.get())];
                    const CalendarDate b = task->taskBeginDate();
                    const CalendarDate e = task->taskEndDate();
                    if (b.isValid() && (!g.begin.isValid() || b < g.begin))
                        g.begin = b;
                    if (e.isValid() && (!g.end.isValid() || e > g.end))
                        g.end = e;
                    // The count is per task and resource, so a task on two hidden members of one
                    // group counts twice.
                    ++g.count;
                    continue;
                }
                if (const std::optional<Item> item = placeItem(geometry, task, record, row))
                    addItem(*item);
            }
        } else {
            // Outside the chart by resource, a task uses its own row.
            const int row = m_rowOfTask.value(task.get(), -1);
            if (row < 0) {
                displayed = false;
            } else if (const std::optional<Item> item = placeItem(geometry, task, nullptr, row)) {
                addItem(*item);
            }
        }
        // A task that takes part is recorded even when it gets no item; a milestone before the
        // ruler, for example, still counts as displayed.
        m_displayed.insert(task.get(), displayed);
    }

    // Summaries of collapsed groups, after every task.
    for (auto it = gathered.constBegin(); it != gathered.constEnd(); ++it) {
        const Gathered &g = it.value();
        // Each summary is a fresh unnamed task carrying the gathered dates and count. It goes into
        // m_items and m_summaries only, so row lists, rectFor and itemAt never see it.
        auto summary = KPTask::create(QString());
        summary->storeBeginDate(g.begin);
        summary->storeEndDate(g.end);
        summary->setTasksCount(g.count);
        const float sx = geometry.x(g.begin);
        const KPRect rect{sx, m_rowTops[it.key()] + 1.0f, geometry.x(g.end) - sx, R - 1.0f};
        const int index = int(m_items.size());
        Item item;
        item.kind = ItemKind::Summary;
        item.task = summary;
        item.row = it.key();
        item.rect = rect;
        m_items.append(item);
        m_summaries.append(index);
    }
}

KPGanttLayout::Link KPGanttLayout::makeLink(const KPDependencyPtr &dependency, const KPRect &a,
                                            const KPRect &z, const KPGanttStyles &styles)
{
    Link link;
    link.dependency = dependency;
    // The link leaves 5 px inside the right edge of the preceding rect at mid height and enters 5
    // px inside the left edge of the following one.
    link.start = KPPoint{a.x + a.width - 5.0f, a.y + a.height / 2.0f};
    link.end = KPPoint{z.x + 5.0f, z.y + z.height / 2.0f};
    link.style = styles.linkStyle(dependency->style());
    const bool selected = dependency->isSelected();
    if (link.style) {
        // A styled link is as wide as its thickness, 2 more when selected, and its hit width is 2
        // wider still.
        link.lineWidth = float(link.style->thickness) + (selected ? 2.0f : 0.0f);
        link.path = KPLinkPath::forDirection(link.style->direction, link.start, link.end);
        link.hitWidth = link.lineWidth + 2.0f;
        // The arrow is dropped for an empty path, and for direction 2 when the ends are 30 px or
        // less apart horizontally.
        const bool arrow = link.style->arrow && !link.path.isEmpty() &&
                           (link.style->direction != 2 || link.end.x - link.start.x > 30.0f);
        if (arrow)
            link.arrow = link.path.arrowHead();
    } else {
        // Without a style the link is a straight line, 1 wide or 2 when selected.
        link.lineWidth = selected ? 2.0f : 1.0f;
        link.path = KPLinkPath::straight(link.start, link.end);
        link.hitWidth = link.lineWidth;
    }
    KPRect b = link.path.bounds();
    // The bounds cover the path and every arrow point.
    for (const KPPoint &pt : std::as_const(link.arrow)) {
        const float x0 = std::min(b.x, pt.x);
        const float y0 = std::min(b.y, pt.y);
        b = KPRect{x0, y0, std::max(b.x + b.width, pt.x) - x0, std::max(b.y + b.height, pt.y) - y0};
    }
    const float margin = std::max(link.lineWidth, link.hitWidth) / 2.0f + 1.0f;
    link.bounds = KPRect{b.x - margin, b.y - margin, b.width + 2 * margin, b.height + 2 * margin};
    return link;
}

void KPGanttLayout::layOutLinks(const KPProject &project, const KPGanttStyles &styles,
                                const QHash<const KPDependency *, int> &previous,
                                const QList<Link> &previousLinks, QList<int> *made)
{
    // Links between tasks drawn in this pass.
    m_links.clear();
    // m_links keeps project order, with skipped dependencies left out.
    for (const KPDependencyPtr &dependency : project.projectDependencies()) {
        if (!dependency)
            continue;
        const KPTaskPtr &p = dependency->dependencyPrecedingTask();
        const KPTaskPtr &f = dependency->dependencyFollowingTask();
        if (!p || !f || !isDisplayed(p.get()) || !isDisplayed(f.get()))
            continue;
        // Both tasks need display priority 0 unless every task is shown.
        if (!((p->displayPriority() == 0 && f->displayPriority() == 0) || m_options.showAllTask))
            continue;
        // In the chart without resources, rectFor ignores the dependency's resources.
        const std::optional<KPRect> a =
            rectFor(p.get(), dependency->precedingTaskRessource().get());
        const std::optional<KPRect> z =
            rectFor(f.get(), dependency->followingTaskRessource().get());
        if (!a || !z)
            continue;
        // Kept when nothing it is made of changed: the caller leaves out
        // of `previous` the links whose own inputs changed.
        if (const auto it = previous.constFind(dependency.get()); it != previous.constEnd()) {
            const Link &old = previousLinks[*it];
            if (old.start == KPPoint{a->x + a->width - 5.0f, a->y + a->height / 2.0f} &&
                old.end == KPPoint{z->x + 5.0f, z->y + z->height / 2.0f}) {
                m_links.append(old);
                continue;
            }
        }
        // `made` must point to a list; it receives the index in m_links of every link built anew.
        made->append(int(m_links.size()));
        m_links.append(makeLink(dependency, *a, *z, styles));
    }
}

void KPGanttLayout::applyToTask(KPTask &task, const KPGanttStyles &styles,
                                const std::optional<KPColor> &taskColor) const
{
    const int mode = m_options.drawingMode;
    task.setDisplayed(isDisplayed(&task));
    // Rectangles stay at the index of their resource, so that a task with a
    // hidden first row still finds the right one for the others.
    QList<NSRectObject> rects;
    const KPRessourceList &records = task.taskRessources();
    bool bar = false;
    // Without resources, the task's single item rect is repeated once per resource, and at least
    // once.
    if (mode == WithoutRessources) {
        const auto it = m_itemOf.constFind({&task, nullptr});
        if (it != m_itemOf.constEnd()) {
            const Item &item = m_items[*it];
            // Only a Bar item counts as a bar; a process does not.
            bar = item.kind == ItemKind::Bar;
            for (int i = 0; i < std::max<int>(1, int(records.size())); ++i)
                rects.append(NSRectObject(item.rect));
        }
    } else {
        // By resource, each record gets its rect at its own index. The list stops after the last
        // record with an item, and earlier gaps get an empty rect. For example, items on records 0
        // and 2 of 4 give three rects, the middle one empty.
        int last = -1;
        QList<std::optional<KPRect>> found;
        for (int i = 0; i < int(records.size()); ++i) {
            const auto it = m_itemOf.constFind({&task, records[i].get()});
            if (it == m_itemOf.constEnd()) {
                found.append(std::nullopt);
                continue;
            }
            const Item &item = m_items[*it];
            bar = bar || item.kind == ItemKind::Bar;
            found.append(item.rect);
            last = i;
        }
        for (int i = 0; i <= last; ++i)
            rects.append(NSRectObject(found[i].value_or(KPRect{})));
    }
    // Rects and sub-rows are written only when they differ from what the task already holds.
    if (rects != task.taskRects())
        task.setRects(rects);
    for (const KPRessourceRecordPtr &record : records) {
        // Pairs with no stored level are left alone.
        const int level = m_subRows.value({&task, record.get()}, 0);
        if (level > 0 && task.subRow(record) != level)
            task.setSubRow(level, record);
    }
    // Style reset and default colour apply only to tasks drawn as at least one bar, and an
    // existing colour is kept.
    if (bar) {
        if (styles.mustResetActionStyle(task.taskStyle()))
            task.setTaskStyle(0);
        if (!task.taskColor() && taskColor)
            task.setColor(taskColor);
    }
}

void KPGanttLayout::applyToLink(const Link &link, const KPGanttStyles &styles) const
{
    // Every link made by layOutLinks holds a non-null dependency, which this relies on.
    KPDependency &dependency = *link.dependency;
    dependency.setStartPoint(link.start);
    dependency.setEndPoint(link.end);
    if (styles.mustResetLinkStyle(dependency.style()))
        dependency.setStyleFast(0);
}

void KPGanttLayout::apply(KPProject &project, const KPGanttStyles &styles,
                          const std::optional<KPColor> &taskColor) const
{
    const int mode = m_options.drawingMode;
    // Nothing is written outside the two laid-out modes. Tasks are written first, then links.
    if (mode != ByRessource && mode != WithoutRessources)
        return;
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (task)
            applyToTask(*task, styles, taskColor);
    }
    for (const Link &link : m_links)
        applyToLink(link, styles);
}

// ---------------------------------------------------------------------------
// Queries.

int KPGanttLayout::subRowCount(int row) const
{
    // Rows out of range report one sub-row.
    return row >= 0 && row < int(m_subRowCounts.size()) ? m_subRowCounts[row] : 1;
}

float KPGanttLayout::rowHeight(int row) const
{
    // The height leaves out the spacing below the row.
    return float(subRowCount(row)) * m_options.rowHeight;
}

float KPGanttLayout::rowTop(int row) const
{
    // Negative rows answer 0, and rows past the end answer the total height, the last entry of
    // m_rowTops.
    if (m_rowTops.isEmpty() || row <= 0)
        return 0.0f;
    return m_rowTops[std::min<qsizetype>(row, m_rowTops.size() - 1)];
}

int KPGanttLayout::projectRowForPosition(float y) const
{
    // Returns -1 only when no rows were laid out.
    if (m_truncatedBottoms.isEmpty())
        return -1;
    // Finds the first row whose truncated bottom is not below y. With truncated bottoms 20 and 60,
    // y = 20 gives row 0, y = 20.1 gives row 1, and any y past 60 gives the last row.
    const auto it = std::lower_bound(m_truncatedBottoms.begin(), m_truncatedBottoms.end(), y,
                                     [](float total, float value) { return total < value; });
    if (it == m_truncatedBottoms.end())
        return int(m_truncatedBottoms.size()) - 1;
    return int(it - m_truncatedBottoms.begin());
}

std::pair<int, int> KPGanttLayout::rowsBetween(float top, float bottom) const
{
    const int n = rowCount();
    // No rows, or an empty or inverted band, gives the empty range {0, -1}.
    if (n == 0 || !(bottom > top))
        return {0, -1};
    // First row whose bottom lies below `top`, last whose top lies above `bottom`.
    const auto first = std::upper_bound(m_rowTops.begin() + 1, m_rowTops.end(), top);
    const auto last = std::lower_bound(m_rowTops.begin(), m_rowTops.end() - 1, bottom);
    // With tops 0, 20, 60, the band 25 to 30 gives rows 1 to 1, and a band 10 to 20 gives rows 0
    // to 0.
    const int a = int(first - (m_rowTops.begin() + 1));
    const int b = int(last - m_rowTops.begin()) - 1;
    return {a, std::min(b, n - 1)};
}

QList<float> KPGanttLayout::rowHeights() const
{
    QList<float> heights;
    heights.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i)
        heights.append(rowHeight(i));
    return heights;
}

int KPGanttLayout::rowOfRessource(const KPRessourceRecord *record) const
{
    // -1 for a resource on no row.
    return m_rowOfRessource.value(record, -1);
}

int KPGanttLayout::rowOfTask(const KPTask *task) const
{
    return m_rowOfTask.value(task, -1);
}

const QList<int> &KPGanttLayout::itemsOfRow(int row) const
{
    // Out-of-range rows get a shared empty list.
    static const QList<int> none;
    return row >= 0 && row < int(m_itemsOfRow.size()) ? m_itemsOfRow[row] : none;
}

int KPGanttLayout::subRow(const KPTask *task, const KPRessourceRecord *record) const
{
    // 0 means no sub-row is stored for the pair, unlike subRowOn, which answers 1.
    return m_subRows.value({task, record}, 0);
}

std::optional<KPRect> KPGanttLayout::rectFor(const KPTask *task,
                                             const KPRessourceRecord *record) const
{
    // Without resources, items are stored under a null resource, so the record argument is
    // ignored.
    const bool byTask = m_options.drawingMode == WithoutRessources;
    const auto it = m_itemOf.constFind({task, byTask ? nullptr : record});
    if (it == m_itemOf.constEnd())
        return std::nullopt;
    return m_items[*it].rect;
}

bool KPGanttLayout::isDisplayed(const KPTask *task) const
{
    // Tasks the last pass never saw count as not displayed.
    return m_displayed.value(task, false);
}

int KPGanttLayout::itemAt(const KPPoint &point) const
{
    // A band 0.001 high at the point picks its row. Rows are searched bottom up and each row's
    // items newest first, so the item added last wins.
    const auto [first, last] = rowsBetween(point.y, point.y + 0.001f);
    for (int row = last; row >= first; --row) {
        const QList<int> &list = itemsOfRow(row);
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            if (m_items[*it].rect.contains(point))
                return *it;
        }
    }
    return -1;
}

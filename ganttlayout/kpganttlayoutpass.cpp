// The layout pass of the chart: whole, or only over what changed since the
// last one.

#include "ganttlayout/kpganttlayout.h"

#include "model/kpproject.h"
#include "model/kpressourcestree.h"
#include "scheduling/kpcalendar.h"

#include <vector>

namespace {

// Passes whose end dates push successors that push others are left to the
// whole pass after this many rounds.
constexpr int kMaxPrepareRounds = 4;

// Gives 0 for an invalid date, so a task without a begin or end date still yields a comparable
// number in TaskInputs.
qint64 secsOf(const CalendarDate &date)
{
    return date.isValid() ? date.toSecsSinceEpoch() : 0;
}

// The resources tree as the summaries of collapsed groups read it: every
// group with its members in order.
QList<const KPRessourceRecord *> treeShapeOf(const KPProject &project)
{
    // Flattens the tree depth-first: each group, then each of its members in order, then nullptr
    // as the closing mark. Comparing two such lists catches any change of membership, order or
    // nesting. Example: top group G holding A and subgroup H, which holds B, gives [G, A, H, null,
    // H, B, null].
    QList<const KPRessourceRecord *> shape;
    QSet<const KPRessourceRecord *> seen;
    QList<std::pair<KPRessourceRecordPtr, int>> stack;
    for (const KPRessourceRecordPtr &top : project.ressources().ressourcesTree()) {
        if (top && top->isGroup())
            stack.append({top, 0});
    }
    while (!stack.isEmpty()) {
        const auto [group, depth] = stack.takeLast();
        // `seen` lists a group reachable from two places only once, and the depth cap stops
        // descent past the tree's maximum depth.
        if (seen.contains(group.get()) || depth > KPRessourcesTree::maxDepth)
            continue;
        seen.insert(group.get());
        shape.append(group.get());
        for (const KPRessourceRecordPtr &child : *group->childs()) {
            shape.append(child.get());
            if (child && child->isGroup())
                stack.append({child, depth + 1});
        }
        shape.append(nullptr);
    }
    return shape;
}

} // namespace

// Snapshot of every task field the layout reads. A partial pass compares the live task against it
// to decide what to lay out again.
KPGanttLayout::TaskInputs KPGanttLayout::inputsOf(const KPTask &task)
{
    TaskInputs inputs;
    inputs.begin = secsOf(task.taskBeginDate());
    inputs.end = secsOf(task.taskEndDate());
    inputs.duration = task.duration();
    inputs.type = task.type();
    inputs.displayPriority = task.displayPriority();
    inputs.style = task.taskStyle();
    inputs.hasColor = task.taskColor().has_value();
    inputs.ressources = task.taskRessources();
    return inputs;
}

// Compares the live task with a snapshot without building a new one. Equal data pointers mean the
// resource list still shares storage with the recorded copy (Qt implicit sharing), so the element
// comparison is skipped.
bool KPGanttLayout::matches(const KPTask &task, const TaskInputs &inputs)
{
    const KPRessourceList &ressources = task.taskRessources();
    return secsOf(task.taskBeginDate()) == inputs.begin &&
           secsOf(task.taskEndDate()) == inputs.end && task.duration() == inputs.duration &&
           task.type() == inputs.type && task.displayPriority() == inputs.displayPriority &&
           task.taskStyle() == inputs.style && task.taskColor().has_value() == inputs.hasColor &&
           (ressources.constData() == inputs.ressources.constData() ||
            ressources == inputs.ressources);
}

// The ends are kept as raw pointers and compared by identity only.
KPGanttLayout::LinkInputs KPGanttLayout::inputsOf(const KPDependency &dependency)
{
    LinkInputs inputs;
    inputs.preceding = dependency.dependencyPrecedingTask().get();
    inputs.following = dependency.dependencyFollowingTask().get();
    inputs.precedingRessource = dependency.precedingTaskRessource().get();
    inputs.followingRessource = dependency.followingTaskRessource().get();
    inputs.style = dependency.style();
    inputs.selected = dependency.isSelected();
    return inputs;
}

// Everything of the ruler and working days that moves x positions; relayout() runs the whole pass
// when any of it differs.
KPGanttLayout::CalendarInputs KPGanttLayout::inputsOf(const KPCalendar &calendar)
{
    CalendarInputs inputs;
    inputs.pixelsPerDay = calendar.pixelsPerDay();
    inputs.beginDate = calendar.rulerViewBeginDate();
    inputs.activeDays = calendar.activeDays();
    inputs.closedDays = calendar.closedDays();
    return inputs;
}

// A null task records default inputs so that taskInputs stays index-aligned with tasks, which
// changedTasks() relies on.
void KPGanttLayout::recordInputs(const KPProject &project)
{
    m_inputs.tasks = project.projectTasks();
    m_inputs.taskInputs.clear();
    m_inputs.taskInputs.reserve(m_inputs.tasks.size());
    for (const KPTaskPtr &task : std::as_const(m_inputs.tasks))
        m_inputs.taskInputs.append(task ? inputsOf(*task) : TaskInputs());
    m_inputs.dependencies = project.projectDependencies();
    m_inputs.linkInputs.clear();
    m_inputs.linkInputs.reserve(m_inputs.dependencies.size());
    for (const KPDependencyPtr &dependency : std::as_const(m_inputs.dependencies))
        m_inputs.linkInputs.append(dependency ? inputsOf(*dependency) : LinkInputs());
}

// When both lists hold the same pointers in the same order, the fast path compares each task with
// the snapshot at its index. Otherwise tasks are matched by pointer: new ones come with no
// `before`, and removed ones are appended last with a null task and index -1.
bool KPGanttLayout::changedTasks(const KPProject &project, QList<TaskChange> *changes,
                                 bool *listChanged) const
{
    changes->clear();
    const KPTaskList &tasks = project.projectTasks();
    const KPTaskList &before = m_inputs.tasks;
    *listChanged = tasks != before;
    if (!*listChanged) {
        for (int i = 0; i < int(tasks.size()); ++i) {
            if (!tasks[i])
                continue;
            if (!matches(*tasks[i], m_inputs.taskInputs[i]))
                changes->append({tasks[i].get(), tasks[i], i, m_inputs.taskInputs[i]});
        }
        return true;
    }
    QHash<const KPTask *, int> indexBefore;
    indexBefore.reserve(before.size());
    for (int i = 0; i < int(before.size()); ++i) {
        if (before[i])
            indexBefore.insert(before[i].get(), i);
    }
    std::vector<bool> kept(size_t(before.size()), false);
    int last = -1;
    for (int i = 0; i < int(tasks.size()); ++i) {
        if (!tasks[i])
            continue;
        const auto it = indexBefore.constFind(tasks[i].get());
        if (it == indexBefore.constEnd()) {
            changes->append({tasks[i].get(), tasks[i], i, std::nullopt});
            continue;
        }
        // Kept tasks must keep their old relative order, because sub-rows follow project order.
        // Example: before [A, B, C], now [B, A]: B maps to 1, then A maps to 0 < 1, so false.
        if (*it < last)
            return false;
        last = *it;
        kept[size_t(*it)] = true;
        if (!matches(*tasks[i], m_inputs.taskInputs[*it]))
            changes->append({tasks[i].get(), tasks[i], i, m_inputs.taskInputs[*it]});
    }
    for (int i = 0; i < int(before.size()); ++i) {
        if (before[i] && !kept[size_t(i)])
            changes->append({before[i].get(), nullptr, -1, m_inputs.taskInputs[i]});
    }
    return true;
}

KPGanttLayout::Pass KPGanttLayout::relayout(KPProject &project, const KPGanttRowList &rows,
                                            const KPCalendar &calendar, const Options &options,
                                            const KPGanttStyles &styles,
                                            const std::optional<KPColor> &taskColor)
{
    // Every input except the tasks and links must be unchanged for a partial pass. The resources
    // tree shape is rebuilt on each call.
    const bool sameFrame = m_inputs.valid && m_inputs.project == &project &&
                           m_inputs.rows == rows && m_inputs.options == options &&
                           m_inputs.styles == styles && m_inputs.taskColor == taskColor &&
                           m_inputs.calendar == inputsOf(calendar) &&
                           m_inputs.tree == treeShapeOf(project);
    // Only the chart by resource over the ruler is worth it; the other
    // displays are one row per task or one day.
    const bool partial = options.drawingMode == ByRessource && !options.viewPerDays;
    Pass pass = Pass::Full;
    // partialPass() returns false when it cannot finish; control then falls through to the whole
    // pass.
    if (sameFrame && partial && partialPass(project, calendar, taskColor, &pass))
        return pass;

    // prepare() runs first so that compute() sees the end dates it sets.
    prepare(project, calendar, options);
    *this = compute(project, rows, calendar, options, styles);
    apply(project, styles, taskColor);
    m_inputs.valid = true;
    m_inputs.project = &project;
    m_inputs.rows = rows;
    m_inputs.options = options;
    m_inputs.styles = styles;
    m_inputs.calendar = inputsOf(calendar);
    m_inputs.taskColor = taskColor;
    m_inputs.tree = treeShapeOf(project);
    // Recorded after apply(), because prepare() and apply() write end dates, style ids and colours
    // into the tasks. The next pass must not see those writes as changes.
    recordInputs(project);
    return Pass::Full;
}

bool KPGanttLayout::partialPass(KPProject &project, const KPCalendar &calendar,
                                const std::optional<KPColor> &taskColor, Pass *pass)
{
    const KPGanttStyles &styles = m_inputs.styles;

    // The changed tasks get their end dates first, as in a whole pass; a
    // date set there may push successors, which then count as changed too.
    QList<TaskChange> changes;
    bool listChanged = false;
    QSet<const KPTask *> prepared;
    const KPWorkingDays days = calendar.workingDays();
    // Each round recomputes the changes, so successors whose dates a prepared task pushed show up
    // as new. Tasks already prepared are not prepared again. The loop ends when a round finds
    // nothing new. At most kMaxPrepareRounds rounds call prepareTask; past that, control returns
    // false and the whole pass's prepare() covers every task anyway.
    for (int round = 0;; ++round) {
        if (!changedTasks(project, &changes, &listChanged))
            return false;
        KPTaskList fresh;
        for (const TaskChange &change : std::as_const(changes)) {
            if (change.task && !prepared.contains(change.key))
                fresh.append(change.task);
        }
        if (fresh.isEmpty())
            break;
        if (round == kMaxPrepareRounds)
            return false;
        for (const KPTaskPtr &task : std::as_const(fresh)) {
            prepared.insert(task.get());
            prepareTask(*task, days, m_options);
        }
    }

    // Links whose own inputs changed.
    const KPDependencyList &dependencies = project.projectDependencies();
    // The same list is compared by index. Otherwise links are matched by pointer, and a link that
    // is new counts as changed. Removed links are not inserted, but linkListChanged alone already
    // rules out Unchanged.
    const bool linkListChanged = dependencies != m_inputs.dependencies;
    QSet<const KPDependency *> changedLinks;
    if (!linkListChanged) {
        for (int i = 0; i < int(dependencies.size()); ++i) {
            if (dependencies[i] && !(inputsOf(*dependencies[i]) == m_inputs.linkInputs[i]))
                changedLinks.insert(dependencies[i].get());
        }
    } else {
        QHash<const KPDependency *, int> indexBefore;
        for (int i = 0; i < int(m_inputs.dependencies.size()); ++i)
            indexBefore.insert(m_inputs.dependencies[i].get(), i);
        for (const KPDependencyPtr &dependency : dependencies) {
            if (!dependency)
                continue;
            const int i = indexBefore.value(dependency.get(), -1);
            if (i < 0 || !(inputsOf(*dependency) == m_inputs.linkInputs[i]))
                changedLinks.insert(dependency.get());
        }
    }
    // Nothing differs, so the model and the recorded inputs are left as they are.
    if (changes.isEmpty() && !linkListChanged && changedLinks.isEmpty()) {
        *pass = Pass::Unchanged;
        return true;
    }

    // The resources whose sub-rows may change. A change on a hidden row
    // (inside a collapsed group) moves a summary: the items are laid out
    // again then, as when a task comes, goes or changes its resources.
    bool itemsChange = listChanged;
    QSet<const KPRessourceRecord *> affected;
    // A resource with no row sits inside a collapsed group, so its summary may move. Group rows
    // are skipped, because they are always one sub-row high.
    auto consider = [&](const KPRessourceList &records) {
        for (const KPRessourceRecordPtr &record : records) {
            if (!record)
                continue;
            const int row = m_rowOfRessource.value(record.get(), -1);
            if (row < 0)
                itemsChange = true;
            else if (!m_groupRows[row])
                affected.insert(record.get());
        }
    };
    // Both the old and the new resources count, so that a task leaving a resource frees its
    // sub-row there. Stale (task, resource) sub-rows are dropped. A new resource list, kind or
    // display priority changes which items exist.
    for (const TaskChange &change : std::as_const(changes)) {
        if (change.before) {
            consider(change.before->ressources);
            for (const KPRessourceRecordPtr &record : change.before->ressources)
                m_subRows.remove({change.key, record.get()});
        }
        if (change.task)
            consider(change.task->taskRessources());
        if (!change.before || !change.task ||
            change.before->ressources != change.task->taskRessources() ||
            change.before->type != change.task->type() ||
            change.before->displayPriority != change.task->displayPriority())
            itemsChange = true;
    }

    // Sub-rows of those resources, and the row tops when a count changed.
    const KPTaskList &tasks = project.projectTasks();
    // topsBefore stays empty unless row tops are rebuilt; the code below uses that as its "rows
    // moved" test.
    QHash<const KPTask *, KPTaskPtr> moved;
    QList<float> topsBefore;
    if (!affected.isEmpty()) {
        QHash<const KPRessourceRecord *, QList<int>> tasksOf;
        for (int ti = 0; ti < int(tasks.size()); ++ti) {
            if (!tasks[ti])
                continue;
            for (const KPRessourceRecordPtr &record : tasks[ti]->taskRessources()) {
                if (!record || !affected.contains(record.get()))
                    continue;
                QList<int> &list = tasksOf[record.get()];
                // Skips a second entry when the same resource appears twice in one task's list.
                if (list.isEmpty() || list.last() != ti)
                    list.append(ti);
            }
        }
        const QList<int> countsBefore = m_subRowCounts;
        for (const KPRessourceRecord *record : std::as_const(affected)) {
            const int count = layOutSubRows(tasks, tasksOf.value(record), record, &moved);
            // Each non-group row showing this resource takes its new sub-row count.
            for (int i = 0; i < int(m_inputs.rows.size()); ++i) {
                if (m_inputs.rows[i].ressource.get() == record && !m_groupRows[i])
                    m_subRowCounts[i] = count;
            }
        }
        // Row tops are rebuilt only when some count changed.
        if (m_subRowCounts != countsBefore) {
            topsBefore = m_rowTops;
            layOutRowTops();
        }
    }

    // Items: placed again in place when the same items stay, laid out again
    // when items come or go.
    QHash<const KPTask *, KPTaskPtr> touched;
    const ItemGeometry geometry(calendar);
    // Re-places one item at its row and marks its task for write-back only when the rectangle
    // moved. It returns false when the item would vanish or change kind, which forces a full item
    // layout.
    auto placeAgain = [&](int index) {
        Item &item = m_items[index];
        const std::optional<Item> placed = placeItem(geometry, item.task, item.ressource, item.row);
        if (!placed || placed->kind != item.kind)
            return false;
        if (placed->rect != item.rect) {
            item.rect = placed->rect;
            touched.insert(item.task.get(), item.task);
        }
        return true;
    };
    if (!itemsChange) {
        QSet<const KPTask *> again;
        for (const TaskChange &change : std::as_const(changes))
            again.insert(change.key);
        for (const TaskChange &change : std::as_const(changes)) {
            touched.insert(change.key, change.task);
            // Removed tasks already set itemsChange, so change.task is non-null here.
            if (!takesPart(*change.task, m_options))
                continue;
            for (const KPRessourceRecordPtr &record : change.task->taskRessources()) {
                const auto it = m_itemOf.constFind({change.key, record.get()});
                const int row = record ? m_rowOfRessource.value(record.get(), -1) : -1;
                const bool has = row >= 0 && placeItem(geometry, change.task, record, row);
                // A resource that should now have an item but had none, or the reverse, changes
                // the item set. Example: a task dragged off the ruler loses its item.
                if (has != (it != m_itemOf.constEnd()) || (has && !placeAgain(*it))) {
                    itemsChange = true;
                    break;
                }
            }
            if (itemsChange)
                break;
        }
        // Tasks pushed to another sub-row, and every item of a row that moved.
        for (int row = 0; !itemsChange && row < int(m_itemsOfRow.size()); ++row) {
            const bool rowMoved = !topsBefore.isEmpty() && topsBefore[row] != m_rowTops[row];
            const KPRessourceRecord *record = m_inputs.rows[row].ressource.get();
            if (!rowMoved && !(record && affected.contains(record)))
                continue;
            for (int index : std::as_const(m_itemsOfRow[row])) {
                const KPTask *task = m_items[index].task.get();
                if ((rowMoved || moved.contains(task)) && !again.contains(task) &&
                    !placeAgain(index)) {
                    itemsChange = true;
                    break;
                }
            }
        }
        // Summaries only move with their row's top. The rectangle follows the item layout: with R
        // = 20 and a row top of 60, it spans y 61 to 80, height 19.
        if (!itemsChange && !topsBefore.isEmpty()) {
            const float R = m_options.rowHeight;
            for (int index : std::as_const(m_summaries)) {
                Item &summary = m_items[index];
                const float sx = geometry.x(summary.task->taskBeginDate());
                summary.rect = KPRect{sx, m_rowTops[summary.row] + 1.0f,
                                      geometry.x(summary.task->taskEndDate()) - sx, R - 1.0f};
            }
        }
    }
    // Rebuilds every item; only the changed tasks and the tasks on rows whose top moved are
    // written back.
    if (itemsChange) {
        // A rectangle moves only with its task's dates, its sub-row or its
        // row's top.
        layOutItems(project, calendar);
        for (const TaskChange &change : std::as_const(changes)) {
            if (change.task)
                touched.insert(change.key, change.task);
        }
        for (int row = 0; !topsBefore.isEmpty() && row < int(m_itemsOfRow.size()); ++row) {
            if (topsBefore[row] == m_rowTops[row])
                continue;
            for (int index : std::as_const(m_itemsOfRow[row]))
                touched.insert(m_items[index].task.get(), m_items[index].task);
        }
    }
    // Sub-rows are written back even where no rectangle shows them.
    for (auto it = moved.constBegin(); it != moved.constEnd(); ++it)
        touched.insert(it.key(), it.value());

    // Links: made anew when their inputs or ends changed.
    QHash<const KPDependency *, int> previous;
    previous.reserve(m_links.size());
    for (int i = 0; i < int(m_links.size()); ++i) {
        const KPDependency *dependency = m_links[i].dependency.get();
        if (!changedLinks.contains(dependency))
            previous.insert(dependency, i);
    }
    // Copied because layOutLinks() rebuilds m_links.
    const QList<Link> linksBefore = m_links;
    QList<int> made;
    layOutLinks(project, styles, previous, linksBefore, &made);

    // Write back what changed.
    for (const KPTaskPtr &task : std::as_const(touched)) {
        if (task)
            applyToTask(*task, styles, taskColor);
    }
    // Links that were kept already carry their end points in the model.
    for (int i : std::as_const(made))
        applyToLink(m_links[i], styles);

    // What this pass read.
    if (listChanged) {
        recordInputs(project);
    } else {
        // The task list is unchanged here, so no task was removed and each change has a valid
        // index.
        for (const TaskChange &change : std::as_const(changes))
            m_inputs.taskInputs[change.index] = inputsOf(*change.task);
        if (linkListChanged) {
            m_inputs.dependencies = dependencies;
            m_inputs.linkInputs.clear();
            for (const KPDependencyPtr &dependency : dependencies)
                m_inputs.linkInputs.append(dependency ? inputsOf(*dependency) : LinkInputs());
        } else {
            for (int i = 0; i < int(dependencies.size()); ++i) {
                if (dependencies[i] && changedLinks.contains(dependencies[i].get()))
                    m_inputs.linkInputs[i] = inputsOf(*dependencies[i]);
            }
        }
    }
    *pass = Pass::Partial;
    return true;
}

/*
 * Recomputes dependency scheduling with plain repeated passes, so the tests can compare the
 * scheduling code against it. passLinks picks the links between listed tasks, dropping
 * loop-closing ones under Loops::Skip. The PERT levels and the earliest and latest dates repeat
 * passes over that list until one changes nothing or N + 1 passes have run. The critical path
 * repeats until a pass marks nothing, and margins take one pass over all links. scheduleProject
 * chains these steps, while Scheduler reacts to date changes by pushing followers through their
 * own setters; those setters call back into it, and enter and leave count the nesting.
 */
#include "referencescheduling.h"

#include "model/kpproject.h"
#include "scheduling/kpcalendar.h"

#include <QHash>

#include <algorithm>

namespace KPReference {

namespace {

// A link counts only when it and both of its tasks are non-null; every walk below skips the
// others.
bool complete(const KPDependencyPtr &link)
{
    return link && link->dependencyPrecedingTask() && link->dependencyFollowingTask();
}

// Tasks reached only through links are not in this list; the check is a linear search, run once
// per link end.
bool listed(const KPProject &project, const KPTaskPtr &task)
{
    return project.projectTasks().contains(task);
}

// The links the passes walk: between tasks of the task list, and without
// those that close a loop when asked to.
QList<KPDependencyPtr> passLinks(const KPProject &project, Loops loops)
{
    QList<KPDependencyPtr> links;
    for (const KPDependencyPtr &link : project.projectDependencies()) {
        if (!complete(link) || !listed(project, link->dependencyPrecedingTask()) ||
            !listed(project, link->dependencyFollowingTask()))
            continue;
        // closesLoop here walks only listed tasks, matching the links this function keeps;
        // Scheduler::enter walks any task instead.
        if (loops == Loops::Skip && closesLoop(project, *link, true))
            continue;
        links.append(link);
    }
    return links;
}

} // namespace

// Depth-first search from the link's following task that returns true on reaching its preceding
// task. A self-link returns on the first step, since both ends are the same task. seen queues each
// task at most once, so the walk ends even through other loops, and each step scans the whole
// dependency list.
bool closesLoop(const KPProject &project, const KPDependency &link, bool listedTasksOnly)
{
    const KPTask *target = link.dependencyPrecedingTask().get();
    QList<const KPTask *> todo{link.dependencyFollowingTask().get()};
    QSet<const KPTask *> seen{todo.first()};
    while (!todo.isEmpty()) {
        const KPTask *task = todo.takeLast();
        if (task == target)
            return true;
        for (const KPDependencyPtr &next : project.projectDependencies()) {
            if (!complete(next) || next->dependencyPrecedingTask().get() != task)
                continue;
            if (listedTasksOnly && (!listed(project, next->dependencyPrecedingTask()) ||
                                    !listed(project, next->dependencyFollowingTask())))
                continue;
            const KPTask *following = next->dependencyFollowingTask().get();
            if (!seen.contains(following)) {
                seen.insert(following);
                todo.append(following);
            }
        }
    }
    return false;
}

bool validateBeginDateFoRTask(const KPProject &project, const KPTask &task,
                              const CalendarDate &beginDate)
{
    // The date as it would be stored (its day at 00:00) rather than as given:
    // a time after 23:59 must not pass the predecessor ending that day.
    const CalendarDate day = beginDate.withTime(0, 0, 0);
    // 1. Not before the project's begin.
    if (project.projectBeginDate().isValid() && project.projectBeginDate() > day)
        return false;
    // 2. After the end of each predecessor, in list order.
    for (const KPDependencyPtr &link : project.projectDependencies()) {
        // Predecessors outside the task list still count here, unlike in the passes.
        if (!link || link->dependencyFollowingTask().get() != &task ||
            !link->dependencyPrecedingTask())
            continue;
        const CalendarDate end = link->dependencyPrecedingTask()->taskEndDate();
        // An invalid predecessor end never blocks. An end on the same day as the stored begin
        // always blocks, because the begin is compared at 00:00.
        if (end.isValid() && end >= day)
            return false;
    }
    return true;
}

void delCriticalPath(KPProject &project)
{
    // Only listed tasks are cleared, but every link is, listed or not.
    for (const KPTaskPtr &task : project.projectTasks())
        task->setPartOfCriticalPath(false);
    for (const KPDependencyPtr &link : project.projectDependencies())
        link->setPartOfCriticalPath(false);
    Q_EMIT project.chartNeedsRedraw();
}

void printCriticalPath(KPProject &project, const KPCalendar &calendar)
{
    // 1. The tasks that end with the project or later.
    const CalendarDate projectEnd = project.projectEndDate();
    // Marks are only ever set here, never cleared, so marks left from an earlier run survive.
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (projectEnd.isValid() && task->taskEndDate().isValid() &&
            task->taskEndDate() >= projectEnd)
            task->setPartOfCriticalPath(true);
    }
    // 2. Passes until one marks nothing.
    bool marked = true;
    // Each continuing pass marks at least one more link, and marked links are skipped afterwards,
    // so there are at most as many marking passes as links.
    while (marked) {
        marked = false;
        for (const KPDependencyPtr &link : project.projectDependencies()) {
            if (!complete(link) || link->isPartOfCriticalPath() ||
                !link->dependencyFollowingTask()->isPartOfCriticalPath())
                continue;
            // Exactly one working day from the predecessor's end to the follower's begin is the
            // back-to-back case that extends the path; any other count leaves the predecessor off
            // it.
            if (calendar.workingDaysNumberBetween(
                    link->dependencyPrecedingTask()->taskEndDate(),
                    link->dependencyFollowingTask()->taskBeginDate()) == 1) {
                link->dependencyPrecedingTask()->setPartOfCriticalPath(true);
                link->setPartOfCriticalPath(true);
                marked = true;
            }
        }
    }
}

void calcEarAndLatDates(KPProject &project, const KPCalendar &calendar, Loops loops,
                        int *forwardPasses, int *backwardPasses)
{
    const QList<KPDependencyPtr> links = passLinks(project, loops);
    // A loop-free graph's longest chain has at most N - 1 links, so it settles within this cap; a
    // followed loop is cut off here.
    const int maxPasses = int(project.projectTasks().size()) + 1;
    // 1. Every task from the project's dates.
    for (const KPTaskPtr &task : project.projectTasks()) {
        // Earliest dates start at the project's begin, and latest dates at the begin that ends on
        // the project's end; the passes then push them from there.
        task->setEarliestDate(project.projectBeginDate());
        task->setLatestDate(
            calendar.beginDateWithEndDate(project.projectEndDate(), task->duration()));
    }
    // 2. Forward passes.
    int passes = 0;
    bool changed = true;
    while (changed && passes < maxPasses) {
        changed = false;
        ++passes;
        for (const KPDependencyPtr &link : links) {
            KPTask &preceding = *link->dependencyPrecedingTask();
            KPTask &following = *link->dependencyFollowingTask();
            const CalendarDate finish =
                calendar.endDateWithBeginDate(preceding.earliestDate(), preceding.duration());
            // When the predecessor's earliest finish reaches the follower's earliest date, the
            // follower moves to the day after that finish.
            if (finish >= following.earliestDate()) {
                const CalendarDate next = finish.addDays(1);
                // changed records only a real move; the setter runs either way.
                if (next != following.earliestDate())
                    changed = true;
                following.setEarliestDate(next);
            }
        }
    }
    if (forwardPasses)
        *forwardPasses = passes;
    // 3. Backward passes.
    passes = 0;
    changed = true;
    while (changed && passes < maxPasses) {
        changed = false;
        ++passes;
        for (const KPDependencyPtr &link : links) {
            KPTask &preceding = *link->dependencyPrecedingTask();
            KPTask &following = *link->dependencyFollowingTask();
            const CalendarDate finish =
                calendar.endDateWithBeginDate(preceding.latestDate(), preceding.duration());
            // Mirror of the forward pass: when the predecessor, begun at its latest date, would
            // finish on or after the follower's latest date, its latest date becomes the begin
            // that ends the day before.
            if (finish >= following.latestDate()) {
                const CalendarDate next = calendar.beginDateWithEndDate(
                    following.latestDate().addDays(-1), preceding.duration());
                if (next != preceding.latestDate())
                    changed = true;
                preceding.setLatestDate(next);
            }
        }
    }
    if (backwardPasses)
        *backwardPasses = passes;
}

void calcPertValues(KPProject &project, const KPCalendar &calendar, Loops loops, int *levelPasses)
{
    // 1.
    printCriticalPath(project, calendar);
    // 2.
    for (const KPTaskPtr &task : project.projectTasks()) {
        // Levels restart from zero on each call, so earlier levels never carry over.
        task->setPertPosition(0);
        task->setPertLevel(0);
    }
    // 3. Level passes.
    const QList<KPDependencyPtr> links = passLinks(project, loops);
    const int maxPasses = int(project.projectTasks().size()) + 1;
    int passes = 0;
    bool changed = true;
    // Example, two tasks linked both ways with N = 3: each pass raises level 1, then level 0,
    // giving (L0, L1) = (2, 1), (4, 3), (6, 5) and (8, 7), and the cap stops it there. Under
    // Loops::Skip both links are dropped and both levels stay 0.
    while (changed && passes < maxPasses) {
        changed = false;
        ++passes;
        for (const KPDependencyPtr &link : links) {
            KPTask &preceding = *link->dependencyPrecedingTask();
            KPTask &following = *link->dependencyFollowingTask();
            // A follower not already above its predecessor goes to one past it, so a settled level
            // is the longest chain of links leading to the task.
            if (preceding.pertLevel() >= following.pertLevel()) {
                following.setPertLevel(preceding.pertLevel() + 1);
                changed = true;
            }
        }
    }
    if (levelPasses)
        *levelPasses = passes;
    // 4. Positions of plain tasks per level.
    QHash<int, int> lastPosition;
    for (const KPTaskPtr &task : project.projectTasks()) {
        // Only plain tasks get positions; other kinds keep the 0 set above.
        if (task->type() != KPTask::TaskType)
            continue;
        // Positions count up within each level in list order: levels 0, 1, 0 give positions 0, 0,
        // 1.
        if (!lastPosition.contains(task->pertLevel())) {
            task->setPertPosition(0);
        } else {
            task->setPertPosition(lastPosition.value(task->pertLevel()) + 1);
        }
        lastPosition.insert(task->pertLevel(), task->pertPosition());
    }
}

void calcMargins(KPProject &project, const KPCalendar &calendar)
{
    for (const KPTaskPtr &task : project.projectTasks()) {
        // Starts from the working days to the project's end, then keeps the smallest count to any
        // follower's begin, listed or not.
        int m = calendar.workingDaysNumberBetween(task->taskEndDate(), project.projectEndDate());
        for (const KPDependencyPtr &link : project.projectDependencies()) {
            if (!complete(link) || link->dependencyPrecedingTask() != task)
                continue;
            const int d = calendar.workingDaysNumberBetween(
                task->taskEndDate(), link->dependencyFollowingTask()->taskBeginDate());
            m = std::min(m, d);
        }
        // A count of 1, the back-to-back case of printCriticalPath, gives margin 0, and 3 gives 2;
        // a count of 0 also gives 0.
        task->setMargin(m == 0 ? 0 : m - 1);
    }
}

void scheduleProject(KPProject &project, const KPCalendar &calendar, Loops loops)
{
    // calcPertValues runs this marking again at its start; with no dates changed in between, the
    // second run marks nothing new.
    printCriticalPath(project, calendar);
    calcPertValues(project, calendar, loops);
    // Margins come last and read only the tasks' begin and end dates, which none of these steps
    // set.
    calcEarAndLatDates(project, calendar, loops);
    calcMargins(project, calendar);
}

Scheduler::Scheduler(KPCalendar *calendar, Loops loops)
    : m_calendar(calendar)
    , m_loops(loops)
{
}

bool Scheduler::validateBeginDateForTask(KPProject &project, KPTask &task, const CalendarDate &date)
{
    return validateBeginDateFoRTask(project, task, date);
}

void Scheduler::taskBeginDateChanged(KPProject &project, KPTask &task, const CalendarDate &oldBegin)
{
    // Only a real change clears the marks; a begin change pushes nothing.
    if (task.taskBeginDate() != oldBegin)
        delCriticalPath(project);
}

void Scheduler::enter(KPProject &project)
{
    // Followers' setEndDate calls reenter taskEndDateChanged and share the outer call's state;
    // only the outermost call resets it.
    if (m_depth++ > 0)
        return;
    m_latestEnd = {};
    m_loopLinks.clear();
    if (m_loops == Loops::Skip) {
        for (const KPDependencyPtr &link : project.projectDependencies()) {
            // Loop links are found over any task, listed or not, once per outermost call; shift
            // never pushes across them.
            if (complete(link) && closesLoop(project, *link, false))
                m_loopLinks.insert(link.get());
        }
    }
}

void Scheduler::leave()
{
    // The ruler ends the day after the latest end set, once that passes it.
    if (--m_depth == 0 && m_latestEnd.isValid() && m_calendar->rulerViewEndDate() < m_latestEnd)
        m_calendar->setEndDate(m_latestEnd);
}

// Pushes the task's followers without recording its end for the ruler.
void Scheduler::shiftTasksBeginDatask(KPProject &project, KPTask &task)
{
    enter(project);
    shift(project, task);
    leave();
}

void Scheduler::shift(KPProject &project, KPTask &task)
{
    for (const KPDependencyPtr &link : project.projectDependencies()) {
        if (!complete(link) || link->dependencyPrecedingTask().get() != &task ||
            m_loopLinks.contains(link.get()))
            continue;
        // 1. A locked follower is left alone.
        KPTask &following = *link->dependencyFollowingTask();
        if (following.isLocked())
            continue;
        // 2. It begins after the end: nothing to do.
        if (following.taskBeginDate() > task.taskEndDate())
            continue;
        // 3. The day after the end, its working days kept (a milestone ends
        //    the day before it begins); its setEndDate pushes its own
        //    successors before the next link.
        following.setBeginDate(task.taskEndDate().addDays(1), false);
        following.setEndDate(following.type() == KPTask::MilestoneType
                                 ? following.taskBeginDate().addDays(-1)
                                 : m_calendar->endDateWithBeginDate(following.taskBeginDate(),
                                                                    following.duration()));
    }
}

void Scheduler::taskEndDateChanged(KPProject &project, KPTask &task, const CalendarDate &oldEnd)
{
    enter(project);
    shift(project, task);
    // Recorded after the nested pushes, so the maximum covers every end set during this call for
    // leave to apply once.
    if (!m_latestEnd.isValid() || m_latestEnd < task.taskEndDate())
        m_latestEnd = task.taskEndDate();
    if (task.taskEndDate() != oldEnd)
        delCriticalPath(project);
    leave();
}

void Scheduler::delCriticalPath(KPProject &project)
{
    KPReference::delCriticalPath(project);
}

} // namespace KPReference

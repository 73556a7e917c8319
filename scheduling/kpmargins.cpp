/*
 * Computes each task's free margin in working days. The margin is the fewest working days from the
 * task's end to the project's end or to the begin of any successor, minus one. taskMargin finds
 * the successors by scanning the project's dependency list. calcMargins builds one link graph over
 * all tasks, walks each listed task's out-links and stores the result with setMargin. Each
 * overload taking a KPCalendar wraps it in a KPFastCalendar first.
 */
#include "scheduling/kpmargins.h"

#include "model/kpproject.h"
#include "scheduling/kpfastcalendar.h"
#include "scheduling/kplinkgraph.h"

#include <algorithm>

namespace {

int marginOf(int workingDays)
{
    // A count of 1 (the next working day is the successor's first) gives 0 and 2 gives 1; 0 is
    // kept as 0 instead of becoming -1.
    return workingDays == 0 ? 0 : workingDays - 1;
}

} // namespace

namespace KPScheduling {

int taskMargin(const KPProject &project, const KPTask &task, const KPCalendar &calendar)
{
    KPFastCalendar fast(calendar);
    int m = fast.workingDaysNumberBetween(task.taskEndDate(), project.projectEndDate());
    for (const KPDependencyPtr &link : project.projectDependencies()) {
        // Null links and links without a following task are skipped, so they never lower the
        // margin.
        if (link && link->dependencyPrecedingTask().get() == &task &&
            link->dependencyFollowingTask()) {
            m = std::min(
                m, fast.workingDaysNumberBetween(task.taskEndDate(),
                                                 link->dependencyFollowingTask()->taskBeginDate()));
        }
    }
    return marginOf(m);
}

void calcMargins(KPProject &project, const KPCalendar &calendar)
{
    KPFastCalendar fast(calendar);
    calcMargins(project, fast);
}

void calcMargins(KPProject &project, KPFastCalendar &calendar)
{
    const KPLinkGraph graph(project, KPLinkGraph::Scope::AllTasks);
    const CalendarDate projectEnd = project.projectEndDate();
    for (const KPTaskPtr &task : project.projectTasks()) {
        // Null entries in the task list get no margin.
        if (!task)
            continue;
        const CalendarDate end = task->taskEndDate();
        int m = calendar.workingDaysNumberBetween(end, projectEnd);
        for (const int l : graph.outLinks(graph.indexOf(task.get()))) {
            m = std::min(m, calendar.workingDaysNumberBetween(
                                end, graph.task(graph.to(l))->taskBeginDate()));
        }
        task->setMargin(marginOf(m));
    }
}

} // namespace KPScheduling

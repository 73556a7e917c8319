/*
 * Marks and clears the critical-path flags on a project's tasks and links. delCriticalPath resets
 * every flag and asks for a redraw. printCriticalPath puts in a queue the tasks already marked and
 * the tasks ending at the project's end, then walks links backwards through a KPLinkGraph,
 * counting working days with a KPFastCalendar; the KPCalendar overload builds that calendar once
 * per call. Marking emits no redraw itself.
 */
#include "scheduling/kpcriticalpath.h"

#include "model/kpproject.h"
#include "scheduling/kpfastcalendar.h"
#include "scheduling/kplinkgraph.h"

#include <vector>

namespace KPScheduling {

void delCriticalPath(KPProject &project)
{
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (task)
            task->setPartOfCriticalPath(false);
    }
    for (const KPDependencyPtr &link : project.projectDependencies()) {
        if (link)
            link->setPartOfCriticalPath(false);
    }
    Q_EMIT project.chartNeedsRedraw();
}

void printCriticalPath(KPProject &project, const KPCalendar &calendar)
{
    // One snapshot of the mask and closed days serves every link tested below.
    KPFastCalendar fast(calendar);
    printCriticalPath(project, fast);
}

void printCriticalPath(KPProject &project, KPFastCalendar &calendar)
{
    // The marks grow backwards from the tasks that finish the project; every
    // task is visited once, every link leading to a marked task once, which
    // gives what repeated passes over the link list give.
    const KPLinkGraph graph(project, KPLinkGraph::Scope::AllTasks);
    const CalendarDate projectEnd = project.projectEndDate();
    std::vector<int> queue;
    // The marked vector keeps a task from entering the queue twice, so each task is expanded once
    // even when many links lead to it.
    std::vector<char> marked(size_t(graph.taskCount()), 0);
    for (int i = 0; i < graph.taskCount(); ++i) {
        KPTask *task = graph.task(i);
        if (task->isPartOfCriticalPath()) {
            marked[size_t(i)] = 1;
            queue.push_back(i);
        }
    }
    for (const KPTaskPtr &task : project.projectTasks()) {
        // With no valid project end, nothing new is added to the queue and only tasks marked
        // earlier are followed.
        if (!task || !projectEnd.isValid() || !task->taskEndDate().isValid() ||
            task->taskEndDate() < projectEnd)
            continue;
        task->setPartOfCriticalPath(true);
        // Never -1: the AllTasks scope indexes every non-null task of the list.
        const int i = graph.indexOf(task.get());
        if (!marked[size_t(i)]) {
            marked[size_t(i)] = 1;
            queue.push_back(i);
        }
    }
    // Links marked before are left as they are and lead nowhere.
    std::vector<char> wasMarked(size_t(graph.linkCount()), 0);
    for (int l = 0; l < graph.linkCount(); ++l)
        wasMarked[size_t(l)] = graph.link(l)->isPartOfCriticalPath();
    // The loop walks by index because push_back below may reallocate the queue while it is being
    // walked.
    for (size_t next = 0; next < queue.size(); ++next) {
        for (const int l : graph.inLinks(queue[next])) {
            if (wasMarked[size_t(l)])
                continue;
            KPTask *preceding = graph.task(graph.from(l));
            KPTask *following = graph.task(graph.to(l));
            // One working day counted from the preceding end up to the following begin means no
            // slack. For example, an end on a working Monday at 17:00 and a begin on Tuesday at
            // 00:00 count only Monday.
            if (calendar.workingDaysNumberBetween(preceding->taskEndDate(),
                                                  following->taskBeginDate()) != 1)
                continue;
            graph.link(l)->setPartOfCriticalPath(true);
            const int p = graph.from(l);
            if (!marked[size_t(p)]) {
                marked[size_t(p)] = 1;
                preceding->setPartOfCriticalPath(true);
                queue.push_back(p);
            }
        }
    }
}

} // namespace KPScheduling

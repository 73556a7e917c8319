#include "scheduling/kpdependencyscheduler.h"

#include "model/kpproject.h"
#include "platform/kpcheck.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpcriticalpath.h"
#include "scheduling/kpfastcalendar.h"
#include "scheduling/kppropagation.h"

KPDependencyScheduler::KPDependencyScheduler(KPCalendar *calendar)
    : m_calendar(calendar)
{
}

bool KPDependencyScheduler::validateBeginDateFoRTask(const KPProject &project, const KPTask &task,
                                                     const CalendarDate &beginDate)
{
    // Checked as the begin it would become, its day at 00:00: a time late
    // on the day a predecessor ends must not let the task begin that day.
    const CalendarDate begin = beginDate.withTime(0, 0, 0);
    const CalendarDate projectBegin = project.projectBeginDate();
    if (projectBegin.isValid() && projectBegin > begin)
        return false;
    for (const KPDependencyPtr &link : project.projectDependencies()) {
        if (!link || link->dependencyFollowingTask().get() != &task)
            continue;
        const KPTaskPtr &preceding = link->dependencyPrecedingTask();
        if (preceding && preceding->taskEndDate().isValid() && !(preceding->taskEndDate() < begin))
            return false;
    }
    return true;
}

bool KPDependencyScheduler::shift(KPProject &project, KPTask &task, CalendarDate &latestEnd)
{
    // The calendar is the ruler's; a scheduler used after it is gone is
    // used in the wrong order.
    KP_CHECK(m_calendar, return false);
    KPFastCalendar calendar(*m_calendar);
    const KPScheduling::KPPropagation moves = KPScheduling::propagateFrom(project, task, calendar);
    if (moves.latestEnd.isValid() && (!latestEnd.isValid() || latestEnd < moves.latestEnd))
        latestEnd = moves.latestEnd;
    return moves.moved > 0;
}

// The ruler ends the day after the latest end set by one change, once that
// end passes it. (Checking after each task moved, deepest first, could leave
// it ending on a task's own last day when a task was pushed twice.)
void KPDependencyScheduler::extendRuler(KPProject &project, const CalendarDate &latestEnd)
{
    KP_CHECK(m_calendar, return);
    if (!latestEnd.isValid())
        return;
    const CalendarDate rulerEnd = m_calendar->rulerViewEndDate();
    if (rulerEnd.isValid() && !(rulerEnd < latestEnd))
        return;
    m_calendar->setEndDate(latestEnd);
    Q_EMIT project.chartNeedsRedraw();
}

void KPDependencyScheduler::shiftTasksBeginDatask(KPProject &project, KPTask &task)
{
    CalendarDate latestEnd;
    if (!shift(project, task, latestEnd))
        return;
    extendRuler(project, latestEnd);
    delCriticalPath(project);
}

bool KPDependencyScheduler::validateBeginDateForTask(KPProject &project, KPTask &task,
                                                     const CalendarDate &date)
{
    return validateBeginDateFoRTask(project, task, date);
}

void KPDependencyScheduler::taskBeginDateChanged(KPProject &project, KPTask &task,
                                                 const CalendarDate &oldBegin)
{
    if (task.taskBeginDate() != oldBegin)
        delCriticalPath(project);
}

void KPDependencyScheduler::taskEndDateChanged(KPProject &project, KPTask &task,
                                               const CalendarDate &oldEnd)
{
    CalendarDate latestEnd = task.taskEndDate();
    const bool moved = shift(project, task, latestEnd);
    extendRuler(project, latestEnd);
    if (moved || task.taskEndDate() != oldEnd)
        delCriticalPath(project);
}

void KPDependencyScheduler::delCriticalPath(KPProject &project)
{
    KPScheduling::delCriticalPath(project);
}

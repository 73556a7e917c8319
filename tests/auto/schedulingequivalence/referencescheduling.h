#pragma once

#include "model/kpscheduler.h"
#include "platform/calendardate.h"

#include <QPointer>
#include <QSet>

class KPCalendar;
class KPDependency;
class KPProject;
class KPTask;

// The date rules and the PERT passes written out step for step: repeated
// passes over the whole dependency list until one changes nothing, every
// date step asked of the calendar, propagation as a depth-first recursion
// through the tasks' own setters. Slow on purpose; the tests and the
// benchmark hold the scheduling code to its answers.
namespace KPReference {

// What to do with links that close a loop (their tasks reach each other).
enum class Loops
{
    // Follow them: the pass loops stop after N + 1 passes (N tasks) and keep
    // what they reached; a propagation would never end (do not use it then).
    Follow,
    // Leave them out, as the scheduling code does.
    Skip,
};

bool validateBeginDateFoRTask(const KPProject &project, const KPTask &task,
                              const CalendarDate &beginDate);
void delCriticalPath(KPProject &project);
void printCriticalPath(KPProject &project, const KPCalendar &calendar);
// `passes` (when given) receives the number of passes the last loop ran.
void calcEarAndLatDates(KPProject &project, const KPCalendar &calendar, Loops loops,
                        int *forwardPasses = nullptr, int *backwardPasses = nullptr);
void calcPertValues(KPProject &project, const KPCalendar &calendar, Loops loops,
                    int *levelPasses = nullptr);
void calcMargins(KPProject &project, const KPCalendar &calendar);
// The four in the order the scheduling code runs them.
void scheduleProject(KPProject &project, const KPCalendar &calendar, Loops loops);

// Whether a link closes a loop, found by walking the links from its
// following task (tasks of the project's list only, or any task).
bool closesLoop(const KPProject &project, const KPDependency &link, bool listedTasksOnly);

// Propagation through the model: setting an end date pushes the successors
// by the tasks' own setBeginDate/setEndDate, recursively.
class Scheduler : public KPScheduler
{
public:
    Scheduler(KPCalendar *calendar, Loops loops);

    void shiftTasksBeginDatask(KPProject &project, KPTask &task);

    bool validateBeginDateForTask(KPProject &project, KPTask &task,
                                  const CalendarDate &date) override;
    void taskBeginDateChanged(KPProject &project, KPTask &task,
                              const CalendarDate &oldBegin) override;
    void taskEndDateChanged(KPProject &project, KPTask &task, const CalendarDate &oldEnd) override;
    void delCriticalPath(KPProject &project) override;

private:
    void enter(KPProject &project);
    void leave();
    void shift(KPProject &project, KPTask &task);

    QPointer<KPCalendar> m_calendar;
    Loops m_loops;
    int m_depth = 0;
    CalendarDate m_latestEnd;
    QSet<const KPDependency *> m_loopLinks;
};

} // namespace KPReference

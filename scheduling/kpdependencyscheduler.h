#pragma once

#include "model/kpscheduler.h"
#include "platform/calendardate.h"

#include <QPointer>

class KPCalendar;
class KPProject;
class KPTask;

// The date rules of links, as the model asks for them (KPScheduler): a new
// begin date is checked against the predecessors and the project's begin,
// a new end date pushes the successors, the ruler grows to show the latest
// end, and any change of dates drops the critical path. Everything acts on
// the task's own project and on the calendar given here.
class KPDependencyScheduler : public KPScheduler
{
public:
    // The calendar must be the application's one (it also holds the ruler's
    // range); without it dates are only checked and stored.
    explicit KPDependencyScheduler(KPCalendar *calendar);

    KPCalendar *calendar() const { return m_calendar.data(); }

    // Whether `beginDate` may become the begin of `task`: its day (at
    // 00:00, as it would be stored) is not before the project's begin and
    // comes after the end of every predecessor, so the day after the latest
    // predecessor ends at the earliest.
    static bool validateBeginDateFoRTask(const KPProject &project, const KPTask &task,
                                         const CalendarDate &beginDate);
    // Pushes the unlocked successors of `task` that begin on or before the
    // day it ends to the day after, keeping their working days, and theirs
    // in turn; the ruler and the critical path follow as for any move.
    void shiftTasksBeginDatask(KPProject &project, KPTask &task);

    bool validateBeginDateForTask(KPProject &project, KPTask &task,
                                  const CalendarDate &date) override;
    void taskBeginDateChanged(KPProject &project, KPTask &task,
                              const CalendarDate &oldBegin) override;
    void taskEndDateChanged(KPProject &project, KPTask &task, const CalendarDate &oldEnd) override;
    void delCriticalPath(KPProject &project) override;

private:
    // Moves the successors; true when any moved. `latestEnd` grows to the
    // latest end set.
    bool shift(KPProject &project, KPTask &task, CalendarDate &latestEnd);
    void extendRuler(KPProject &project, const CalendarDate &latestEnd);

    QPointer<KPCalendar> m_calendar;
};

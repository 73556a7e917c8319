#pragma once

class CalendarDate;
class KPProject;
class KPTask;

// The date rules that tasks and projects hand over to the scheduling layer:
// validating a new begin date against the links, pushing successors when an
// end date moves, and dropping critical-path marks that no longer hold.
// The scheduling layer implements it over the model; the model only calls
// it, so model/ never includes scheduling/ for these rules. A project without
// a scheduler just stores dates.
class KPScheduler
{
public:
    virtual ~KPScheduler() = default;

    // Whether `date` is an acceptable begin date for `task` in `project`.
    virtual bool validateBeginDateForTask(KPProject &project, KPTask &task,
                                          const CalendarDate &date) = 0;
    // After a task's begin date was stored (oldBegin is what it was).
    virtual void taskBeginDateChanged(KPProject &project, KPTask &task,
                                      const CalendarDate &oldBegin) = 0;
    // After a task's end date was stored: propagation to the successors, the
    // ruler's range, the critical path.
    virtual void taskEndDateChanged(KPProject &project, KPTask &task,
                                    const CalendarDate &oldEnd) = 0;
    // The critical-path marks of the project no longer hold.
    virtual void delCriticalPath(KPProject &project) = 0;
};

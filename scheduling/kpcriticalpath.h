#pragma once

class KPCalendar;
class KPFastCalendar;
class KPProject;

// The critical path of a project: the tasks that finish it and the links
// without slack that lead to them.
namespace KPScheduling {

// Clears the marks of every task and every link, then asks for a redraw.
void delCriticalPath(KPProject &project);

// Marks the tasks ending on or after the project's end, then, going
// backwards, every link whose following task is marked and whose preceding
// task ends on the last working day before the following task begins (one
// working day between the end and the begin), with its preceding task. Marks
// already set stay; a link already marked is not followed again.
void printCriticalPath(KPProject &project, const KPCalendar &calendar);
void printCriticalPath(KPProject &project, KPFastCalendar &calendar);

} // namespace KPScheduling

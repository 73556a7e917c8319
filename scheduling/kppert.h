#pragma once

class KPCalendar;
class KPFastCalendar;
class KPProject;

// The PERT values of a project's tasks: level (column), position (row),
// earliest and latest begin dates.
//
// These follow the links between the tasks of the project's task list. A
// link that closes a loop (its two tasks reach each other through links) is
// not followed: with it there is no longest chain and no earliest date.
namespace KPScheduling {

// The critical path (printCriticalPath), then every task's level: 0 without
// a predecessor, else one more than its highest predecessor; then positions
// per level in task-list order, counted among plain tasks only (processes
// and milestones keep 0).
void calcPertValues(KPProject &project, const KPCalendar &calendar);
void calcPertValues(KPProject &project, KPFastCalendar &calendar);

// Earliest begin: the project's begin, or the day after the latest end of
// the predecessors begun at their earliest. Latest begin: the latest begin
// that still ends by the project's end, and the day before the earliest
// latest begin of the successors.
void calcEarAndLatDates(KPProject &project, const KPCalendar &calendar);
void calcEarAndLatDates(KPProject &project, KPFastCalendar &calendar);

} // namespace KPScheduling

#pragma once

#include "platform/calendardate.h"

class KPFastCalendar;
class KPProject;
class KPTask;

namespace KPScheduling {

// What one propagation did.
struct KPPropagation
{
    // Tasks of the project given a new begin (and end). Tasks that are not
    // the project's own (named by its links only) move too, uncounted.
    int moved = 0;
    // The latest end date set on them; absent when none moved.
    CalendarDate latestEnd;
};

// Pushes the successors of `task` after its end, as setting its end date
// does: every unlocked successor that begins on or before the day the task
// ends begins on the day after and keeps its working days, and pushes its
// own successors in turn, depth-first in dependency-list order. Links that
// close a loop (their two tasks reach each other through links) are not
// followed, so the walk always ends and moves each task once at most. The
// dates are stored as they are (no further rules run); `task` itself never
// moves.
KPPropagation propagateFrom(KPProject &project, KPTask &task, KPFastCalendar &calendar);

} // namespace KPScheduling

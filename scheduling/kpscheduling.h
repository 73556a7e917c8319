#pragma once

#include "scheduling/kpcriticalpath.h"
#include "scheduling/kpmargins.h"
#include "scheduling/kppert.h"

class KPCalendar;
class KPProject;

namespace KPScheduling {

// Everything the PERT chart, the report and the exports read, in one go:
// the critical path, the PERT levels and positions, the earliest and latest
// begin dates and the margins, in that order. Existing critical-path marks
// are kept, as the critical-path command keeps them. Nothing is marked
// modified.
void scheduleProject(KPProject &project, const KPCalendar &calendar);

} // namespace KPScheduling

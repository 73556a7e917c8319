#include "scheduling/kpscheduling.h"

#include "scheduling/kpfastcalendar.h"

namespace KPScheduling {

void scheduleProject(KPProject &project, const KPCalendar &calendar)
{
    // One calendar snapshot for the four, so they agree on the working days.
    KPFastCalendar fast(calendar);
    printCriticalPath(project, fast);
    calcPertValues(project, fast);
    calcEarAndLatDates(project, fast);
    calcMargins(project, fast);
}

} // namespace KPScheduling

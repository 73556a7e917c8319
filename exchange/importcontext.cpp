#include "exchange/importcontext.h"

#include "scheduling/kpcalendar.h"

std::array<bool, 7> KPImportContext::applicationWeek() const
{
    if (calendar)
        return calendar->activeDays();
    if (preferences)
        return KPDefaults::activeDays(*preferences);
    return {false, true, true, true, true, true, false};
}

KPWorkingDays KPImportContext::workingDays() const
{
    if (calendar)
        return calendar->workingDays();
    return KPWorkingDays(applicationWeek(), {});
}

CalendarDate KPImportContext::currentDate() const
{
    return today.isValid() ? today.inTimeZone(zone) : CalendarDate::now(zone);
}

CalendarDate KPImportContext::endDateWithBeginDate(const KPWorkingDays &days,
                                                   const CalendarDate &begin, int duration)
{
    // The calendar's own rule, on a snapshot of its mask and closed days so
    // that thousands of tasks do not read the preferences each.
    if (!begin.isValid())
        return begin;
    const qint64 day = begin.localDayNumber();
    const qint64 n = qMin(duration, KPCalendar::kMaxDuration);
    const qint64 k = days.isWorkingDay(day) ? n : n + 1;
    if (k <= 0)
        return begin;
    return begin.addDays(days.forward(day, k) - day);
}

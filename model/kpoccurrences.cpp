/*
 * Derives the begin dates of a new task's repeated occurrences, checks a duration against a
 * repetition, and orders alerts by start hour. Every monthly date is computed from the first begin
 * through monthsLater, never from the previous occurrence, so a clamped short month does not carry
 * over to later months.
 */
#include "model/kpoccurrences.h"

#include <algorithm>

namespace KPOccurrences {

namespace {

// Worked case: a first begin on the 31st of January plus one month asks for day 0 of March, which
// is February's last day, then takes min(31, 28 or 29). The time of day and the zone come from the
// first begin.
CalendarDate monthsLater(const CalendarDate &first, int months)
{
    // Day 0 of the month after is the month's last day.
    const CalendarDate last = CalendarDate::fromParts(first.year(), first.month() + months + 1, 0,
                                                      0, 0, 0, first.timeZone());
    return CalendarDate::fromParts(last.year(), last.month(), std::min(first.day(), last.day()),
                                   first.hour(), first.minute(), first.second(), first.timeZone());
}

} // namespace

QList<CalendarDate> beginDates(const CalendarDate &first, KPRepeat repeat, int count,
                               const CalendarDate &projectEnd)
{
    QList<CalendarDate> dates;
    if (!first.isValid())
        return dates;
    // A count of 0 or below means 999 dates with a repetition and 1 without.
    const int wanted = count > 0 ? count : (repeat == KPRepeat::None ? 1 : 999);
    for (int k = 0; k < wanted; ++k) {
        CalendarDate begin = first;
        // Without a repetition only k = 0 gets past these branches, so at most one date comes back
        // whatever count asks for.
        if (repeat == KPRepeat::Weekly)
            begin = first.addDays(qint64(7) * k);
        else if (repeat == KPRepeat::Monthly)
            begin = monthsLater(first, k);
        else if (k > 0)
            break;
        // Stops at the first occurrence not strictly before projectEnd. Because begins only grow
        // with k, no later one could pass either. An invalid projectEnd sets no limit.
        if (projectEnd.isValid() && !(begin < projectEnd))
            break;
        dates.append(begin);
    }
    return dates;
}

bool durationAccepted(qint64 days, KPRepeat repeat)
{
    if (days <= 0 || days > kMaxDuration)
        return false;
    // For example, 6 days is accepted with no repetition but refused for a weekly task.
    if (repeat == KPRepeat::Weekly)
        return days <= 5;
    if (repeat == KPRepeat::Monthly)
        return days <= 15;
    return true;
}

void sortAlerts(QList<KPAlertPtr> &alerts)
{
    // stable_sort keeps the incoming order among alerts with an equal alertStartHour. Each element
    // is dereferenced, so the list must hold no null pointer.
    std::stable_sort(alerts.begin(), alerts.end(), [](const KPAlertPtr &a, const KPAlertPtr &b) {
        return a->alertStartHour() < b->alertStartHour();
    });
}

} // namespace KPOccurrences

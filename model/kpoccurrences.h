#pragma once

#include "model/kpalert.h"
#include "platform/calendardate.h"

#include <QList>

// The repetition of a new task.
enum class KPRepeat
{
    None = 0,
    Weekly = 1,
    Monthly = 2
};

namespace KPOccurrences {

// Longest duration a new task or process may have, in days.
inline constexpr qint64 kMaxDuration = 36501;

// The begin dates of a new task's occurrences: `count` of them (0: 999 with
// a repetition, 1 without), each while it begins before `projectEnd`. A
// monthly occurrence is the first begin plus k months, on the same day or
// the month's last day when it is shorter, so it never drifts.
QList<CalendarDate> beginDates(const CalendarDate &first, KPRepeat repeat, int count,
                               const CalendarDate &projectEnd);

// Whether a new task may last `days` with that repetition: above 0 and at
// most kMaxDuration, 5 for a weekly and 15 for a monthly one.
bool durationAccepted(qint64 days, KPRepeat repeat);

// Sorts alerts by start; alerts starting together keep their order.
void sortAlerts(QList<KPAlertPtr> &alerts);

} // namespace KPOccurrences

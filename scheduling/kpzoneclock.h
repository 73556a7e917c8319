#pragma once

#include "platform/calendardate.h"

#include <QTimeZone>

#include <optional>
#include <unordered_map>

// Wall-clock times of one time zone turned into instants exactly as
// CalendarDate builds them (fromParts, addDays, withTime), but without asking
// the zone four times for every date: the zone's offset is sampled once per
// day (at noon UTC), and a day whose neighbours two days either side share
// one offset takes it as it is. Near an offset change the answer is worked
// out the long way, so it stays exact, short of an offset that changes and
// changes back between two noons, which no zone does. (Sampling rather than
// the zone's list of transitions: Qt's list stops in 2038 for zones whose
// later years come from a rule.)
//
// Days are local Julian day numbers (CalendarDate::localDayNumber), times of
// day seconds after midnight.
class KPZoneClock
{
public:
    explicit KPZoneClock(const QTimeZone &zone);

    const QTimeZone &zone() const { return m_zone; }

    // The instant of `timeOfDay` on `day`: an hour that does not exist that
    // day moves forward past the gap, of two equal hours the earlier wins.
    qint64 instant(qint64 day, int timeOfDay);
    // The same instant as a date in this zone (remembered per day and time).
    CalendarDate date(qint64 day, int timeOfDay);

    // Whether `timeOfDay` exists exactly once, as itself, on every day of
    // [fromDay, toDay]. Then dates at that time compare as their days do and
    // adding days to them composes, which the day-number shortcuts rely on.
    bool isRegular(qint64 fromDay, qint64 toDay, int timeOfDay);

private:
    // The offset at noon UTC of a day, remembered.
    int noonOffset(qint64 day);
    // The offset of the whole of `day` (and a day around it), when steady.
    std::optional<int> steadyOffset(qint64 day);
    int offsetAt(qint64 secs) const;

    QTimeZone m_zone;
    // Zones without transitions and without daylight time keep one offset.
    std::optional<int> m_fixedOffset;
    std::unordered_map<qint64, int> m_noonOffsets;
    std::unordered_map<qint64, CalendarDate> m_dates;
};

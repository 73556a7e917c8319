#pragma once

#include "platform/calendardate.h"

#include <QTimeZone>

#include <optional>
#include <unordered_map>
#include <vector>

// Wall-clock times of one time zone turned into instants exactly as
// CalendarDate builds them (fromParts, addDays, withTime), but without asking
// the zone four times for every date: the zone's transitions are loaded a
// block of about a year at a time, and a wall-clock time that lies more than
// three days away from any transition takes the block's steady offset. Near a
// transition the answer is worked out the long way, so it is always exact.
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
    struct Block
    {
        int startOffset = 0;
        // Instants of the offset changes near the block, with the new offset.
        std::vector<std::pair<qint64, int>> transitions;
    };

    const Block &block(qint64 index);
    // The offset at `local`, when no transition is near enough to matter.
    std::optional<int> steadyOffset(qint64 local);
    int offsetAt(qint64 secs) const;
    qint64 exactInstant(qint64 local) const;

    QTimeZone m_zone;
    // Zones without transitions and without daylight time keep one offset.
    std::optional<int> m_fixedOffset;
    bool m_hasTransitions = false;
    std::unordered_map<qint64, Block> m_blocks;
    std::unordered_map<qint64, CalendarDate> m_dates;
};

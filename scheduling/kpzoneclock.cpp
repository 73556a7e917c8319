/*
 * Turns a local day number and a time of day into an instant and a date of one time zone. When the
 * zone has one fixed offset, or the noon offsets of the five days around a day all agree, instant
 * subtracts that offset directly. Other cases go through WallClock::instantOf. noonOffset and date
 * remember their answers in maps that only grow.
 */
#include "scheduling/kpzoneclock.h"

#include "platform/wallclock.h"

namespace {

constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kDay = 86400;

qint64 localSeconds(qint64 day, int timeOfDay)
{
    // Local seconds counted as if they were UTC: the day after the epoch day at 3600 gives 86400 +
    // 3600 = 90000.
    return (day - kUnixEpochJulianDay) * kDay + timeOfDay;
}

} // namespace

KPZoneClock::KPZoneClock(const QTimeZone &zone)
    : m_zone(zone.isValid() ? zone : QTimeZone::utc())
{
    // The offset is sampled once at the epoch, and steadyOffset and isRegular then skip every
    // per-day check.
    if (!m_zone.hasTransitions() && !m_zone.hasDaylightTime())
        m_fixedOffset = offsetAt(0);
}

int KPZoneClock::offsetAt(qint64 secs) const
{
    return WallClock::offsetAt(m_zone, secs);
}

int KPZoneClock::noonOffset(qint64 day)
{
    const auto found = m_noonOffsets.find(day);
    if (found != m_noonOffsets.end())
        return found->second;
    const int offset = offsetAt(localSeconds(day, int(kDay / 2)));
    m_noonOffsets.emplace(day, offset);
    return offset;
}

std::optional<int> KPZoneClock::steadyOffset(qint64 day)
{
    if (m_fixedOffset)
        return m_fixedOffset;
    // The instants a wall-clock time of `day` can be read at lie within 16
    // hours of it, between the noons two days before and two days after.
    const int offset = noonOffset(day);
    for (qint64 d = day - 2; d <= day + 2; ++d) {
        if (noonOffset(d) != offset)
            return std::nullopt;
    }
    return offset;
}

qint64 KPZoneClock::instant(qint64 day, int timeOfDay)
{
    const qint64 local = localSeconds(day, timeOfDay);
    // The five-day check only covers times within the day; any other time takes the long way.
    if (timeOfDay >= 0 && timeOfDay < kDay) {
        if (const std::optional<int> offset = steadyOffset(day))
            return local - *offset;
    }
    return WallClock::instantOf(local, m_zone);
}

CalendarDate KPZoneClock::date(qint64 day, int timeOfDay)
{
    // For times from 0 to 86400 each pair gets its own key: day 10 at 5 s gives 10 × 86401 + 5 =
    // 864015.
    const qint64 key = day * (kDay + 1) + timeOfDay;
    const auto found = m_dates.find(key);
    if (found != m_dates.end())
        return found->second;
    const CalendarDate d = CalendarDate::fromSecsSinceEpoch(instant(day, timeOfDay), m_zone);
    m_dates.emplace(key, d);
    return d;
}

bool KPZoneClock::isRegular(qint64 fromDay, qint64 toDay, int timeOfDay)
{
    if (m_fixedOffset || fromDay > toDay)
        return true;
    for (qint64 day = fromDay; day <= toDay; ++day) {
        if (steadyOffset(day))
            continue;
        // Near an offset change: does the hour exist once, as itself?
        const qint64 local = localSeconds(day, timeOfDay);
        const qint64 at = WallClock::instantOf(local, m_zone);
        // Reading the instant back must give the same wall time; an hour inside a gap moves
        // forward and fails here.
        if (at + offsetAt(at) != local)
            return false;
    }
    return true;
}

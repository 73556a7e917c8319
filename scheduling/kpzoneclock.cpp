#include "scheduling/kpzoneclock.h"

#include <QDateTime>

#include <algorithm>

namespace {

constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kDay = 86400;

qint64 localSeconds(qint64 day, int timeOfDay)
{
    return (day - kUnixEpochJulianDay) * kDay + timeOfDay;
}

} // namespace

KPZoneClock::KPZoneClock(const QTimeZone &zone)
    : m_zone(zone.isValid() ? zone : QTimeZone::utc())
{
    if (!m_zone.hasTransitions() && !m_zone.hasDaylightTime())
        m_fixedOffset = offsetAt(0);
}

int KPZoneClock::offsetAt(qint64 secs) const
{
    return m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(secs, Qt::UTC));
}

// The calendar date type's own rule, step for step.
qint64 KPZoneClock::exactInstant(qint64 local) const
{
    const int off1 = offsetAt(local);
    const int off2 = offsetAt(local - off1);
    const qint64 c1 = local - off1;
    const qint64 c2 = local - off2;
    const bool ok1 = offsetAt(c1) == off1;
    const bool ok2 = offsetAt(c2) == off2;
    if (ok1 && ok2)
        return std::min(c1, c2);
    if (ok1)
        return c1;
    if (ok2)
        return c2;
    return local - std::min(off1, off2);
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
    if (timeOfDay >= 0 && timeOfDay < kDay) {
        if (const std::optional<int> offset = steadyOffset(day))
            return local - *offset;
    }
    return exactInstant(local);
}

CalendarDate KPZoneClock::date(qint64 day, int timeOfDay)
{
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
        const qint64 at = exactInstant(local);
        if (at + offsetAt(at) != local)
            return false;
    }
    return true;
}

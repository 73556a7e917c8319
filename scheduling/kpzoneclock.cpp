#include "scheduling/kpzoneclock.h"

#include <QDateTime>

#include <algorithm>

namespace {

constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kDay = 86400;
// About a year of seconds per block of transitions.
constexpr qint64 kBlockSeconds = qint64(1) << 25;
// No zone is further than this from UTC, and a transition closer than this
// to a wall-clock time may change the offset that time is read with.
constexpr qint64 kNear = 3 * kDay;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 localSeconds(qint64 day, int timeOfDay)
{
    return (day - kUnixEpochJulianDay) * kDay + timeOfDay;
}

} // namespace

KPZoneClock::KPZoneClock(const QTimeZone &zone)
    : m_zone(zone.isValid() ? zone : QTimeZone::utc())
{
    m_hasTransitions = m_zone.hasTransitions();
    if (!m_hasTransitions && !m_zone.hasDaylightTime())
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

const KPZoneClock::Block &KPZoneClock::block(qint64 index)
{
    const auto found = m_blocks.find(index);
    if (found != m_blocks.end())
        return found->second;
    Block b;
    const qint64 from = index * kBlockSeconds - 2 * kNear;
    const qint64 to = (index + 1) * kBlockSeconds + 2 * kNear;
    b.startOffset = offsetAt(from);
    const QTimeZone::OffsetDataList list = m_zone.transitions(
        QDateTime::fromSecsSinceEpoch(from, Qt::UTC), QDateTime::fromSecsSinceEpoch(to, Qt::UTC));
    for (const QTimeZone::OffsetData &data : list) {
        if (data.atUtc.isValid())
            b.transitions.emplace_back(data.atUtc.toSecsSinceEpoch(), data.offsetFromUtc);
    }
    std::sort(b.transitions.begin(), b.transitions.end());
    return m_blocks.emplace(index, std::move(b)).first->second;
}

std::optional<int> KPZoneClock::steadyOffset(qint64 local)
{
    if (m_fixedOffset)
        return m_fixedOffset;
    if (!m_hasTransitions)
        return std::nullopt;
    const Block &b = block(floorDiv(local, kBlockSeconds));
    int offset = b.startOffset;
    for (const auto &[at, after] : b.transitions) {
        if (at > local - kNear && at < local + kNear)
            return std::nullopt;
        if (at <= local)
            offset = after;
    }
    return offset;
}

qint64 KPZoneClock::instant(qint64 day, int timeOfDay)
{
    const qint64 local = localSeconds(day, timeOfDay);
    if (const std::optional<int> offset = steadyOffset(local))
        return local - *offset;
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
    if (!m_hasTransitions)
        return false;
    // Only days near a transition can lose or repeat the hour.
    auto holds = [&](qint64 day) {
        const qint64 local = localSeconds(day, timeOfDay);
        const qint64 at = exactInstant(local);
        return at + offsetAt(at) == local;
    };
    const qint64 firstLocal = localSeconds(fromDay, 0);
    const qint64 lastLocal = localSeconds(toDay, 0) + kDay;
    for (qint64 index = floorDiv(firstLocal - kNear, kBlockSeconds);
         index <= floorDiv(lastLocal + kNear, kBlockSeconds); ++index) {
        for (const auto &transition : block(index).transitions) {
            const qint64 at = transition.first;
            if (at < firstLocal - kNear || at > lastLocal + kNear)
                continue;
            const qint64 nearDay = floorDiv(at, kDay) + kUnixEpochJulianDay;
            for (qint64 day = nearDay - 2; day <= nearDay + 2; ++day) {
                if (day >= fromDay && day <= toDay && !holds(day))
                    return false;
            }
        }
    }
    return true;
}

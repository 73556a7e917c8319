#include "platform/wallclock.h"

#include <QDateTime>

#include <algorithm>

namespace WallClock {

int offsetAt(const QTimeZone &zone, qint64 secsSinceEpoch)
{
    if (!zone.isValid())
        return 0;
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(secsSinceEpoch, Qt::UTC));
}

qint64 instantOf(qint64 wallClockSecs, const QTimeZone &zone)
{
    if (!zone.isValid())
        return wallClockSecs;
    // Read the wall time with the offsets in force around it: a candidate
    // holds when the zone has that offset at the candidate itself.
    const int off1 = offsetAt(zone, wallClockSecs);
    const int off2 = offsetAt(zone, wallClockSecs - off1);
    const qint64 c1 = wallClockSecs - off1;
    const qint64 c2 = wallClockSecs - off2;
    const bool ok1 = offsetAt(zone, c1) == off1;
    const bool ok2 = offsetAt(zone, c2) == off2;
    if (ok1 && ok2)
        return std::min(c1, c2);
    if (ok1)
        return c1;
    if (ok2)
        return c2;
    // In a gap neither reads back: the smaller offset, the one before the
    // change, moves the time forward by the gap.
    return wallClockSecs - std::min(off1, off2);
}

} // namespace WallClock

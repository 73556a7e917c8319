#pragma once

#include <QTimeZone>

// Wall-clock time in a zone: seconds counted as if the zone were UTC. The one
// place where daylight-saving gaps and overlaps are resolved; the calendar
// date type and the scheduling's zone clock both go through it.
namespace WallClock {

// The zone's offset from UTC at the instant, in seconds; 0 for an invalid zone.
int offsetAt(const QTimeZone &zone, qint64 secsSinceEpoch);

// The instant of a wall-clock time in the zone. Of two instants with that
// wall time (autumn overlap) the earlier wins; a wall time that does not exist
// (spring gap) moves forward by the gap. An invalid zone counts as UTC.
qint64 instantOf(qint64 wallClockSecs, const QTimeZone &zone);

} // namespace WallClock

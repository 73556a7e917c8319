#pragma once

#include "platform/calendardate.h"

#include <QStringView>
#include <QTimeZone>

#include <array>
#include <optional>

// A Microsoft Project XML date: "YYYY-MM-DDTHH:MM:SS", local wall-clock time.
// Also accepted: no seconds, no time at all, a space for the "T", a fraction
// of a second and a trailing "Z" or offset (the wall-clock time is kept, so
// the day the writer showed stays the day). "24:00:00" is the next midnight.
// Anything else, or an impossible date, gives nothing.
std::optional<CalendarDate> parseMspdiDateTime(QStringView text,
                                               const QTimeZone &zone = QTimeZone::systemTimeZone());

// Number of days d = begin, begin + 1 day, ... while d is earlier than end whose
// weekday flag (0 Sunday ... 6 Saturday) is set. Closed days are not consulted.
// Counts without walking, so a far-away end costs nothing.
int calendarXmlWorkingDaysNumberBetween(const CalendarDate &begin, const CalendarDate &end,
                                        const std::array<bool, 7> &calendar);

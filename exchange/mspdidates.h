#pragma once

#include "platform/calendardate.h"

#include <QMap>
#include <QStringView>
#include <QTimeZone>

#include <array>
#include <optional>

// A wall-clock date and time as a file writes it, before any time zone: the
// import does its day arithmetic on these and makes calendar dates only of
// the results, which saves most of the zone conversions.
struct MspdiDateTime
{
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // Julian day number, as CalendarDate::localDayNumber.
    qint64 dayNumber() const;
    int secondsOfDay() const { return hour * 3600 + minute * 60 + second; }
    CalendarDate toCalendarDate(const QTimeZone &zone = QTimeZone::systemTimeZone()) const;
    static MspdiDateTime fromDayNumber(qint64 dayNumber, int hour = 0, int minute = 0,
                                       int second = 0);

    friend auto operator<=>(const MspdiDateTime &, const MspdiDateTime &) = default;
};

// A Microsoft Project XML date: "YYYY-MM-DDTHH:MM:SS", local wall-clock time.
// Also accepted: no seconds, no time at all, a space for the "T", a fraction
// of a second and a trailing "Z" or offset (the wall-clock time is kept, so
// the day the writer showed stays the day). "24:00:00" is the next midnight.
// Anything else, or an impossible date, gives nothing.
std::optional<MspdiDateTime> parseMspdiWallClock(QStringView text);
std::optional<CalendarDate> parseMspdiDateTime(QStringView text,
                                               const QTimeZone &zone = QTimeZone::systemTimeZone());

// Number of days d = begin, begin + 1 day, ... while d is earlier than end whose
// weekday flag (0 Sunday ... 6 Saturday) is set. Closed days are not consulted.
// Counts without walking, so a far-away end costs nothing.
int calendarXmlWorkingDaysNumberBetween(const CalendarDate &begin, const CalendarDate &end,
                                        const std::array<bool, 7> &calendar);
// The same over `days` days from a Julian day number.
int weekdaysFrom(qint64 firstDay, qint64 days, const std::array<bool, 7> &calendar);

// The working days of a file's calendar: its week (Sunday first) and the days
// its exceptions close or open, by Julian day number.
class MspdiCalendarDays
{
public:
    explicit MspdiCalendarDays(const std::array<bool, 7> &week, QMap<qint64, bool> exceptions = {})
        : m_week(week)
        , m_exceptions(std::move(exceptions))
    {
    }

    // Working days among the `days` days from firstDay on.
    int count(qint64 firstDay, qint64 days) const;

    const std::array<bool, 7> &week() const { return m_week; }
    const QMap<qint64, bool> &exceptions() const { return m_exceptions; }

private:
    std::array<bool, 7> m_week;
    QMap<qint64, bool> m_exceptions;
};

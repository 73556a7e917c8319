#pragma once

#include <QString>
#include <QTimeZone>

#include <compare>
#include <optional>

// A calendar date: an instant (whole seconds) plus the time zone it is seen in.
// The broken-down fields are computed once at construction, so reading them is
// cheap. Day arithmetic keeps the wall-clock time.
class CalendarDate
{
public:
    CalendarDate() = default; // invalid

    static CalendarDate now(const QTimeZone &zone = QTimeZone::systemTimeZone());
    static CalendarDate fromSecsSinceEpoch(qint64 secs,
                                           const QTimeZone &zone = QTimeZone::systemTimeZone());
    // Seconds since 2001-01-01 00:00:00 UTC, the reference of the archived dates.
    static CalendarDate fromReferenceInterval(double secs,
                                              const QTimeZone &zone = QTimeZone::systemTimeZone());
    // Out-of-range parts normalise: day 0 is the last day of the previous month,
    // month 13 is January of the next year, hour 24 is the next day, and so on.
    static CalendarDate fromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                  int second = 0,
                                  const QTimeZone &zone = QTimeZone::systemTimeZone());

    bool isValid() const { return m_valid; }

    int year() const { return m_year; }
    int month() const { return m_month; }         // 1-12
    int day() const { return m_day; }             // 1-31
    int dayOfWeek() const { return m_dayOfWeek; } // 0 = Sunday ... 6 = Saturday
    int dayOfYear() const;                        // 1-366
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }
    // Days since an epoch for the local calendar day (no time of day): two dates
    // on the same local day give the same number. Julian day number.
    qint64 localDayNumber() const { return m_localDay; }

    const QTimeZone &timeZone() const { return m_zone; }
    qint64 toSecsSinceEpoch() const { return m_secs; }
    double referenceInterval() const;

    // Same wall-clock time n days later (or earlier); a wall-clock time that
    // does not exist that day moves forward past the gap.
    CalendarDate addDays(qint64 days) const;
    CalendarDate addSeconds(qint64 secs) const;
    CalendarDate withTime(int hour, int minute, int second) const;
    CalendarDate inTimeZone(const QTimeZone &zone) const;

    // Plain differences, truncated toward zero.
    qint64 secsTo(const CalendarDate &other) const { return other.m_secs - m_secs; }
    qint64 daysTo(const CalendarDate &other) const { return secsTo(other) / 86400; }

    // strftime-like: %Y %y %m %d %e %H %M %S %A %a %B %b %j %p %% (names in the
    // current language); other characters stand as they are.
    QString format(const QString &pattern) const;
    // The reverse of format for the same directives; nullopt when the text does
    // not match the pattern or names an impossible date.
    static std::optional<CalendarDate> parse(const QString &text, const QString &pattern,
                                             const QTimeZone &zone = QTimeZone::systemTimeZone());
    // "YYYY-MM-DDTHH:MM:SS" in the date's own zone.
    QString toIsoString() const;

    friend bool operator==(const CalendarDate &a, const CalendarDate &b)
    {
        return a.m_valid == b.m_valid && a.m_secs == b.m_secs;
    }
    friend std::strong_ordering operator<=>(const CalendarDate &a, const CalendarDate &b)
    {
        return a.m_secs <=> b.m_secs;
    }

private:
    void computeFields();

    qint64 m_secs = 0;
    QTimeZone m_zone;
    bool m_valid = false;
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    int m_dayOfWeek = 0;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    qint64 m_localDay = 0;
};

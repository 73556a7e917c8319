/*
 * Converts between instants in whole seconds and local calendar fields in a time zone. Every
 * factory ends in fromSecsSinceEpoch, which fixes the zone (UTC when invalid) and runs
 * computeFields once. fromParts, addDays and withTime first build a local wall-clock count of
 * seconds and pass it with the zone to WallClock::instantOf to get the instant. Day boundaries use
 * floor division, so times before 1970 fall on the right day. format and parse walk a
 * strftime-like pattern and take names from the default QLocale.
 */
#include "platform/calendardate.h"

#include "platform/wallclock.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kReferenceOffset = 978307200; // 2001-01-01 00:00:00 UTC

// Rounds toward negative infinity, unlike C++ division: floorDiv(-1, 86400) is -1, not 0, which
// puts the second before 1970 on the previous day.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

using WallClock::offsetAt;

// Seconds since 1970 as if the wall clock read UTC: the date's day count from the epoch times
// 86400, plus the time of day.
qint64 wallClockSeconds(const QDate &date, qint64 timeOfDay)
{
    return (date.toJulianDay() - kUnixEpochJulianDay) * 86400 + timeOfDay;
}

// Reads at most maxDigits digits and advances past them; ok is false when there is no digit, and
// pos then stays put. Reading "123" with maxDigits 2 gives 12 and stops before the 3.
int readNumber(const QString &text, qsizetype &pos, int maxDigits, bool *ok)
{
    int value = 0;
    int digits = 0;
    while (pos < text.size() && digits < maxDigits && text.at(pos).isDigit()) {
        value = value * 10 + text.at(pos).digitValue();
        ++pos;
        ++digits;
    }
    *ok = digits > 0;
    return value;
}

// Longest name of the list matching the text at pos, case-insensitively; -1 if none.
int readName(const QString &text, qsizetype &pos, const QStringList &names)
{
    // Only strictly longer names replace a match, so on a tie the first name wins; empty names are
    // skipped so nothing matches at zero width.
    int best = -1;
    qsizetype bestLength = 0;
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        if (name.isEmpty() || name.size() <= bestLength)
            continue;
        if (QStringView(text).mid(pos, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
            best = i;
            bestLength = name.size();
        }
    }
    if (best >= 0)
        pos += bestLength;
    return best;
}

// Rebuilt on each call from the default locale, so names follow the current language.
QStringList monthNames(QLocale::FormatType type)
{
    QStringList names;
    const QLocale locale;
    for (int m = 1; m <= 12; ++m)
        names << locale.monthName(m, type);
    return names;
}

QStringList dayNames(QLocale::FormatType type)
{
    // Index 0 = Sunday, as the date's dayOfWeek.
    QStringList names;
    const QLocale locale;
    for (int d = 0; d < 7; ++d)
        names << locale.dayName(d == 0 ? 7 : d, type);
    return names;
}

} // namespace

CalendarDate CalendarDate::now(const QTimeZone &zone)
{
    return fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), zone);
}

CalendarDate CalendarDate::fromSecsSinceEpoch(qint64 secs, const QTimeZone &zone)
{
    CalendarDate date;
    date.m_secs = secs;
    // An invalid zone falls back to UTC, so offsetAt always gets a usable zone.
    date.m_zone = zone.isValid() ? zone : QTimeZone::utc();
    date.m_valid = true;
    date.computeFields();
    return date;
}

CalendarDate CalendarDate::fromReferenceInterval(double secs, const QTimeZone &zone)
{
    // Archived intervals may carry fractions; whole seconds are what the planner uses.
    return fromSecsSinceEpoch(static_cast<qint64>(std::floor(secs)) + kReferenceOffset, zone);
}

CalendarDate CalendarDate::fromParts(int year, int month, int day, int hour, int minute, int second,
                                     const QTimeZone &zone)
{
    // Folds month overflow into the year through one count: year 2024 with month 13 gives index
    // 24300, so y is 2025 and m is 1. Month 0 gives December of the previous year.
    const qint64 monthIndex = qint64(year) * 12 + (month - 1);
    const qint64 y = floorDiv(monthIndex, 12);
    const int m = int(monthIndex - y * 12) + 1;
    const qint64 timeOfDay = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    const QDate first(int(y), m, 1);
    if (!first.isValid())
        return {};
    // Day 0 steps back to the last day of the previous month. Whole days in the time are added
    // here too: hour 24 adds one day at 00:00:00, and hour -1 gives 23:00 on the previous day.
    const QDate date = first.addDays(qint64(day) - 1 + floorDiv(timeOfDay, 86400));
    const qint64 local = wallClockSeconds(date, timeOfDay - floorDiv(timeOfDay, 86400) * 86400);
    const QTimeZone z = zone.isValid() ? zone : QTimeZone::utc();
    return fromSecsSinceEpoch(WallClock::instantOf(local, z), z);
}

void CalendarDate::computeFields()
{
    // Adds the zone's offset to the instant, then floorDiv splits the result into a day index and
    // a time of day from 0 to 86399. For example, -1 in UTC gives day -1 and 86399, which is
    // 23:59:59 on 1969-12-31.
    const qint64 local = m_secs + offsetAt(m_zone, m_secs);
    const qint64 dayIndex = floorDiv(local, 86400);
    const qint64 timeOfDay = local - dayIndex * 86400;
    m_localDay = dayIndex + kUnixEpochJulianDay;
    const QDate date = QDate::fromJulianDay(m_localDay);
    m_year = date.year();
    m_month = date.month();
    m_day = date.day();
    // Qt gives Sunday as 7; modulo 7 turns it into 0, matching dayNames.
    m_dayOfWeek = date.dayOfWeek() % 7;
    m_hour = int(timeOfDay / 3600);
    m_minute = int(timeOfDay / 60 % 60);
    m_second = int(timeOfDay % 60);
}

int CalendarDate::dayOfYear() const
{
    return QDate::fromJulianDay(m_localDay).dayOfYear();
}

double CalendarDate::referenceInterval() const
{
    // Inverse of fromReferenceInterval for whole seconds.
    return double(m_secs - kReferenceOffset);
}

CalendarDate CalendarDate::addDays(qint64 days) const
{
    if (!m_valid)
        return {};
    const QDate date = QDate::fromJulianDay(m_localDay + days);
    // Rebuilds from the local hour, minute and second rather than adding 86400 per day, so the
    // wall-clock time holds across offset changes.
    const qint64 local = wallClockSeconds(date, qint64(m_hour) * 3600 + m_minute * 60 + m_second);
    return fromSecsSinceEpoch(WallClock::instantOf(local, m_zone), m_zone);
}

CalendarDate CalendarDate::addSeconds(qint64 secs) const
{
    if (!m_valid)
        return {};
    return fromSecsSinceEpoch(m_secs + secs, m_zone);
}

CalendarDate CalendarDate::withTime(int hour, int minute, int second) const
{
    if (!m_valid)
        return {};
    // Goes through fromParts, so out-of-range times normalise: hour 25 gives 01:00 on the next
    // day.
    return fromParts(m_year, m_month, m_day, hour, minute, second, m_zone);
}

CalendarDate CalendarDate::inTimeZone(const QTimeZone &zone) const
{
    if (!m_valid)
        return {};
    return fromSecsSinceEpoch(m_secs, zone);
}

QString CalendarDate::format(const QString &pattern) const
{
    if (!m_valid)
        return {};
    const QLocale locale;
    QString out;
    out.reserve(pattern.size() * 2);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A lone % at the end of the pattern is copied as is.
        if (c != u'%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        const QChar d = pattern.at(++i);
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        switch (d.unicode()) {
        case 'Y':
            out += QString::number(m_year);
            break;
        case 'y':
            // Adding 100 before the second modulo keeps negative years positive: year -5 prints
            // 95.
            out += two(((m_year % 100) + 100) % 100);
            break;
        case 'm':
            out += two(m_month);
            break;
        case 'd':
            out += two(m_day);
            break;
        case 'e':
            out += QStringLiteral("%1").arg(m_day, 2, 10, QLatin1Char(' '));
            break;
        case 'H':
            out += two(m_hour);
            break;
        case 'I':
            // Hours 0 and 12 both print 12; hour 13 prints 01.
            out += two(m_hour % 12 == 0 ? 12 : m_hour % 12);
            break;
        case 'M':
            out += two(m_minute);
            break;
        case 'S':
            out += two(m_second);
            break;
        case 'j':
            out += QStringLiteral("%1").arg(dayOfYear(), 3, 10, QLatin1Char('0'));
            break;
        case 'A':
            out += dayNames(QLocale::LongFormat).at(m_dayOfWeek);
            break;
        case 'a':
            out += dayNames(QLocale::ShortFormat).at(m_dayOfWeek);
            break;
        case 'B':
            out += locale.monthName(m_month, QLocale::LongFormat);
            break;
        case 'b':
            out += locale.monthName(m_month, QLocale::ShortFormat);
            break;
        case 'p':
            out += m_hour < 12 ? locale.amText() : locale.pmText();
            break;
        case 'Z':
            out += m_zone.abbreviation(QDateTime::fromSecsSinceEpoch(m_secs));
            break;
        case 'z': {
            const int off = offsetAt(m_zone, m_secs);
            const int a = off < 0 ? -off : off;
            out +=
                (off < 0 ? QLatin1Char('-') : QLatin1Char('+')) + two(a / 3600) + two(a / 60 % 60);
            break;
        }
        case '%':
            out += u'%';
            break;
        default:
            // An unknown directive is kept as written, percent sign included.
            out += u'%';
            out += d;
            break;
        }
    }
    return out;
}

std::optional<CalendarDate> CalendarDate::parse(const QString &text, const QString &pattern,
                                                const QTimeZone &zone)
{
    // Fields the pattern does not name keep these defaults: 2000-01-01 00:00:00.
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int dayOfYear = -1;
    int pm = -1; // -1 none, 0 am, 1 pm
    bool twelveHour = false;
    qsizetype pos = 0;
    const QLocale locale;

    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Whitespace in the pattern matches any run of whitespace in the text, including none.
        if (c.isSpace()) {
            while (pos < text.size() && text.at(pos).isSpace())
                ++pos;
            continue;
        }
        if (c != u'%' || i + 1 >= pattern.size()) {
            if (pos >= text.size() || text.at(pos) != c)
                return std::nullopt;
            ++pos;
            continue;
        }
        const QChar d = pattern.at(++i);
        bool ok = true;
        switch (d.unicode()) {
        case 'Y': {
            bool negative = false;
            if (pos < text.size() && text.at(pos) == u'-') {
                negative = true;
                ++pos;
            }
            year = readNumber(text, pos, 4, &ok);
            if (negative)
                year = -year;
            break;
        }
        case 'y': {
            const int y = readNumber(text, pos, 2, &ok);
            // Two-digit years split at 69: 68 gives 2068 and 69 gives 1969.
            year = y < 69 ? 2000 + y : 1900 + y;
            break;
        }
        case 'm':
            month = readNumber(text, pos, 2, &ok);
            break;
        case 'e':
            while (pos < text.size() && text.at(pos) == u' ')
                ++pos;
            day = readNumber(text, pos, 2, &ok);
            break;
        case 'd':
            day = readNumber(text, pos, 2, &ok);
            break;
        case 'H':
            hour = readNumber(text, pos, 2, &ok);
            break;
        case 'I':
            hour = readNumber(text, pos, 2, &ok);
            twelveHour = true;
            // Accepts only 1 to 12 and marks a 12-hour clock, so %p still applies to an hour of
            // 12.
            ok = ok && hour >= 1 && hour <= 12;
            break;
        case 'M':
            minute = readNumber(text, pos, 2, &ok);
            break;
        case 'S':
            second = readNumber(text, pos, 2, &ok);
            break;
        case 'j':
            dayOfYear = readNumber(text, pos, 3, &ok);
            break;
        case 'A':
        case 'a': {
            QStringList names = dayNames(QLocale::LongFormat);
            names += dayNames(QLocale::ShortFormat);
            // Day names are matched and consumed, but they set no field.
            ok = readName(text, pos, names) >= 0;
            break;
        }
        case 'B':
        case 'b': {
            QStringList names = monthNames(QLocale::LongFormat);
            names += monthNames(QLocale::ShortFormat);
            const int index = readName(text, pos, names);
            ok = index >= 0;
            if (ok)
                month = index % 12 + 1;
            break;
        }
        case 'p': {
            const int index = readName(text, pos, {locale.amText(), locale.pmText()});
            ok = index >= 0;
            pm = index;
            break;
        }
        case '%':
            ok = pos < text.size() && text.at(pos) == u'%';
            ++pos;
            break;
        default:
            return std::nullopt;
        }
        if (!ok)
            return std::nullopt;
    }
    // Any text left after the pattern rejects the input.
    if (pos != text.size())
        return std::nullopt;

    // With %p, 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15; a 24-hour value above 12 is
    // left as it is.
    if (pm >= 0 && (twelveHour || hour <= 12))
        hour = hour % 12 + (pm == 1 ? 12 : 0);
    // Second 60 passes this check and is clamped to 59 at the end, so a leap second reads as the
    // last ordinary second.
    if (month < 1 || month > 12 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    // A day of the year overrides month and day: 60 in 2024 gives 29 February.
    if (dayOfYear >= 0) {
        const QDate date = QDate(year, 1, 1).addDays(dayOfYear - 1);
        if (dayOfYear < 1 || dayOfYear > QDate(year, 1, 1).daysInYear())
            return std::nullopt;
        month = date.month();
        day = date.day();
    }
    if (day < 1 || day > QDate(year, month, 1).daysInMonth())
        return std::nullopt;
    // Every field is in range by now, so fromParts has nothing to normalise.
    return fromParts(year, month, day, hour, minute, std::min(second, 59), zone);
}

QString CalendarDate::toIsoString() const
{
    // No zone suffix: the fields are local to the date's own zone.
    return format(QStringLiteral("%Y-%m-%dT%H:%M:%S"));
}

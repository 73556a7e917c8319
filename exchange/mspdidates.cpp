/*
 * Parses date-time texts such as "2005-11-14T08:00:00" into wall-clock parts or CalendarDates, and
 * counts working days over a weekly pattern. parseMspdiWallClock checks the form (date, optional
 * time, optional zone suffix). parseMspdiDateTime then places the result in a zone.
 * calendarXmlWorkingDaysNumberBetween turns two dates into a day count for weekdaysFrom, which
 * counts whole weeks at once and walks only the leftover days. MspdiCalendarDays::count adds its
 * per-day exceptions on top of that count.
 */
#include "exchange/mspdidates.h"

#include "scheduling/kpworkingdays.h"

#include <algorithm>
#include <limits>

namespace {

// Reads exactly `digits` decimal digits at pos.
bool readDigits(QStringView text, qsizetype &pos, int digits, int *value)
{
    // Fails without moving pos when the text is too short or a non-digit is met, so callers can
    // stop at the first failure.
    if (pos + digits > text.size())
        return false;
    int v = 0;
    for (int i = 0; i < digits; ++i) {
        const char16_t c = text.at(pos + i).unicode();
        // Only ASCII 0-9; other Unicode digits are refused.
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    pos += digits;
    *value = v;
    return true;
}

bool readChar(QStringView text, qsizetype &pos, char16_t c)
{
    if (pos < text.size() && text.at(pos).unicode() == c) {
        ++pos;
        return true;
    }
    return false;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule; the caller has already checked that month is 1-12.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[month - 1];
}

bool readZoneSuffix(QStringView text, qsizetype &pos)
{
    // The suffix is checked for shape and range only; its offset is discarded, so the time is kept
    // as written.
    if (readChar(text, pos, u'Z'))
        return true;
    if (readChar(text, pos, u'+') || readChar(text, pos, u'-')) {
        int hours = 0, minutes = 0;
        if (!readDigits(text, pos, 2, &hours))
            return false;
        // The colon is optional: "+0200" and "+02:00" both pass.
        readChar(text, pos, u':');
        return readDigits(text, pos, 2, &minutes) && hours <= 23 && minutes <= 59;
    }
    // No suffix at all is accepted.
    return true;
}

} // namespace

qint64 MspdiDateTime::dayNumber() const
{
    return KPWorkingDays::dayNumber(year, month, day);
}

CalendarDate MspdiDateTime::toCalendarDate(const QTimeZone &zone) const
{
    return CalendarDate::fromParts(year, month, day, hour, minute, second, zone);
}

MspdiDateTime MspdiDateTime::fromDayNumber(qint64 dayNumber, int hour, int minute, int second)
{
    qint64 year = 0;
    MspdiDateTime date;
    // civil turns the day number back into year, month and day.
    KPWorkingDays::civil(dayNumber, &year, &date.month, &date.day);
    date.year = int(year);
    date.hour = hour;
    date.minute = minute;
    date.second = second;
    return date;
}

std::optional<CalendarDate> parseMspdiDateTime(QStringView text, const QTimeZone &zone)
{
    const std::optional<MspdiDateTime> wallClock = parseMspdiWallClock(text);
    if (!wallClock)
        return std::nullopt;
    const CalendarDate date = wallClock->toCalendarDate(zone);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<MspdiDateTime> parseMspdiWallClock(QStringView text)
{
    // Accepted: "2005-11-14", "2005-11-14T08:00", "2005-11-14 08:00:30.5+01:00"; the date must be
    // exactly four, two and two digits.
    text = text.trimmed();
    qsizetype pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readDigits(text, pos, 4, &year) || !readChar(text, pos, u'-') ||
        !readDigits(text, pos, 2, &month) || !readChar(text, pos, u'-') ||
        !readDigits(text, pos, 2, &day))
        return std::nullopt;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    // Without 'T' or a space, the time stays 00:00:00.
    if (readChar(text, pos, u'T') || readChar(text, pos, u' ')) {
        if (!readDigits(text, pos, 2, &hour) || !readChar(text, pos, u':') ||
            !readDigits(text, pos, 2, &minute))
            return std::nullopt;
        if (readChar(text, pos, u':')) {
            if (!readDigits(text, pos, 2, &second))
                return std::nullopt;
            // A fraction must have at least one digit; its value is dropped.
            if (readChar(text, pos, u'.')) {
                const qsizetype digitsFrom = pos;
                while (pos < text.size() && text.at(pos).isDigit())
                    ++pos;
                if (pos == digitsFrom)
                    return std::nullopt;
            }
        }
        // 24:00 and 24:00:00 are allowed alone, as the end of that day.
        if (minute > 59 || second > 59 || hour > 24 || (hour == 24 && (minute || second)))
            return std::nullopt;
    }
    // Any text left after the suffix rejects the whole value.
    if (!readZoneSuffix(text, pos) || pos != text.size())
        return std::nullopt;
    if (hour == 24) // the end of that day: the next midnight
        return MspdiDateTime::fromDayNumber(KPWorkingDays::dayNumber(year, month, day) + 1);
    return MspdiDateTime{year, month, day, hour, minute, second};
}

int calendarXmlWorkingDaysNumberBetween(const CalendarDate &begin, const CalendarDate &end,
                                        const std::array<bool, 7> &calendar)
{
    // Zero when either date is invalid or begin is not before end.
    if (!begin.isValid() || !end.isValid() || !(begin < end))
        return 0;
    // Stepping a day keeps begin's wall-clock time, so the steps that stay
    // before end are those up to end's day, plus end's day itself when
    // begin's time of day comes earlier than end's.
    const CalendarDate last = end.inTimeZone(begin.timeZone());
    const int beginTime = begin.hour() * 3600 + begin.minute() * 60 + begin.second();
    const int endTime = last.hour() * 3600 + last.minute() * 60 + last.second();
    // Begin Monday 08:00, end Thursday 00:00: three days apart and 08:00 is not before 00:00, so 3
    // steps; an end of Wednesday 17:00 gives 2 + 1 = 3 as well.
    const qint64 steps =
        last.localDayNumber() - begin.localDayNumber() + (beginTime < endTime ? 1 : 0);
    // begin itself is earlier than end, so at least one day is looked at
    // (an autumn overlap can put end's wall-clock time before begin's).
    return weekdaysFrom(begin.localDayNumber(), std::max<qint64>(steps, 1), calendar);
}

int weekdaysFrom(qint64 firstDay, qint64 days, const std::array<bool, 7> &calendar)
{
    if (days <= 0)
        return 0;
    int perWeek = 0;
    for (bool working : calendar)
        perWeek += working ? 1 : 0;
    // Each whole week adds the pattern's count; only the days % 7 leftover days are checked one by
    // one, from firstDay's weekday. 10 days in a five-day week: 5, plus the working days among the
    // three left.
    qint64 count = (days / 7) * perWeek;
    const int firstWeekday = KPWorkingDays::dayOfWeek(firstDay);
    for (qint64 i = 0; i < days % 7; ++i)
        count += calendar[(firstWeekday + i) % 7] ? 1 : 0;
    // Capped at the int maximum for very long spans.
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

int MspdiCalendarDays::count(qint64 firstDay, qint64 days) const
{
    if (days <= 0)
        return 0;
    // Starts from the weekly count; each exception in [firstDay, firstDay + days) that differs
    // from its weekday's usual state adds or removes one day, and one that agrees changes nothing.
    qint64 n = weekdaysFrom(firstDay, days, m_week);
    const qint64 end = firstDay + days;
    for (auto it = m_exceptions.lowerBound(firstDay); it != m_exceptions.cend() && it.key() < end;
         ++it) {
        const bool usual = m_week[KPWorkingDays::dayOfWeek(it.key())];
        if (it.value() != usual)
            n += it.value() ? 1 : -1;
    }
    // Clamped so the result stays between 0 and the int maximum.
    return int(std::clamp<qint64>(n, 0, std::numeric_limits<int>::max()));
}

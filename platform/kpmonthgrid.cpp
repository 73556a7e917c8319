/*
 * Calendar arithmetic for a month view under two rule sets. Historic uses the Julian calendar
 * before 14 September 1752 and leaves out 3 to 13 September 1752; the other rules are Gregorian
 * throughout. dayOfWeek turns a date into a day number with the matching formula, and monthGrid
 * writes each day into the slots from that offset, leaving -1 elsewhere. addMonths and clampDay
 * move between months and keep a day valid.
 */
#include "platform/kpmonthgrid.h"

#include <algorithm>

namespace KPMonthGrid {

namespace {

constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The historic calendar switched on 14 September 1752 (Gregorian), the day
// after 2 September (Julian).
bool isJulianDay(int year, int month, int day)
{
    return year < 1752 || (year == 1752 && (month < 9 || (month == 9 && day < 14)));
}

// Julian day numbers, floor division so that years before 1 work too.
long long floorDiv(long long a, long long b)
{
    // Rounds toward minus infinity: floorDiv(-1, 12) is -1, where plain division gives 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

long long gregorianDayNumber(int year, int month, int day)
{
    const long long a = floorDiv(14 - month, 12);
    const long long y = year + 4800 - a;
    const long long m = month + 12 * a - 3;
    return day + floorDiv(153 * m + 2, 5) + 365 * y + floorDiv(y, 4) - floorDiv(y, 100) +
           floorDiv(y, 400) - 32045;
}

long long julianDayNumber(int year, int month, int day)
{
    const long long a = floorDiv(14 - month, 12);
    const long long y = year + 4800 - a;
    const long long m = month + 12 * a - 3;
    return day + floorDiv(153 * m + 2, 5) + 365 * y + floorDiv(y, 4) - 32083;
}

bool isSeptember1752(int year, int month)
{
    return year == 1752 && month == 9;
}

} // namespace

bool isLeapYear(int year, Rules rules)
{
    // Under Historic rules 1700 is a leap year (Julian); under the other rules it is not.
    if (rules == Rules::Historic && year <= 1752)
        return year % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month, Rules rules)
{
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && isLeapYear(year, rules))
        return 29;
    return kLengths[month - 1];
}

int dayOfWeek(int year, int month, int day, Rules rules, WeekStart start)
{
    const long long number = rules == Rules::Historic && isJulianDay(year, month, day)
                                 ? julianDayNumber(year, month, day)
                                 : gregorianDayNumber(year, month, day);
    // Julian day number 0 was a Monday.
    const int fromSunday = int(((number + 1) % 7 + 7) % 7);
    // fromSunday counts Sunday as 0. For 1 January 2000 (day number 2451545), 2451546 % 7 = 6, a
    // Saturday; with a Monday start it becomes (6 + 6) % 7 = 5.
    return start == WeekStart::Monday ? (fromSunday + 6) % 7 : fromSunday;
}

Grid monthGrid(int year, int month, WeekStart start, Rules rules)
{
    Grid grid;
    grid.days.fill(-1);
    grid.length = daysInMonth(year, month, rules);
    if (grid.length == 0)
        return grid;
    grid.startOffset = dayOfWeek(year, month, 1, rules, start);
    int slot = grid.startOffset;
    for (int day = 1; day <= grid.length; ++day) {
        // The skipped days take no slot, so 14 lands right after 2.
        if (rules == Rules::Historic && isSeptember1752(year, month) && day > 2 && day < 14)
            continue;
        grid.days[size_t(slot++)] = day;
    }
    return grid;
}

YearMonth addMonths(YearMonth from, int months)
{
    // Months are counted from year 0, and floorDiv keeps negative totals right: {0, 1} minus one
    // month is index -1, giving year -1, month 12.
    const int index = from.year * 12 + (from.month - 1) + months;
    const int year = int(floorDiv(index, 12));
    return {year, index - year * 12 + 1};
}

int clampDay(int year, int month, int day, Rules rules)
{
    // An invalid month has length 0, so the range becomes 1..1 and day 1 is returned; a day in the
    // 1752 gap moves to 14.
    day = std::clamp(day, 1, std::max(1, daysInMonth(year, month, rules)));
    if (rules == Rules::Historic && isSeptember1752(year, month) && day > 2 && day < 14)
        return 14;
    return day;
}

} // namespace KPMonthGrid

#pragma once

#include <array>

// The month grids of the two date pickers: 6 rows of 7 days, row by row.
// The floating calendar counts in the proleptic Gregorian calendar; the
// calendar control follows the historic one, with every fourth year a leap
// year up to 1752 and September 1752 jumping from the 2nd to the 14th.
namespace KPMonthGrid {

enum class Rules
{
    Gregorian, // the floating calendar
    Historic   // the calendar control
};

enum class WeekStart
{
    Sunday,
    Monday
};

inline constexpr int slotCount = 42;

struct Grid
{
    // The day number shown in each slot, -1 where the slot is empty.
    std::array<int, slotCount> days{};
    // The slot of the 1st.
    int startOffset = 0;
    // Number of days of the month (30 for September 1752, 19 of them shown).
    int length = 0;
};

struct YearMonth
{
    int year = 0;
    int month = 0; // 1-12
    friend bool operator==(const YearMonth &, const YearMonth &) = default;
};

bool isLeapYear(int year, Rules rules);
int daysInMonth(int year, int month, Rules rules);
// 0 = Sunday ... 6 = Saturday; with Monday first, 0 = Monday ... 6 = Sunday.
int dayOfWeek(int year, int month, int day, Rules rules, WeekStart start = WeekStart::Sunday);
Grid monthGrid(int year, int month, WeekStart start, Rules rules);
// `months` months later (or earlier), across year ends.
YearMonth addMonths(YearMonth from, int months);
// The day kept when month or year change: at most the month's length, and
// the 14th for the days September 1752 does not have.
int clampDay(int year, int month, int day, Rules rules);

} // namespace KPMonthGrid

#pragma once

#include <QList>
#include <QtGlobal>

#include <array>
#include <optional>

// A month and day that is closed in every year (29 February only in leap years).
struct KPMonthDay
{
    int month = 1; // 1-12
    int day = 1;   // 1-31

    friend bool operator==(const KPMonthDay &, const KPMonthDay &) = default;
};

// Working-day arithmetic on local day numbers (Julian days), without walking
// day by day: whole weeks count the mask's active days, and the closed days
// of the years in range are taken off. The answers are those of a walk over
// the days asking "active weekday and not closed" at every step.
//
// A mask without an active day makes every weekday a working day, and a list
// that closes every day of the year is ignored, so a working day always exists
// and no search can run forever.
class KPWorkingDays
{
public:
    // mask: index = day of week, 0 = Sunday ... 6 = Saturday.
    KPWorkingDays(const std::array<bool, 7> &mask, const QList<KPMonthDay> &closedDays);

    bool isWorkingDay(qint64 dayNumber) const;

    // Working days d with from <= d < to; 0 when to <= from.
    qint64 count(qint64 from, qint64 to) const;
    // The k-th working day after `from` (k >= 1): the smallest d > from with
    // k working days in (from, d].
    qint64 forward(qint64 from, qint64 k) const;
    // The k-th working day before `from` (k >= 1): the largest d < from with
    // k working days in [d, from).
    qint64 backward(qint64 from, qint64 k) const;

    // Calendar helpers on Julian day numbers (proleptic Gregorian).
    static int dayOfWeek(qint64 dayNumber); // 0 = Sunday
    static qint64 dayNumber(qint64 year, int month, int day);
    static void civil(qint64 dayNumber, qint64 *year, int *month, int *day);

private:
    qint64 closedOnActiveDays(qint64 from, qint64 to) const;
    qint64 countWithinCycle(qint64 from, qint64 to) const;

    std::array<bool, 7> m_mask{};
    int m_activePerWeek = 0;
    // Deduplicated; entries that name no day of any year are dropped.
    QList<KPMonthDay> m_closed;
    mutable std::optional<qint64> m_perCycle; // working days in 400 Gregorian years
};

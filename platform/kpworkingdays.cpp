/*
 * Counts and steps over working days on Julian day numbers, converting dates in closed form. count
 * splits a range into whole 400-year cycles plus a remainder. The cycle total is computed once and
 * cached in m_perCycle. The remainder counts whole weeks times active weekdays, plus the leftover
 * weekdays, minus closed dates that fall on active weekdays. forward and backward work only
 * through count: they double a window until it holds k working days, then binary-search for its
 * smallest size.
 */
#include "platform/kpworkingdays.h"

#include <algorithm>

namespace {

constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kDaysPerCycle = 146097; // 400 Gregorian years, exactly 20871 weeks

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // Rounds toward negative infinity; e.g. floorDiv(-1, 7) is -1 where '/' gives 0, so days
    // before the epoch get the right weekday and era.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

bool isLeap(qint64 year)
{
    return (floorMod(year, 4) == 0 && floorMod(year, 100) != 0) || floorMod(year, 400) == 0;
}

bool isPossible(const KPMonthDay &md)
{
    static constexpr int kMaxDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Checks against the month's longest length in any year, so 29 February is accepted and 31
    // April is not.
    return md.month >= 1 && md.month <= 12 && md.day >= 1 && md.day <= kMaxDays[md.month - 1];
}

} // namespace

KPWorkingDays::KPWorkingDays(const std::array<bool, 7> &mask, const QList<KPMonthDay> &closedDays)
    : m_mask(mask)
{
    m_activePerWeek = int(std::count(m_mask.begin(), m_mask.end(), true));
    // A mask with no active day becomes all seven days, so m_activePerWeek is never zero.
    if (m_activePerWeek == 0) {
        m_mask.fill(true);
        m_activePerWeek = 7;
    }
    for (const KPMonthDay &md : closedDays) {
        if (isPossible(md) && !m_closed.contains(md))
            m_closed.append(md);
    }
    // Every day of the year closed: no working day would ever come.
    if (m_closed.size() == 366)
        m_closed.clear();
}

// Adding 1 moves that Monday to index 1, matching the mask's numbering where 0 is Sunday.
int KPWorkingDays::dayOfWeek(qint64 dayNumber)
{
    // Julian day 0 is a Monday.
    return int(floorMod(dayNumber + 1, 7));
}

qint64 KPWorkingDays::dayNumber(qint64 year, int month, int day)
{
    // Days from civil, on astronomical years (1 BC is year 0, as the Julian
    // day numbers of the date type count them).
    const qint64 y = year - (month <= 2 ? 1 : 0);
    // Years are counted from March so the leap day falls last. era is the 400-year cycle and yoe
    // the year within it, 0 to 399.
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    // Day of the March-based year: (153*m+2)/5 gives the days before month m counted from March;
    // e.g. March gives 0 and April 31.
    const qint64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: y=1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468
    // = 0, so the result is the epoch's Julian day.
    return era * kDaysPerCycle + doe - 719468 + kUnixEpochJulianDay;
}

void KPWorkingDays::civil(qint64 dayNumber, qint64 *year, int *month, int *day)
{
    const qint64 z = dayNumber - kUnixEpochJulianDay + 719468;
    const qint64 era = floorDiv(z, kDaysPerCycle);
    const qint64 doe = z - era * kDaysPerCycle;
    // Divides by 365 after removing the leap days of each 4, 100 and 400 years; the last term
    // keeps the cycle's final day in year 399.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March: 0 to 9 are March to December, and 10 and 11 are January and
    // February, which belong to the next civil year.
    const qint64 mp = (5 * doy + 2) / 153;
    *day = int(doy - (153 * mp + 2) / 5 + 1);
    *month = int(mp < 10 ? mp + 3 : mp - 9);
    *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

bool KPWorkingDays::isWorkingDay(qint64 dayNumber) const
{
    if (!m_mask[dayOfWeek(dayNumber)])
        return false;
    // With no closed days, the date conversion is skipped.
    if (m_closed.isEmpty())
        return true;
    qint64 year;
    KPMonthDay md;
    civil(dayNumber, &year, &md.month, &md.day);
    return !m_closed.contains(md);
}

qint64 KPWorkingDays::closedOnActiveDays(qint64 from, qint64 to) const
{
    if (m_closed.isEmpty() || to <= from)
        return 0;
    qint64 firstYear, lastYear;
    int m, d;
    civil(from, &firstYear, &m, &d);
    // to - 1 is the last day inside the half-open range, so this bounds the years whose closed
    // days can fall in it.
    civil(to - 1, &lastYear, &m, &d);
    qint64 n = 0;
    for (qint64 year = firstYear; year <= lastYear; ++year) {
        const bool leap = isLeap(year);
        for (const KPMonthDay &md : m_closed) {
            // 29 February exists only in leap years, so it is counted only there.
            if (md.month == 2 && md.day == 29 && !leap)
                continue;
            const qint64 day = dayNumber(year, md.month, md.day);
            if (day >= from && day < to && m_mask[dayOfWeek(day)])
                ++n;
        }
    }
    return n;
}

qint64 KPWorkingDays::countWithinCycle(qint64 from, qint64 to) const
{
    const qint64 span = to - from;
    const qint64 weeks = span / 7;
    qint64 n = weeks * m_activePerWeek;
    // Whole weeks hold each weekday once; only the span % 7 leftover days are checked one by one,
    // starting on from's weekday.
    int weekday = dayOfWeek(from); // the weekday repeats every 7 days
    for (qint64 i = weeks * 7; i < span; ++i) {
        if (m_mask[weekday])
            ++n;
        weekday = (weekday + 1) % 7;
    }
    // Closed days on inactive weekdays were never counted, so only those on active weekdays are
    // subtracted.
    return n - closedOnActiveDays(from, to);
}

qint64 KPWorkingDays::count(qint64 from, qint64 to) const
{
    if (to <= from)
        return 0;
    // The calendar repeats every 400 years, so whole cycles count the same.
    const qint64 cycles = (to - from) / kDaysPerCycle;
    qint64 n = 0;
    if (cycles > 0) {
        // The cycle starts at day 0. Because 146097 days is a whole number of weeks and of
        // 400-year calendars, every cycle gives the same count.
        if (!m_perCycle)
            m_perCycle = countWithinCycle(0, kDaysPerCycle);
        n = cycles * *m_perCycle;
        from += cycles * kDaysPerCycle;
    }
    return n + countWithinCycle(from, to);
}

qint64 KPWorkingDays::forward(qint64 from, qint64 k) const
{
    if (k <= 0)
        return from;
    // Smallest x with k working days among the x days after `from`.
    qint64 lo = 0;
    // The first window is ceil(k / active days) weeks; e.g. k=6 with 5 active days gives 14 days.
    // Doubling makes room for closed days.
    qint64 hi = (k + m_activePerWeek - 1) / m_activePerWeek * 7;
    while (count(from + 1, from + 1 + hi) < k) {
        lo = hi;
        hi *= 2;
    }
    // Invariant: lo days hold fewer than k working days and hi days hold at least k; the loop ends
    // with hi the smallest such size.
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (count(from + 1, from + 1 + mid) >= k)
            hi = mid;
        else
            lo = mid;
    }
    // The hi-th day after from is the k-th working day itself, since adding it made the count
    // reach k.
    return from + hi;
}

qint64 KPWorkingDays::backward(qint64 from, qint64 k) const
{
    if (k <= 0)
        return from;
    qint64 lo = 0;
    qint64 hi = (k + m_activePerWeek - 1) / m_activePerWeek * 7;
    // The same search runs on the window [from - hi, from), which ends just before from.
    while (count(from - hi, from) < k) {
        lo = hi;
        hi *= 2;
    }
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (count(from - mid, from) >= k)
            hi = mid;
        else
            lo = mid;
    }
    return from - hi;
}

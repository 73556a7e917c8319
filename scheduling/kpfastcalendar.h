#pragma once

#include "platform/calendardate.h"
#include "platform/kpworkingdays.h"
#include "scheduling/kpzoneclock.h"

#include <memory>
#include <vector>

class KPCalendar;

// The calendar's answers for many questions in a row, as the scheduling
// passes ask them: the working-week mask and the closed days are read once,
// working days are counted from a table of the days in use (grown on
// demand), and dates are built through KPZoneClock. Every answer is the one
// KPCalendar gives for the same question at the moment this was made.
class KPFastCalendar
{
public:
    explicit KPFastCalendar(const KPCalendar &calendar);
    explicit KPFastCalendar(const KPWorkingDays &days);
    KPFastCalendar(const KPFastCalendar &) = delete;
    KPFastCalendar &operator=(const KPFastCalendar &) = delete;

    // Seconds after midnight of a date's wall-clock time.
    static int timeOfDay(const CalendarDate &date)
    {
        return date.hour() * 3600 + date.minute() * 60 + date.second();
    }

    // On local day numbers.
    bool isWorkingDay(qint64 day);
    // Working days d with from <= d < to.
    qint64 count(qint64 from, qint64 to);
    // The day of endDateWithBeginDate / beginDateWithEndDate from `day`.
    qint64 endDay(qint64 day, int duration);
    qint64 beginDay(qint64 day, int duration);

    // On dates, as KPCalendar.
    int workingDaysNumberBetween(const CalendarDate &begin, const CalendarDate &end);
    CalendarDate endDateWithBeginDate(const CalendarDate &begin, int duration);
    CalendarDate beginDateWithEndDate(const CalendarDate &end, int duration);
    // As CalendarDate::addDays and withTime.
    CalendarDate addDays(const CalendarDate &date, qint64 days);
    CalendarDate withTime(const CalendarDate &date, int hour, int minute, int second);

    // The clock of a zone (one per zone met).
    KPZoneClock &clock(const QTimeZone &zone);

private:
    static qint64 steps(int duration, bool working);
    // Makes the table cover [from, to]; false when that would be too wide.
    bool cover(qint64 from, qint64 to);
    qint64 forward(qint64 from, qint64 k);
    qint64 backward(qint64 from, qint64 k);

    KPWorkingDays m_days;
    // Table of the days [m_low, m_low + m_rank.size() - 1): m_rank[i] is the
    // number of working days in [m_low, m_low + i); m_working lists them.
    qint64 m_low = 0;
    std::vector<qint32> m_rank;
    std::vector<qint64> m_working;
    std::vector<std::unique_ptr<KPZoneClock>> m_clocks;
    KPZoneClock *m_lastClock = nullptr;
};

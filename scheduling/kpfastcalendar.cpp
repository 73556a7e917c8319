/*
 * Answers working-day questions from one snapshot of a KPWorkingDays, using a prefix-count table
 * over a span of local day numbers. cover() builds or widens the table on demand, and the
 * counting, day-test and forward/backward searches read it. They fall back to KPWorkingDays when
 * the span would pass kMaxSpan or a search runs off the table. The date methods turn dates into
 * local day numbers, run those searches, and rebuild dates with the same time of day through one
 * cached KPZoneClock per zone.
 */
#include "scheduling/kpfastcalendar.h"

#include "scheduling/kpcalendar.h"

#include <algorithm>
#include <climits>

namespace {

// Widest table kept (about 2,900 years); questions beyond it go to the week
// arithmetic of KPWorkingDays.
constexpr qint64 kMaxSpan = qint64(1) << 20;
constexpr qint64 kFirstSpan = 4096;

} // namespace

KPFastCalendar::KPFastCalendar(const KPCalendar &calendar)
    : m_days(calendar.workingDays())
{
}

KPFastCalendar::KPFastCalendar(const KPWorkingDays &days)
    : m_days(days)
{
}

bool KPFastCalendar::cover(qint64 from, qint64 to)
{
    const qint64 high = m_low + qint64(m_rank.size()) - 1; // exclusive end of the table
    if (!m_rank.empty() && from >= m_low && to < high)
        return true;
    // The new span joins the old one with the asked range. For example, an empty table and
    // cover(1000, 1000) give low 1000 and end 1001; the pad of 4096 then widens this to [-1048,
    // 3049) with 4098 rank entries.
    qint64 low = m_rank.empty() ? from : std::min(from, m_low);
    qint64 end = m_rank.empty() ? to + 1 : std::max(to + 1, high);
    // Grow by at least the current width, so that rebuilding stays linear.
    const qint64 pad = std::max<qint64>(kFirstSpan, end - low);
    low -= pad / 2;
    end += pad / 2;
    if (end - low > kMaxSpan)
        return false;
    m_low = low;
    // There is one rank entry more than there are days, so m_rank[end - low] holds the total and a
    // count up to the table's end needs no special case.
    m_rank.assign(size_t(end - low + 1), 0);
    m_working.clear();
    qint32 n = 0;
    for (qint64 d = low; d < end; ++d) {
        m_rank[size_t(d - low)] = n;
        if (m_days.isWorkingDay(d)) {
            m_working.push_back(d);
            ++n;
        }
    }
    m_rank[size_t(end - low)] = n;
    return true;
}

bool KPFastCalendar::isWorkingDay(qint64 day)
{
    if (!cover(day, day))
        return m_days.isWorkingDay(day);
    const size_t i = size_t(day - m_low);
    // The running count rises across a day exactly when that day is working.
    return m_rank[i + 1] != m_rank[i];
}

qint64 KPFastCalendar::count(qint64 from, qint64 to)
{
    if (to <= from)
        return 0;
    if (!cover(from, to))
        return m_days.count(from, to);
    // to may equal the table's end; the extra last rank entry answers that case.
    return m_rank[size_t(to - m_low)] - m_rank[size_t(from - m_low)];
}

qint64 KPFastCalendar::forward(qint64 from, qint64 k)
{
    // The k-th working day after `from`; at most k weeks (plus the closed
    // days of those years) ahead.
    const qint64 reach = k * 7 + 7 + (k / 200 + 2) * 7 * 60;
    if (!cover(from, from + reach))
        return m_days.forward(from, k);
    // The rank through `from` itself plus k is the 1-based position of the answer in m_working.
    // For example, with 50 working days up to and including `from` and k = 1, r is 51 and
    // m_working[50] is the first working day after it.
    const qint64 r = m_rank[size_t(from + 1 - m_low)] + k;
    // The table may end before k more working days appear, for example under a mask with few
    // working days; the week arithmetic then answers.
    if (r > qint64(m_working.size()))
        return m_days.forward(from, k);
    return m_working[size_t(r - 1)];
}

qint64 KPFastCalendar::backward(qint64 from, qint64 k)
{
    const qint64 reach = k * 7 + 7 + (k / 200 + 2) * 7 * 60;
    if (!cover(from - reach, from))
        return m_days.backward(from, k);
    // The working days strictly before `from`, less k, give the 0-based position: 50 days before
    // it and k = 1 give m_working[49], the last working day before `from`.
    const qint64 r = m_rank[size_t(from - m_low)] - k;
    if (r < 0)
        return m_days.backward(from, k);
    return m_working[size_t(r)];
}

qint64 KPFastCalendar::steps(int duration, bool working)
{
    // Durations above kMaxDuration are clamped, and a start on a non-working day takes one more
    // step.
    const qint64 n = duration > KPCalendar::kMaxDuration ? KPCalendar::kMaxDuration : duration;
    return working ? n : n + 1;
}

qint64 KPFastCalendar::endDay(qint64 day, int duration)
{
    const qint64 k = steps(duration, isWorkingDay(day));
    // Zero or negative steps keep the day. Duration 0 from a Saturday under a Monday-to-Friday
    // mask gives one step, so the result is Monday.
    return k <= 0 ? day : forward(day, k);
}

qint64 KPFastCalendar::beginDay(qint64 day, int duration)
{
    const qint64 k = steps(duration, isWorkingDay(day));
    return k <= 0 ? day : backward(day, k);
}

KPZoneClock &KPFastCalendar::clock(const QTimeZone &zone)
{
    // The last clock used is checked before the list is searched.
    if (m_lastClock && m_lastClock->zone() == zone)
        return *m_lastClock;
    for (const std::unique_ptr<KPZoneClock> &c : m_clocks) {
        if (c->zone() == zone) {
            m_lastClock = c.get();
            return *c;
        }
    }
    // Clocks are held by unique_ptr, so references already returned stay valid when the vector
    // grows.
    m_clocks.push_back(std::make_unique<KPZoneClock>(zone));
    m_lastClock = m_clocks.back().get();
    return *m_lastClock;
}

CalendarDate KPFastCalendar::addDays(const CalendarDate &date, qint64 days)
{
    if (!date.isValid())
        return {};
    // Shifts the local day number and keeps the wall-clock time of day, in the date's own zone.
    return clock(date.timeZone()).date(date.localDayNumber() + days, timeOfDay(date));
}

CalendarDate KPFastCalendar::withTime(const CalendarDate &date, int hour, int minute, int second)
{
    if (!date.isValid())
        return {};
    return clock(date.timeZone()).date(date.localDayNumber(), hour * 3600 + minute * 60 + second);
}

int KPFastCalendar::workingDaysNumberBetween(const CalendarDate &begin, const CalendarDate &end)
{
    if (!begin.isValid() || !end.isValid() || !(begin < end))
        return 0;
    // The days of begin, begin + 1 day, ... while earlier than the end.
    const qint64 first = begin.localDayNumber();
    // The end's day is read in begin's zone, so both day numbers count on one clock.
    const qint64 last = begin.timeZone() == end.timeZone()
                            ? end.localDayNumber()
                            : end.inTimeZone(begin.timeZone()).localDayNumber();
    const qint64 at = clock(begin.timeZone()).instant(last, timeOfDay(begin));
    // The last day counts only if begin's time on that day is still before the end. For example,
    // begin Monday 09:00 and end Wednesday 08:00 count Monday and Tuesday, while an end of
    // Wednesday 10:00 adds Wednesday.
    const qint64 days = last - first + (at < end.toSecsSinceEpoch() ? 1 : 0);
    const qint64 n = count(first, first + days);
    return n > qint64(INT_MAX) ? INT_MAX : int(n);
}

CalendarDate KPFastCalendar::endDateWithBeginDate(const CalendarDate &begin, int duration)
{
    if (!begin.isValid())
        return begin;
    const qint64 day = begin.localDayNumber();
    const qint64 k = steps(duration, isWorkingDay(day));
    if (k <= 0)
        return begin;
    // The day found gets begin's time of day in begin's zone; an invalid begin is returned as it
    // is.
    return clock(begin.timeZone()).date(forward(day, k), timeOfDay(begin));
}

CalendarDate KPFastCalendar::beginDateWithEndDate(const CalendarDate &end, int duration)
{
    if (!end.isValid())
        return end;
    const qint64 day = end.localDayNumber();
    const qint64 k = steps(duration, isWorkingDay(day));
    if (k <= 0)
        return end;
    return clock(end.timeZone()).date(backward(day, k), timeOfDay(end));
}

/*
 * Holds the chart's calendar: which weekdays are worked, kept in preferences as seven values,
 * which month-day dates are closed, read from a preference list picked by a selector, and the
 * mapping between dates and horizontal pixel positions. Working-day arithmetic builds a
 * KPWorkingDays from both on each call and counts or steps over local day numbers. The visible
 * range, widened by a day at each end, together with the pixels-per-day scale sets the frame
 * width, announced through frameResized and needsDisplay. One instance can be registered as the
 * shared calendar.
 */
#include "scheduling/kpcalendar.h"

#include "platform/kpcheck.h"
#include "platform/preferences.h"

#include <climits>
#include <cmath>

namespace {

// Set only through setShared; the destructor clears it when it points at that object, so shared()
// does not hand out a destroyed calendar.
KPCalendar *g_shared = nullptr;

const QString kActiveDaysKey = QStringLiteral("active days");

// Far enough for any plan, near enough for the date type.
constexpr float kMaxSecondsFromBegin = 1.0e12f;

std::array<bool, 7> mondayToFriday()
{
    // Indices 1 to 5 are working, 0 and 6 not; isActifDay indexes this array by dayOfWeek
    // directly.
    return {false, true, true, true, true, true, false};
}

QString closedDaysListKey(qint64 selector)
{
    // Selectors 1, 2 and 3 pick their own lists; any other value, 0 included, reads the US list.
    switch (selector) {
    case 1:
        return QStringLiteral("FR no working days list");
    case 2:
        return QStringLiteral("GR no working days list");
    case 3:
        return QStringLiteral("no working days list");
    default:
        return QStringLiteral("USA no working days list");
    }
}

} // namespace

KPCalendar::KPCalendar(Preferences *preferences, const CalendarDate &now, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    // An invalid now falls back to the current time. The range starts at midnight before today's
    // date and ends at 23:59:59, 120 days after that start, in today's zone.
    const CalendarDate today = now.isValid() ? now : CalendarDate::now();
    m_beginDate = CalendarDate::fromParts(today.year(), today.month(), today.day() - 1, 0, 0, 0,
                                          today.timeZone());
    m_endDate = CalendarDate::fromParts(m_beginDate.year(), m_beginDate.month(),
                                        m_beginDate.day() + 120, 23, 59, 59, today.timeZone());
    // Set after both range ends are known, so the frame width is computed from the final range.
    setPixelsPerDay(35.0f);
    m_dateOrigin = today;
    // Preferences without an active-days entry are seeded with Monday to Friday and written back,
    // so later reads find the key.
    if (m_preferences && m_preferences->contains(kActiveDaysKey)) {
        reloadActiveDays();
    } else {
        m_activeDays = mondayToFriday();
        saveActiveDaysPreferences();
    }
    m_mondayFirst = m_preferences && m_preferences->boolForKey(QStringLiteral("monday first"));
}

KPCalendar::~KPCalendar()
{
    if (g_shared == this)
        g_shared = nullptr;
}

KPCalendar *KPCalendar::shared()
{
    return g_shared;
}

void KPCalendar::setShared(KPCalendar *calendar)
{
    g_shared = calendar;
}

bool KPCalendar::isActifDay(int dayOfWeek) const
{
    if (dayOfWeek < 0 || dayOfWeek > 6)
        return false;
    // A week without a working day would make every search endless.
    if (m_activeDays == std::array<bool, 7>{})
        return true;
    return m_activeDays[dayOfWeek];
}

QList<KPMonthDay> KPCalendar::closedDays() const
{
    QList<KPMonthDay> days;
    if (!m_preferences)
        return days;
    const QString key =
        closedDaysListKey(m_preferences->integerForKey(QStringLiteral("no working days")));
    const QList<CalendarDate> dates = m_preferences->dateArrayForKey(key);
    days.reserve(dates.size());
    for (const CalendarDate &date : dates)
        days.append({date.month(), date.day()});
    return days;
}

KPWorkingDays KPCalendar::workingDays() const
{
    return KPWorkingDays(m_activeDays, closedDays());
}

bool KPCalendar::isClosedDay(const CalendarDate &date) const
{
    if (!date.isValid())
        return false;
    // Closed days match on month and day alone, so a closed 25 December is closed in every year;
    // the list is read from preferences on each call.
    const KPMonthDay md{date.month(), date.day()};
    const QList<KPMonthDay> days = closedDays();
    return days.contains(md);
}

bool KPCalendar::isWorkingDay(const CalendarDate &date) const
{
    return date.isValid() && isActifDay(date.dayOfWeek()) && !isClosedDay(date);
}

int KPCalendar::clampDuration(int duration)
{
    // Negative durations keep their meaning (no step is made); only the
    // length of a search is bounded.
    return duration > kMaxDuration ? kMaxDuration : duration;
}

int KPCalendar::workingDaysNumberBetween(const CalendarDate &begin, const CalendarDate &end) const
{
    if (!begin.isValid() || !end.isValid() || !(begin < end))
        return 0;
    // The days visited are those of begin, begin + 1 day, ... while earlier
    // than the end: up to the end's day, and that day too when the begin's
    // time of day is earlier there.
    const qint64 first = begin.localDayNumber();
    const qint64 steps = end.inTimeZone(begin.timeZone()).localDayNumber() - first;
    // Example: begin Monday 14:00, end Wednesday 10:00: steps is 2 and begin plus 2 days is
    // Wednesday 14:00, not before the end, so days is 2 (Monday, Tuesday); with the end at
    // Wednesday 16:00, days becomes 3.
    const qint64 days = steps + (begin.addDays(steps) < end ? 1 : 0);
    const qint64 n = workingDays().count(first, first + days);
    // A count beyond the int range is capped at INT_MAX.
    return n > qint64(INT_MAX) ? INT_MAX : int(n);
}

CalendarDate KPCalendar::endDateWithBeginDate(const CalendarDate &begin, int duration) const
{
    if (!begin.isValid())
        return begin;
    const KPWorkingDays days = workingDays();
    const qint64 day = begin.localDayNumber();
    const qint64 n = clampDuration(duration);
    // A begin on a non-working day asks forward for one working day more. Duration 0 on a working
    // day gives k 0 and returns begin unchanged; on a closed day it gives k 1 and moves to the day
    // forward returns.
    const qint64 k = days.isWorkingDay(day) ? n : n + 1;
    if (k <= 0)
        return begin;
    return begin.addDays(days.forward(day, k) - day);
}

CalendarDate KPCalendar::beginDateWithEndDate(const CalendarDate &end, int duration) const
{
    if (!end.isValid())
        return end;
    const KPWorkingDays days = workingDays();
    const qint64 day = end.localDayNumber();
    const qint64 n = clampDuration(duration);
    const qint64 k = days.isWorkingDay(day) ? n : n + 1;
    if (k <= 0)
        return end;
    // Mirror of endDateWithBeginDate, stepping backward from the end's day.
    return end.addDays(days.backward(day, k) - day);
}

int KPCalendar::nbDaysInMonth(const CalendarDate &date)
{
    switch (date.month()) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2: {
        const int y = date.year();
        // Gregorian rule: 2000 and 2024 give 29, 1900 and 2023 give 28.
        return ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 29 : 28;
    }
    default:
        return 31;
    }
}

float KPCalendar::positionForDate(const CalendarDate &date) const
{
    if (!date.isValid() || !m_beginDate.isValid())
        return 0.0f;
    // Dates before the range begin sit at position 0. Example: at 35 pixels per day, 36 hours
    // after the begin is 1.5 × 35 = 52.5.
    qint64 secs = m_beginDate.secsTo(date);
    if (secs < 0)
        secs = 0;
    return float(secs) * m_pixelsPerDay / 86400.0f;
}

CalendarDate KPCalendar::dateForPosition(float x) const
{
    // The negated comparisons also send NaN positions and scales to the begin date.
    if (!(x > 0.0f) || !(m_pixelsPerDay > 0.0f))
        return m_beginDate;
    float secs = x * 86400.0f / m_pixelsPerDay;
    // The cap, which also catches NaN and infinity, keeps the float-to-qint64 conversion in range,
    // where an out-of-range value would be undefined.
    if (!(secs < kMaxSecondsFromBegin))
        secs = kMaxSecondsFromBegin;
    return m_beginDate.addSeconds(qint64(secs));
}

float KPCalendar::positionForBeginningOfMonth(const CalendarDate &date) const
{
    if (!date.isValid())
        return 0.0f;
    return positionForDate(
        CalendarDate::fromParts(date.year(), date.month(), 1, 0, 0, 0, date.timeZone()));
}

float KPCalendar::positionForEndOfMonth(const CalendarDate &date) const
{
    if (!date.isValid())
        return 0.0f;
    // Midnight on the first of the following month, built in the system time zone rather than the
    // date's.
    return positionForDate(CalendarDate::fromParts(date.year(), date.month() + 1, 1, 0, 0, 0,
                                                   QTimeZone::systemTimeZone()));
}

void KPCalendar::setBeginDate(const CalendarDate &date)
{
    if (!date.isValid())
        return;
    // Unlike setEndDate this does not resize the frame; the width follows at the next resizeFrame,
    // such as from setEndDate or setPixelsPerDay.
    m_beginDate = CalendarDate::fromParts(date.year(), date.month(), date.day() - 1, 0, 0, 0,
                                          date.timeZone());
}

void KPCalendar::setEndDate(const CalendarDate &date)
{
    if (!date.isValid())
        return;
    m_endDate = CalendarDate::fromParts(date.year(), date.month(), date.day() + 1, 23, 59, 59,
                                        date.timeZone());
    resizeFrame();
}

qint64 KPCalendar::wholeDaysInRange() const
{
    if (!m_beginDate.isValid() || !m_endDate.isValid())
        return 0;
    return m_beginDate.daysTo(m_endDate);
}

void KPCalendar::setPixelsPerDay(float pixelsPerDay)
{
    // A scale of zero or less would put every date at one place and make
    // dateForPosition divide by zero.
    KP_CHECK(pixelsPerDay > 0.0f && std::isfinite(pixelsPerDay), return);
    const qint64 days = wholeDaysInRange();
    // The scale never falls below what fills the visible width: with 100 days in range and a
    // 2000-pixel view, a request of 10 becomes 20.
    if (days > 0 && m_visibleWidth > float(days) * pixelsPerDay)
        pixelsPerDay = m_visibleWidth / float(days);
    m_pixelsPerDay = pixelsPerDay;
    resizeFrame();
    Q_EMIT needsDisplay();
}

void KPCalendar::changeScale(float pixelsPerDay)
{
    setPixelsPerDay(pixelsPerDay);
    Q_EMIT needsDisplay();
}

void KPCalendar::resizeFrame()
{
    const qint64 days = wholeDaysInRange();
    // One day more than the range counts, so the last day has room: 121 days at 35 pixels gives
    // 4270; a negative range gives width 0.
    m_frameWidth = days < 0 ? 0.0f : m_pixelsPerDay * float(days + 1);
    Q_EMIT frameResized(m_frameWidth);
    Q_EMIT needsDisplay();
}

void KPCalendar::reloadActiveDays()
{
    const QVariantList list =
        m_preferences ? m_preferences->arrayForKey(kActiveDaysKey) : QVariantList{};
    // Anything but seven numbers, or a week without a working day, reads as
    // Monday to Friday, as the start-up defaults read it.
    std::array<bool, 7> days{};
    bool any = false;
    // A list that is not seven long ends the loop at once with any still false, so the default
    // applies.
    for (int i = 0; i < 7 && list.size() == 7; ++i) {
        bool ok = false;
        days[i] = list.at(i).toDouble(&ok) != 0.0;
        // Strings are refused even when they read as numbers, and one bad entry sends the whole
        // list to the default.
        if (!ok || list.at(i).metaType().id() == QMetaType::QString) {
            any = false;
            break;
        }
        any = any || days[i];
    }
    m_activeDays = any ? days : mondayToFriday();
}

void KPCalendar::saveActiveDaysPreferences()
{
    if (!m_preferences)
        return;
    QVariantList list;
    for (bool active : m_activeDays)
        list.append(active);
    m_preferences->setObject(kActiveDaysKey, list);
}

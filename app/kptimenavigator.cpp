/*
 * Keeps the chart, ruler, calendar and the main window's controls in step with the display period
 * and scale. switchDisplay is the central step. It sets the calendar's begin and end dates and the
 * ruler and chart modes, enables the scale and ruler controls only for "All", and checks the
 * matching period button and menu item. goLeft, goRight and goToDate move the ruler origin or the
 * shown day for the fixed periods, or scroll for "All". The ruler slider is a 0 to 100 percentage
 * of the horizontal scroll, updated through syncRulerSlider. Scale changes from the slider, the
 * gauge and the zoom steps all end in changeScaleSlider. Most actions do nothing until setProject
 * has given a project.
 */
#include "app/kptimenavigator.h"

#include "app/kpmainwindow.h"
#include "app/kpmenutags.h"
#include "app/kpscaleview.h"
#include "gantt/kpganttview.h"
#include "gantt/kpprojectview.h"
#include "gantt/kprulerview.h"
#include "model/kpproject.h"
#include "platform/kpcheck.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QAbstractButton>
#include <QAction>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

QString key(const char *text)
{
    return QString::fromLatin1(text);
}

// Another calendar day at the same wall-clock time and zone; month and day
// may run over (fromParts normalises them).
CalendarDate onDay(const CalendarDate &at, int year, int month, int day)
{
    return CalendarDate::fromParts(year, month, day, at.hour(), at.minute(), at.second(),
                                   at.timeZone());
}

// The same 2 to 150 pixels-per-day range as the gauge's slider.
constexpr float kMinScale = 2.0f;
constexpr float kMaxScale = 150.0f;

// The ruler's mode for a display period.
RulerMode rulerModeForPeriod(DisplayPeriod period)
{
    switch (period) {
    case DisplayPeriod::Year:
        return RulerMode::OneYear;
    case DisplayPeriod::Month:
        return RulerMode::OneMonth;
    case DisplayPeriod::Week:
        return RulerMode::OneWeek;
    case DisplayPeriod::Day:
        return RulerMode::OneDay;
    case DisplayPeriod::All:
        break;
    }
    // "All" and any value not listed above map to the continuous ruler.
    return RulerMode::Continuous;
}

// Signals are blocked so that setting the state from code does not emit toggled or clicked to the
// button's listeners.
void setChecked(QAbstractButton *button, bool on)
{
    const QSignalBlocker block(button);
    button->setChecked(on);
}

// Blocked for the same reason: the slider's valueChanged listeners hear only user moves.
void setSliderValue(QSlider *slider, int value)
{
    const QSignalBlocker block(slider);
    slider->setValue(value);
}

CalendarDate startOfDay(const CalendarDate &date)
{
    return date.withTime(0, 0, 0);
}

} // namespace

KPTimeNavigator::KPTimeNavigator(KPMainWindow *window, KPCalendar *calendar, Preferences *prefs,
                                 QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_calendar(calendar)
    , m_prefs(prefs)
{
    // No period shown yet: nowhere to go.
    timeNavButtonsSetEnabled(false);
}

void KPTimeNavigator::setProject(KPProject *project)
{
    m_project = project;
}

float KPTimeNavigator::rulerScale() const
{
    // The calendar's scale takes precedence. The cached m_currentPixelsPerDay is used only when
    // there is no calendar.
    return m_calendar ? m_calendar->pixelsPerDay() : float(m_currentPixelsPerDay);
}

// The scale of the "All" display: the visible width over the days, at least
// 2 points, else rounded down to a whole even number.
float KPTimeNavigator::allPeriodScaleFor(float visibleWidth, qint64 days)
{
    // A project that ends on its first day, or before it, counts one day.
    const qint64 d = std::max<qint64>(days, 1);
    // Worked examples. A width of 900 over 40 days gives 22.5, floored to 22, which is even. A
    // width of 1000 over 30 days gives 33.3, then 33, then 34. A width of 100 over 100 days gives
    // 1, so kMinScale is returned. A width of 1000 over 3 days gives 333, then 334, capped at 150.
    float ppd = visibleWidth > 0.0f ? visibleWidth / float(d) : kMinScale;
    // The negated comparison also sends NaN to kMinScale.
    if (!(ppd >= kMinScale))
        return kMinScale;
    ppd = std::floor(ppd);
    if (int(ppd) % 2 != 0)
        ppd += 1.0f;
    return std::min(ppd, kMaxScale);
}

void KPTimeNavigator::disableControls()
{
    KP_CHECK(m_window, return );
    for (const DisplayPeriod period : kAllPeriods)
        m_window->periodButton(period)->setEnabled(false);
    timeNavButtonsSetEnabled(false);
    m_window->rulerSlider()->setEnabled(false);
    m_window->scaleSlider()->setEnabled(false);
    m_window->scaleView()->setEnabled(false);
}

void KPTimeNavigator::enablePeriodButtons()
{
    KP_CHECK(m_window, return );
    // Day is left off in the resource load view, matching switchDisplay, which turns Day into All
    // there.
    for (const DisplayPeriod period : kAllPeriods)
        m_window->periodButton(period)->setEnabled(period != DisplayPeriod::Day ||
                                                   m_view != View::RessourceLoad);
}

void KPTimeNavigator::scrollToStart()
{
    KP_CHECK(m_window, return );
    m_window->ganttView()->scrollViewToPoint(0);
    setSliderValue(m_window->rulerSlider(), 0);
    // Recording 0 lets moveRulerSlider ignore a later report of the same value.
    m_rulerSliderLastValue = 0;
}

void KPTimeNavigator::showFromYesterday()
{
    // Only for "All", with a calendar, and only when the preference is on.
    if (!m_window || !m_calendar || m_period != DisplayPeriod::All ||
        !m_prefs->boolForKey(key("display from yesterday on start")))
        return;
    const CalendarDate yesterday = startOfDay(CalendarDate::now().addDays(-1));
    if (yesterday < m_calendar->rulerViewBeginDate() || yesterday > m_calendar->rulerViewEndDate())
        return;
    const float visible = m_window->ganttView()->visibleWidth();
    float p = m_calendar->positionForDate(yesterday);
    const float end = m_calendar->positionForDate(m_calendar->rulerViewEndDate());
    // Kept from scrolling past the end. For example, yesterday at 900, visible width 400 and end
    // 1100 give 700. An end shorter than the visible width gives 0.
    if (p + visible > end)
        p = std::max(0.0f, end - visible);
    m_window->ganttView()->scrollViewToPoint(p);
    syncRulerSlider();
}

void KPTimeNavigator::refitWhenWider()
{
    if (!m_window || !m_project || m_period != DisplayPeriod::All || !m_calendar)
        return;
    // Only when the pane is wider than the calendar's frame, that is, when the chart no longer
    // fills it.
    if (!(m_window->ganttView()->visibleWidth() > m_calendar->frameWidth()))
        return;
    // Later, once the panes have their new sizes, and only if "All" is
    // still the period then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again, because the period or project may have changed before the queued call
            // runs.
            if (m_project && m_period == DisplayPeriod::All &&
                m_window->ganttView()->visibleWidth() > m_calendar->frameWidth())
                switchDisplay(DisplayPeriod::All);
        },
        Qt::QueuedConnection);
}

// ---- display periods

void KPTimeNavigator::switchDisplayperiodFromMenu(int tag)
{
    if (KPMenuTag::isPeriodTag(tag))
        switchDisplay(KPMenuTag::periodForTag(tag));
}

CalendarDate KPTimeNavigator::projectLastDate() const
{
    if (!m_project)
        return {};
    CalendarDate last;
    // The latest valid task end date; null tasks and invalid end dates are skipped. With none
    // left, the result is now.
    for (const KPTaskPtr &task : m_project->projectTasks()) {
        if (task && task->taskEndDate().isValid() &&
            (!last.isValid() || task->taskEndDate() > last))
            last = task->taskEndDate();
    }
    return last.isValid() ? last : CalendarDate::now();
}

void KPTimeNavigator::switchDisplay(DisplayPeriod period)
{
    KPMainWindow *w = m_window;
    KP_CHECK(w, return );
    if (!m_project) {
        // Without a project the button is turned off again.
        for (const DisplayPeriod p : kAllPeriods)
            setChecked(w->periodButton(p), false);
        return;
    }
    // Day is not offered in the resource load view, so it falls back to "All".
    if (period == DisplayPeriod::Day && m_view == View::RessourceLoad)
        period = DisplayPeriod::All;
    m_period = period;
    KPProjectView *chart = w->projectView();
    KPRulerView *ruler = w->rulerView();
    KPGanttView *gantt = w->ganttView();
    KPCalendar *calendar = m_calendar;
    const CalendarDate begin = m_project->projectBeginDate();
    const CalendarDate end = m_project->projectEndDate();

    chart->setDisplayPeriod(period);
    const bool byDay = period == DisplayPeriod::Day;
    const bool scalable = period == DisplayPeriod::All;
    chart->setDisplayByDay(byDay);
    chart->setCanScroll(scalable);
    ruler->setViewPerDays(byDay);
    w->scaleSlider()->setEnabled(scalable);
    w->scaleView()->setEnabled(scalable);
    w->rulerSlider()->setEnabled(scalable);

    switch (period) {
    case DisplayPeriod::All: {
        CalendarDate last = projectLastDate();
        // The project's end date is used unless a task ends later or the end date is invalid; in
        // that case the latest task end is used.
        CalendarDate rulerEnd = end.isValid() && !(last > end) ? end : last;
        if (begin.isValid())
            calendar->setBeginDate(begin);
        if (rulerEnd.isValid())
            calendar->setEndDate(rulerEnd);
        // 0 when either date is missing. allPeriodScaleFor counts it as one day.
        const qint64 days = begin.isValid() && rulerEnd.isValid() ? begin.daysTo(rulerEnd) : 0;
        ruler->setViewMode(RulerMode::Continuous);
        timeNavButtonsSetEnabled(false);
        const float ppd = allPeriodScaleFor(gantt->visibleWidth(), days);
        calendar->setPixelsPerDay(ppd);
        m_currentPixelsPerDay = calendar->pixelsPerDay();
        // The first layout uses the range the scale was fitted to. The second, after the spare day
        // is added, gives room beyond it.
        chart->resizeProject();
        // One spare day after the end.
        if (rulerEnd.isValid())
            calendar->setEndDate(rulerEnd.addDays(1));
        chart->setRulerViewMode(RulerMode::Continuous);
        chart->resizeProject();
        gantt->scrollViewToPoint(0);
        setSliderValue(w->scaleSlider(), int(std::lround(calendar->pixelsPerDay())));
        m_scaleSliderLastValue = w->scaleSlider()->value();
        setSliderValue(w->rulerSlider(), 0);
        m_rulerSliderLastValue = 0;
        break;
    }
    case DisplayPeriod::Year:
    case DisplayPeriod::Month:
    case DisplayPeriod::Week: {
        // A week keeps the ruler's dates.
        if (period != DisplayPeriod::Week) {
            CalendarDate from = begin, to = end;
            // Month widens the range to whole months. For example, a plan from 14 March to 9 May
            // shows 1 March 00:00 through 31 May 23:59. Year uses the project dates as they are.
            if (period == DisplayPeriod::Month && from.isValid() && to.isValid()) {
                from =
                    CalendarDate::fromParts(from.year(), from.month(), 1, 0, 0, 0, from.timeZone());
                to = CalendarDate::fromParts(to.year(), to.month(), KPCalendar::nbDaysInMonth(to),
                                             23, 59, 0, to.timeZone());
            }
            if (from.isValid())
                calendar->setBeginDate(from);
            if (to.isValid())
                calendar->setEndDate(to);
        }
        const RulerMode mode = rulerModeForPeriod(period);
        ruler->setViewMode(mode);
        // The ruler is laid out for the new mode before the chart is told the mode.
        ruler->relayout();
        chart->setRulerViewMode(mode);
        timeNavButtonsSetEnabled(true);
        gantt->scrollViewToPoint(0);
        setSliderValue(w->rulerSlider(), 0);
        m_rulerSliderLastValue = 0;
        chart->resizeProject();
        break;
    }
    case DisplayPeriod::Day: {
        if (begin.isValid())
            calendar->setBeginDate(begin);
        if (end.isValid())
            calendar->setEndDate(end);
        ruler->setViewMode(RulerMode::OneDay);
        chart->setRulerViewMode(RulerMode::OneDay);
        // The calendar spans the project, but the day shown first is today.
        const CalendarDate today = CalendarDate::now();
        ruler->setDayToDisplay(today);
        chart->setDateToDisplay(today);
        timeNavButtonsSetEnabled(true);
        gantt->scrollViewToPoint(0);
        chart->resizeProject();
        break;
    }
    }
    // Exactly one button and one menu item end up checked. menuItem may return null, and that tag
    // is then skipped.
    for (const DisplayPeriod p : kAllPeriods) {
        setChecked(w->periodButton(p), p == period);
        if (QAction *a = w->menuItem(KPMenuTag::tagForPeriod(p)))
            a->setChecked(p == period);
    }
    chart->refreshView();
    ruler->update();
    w->validateCommands();
}

void KPTimeNavigator::timeNavButtonsSetEnabled(bool enabled)
{
    // The flag is stored before the window check, so repeated calls with the same value do
    // nothing.
    if (m_timeNavButtonsEnabled == enabled)
        return;
    m_timeNavButtonsEnabled = enabled;
    KP_CHECK(m_window, return );
    m_window->leftButton()->setEnabled(enabled);
    m_window->rightButton()->setEnabled(enabled);
}

void KPTimeNavigator::goLeft()
{
    KPMainWindow *w = m_window;
    if (!m_project || !w)
        return;
    KPRulerView *ruler = w->rulerView();
    const CalendarDate origin = m_calendar->dateOrigin();
    switch (m_period) {
    case DisplayPeriod::Month: {
        // Moves to the first day of the previous month, but not before the first day of the
        // project's beginning month. For example, an origin of 3 February with a plan beginning 10
        // February gives 1 January, which is raised to 1 February.
        CalendarDate d = onDay(origin, origin.year(), origin.month() - 1, 1);
        const CalendarDate begin = m_project->projectBeginDate();
        const CalendarDate floor =
            begin.isValid()
                ? CalendarDate::fromParts(begin.year(), begin.month(), 1, 0, 0, 0, begin.timeZone())
                : d;
        if (d < floor)
            d = floor;
        ruler->setDateOrigin(d);
        break;
    }
    case DisplayPeriod::Week:
        // Moves back exactly seven days, without the week alignment goRight applies.
        ruler->setDateOrigin(origin.addDays(-7));
        break;
    case DisplayPeriod::Day:
        w->projectView()->displayPreviousDay();
        ruler->setDayToDisplay(w->projectView()->currentDisplayedDate());
        break;
    case DisplayPeriod::Year:
        ruler->setDateOrigin(onDay(origin, origin.year() - 1, origin.month(), origin.day()));
        break;
    case DisplayPeriod::All:
        return;
    }
    w->projectView()->resizeProject();
    w->projectView()->refreshView();
    ruler->update();
}

void KPTimeNavigator::goRight()
{
    KPMainWindow *w = m_window;
    if (!m_project || !w)
        return;
    KPRulerView *ruler = w->rulerView();
    const CalendarDate origin = m_calendar->dateOrigin();
    switch (m_period) {
    case DisplayPeriod::Month:
        // Month and Year have no end-of-plan check here; only Week does.
        ruler->setDateOrigin(onDay(origin, origin.year(), origin.month() + 1, 1));
        break;
    case DisplayPeriod::Week: {
        CalendarDate d = origin.addDays(7);
        const int firstDay = m_prefs->boolForKey(key("monday first")) ? 1 : 0;
        // Steps back to the first day of the week. The + 7 keeps the left operand non-negative: a
        // dayOfWeek of 4 with firstDay 1 goes back 3 days, and a dayOfWeek of 0 with firstDay 1
        // goes back 6 days.
        d = d.addDays(-((d.dayOfWeek() - firstDay + 7) % 7));
        // Not past the plan's last day.
        CalendarDate last = projectLastDate();
        // The limit is the later of the project end and the latest task end. A week starting after
        // it is not shown.
        if (m_project->projectEndDate().isValid() && m_project->projectEndDate() > last)
            last = m_project->projectEndDate();
        if (last.isValid() && d > last)
            return;
        ruler->setDateOrigin(d);
        break;
    }
    case DisplayPeriod::Day:
        w->projectView()->displayNextDay();
        ruler->setDayToDisplay(w->projectView()->currentDisplayedDate());
        break;
    case DisplayPeriod::Year:
        ruler->setDateOrigin(onDay(origin, origin.year() + 1, origin.month(), origin.day()));
        break;
    case DisplayPeriod::All:
        return;
    }
    w->projectView()->resizeProject();
    w->projectView()->refreshView();
    ruler->update();
}

void KPTimeNavigator::goToToday()
{
    goToDate(startOfDay(CalendarDate::now()));
}

void KPTimeNavigator::goToDate(const CalendarDate &date)
{
    KPMainWindow *w = m_window;
    if (!w || !m_project || !date.isValid())
        return;
    // In the resource load view, dates before midnight of the project's beginning or after the
    // latest task end are ignored.
    if (m_view == View::RessourceLoad) {
        const CalendarDate begin = m_project->projectBeginDate();
        const CalendarDate last = projectLastDate();
        if ((begin.isValid() && date < startOfDay(begin)) || (last.isValid() && date > last))
            return;
    }
    // The fixed periods move the ruler and return. Only "All" goes on to scroll the chart.
    switch (m_period) {
    case DisplayPeriod::Day:
        w->projectView()->setDateToDisplay(date);
        w->rulerView()->setDayToDisplay(date);
        return;
    case DisplayPeriod::Year:
    case DisplayPeriod::Month:
    case DisplayPeriod::Week:
        w->rulerView()->setDateOrigin(date);
        w->projectView()->resizeProject();
        w->projectView()->refreshView();
        return;
    case DisplayPeriod::All:
        break;
    }
    KPGanttView *gantt = w->ganttView();
    float p = m_calendar->positionForDate(date);
    const float end = m_calendar->positionForDate(m_calendar->rulerViewEndDate());
    // Kept from scrolling past the end, as in showFromYesterday.
    if (p + gantt->visibleWidth() > end)
        p = std::max(0.0f, end - gantt->visibleWidth());
    gantt->scrollViewToPoint(p);
    syncRulerSlider();
}

void KPTimeNavigator::syncRulerSlider()
{
    KPMainWindow *w = m_window;
    KP_CHECK(w, return );
    const QScrollBar *bar = w->ganttView()->horizontalScrollBar();
    // The scroll position as a percentage of its range. For example, a value of 300 with a maximum
    // of 1200 gives 25. A bar with no range gives 0.
    const int percent =
        bar->maximum() > 0 ? int(std::lround(100.0 * bar->value() / bar->maximum())) : 0;
    setSliderValue(w->rulerSlider(), percent);
    m_rulerSliderLastValue = percent;
}

void KPTimeNavigator::viewScrolled()
{
    KPMainWindow *w = m_window;
    KP_CHECK(w, return );
    syncRulerSlider();
    // A scroll of the chart window closes the scale panel.
    w->scaleView()->removeScaleSlider();
}

void KPTimeNavigator::moveRulerSlider(int value)
{
    // A value equal to the last one, such as the echo of syncRulerSlider, is ignored. Other values
    // are clamped to 0 to 100.
    if (value == m_rulerSliderLastValue || !m_window)
        return;
    m_rulerSliderLastValue = value;
    m_window->ganttView()->scrollProjectView(std::clamp(value, 0, 100));
}

void KPTimeNavigator::changeScaleSlider(int value)
{
    KPMainWindow *w = m_window;
    if (!w || !m_project || !m_calendar)
        return;
    // The request is clamped to 2 to 150. The slider is then set from the calendar's value after
    // the ruler has changed the scale, not from the request.
    const float ppd = std::clamp(float(value), kMinScale, kMaxScale);
    m_scaleSliderLastValue = int(ppd);
    w->rulerView()->changeScale(ppd);
    m_currentPixelsPerDay = m_calendar->pixelsPerDay();
    setSliderValue(w->scaleSlider(), int(std::lround(m_calendar->pixelsPerDay())));
    w->projectView()->pixelPerDayChanged();
}

void KPTimeNavigator::increaseScale()
{
    if (!m_calendar || m_period != DisplayPeriod::All)
        return;
    const float ppd = m_calendar->pixelsPerDay();
    // Steps of 2 keep the even scales from allPeriodScaleFor even, so 22 becomes 24. The step is
    // capped at 150 and works only in "All".
    changeScaleSlider(int(std::lround(std::min(ppd + 2.0f, kMaxScale))));
}

void KPTimeNavigator::decreaseScale()
{
    if (!m_calendar || m_period != DisplayPeriod::All)
        return;
    const float ppd = m_calendar->pixelsPerDay();
    // The same step downward, so 24 becomes 22; it stops at 2.
    changeScaleSlider(int(std::lround(std::max(ppd - 2.0f, kMinScale))));
}

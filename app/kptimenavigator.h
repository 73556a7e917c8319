#pragma once

#include "gantt/kpviewmodes.h"
#include "platform/calendardate.h"

#include <QObject>
#include <QPointer>

class KPCalendar;
class KPMainWindow;
class KPProject;
class Preferences;

// Time in the main window: the display period and its buttons, the
// navigation buttons (earlier, today, later), the ruler and scale sliders
// and the scale. It acts on the calendar's range and scale, the ruler and
// the chart of the window given; the controller tells it which project and
// view are shown.
class KPTimeNavigator : public QObject
{
    Q_OBJECT

public:
    // The window, calendar and preferences must outlive the navigator.
    KPTimeNavigator(KPMainWindow *window, KPCalendar *calendar, Preferences *prefs,
                    QObject *parent = nullptr);

    void setProject(KPProject *project);
    // The resource load has no day period.
    void setView(View view) { m_view = view; }

    DisplayPeriod displayPeriod() const { return m_period; }
    double currentPixelsPerDay() const { return m_currentPixelsPerDay; }
    // The ruler's pixels per day.
    float rulerScale() const;
    bool timeNavButtonsEnabled() const { return m_timeNavButtonsEnabled; }

    // The scale of the "All" period for a visible width and a number of
    // whole days: at least 2, else a whole even number (at most 150).
    static float allPeriodScaleFor(float visibleWidth, qint64 days);

    // No project: every time control off.
    void disableControls();
    // A project again: the period buttons the view allows.
    void enablePeriodButtons();
    // Ruler and chart back to their start, the ruler slider at 0.
    void scrollToStart();
    // In "All", scrolls to yesterday when the preference asks for it.
    void showFromYesterday();
    // In "All", fits the scale again once the visible area grew wider than
    // the chart (later, when the panes have their sizes).
    void refitWhenWider();

public Q_SLOTS:
    void switchDisplay(DisplayPeriod period);
    // The period menu's items carry the period in their tags.
    void switchDisplayperiodFromMenu(int tag);
    void goLeft();
    void goRight();
    void goToToday();
    void goToDate(const CalendarDate &date);
    void moveRulerSlider(int value);
    void changeScaleSlider(int value);
    void increaseScale();
    void decreaseScale();
    // The chart's visible area moved.
    void viewScrolled();

private:
    void timeNavButtonsSetEnabled(bool enabled);
    void syncRulerSlider();
    CalendarDate projectLastDate() const;

    KPMainWindow *m_window = nullptr;
    KPCalendar *m_calendar = nullptr;
    Preferences *m_prefs = nullptr;
    QPointer<KPProject> m_project;
    View m_view = View::GanttWithRessources;
    DisplayPeriod m_period = DisplayPeriod::All;
    double m_currentPixelsPerDay = 10.0;
    int m_rulerSliderLastValue = 0;
    int m_scaleSliderLastValue = 0;
    bool m_timeNavButtonsEnabled = true;
};

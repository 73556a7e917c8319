#pragma once

#include "platform/calendardate.h"
#include "platform/kpworkingdays.h"

#include <QObject>

#include <array>

class Preferences;

// The working-day calendar and the ruler's date range, scale and date/pixel
// mapping. The time ruler draws with it; tasks, projects, importers and the
// date rules ask it for working days. It knows nothing of projects.
//
// The application has one shared instance (shared(), set by the controller
// next to its ruler); tests build their own on a private preferences file.
// Preferences are read at the moment of use: the closed-day list at every
// question, the working-week mask on reloadActiveDays().
class KPCalendar : public QObject
{
    Q_OBJECT

public:
    // Largest duration, in working days, that the date searches accept.
    static constexpr int kMaxDuration = 36500;

    // `preferences` must outlive the calendar. `now` stands for the current
    // date (tests pass a fixed one); an invalid date means the clock.
    explicit KPCalendar(Preferences *preferences, const CalendarDate &now = {},
                        QObject *parent = nullptr);
    ~KPCalendar() override;

    static KPCalendar *shared();
    static void setShared(KPCalendar *calendar);

    Preferences *preferences() const { return m_preferences; }

    // Working days.
    bool isActifDay(int dayOfWeek) const;
    bool isClosedDay(const CalendarDate &date) const;
    bool isWorkingDay(const CalendarDate &date) const;
    int workingDaysNumberBetween(const CalendarDate &begin, const CalendarDate &end) const;
    CalendarDate endDateWithBeginDate(const CalendarDate &begin, int duration) const;
    CalendarDate beginDateWithEndDate(const CalendarDate &end, int duration) const;
    static int nbDaysInMonth(const CalendarDate &date);

    // The closed-day list in force right now, as month/day pairs.
    QList<KPMonthDay> closedDays() const;
    // The mask and the closed days in force, for many questions in a row.
    KPWorkingDays workingDays() const;

    // Date/pixel mapping (32-bit float, as the ruler draws).
    float positionForDate(const CalendarDate &date) const;
    CalendarDate dateForPosition(float x) const;
    float positionForBeginningOfMonth(const CalendarDate &date) const;
    float positionForEndOfMonth(const CalendarDate &date) const;

    // Range: one spare day on each side of the dates given.
    void setBeginDate(const CalendarDate &date);
    void setEndDate(const CalendarDate &date);
    CalendarDate rulerViewBeginDate() const { return m_beginDate; }
    CalendarDate rulerViewEndDate() const { return m_endDate; }

    // Scale, in points per day.
    float pixelsPerDay() const { return m_pixelsPerDay; }
    void setPixelsPerDay(float pixelsPerDay);
    void changeScale(float pixelsPerDay);
    // Width of the visible area that encloses the ruler (set by the view).
    float visibleWidth() const { return m_visibleWidth; }
    void setVisibleWidth(float width) { m_visibleWidth = width; }
    // The ruler's width: pixelsPerDay x (whole days of the range + 1).
    void resizeFrame();
    float frameWidth() const { return m_frameWidth; }

    // Working-week mask, index = day of week (0 = Sunday).
    void reloadActiveDays();
    void saveActiveDaysPreferences();
    std::array<bool, 7> activeDays() const { return m_activeDays; }
    void setActiveDays(const std::array<bool, 7> &days) { m_activeDays = days; }

    bool mondayFirst() const { return m_mondayFirst; }
    CalendarDate dateOrigin() const { return m_dateOrigin; }
    void setDateOrigin(const CalendarDate &date) { m_dateOrigin = date; }

Q_SIGNALS:
    void frameResized(float width);
    void needsDisplay();

private:
    static int clampDuration(int duration);
    qint64 wholeDaysInRange() const;

    Preferences *m_preferences = nullptr;
    CalendarDate m_beginDate;
    CalendarDate m_endDate;
    float m_pixelsPerDay = 35.0f;
    std::array<bool, 7> m_activeDays{};
    bool m_mondayFirst = false;
    CalendarDate m_dateOrigin;
    float m_visibleWidth = 0.0f;
    float m_frameWidth = 0.0f;
};

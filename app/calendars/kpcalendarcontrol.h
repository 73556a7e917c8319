#pragma once

#include "platform/calendardate.h"
#include "platform/kpmonthgrid.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <optional>

// The compact month view of the pop-up and navigation calendars, drawn in
// code: the weekday initials over 6 rows of 7 day cells (17 x 13 points,
// rows 14 points apart), today in the today colour, the inactive weekdays
// of the working week grey, the selected day in the palette's highlight.
// It counts in the historic calendar (KPMonthGrid::Rules::Historic).
class KPCalendarControl : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCellWidth = 17;
    static constexpr int kCellHeight = 13;
    static constexpr int kRowStep = 14;
    static constexpr int kLeft = 5;
    static constexpr int kBottom = 9;
    static constexpr int kHeaderHeight = 15;
    static constexpr int kWidth = kLeft + 7 * kCellWidth + 5;
    // The initials' strip sits 94 points over the bottom.
    static constexpr int kHeight = 94 + kHeaderHeight + 3;

    explicit KPCalendarControl(QWidget *parent = nullptr);

    // The shown and current date, at 00:00:00 local time.
    CalendarDate date() const;
    void setDate(const CalendarDate &date);
    int day() const { return m_day; }
    int month() const { return m_month; }
    int year() const { return m_year; }
    // Each keeps the other fields and clamps the day to the month's length.
    void setDay(int day);
    void setMonth(int month);
    void setYear(int year);
    void setYearAndMonth(int year, int month);

    bool mondayFirst() const { return m_mondayFirst; }
    void setMondayFirst(bool mondayFirst);
    // The working week, Sunday first.
    void setRegularClosedDays(const std::array<bool, 7> &activeDays);
    const std::array<bool, 7> &activeDays() const { return m_activeDays; }
    void setTodayColor(const QColor &color);
    void setClosedDaysColor(const QColor &color);

    const KPMonthGrid::Grid &grid() const { return m_grid; }
    // The day drawn under the point; none outside the grid or on an empty slot.
    std::optional<int> dayAtPoint(const QPoint &point) const;
    // Where a grid slot (0-41) is drawn.
    QRect cellRect(int slot) const;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

Q_SIGNALS:
    // Any change of the date (navigation included).
    void dateChanged(const CalendarDate &date);
    // The user picked a day with the mouse or the keyboard.
    void dayChosen(const CalendarDate &date);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setParts(int year, int month, int day);
    void dayChange(int day);

    int m_year = 0;
    int m_month = 1;
    int m_day = 1;
    bool m_mondayFirst = true;
    std::array<bool, 7> m_activeDays{false, true, true, true, true, true, false};
    QColor m_todayColor{255, 165, 0};
    QColor m_closedDaysColor;
    KPMonthGrid::Grid m_grid;
    bool m_tracking = false;
};

#pragma once

#include "platform/calendardate.h"
#include "platform/kpmonthgrid.h"

#include <QWidget>

// The month grid of the floating calendar, drawn in code: 6 rows of 7 day
// cells tagged 0 to 41 row by row, under a strip of weekday initials. The
// days of the shown month are live and framed while the mouse is over
// them; today is orange and bold; the selected day uses the highlight.
// Counts in the proleptic Gregorian calendar.
class KPCalendarMatrix : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCellWidth = 26;
    static constexpr int kCellHeight = 20;
    static constexpr int kHeaderHeight = 16;

    explicit KPCalendarMatrix(QWidget *parent = nullptr);

    // The picked day, 00:00:00 local time; today at first.
    CalendarDate selectedDay() const { return m_selectedDay; }
    // Shows the day's month with the day selected.
    void setSelectedDay(const CalendarDate &day);
    void setMondayFirst(bool mondayFirst);
    bool mondayFirst() const { return m_mondayFirst; }

    int startOffset() const { return m_grid.startOffset; }
    const KPMonthGrid::Grid &grid() const { return m_grid; }
    // The month's title, "%B %Y".
    QString title() const;

    void refreshCalendar();
    // A cell was clicked: its day becomes the selected day and is told.
    void choseDay(int tag);
    // One month on (1) or back (-1), on the 1st.
    void monthChanged(int delta);
    QRect cellRect(int tag) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void didChangeToDate(const CalendarDate &date);
    // The shown month changed (the title follows).
    void monthShown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // Arrows move the selection, Return or Space picks it.
    void keyPressEvent(QKeyEvent *event) override;

private:
    int tagAt(const QPoint &point) const;
    bool isLive(int tag) const;

    CalendarDate m_selectedDay;
    bool m_mondayFirst = true;
    KPMonthGrid::Grid m_grid;
    int m_hovered = -1;
};

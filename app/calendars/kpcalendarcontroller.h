#pragma once

#include "platform/calendardate.h"

#include <QWidget>

#include <array>

class KPCalendarControl;
class QLabel;
class QToolButton;

// The calendar control with its month and year navigation: the pop-up
// calendar of the date fields and the navigation calendar of the main
// window are each one of these.
class KPCalendarController : public QWidget
{
    Q_OBJECT

public:
    explicit KPCalendarController(QWidget *parent = nullptr);

    KPCalendarControl *theCalendar() const { return m_calendar; }
    CalendarDate currentDate() const;

    void displayNextMonth();
    void displayPreviousMonth();
    void displayNextYear();
    void displayPreviousYear();
    void displayToday();
    void displayDate(const CalendarDate &date);
    void setMondayFirst(bool mondayFirst);
    void setRegularClosedDays(const std::array<bool, 7> &activeDays);

    QString monthText() const;
    QString yearText() const;

Q_SIGNALS:
    // The user picked a day.
    void dayChosen(const CalendarDate &date);

private:
    void updateTextFields();
    QToolButton *navigationButton(const QString &name, const QString &text,
                                  const QString &accessibleName);

    KPCalendarControl *m_calendar = nullptr;
    QLabel *m_monthTextField = nullptr;
    QLabel *m_yearTextField = nullptr;
};

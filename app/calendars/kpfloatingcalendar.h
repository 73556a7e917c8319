#pragma once

#include "platform/calendardate.h"

#include <QPointer>
#include <QWidget>

class KPCalendarMatrix;
class KPDateField;
class Preferences;
class QLabel;

// The shared floating calendar: a small tool window with the month title
// ("%B %Y"), month buttons and the month grid. A day picked fills the
// target field (and sends its action); without a target it asks the main
// window to go to that day. The window's frame is kept in the preferences
// under "calendar".
class KPFloatingCalendar : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *kFrameKey = "calendar";

    explicit KPFloatingCalendar(Preferences *prefs = nullptr, QWidget *parent = nullptr);

    // Stores the field; shows the window when one is given.
    void setTarget(KPDateField *field);
    KPDateField *target() const { return m_target; }
    void setWeekBeginsOnMonday(bool mondayFirst);
    KPCalendarMatrix *calendarMatrix() const { return m_matrix; }
    QString titleText() const;

    // Shows the window at its remembered place.
    void showWindow();

Q_SIGNALS:
    // A day was picked with no field to fill.
    void goToDateRequested(const CalendarDate &date);

protected:
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void calendarMatrixDidChangeToDate(const CalendarDate &date);
    void saveFrame();
    void restoreFrame();

    Preferences *m_prefs = nullptr;
    QPointer<KPDateField> m_target;
    KPCalendarMatrix *m_matrix = nullptr;
    QLabel *m_monthName = nullptr;
    bool m_frameRestored = false;
};

#pragma once

#include "platform/calendardate.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <memory>

class KPCalendarController;
class KPDateField;
class KPFloatingCalendar;
class KPPopUpCalendar;
class Preferences;

// The date pickers the controller owns: the shared floating calendar, the
// navigation calendar and the borderless pop-up calendar of the date
// fields. A field attached here opens the pop-up from its button.
class KPDatePickers : public QObject
{
    Q_OBJECT

public:
    explicit KPDatePickers(QObject *parent = nullptr);
    // The floating calendar keeps its frame in `prefs`.
    explicit KPDatePickers(Preferences *prefs, QObject *parent = nullptr);
    ~KPDatePickers() override;

    // The field's button opens the pop-up calendar with the field's tag.
    void attach(KPDateField *field);

    KPFloatingCalendar *floatingCalendar() const { return m_floating.get(); }
    KPPopUpCalendar *popUpCalendar() const { return m_popUp.get(); }
    // Made here and placed by the main window (which then owns it).
    KPCalendarController *navigationCalendar() const;

    // The pop-up for the field; nothing for an unknown tag.
    void showNoWindowBorderCalendar(KPDateField *field);
    // The floating calendar: hidden when visible; else shown with the
    // attached field of that tag (1-10) as target, or with none (-1).
    // Other tags do nothing.
    void showCalendar(int tag);

public Q_SLOTS:
    // Week start and working days (Sunday first) for both grids.
    void setUpCalendar(bool mondayFirst, const std::array<bool, 7> &activeDays);

Q_SIGNALS:
    // The navigation calendar holds a day to go to (picked there, or in the
    // floating calendar without a target).
    void goToCalendarDateRequested();

private:
    KPDateField *fieldForTag(int tag) const;

    std::unique_ptr<KPFloatingCalendar> m_floating;
    std::unique_ptr<KPPopUpCalendar> m_popUp;
    QPointer<KPCalendarController> m_navigation;
    QList<QPointer<KPDateField>> m_fields;
};

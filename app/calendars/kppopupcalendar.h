#pragma once

#include "platform/calendardate.h"

#include <QPointer>
#include <QWidget>

#include <array>

class KPCalendarController;
class KPDateField;

// The borderless pop-up calendar of the date fields (133 x 170 points),
// opened beside a field's calendar button. A day picked fills the field and
// closes the pop-up; the fields of the inspector (tags 4, 5, 6 and 12) are
// then told with dateChosen() so their page validates.
class KPPopUpCalendar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 133;
    static constexpr int kHeight = 170;
    static constexpr int kFirstTag = 1;
    static constexpr int kLastTag = 13;

    explicit KPPopUpCalendar(QWidget *parent = nullptr);

    // Opens for the field; false (and nothing happens) for an unknown tag.
    bool showFor(KPDateField *field);
    KPDateField *field() const { return m_field; }
    KPCalendarController *controller() const { return m_controller; }

    static bool isKnownTag(int tag) { return tag >= kFirstTag && tag <= kLastTag; }
    // The tags whose page validates once the field is filled.
    static bool validatesAfterFilling(int tag);
    // 3 points right of the button, top level with its top, inside the screen.
    static QRect placement(const QRect &buttonGlobal, const QRect &screen);

private:
    void calendarMatrixDidChangeToDate(const CalendarDate &date);

    KPCalendarController *m_controller = nullptr;
    QPointer<KPDateField> m_field;
};

/*
 * Shows a borderless pop-up beside a date field's calendar button, with a calendar controller
 * inside a framed panel. showFor() remembers the field, shows its date or today, then places,
 * raises and focuses the pop-up. The controller's dayChosen signal comes back to
 * calendarMatrixDidChangeToDate(), which fills the field, closes the pop-up and, for some tags,
 * also calls chooseDate().
 */
#include "app/calendars/kppopupcalendar.h"

#include "app/calendars/kpcalendarcontrol.h"
#include "app/calendars/kpcalendarcontroller.h"
#include "app/calendars/kpdatefield.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Qt::Popup makes the window close when the user clicks outside it; the styled frame wraps the
// controller so its border surrounds the whole calendar.
KPPopUpCalendar::KPPopUpCalendar(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("popUpCalendar"));
    setFixedSize(kWidth, kHeight);
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    m_controller = new KPCalendarController;
    inner->addWidget(m_controller);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    connect(m_controller, &KPCalendarController::dayChosen, this,
            &KPPopUpCalendar::calendarMatrixDidChangeToDate);
}

bool KPPopUpCalendar::validatesAfterFilling(int tag)
{
    return tag == 4 || tag == 5 || tag == 6 || tag == 12;
}

QRect KPPopUpCalendar::placement(const QRect &buttonGlobal, const QRect &screen)
{
    // Example: a button spanning x 100 to 119 gives a left edge of 123; on a screen spanning x 0
    // to 1919 the left edge is held at most at 1787 so all 133 points fit. std::max keeps the
    // bound no lower than the screen's left on a screen narrower than the pop-up. An invalid
    // screen leaves the rect unclamped.
    QRect r(buttonGlobal.right() + 1 + 3, buttonGlobal.top(), kWidth, kHeight);
    if (screen.isValid()) {
        r.moveLeft(std::clamp(r.left(), screen.left(),
                              std::max(screen.left(), screen.right() + 1 - kWidth)));
        r.moveTop(std::clamp(r.top(), screen.top(),
                             std::max(screen.top(), screen.bottom() + 1 - kHeight)));
    }
    return r;
}

bool KPPopUpCalendar::showFor(KPDateField *field)
{
    if (!field || !isKnownTag(field->popUpTag()))
        return false;
    m_field = field;
    const auto date = field->date();
    if (date)
        m_controller->displayDate(*date);
    else
        m_controller->displayToday();
    QWidget *button = field->calendarButton();
    const QRect buttonGlobal(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QScreen *screen = button->screen();
    setGeometry(placement(buttonGlobal, screen ? screen->availableGeometry() : QRect()));
    show();
    raise();
    // Focus goes to the calendar itself so the keyboard works in it at once.
    m_controller->theCalendar()->setFocus();
    return true;
}

void KPPopUpCalendar::calendarMatrixDidChangeToDate(const CalendarDate &date)
{
    // The field is held in a local guard and m_field is cleared before close(), so the pop-up no
    // longer points at it once closed; a field destroyed while the pop-up was open leaves a null
    // guard, and then the pop-up only closes.
    const QPointer<KPDateField> field = m_field;
    m_field = nullptr;
    if (!field) {
        close();
        return;
    }
    field->setDate(date);
    close();
    if (validatesAfterFilling(field->popUpTag()))
        field->chooseDate(date);
}

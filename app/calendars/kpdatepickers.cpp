/*
 * Owns the floating and pop-up calendars through unique_ptr and makes the navigation calendar
 * without a parent, holding it in a QPointer because a window may adopt and delete it. A pick in
 * the navigation calendar, or in the floating calendar when it has no target, ends in
 * goToCalendarDateRequested; in the floating case the navigation calendar is first moved to that
 * date. Attached fields are held as QPointers, so destroyed ones read null and are pruned on the
 * next attach.
 */
#include "app/calendars/kpdatepickers.h"

#include "app/calendars/kpcalendarcontroller.h"
#include "app/calendars/kpcalendarmatrix.h"
#include "app/calendars/kpdatefield.h"
#include "app/calendars/kpfloatingcalendar.h"
#include "app/calendars/kppopupcalendar.h"

KPDatePickers::KPDatePickers(QObject *parent)
    : KPDatePickers(nullptr, parent)
{
}

KPDatePickers::KPDatePickers(Preferences *prefs, QObject *parent)
    : QObject(parent)
    , m_floating(std::make_unique<KPFloatingCalendar>(prefs))
    , m_popUp(std::make_unique<KPPopUpCalendar>())
    , m_navigation(new KPCalendarController)
{
    m_navigation->setObjectName(QStringLiteral("navigationCalendar"));
    // Signal to signal: dayChosen's date argument is dropped, and receivers read the date from the
    // navigation calendar.
    connect(m_navigation, &KPCalendarController::dayChosen, this,
            &KPDatePickers::goToCalendarDateRequested);
    connect(m_floating.get(), &KPFloatingCalendar::goToDateRequested, this,
            [this](const CalendarDate &date) {
                // The QPointer is null once a window has deleted the navigation calendar.
                if (m_navigation)
                    m_navigation->displayDate(date);
                Q_EMIT goToCalendarDateRequested();
            });
}

KPDatePickers::~KPDatePickers()
{
    // Still ours when no window took it.
    if (m_navigation && !m_navigation->parent())
        delete m_navigation.data();
}

KPCalendarController *KPDatePickers::navigationCalendar() const
{
    return m_navigation;
}

void KPDatePickers::attach(KPDateField *field)
{
    // Drops fields that have been destroyed since they were attached.
    m_fields.removeIf([](const QPointer<KPDateField> &f) { return f.isNull(); });
    // Null and already attached fields are ignored, so each is connected once.
    if (!field || m_fields.contains(field))
        return;
    m_fields.append(field);
    connect(field, &KPDateField::calendarRequested, this,
            &KPDatePickers::showNoWindowBorderCalendar);
}

void KPDatePickers::showNoWindowBorderCalendar(KPDateField *field)
{
    m_popUp->showFor(field);
}

KPDateField *KPDatePickers::fieldForTag(int tag) const
{
    // The latest field of a tag: a window made again attaches its new one
    // while the old may still be alive.
    for (auto field = m_fields.crbegin(); field != m_fields.crend(); ++field) {
        if (*field && (*field)->popUpTag() == tag)
            return *field;
    }
    return nullptr;
}

void KPDatePickers::showCalendar(int tag)
{
    // The call toggles: a visible calendar closes whatever the tag.
    if (m_floating->isVisible()) {
        m_floating->close();
        return;
    }
    if (tag == -1) {
        // From the toolbar or the menu: a day picked moves the chart, even
        // when a field was the target before.
        m_floating->setTarget(nullptr);
        m_floating->showWindow();
        return;
    }
    // Tags outside 1 to 10 do nothing.
    if (tag < 1 || tag > 10)
        return;
    // setTarget shows the window itself; when no attached field has the tag, nothing is shown.
    if (KPDateField *field = fieldForTag(tag))
        m_floating->setTarget(field);
}

void KPDatePickers::setUpCalendar(bool mondayFirst, const std::array<bool, 7> &activeDays)
{
    m_floating->setWeekBeginsOnMonday(mondayFirst);
    // The pop-up's settings go through its controller.
    m_popUp->controller()->setMondayFirst(mondayFirst);
    m_popUp->controller()->setRegularClosedDays(activeDays);
    if (m_navigation) {
        m_navigation->setMondayFirst(mondayFirst);
        m_navigation->setRegularClosedDays(activeDays);
    }
}

/*
 * Wraps a KPCalendarControl under two navigation rows, one for the month and one for the year,
 * each a pair of tool buttons around a bold label. The buttons change only the control's year and
 * month. The control's dateChanged is what refreshes both labels, so buttons, keys, clicks and
 * displayDate all keep them in step. The control's dayChosen is forwarded as this widget's
 * dayChosen, and the week-start and working-day settings pass straight through to the control.
 */
#include "app/calendars/kpcalendarcontroller.h"

#include "app/calendars/kpcalendarcontrol.h"
#include "platform/kpmonthgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

KPCalendarController::KPCalendarController(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("calendarController"));
    // Made without a parent; adding it to the layout at the end reparents it to this widget, which
    // then owns it. The labels are handled the same way.
    m_calendar = new KPCalendarControl;
    m_monthTextField = new QLabel;
    m_monthTextField->setObjectName(QStringLiteral("monthTextField"));
    m_yearTextField = new QLabel;
    m_yearTextField->setObjectName(QStringLiteral("yearTextField"));
    for (QLabel *label : {m_monthTextField, m_yearTextField}) {
        QFont bold = label->font();
        bold.setBold(true);
        bold.setPixelSize(11);
        label->setFont(bold);
        label->setAlignment(Qt::AlignCenter);
    }

    auto *months = new QHBoxLayout;
    months->setContentsMargins(0, 0, 0, 0);
    months->setSpacing(0);
    // navigationButton parents each button to this widget and gives it the object name that the
    // findChild calls below look up, so the names must match.
    months->addWidget(navigationButton(QStringLiteral("previousMonth"), QStringLiteral("‹"),
                                       tr("Previous month")));
    // Stretch 1 lets the label take all the width between its two fixed-size buttons.
    months->addWidget(m_monthTextField, 1);
    months->addWidget(
        navigationButton(QStringLiteral("nextMonth"), QStringLiteral("›"), tr("Next month")));
    auto *years = new QHBoxLayout;
    years->setContentsMargins(0, 0, 0, 0);
    years->setSpacing(0);
    years->addWidget(
        navigationButton(QStringLiteral("previousYear"), QStringLiteral("«"), tr("Previous year")));
    years->addWidget(m_yearTextField, 1);
    years->addWidget(
        navigationButton(QStringLiteral("nextYear"), QStringLiteral("»"), tr("Next year")));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    layout->addLayout(months);
    layout->addLayout(years);
    // The control has a fixed size, so it is centred rather than stretched.
    layout->addWidget(m_calendar, 0, Qt::AlignHCenter);

    // findChild searches all descendants by object name; the buttons are found only because
    // navigationButton set these names.
    connect(findChild<QToolButton *>(QStringLiteral("previousMonth")), &QToolButton::clicked, this,
            &KPCalendarController::displayPreviousMonth);
    connect(findChild<QToolButton *>(QStringLiteral("nextMonth")), &QToolButton::clicked, this,
            &KPCalendarController::displayNextMonth);
    connect(findChild<QToolButton *>(QStringLiteral("previousYear")), &QToolButton::clicked, this,
            &KPCalendarController::displayPreviousYear);
    connect(findChild<QToolButton *>(QStringLiteral("nextYear")), &QToolButton::clicked, this,
            &KPCalendarController::displayNextYear);
    // The control's first dateChanged came from its own constructor before this connection
    // existed, hence the explicit call below.
    connect(m_calendar, &KPCalendarControl::dateChanged, this,
            &KPCalendarController::updateTextFields);
    connect(m_calendar, &KPCalendarControl::dayChosen, this, &KPCalendarController::dayChosen);
    // Fills both labels for the starting date.
    updateTextFields();
}

QToolButton *KPCalendarController::navigationButton(const QString &name, const QString &text,
                                                    const QString &accessibleName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setAutoRaise(true);
    // Each button is fixed at 18 × 16 points, leaving the rest of the row to the label.
    button->setFixedSize(18, 16);
    return button;
}

CalendarDate KPCalendarController::currentDate() const
{
    return m_calendar->date();
}

void KPCalendarController::displayNextMonth()
{
    // addMonths returns year and month together, so crossing a year boundary changes both; the day
    // is kept and clamped by the control, so 31 January becomes February's last day.
    const auto next = KPMonthGrid::addMonths({m_calendar->year(), m_calendar->month()}, 1);
    m_calendar->setYearAndMonth(next.year, next.month);
}

void KPCalendarController::displayPreviousMonth()
{
    const auto previous = KPMonthGrid::addMonths({m_calendar->year(), m_calendar->month()}, -1);
    m_calendar->setYearAndMonth(previous.year, previous.month);
}

void KPCalendarController::displayNextYear()
{
    // The month is kept and the day clamped, so 29 February moves to the 28th in a year without
    // it.
    m_calendar->setYear(m_calendar->year() + 1);
}

void KPCalendarController::displayPreviousYear()
{
    m_calendar->setYear(m_calendar->year() - 1);
}

void KPCalendarController::displayToday()
{
    // Goes through setDate, which ignores an invalid date.
    m_calendar->setDate(CalendarDate::now());
}

void KPCalendarController::displayDate(const CalendarDate &date)
{
    m_calendar->setDate(date);
}

void KPCalendarController::setMondayFirst(bool mondayFirst)
{
    m_calendar->setMondayFirst(mondayFirst);
}

void KPCalendarController::setRegularClosedDays(const std::array<bool, 7> &activeDays)
{
    m_calendar->setRegularClosedDays(activeDays);
}

QString KPCalendarController::monthText() const
{
    // Reads back whatever updateTextFields last put in the label.
    return m_monthTextField->text();
}

QString KPCalendarController::yearText() const
{
    return m_yearTextField->text();
}

void KPCalendarController::updateTextFields()
{
    // The 1st: a day that exists in every month, whatever the calendar.
    const CalendarDate first = CalendarDate::fromParts(m_calendar->year(), m_calendar->month(), 1);
    // The month name comes from CalendarDate's "%B" format.
    m_monthTextField->setText(first.format(QStringLiteral("%B")));
    // A plain number, without digit grouping.
    m_yearTextField->setText(QString::number(m_calendar->year()));
}

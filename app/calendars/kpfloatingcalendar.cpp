/*
 * A tool window around a KPCalendarMatrix with previous- and next-month buttons and a title that
 * follows the matrix's monthShown signal. A day picked in the matrix goes to the target field
 * through chooseDate when one is set, or out as goToDateRequested otherwise. The position is saved
 * to preferences on moves while visible and on hide, and restored once, on the first showWindow.
 * Saves are skipped until that restore has happened, so an early move or hide cannot overwrite the
 * stored frame.
 */
#include "app/calendars/kpfloatingcalendar.h"

#include "app/calendars/kpcalendarmatrix.h"
#include "app/calendars/kpdatefield.h"
#include "platform/preferences.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

KPFloatingCalendar::KPFloatingCalendar(Preferences *prefs, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_prefs(prefs)
{
    setObjectName(QStringLiteral("floatingCalendar"));
    setWindowTitle(tr("Calendar"));
    m_matrix = new KPCalendarMatrix;
    m_monthName = new QLabel;
    m_monthName->setObjectName(QStringLiteral("monthName"));
    m_monthName->setAlignment(Qt::AlignCenter);
    QFont bold = m_monthName->font();
    bold.setBold(true);
    m_monthName->setFont(bold);

    auto *last = new QToolButton;
    last->setObjectName(QStringLiteral("lastMonthButton"));
    last->setText(QStringLiteral("◀"));
    last->setAccessibleName(tr("Previous month"));
    last->setAutoRaise(true);
    auto *next = new QToolButton;
    next->setObjectName(QStringLiteral("nextMonthButton"));
    next->setText(QStringLiteral("▶"));
    next->setAccessibleName(tr("Next month"));
    next->setAutoRaise(true);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(last);
    top->addWidget(m_monthName, 1);
    top->addWidget(next);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(m_matrix);
    // The window takes the size of its contents and cannot be resized, so a restore applies only
    // the saved position.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // With m_matrix as context, the connection ends if the matrix is destroyed.
    connect(last, &QToolButton::clicked, m_matrix, [this] { m_matrix->monthChanged(-1); });
    connect(next, &QToolButton::clicked, m_matrix, [this] { m_matrix->monthChanged(1); });
    connect(m_matrix, &KPCalendarMatrix::monthShown, this,
            [this] { m_monthName->setText(m_matrix->title()); });
    connect(m_matrix, &KPCalendarMatrix::didChangeToDate, this,
            &KPFloatingCalendar::calendarMatrixDidChangeToDate);
    // The matrix emitted its first monthShown in its constructor, before the connection above, so
    // the title is set here once.
    m_monthName->setText(m_matrix->title());
}

void KPFloatingCalendar::setTarget(KPDateField *field)
{
    // A null target sends later picks to goToDateRequested and does not show the window.
    m_target = field;
    if (field) {
        // Text that does not parse leaves the matrix on its current day.
        if (const auto date = field->date())
            m_matrix->setSelectedDay(*date);
        showWindow();
    }
}

void KPFloatingCalendar::setWeekBeginsOnMonday(bool mondayFirst)
{
    m_matrix->setMondayFirst(mondayFirst);
}

QString KPFloatingCalendar::titleText() const
{
    return m_monthName->text();
}

void KPFloatingCalendar::showWindow()
{
    if (!m_frameRestored) {
        // Set before restoreFrame so later saves are allowed; the frame is restored only on the
        // first showing, and later shows keep the current position.
        m_frameRestored = true;
        restoreFrame();
    }
    show();
    // Brings an already open window to the front.
    raise();
}

void KPFloatingCalendar::calendarMatrixDidChangeToDate(const CalendarDate &date)
{
    // chooseDate writes the text and emits the field's dateChosen.
    if (m_target)
        m_target->chooseDate(date);
    else
        Q_EMIT goToDateRequested(date);
}

void KPFloatingCalendar::hideEvent(QHideEvent *event)
{
    // Saved on every hide, including close().
    saveFrame();
    QWidget::hideEvent(event);
}

void KPFloatingCalendar::moveEvent(QMoveEvent *event)
{
    // A move while hidden is not saved.
    if (isVisible())
        saveFrame();
    QWidget::moveEvent(event);
}

void KPFloatingCalendar::saveFrame()
{
    if (!m_prefs || !m_frameRestored)
        return;
    // The frame's corner, the same one move() takes back.
    const QPoint corner = pos();
    // Stored as x, y, width and height; restoreFrame expects exactly these four values.
    m_prefs->setObject(QString::fromLatin1(kFrameKey),
                       QVariantList{corner.x(), corner.y(), width(), height()});
}

void KPFloatingCalendar::restoreFrame()
{
    if (!m_prefs)
        return;
    const QVariantList frame = m_prefs->arrayForKey(QString::fromLatin1(kFrameKey));
    // A missing or malformed entry leaves the default position.
    if (frame.size() != 4)
        return;
    // A value that is not a number reads as 0.
    const QPoint topLeft(frame.at(0).toInt(), frame.at(1).toInt());
    // A frame left on a screen that is gone is not restored.
    for (const QScreen *screen : QGuiApplication::screens()) {
        // The first screen whose available area holds the corner wins; only the position is
        // applied.
        if (screen->availableGeometry().contains(topLeft)) {
            move(topLeft);
            return;
        }
    }
}

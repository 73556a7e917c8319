/*
 * Draws and drives the compact month view. Every date change goes through setParts, which clamps
 * the month and day, rebuilds the slot grid under the historic rules for the current week start,
 * updates the accessible description, schedules a repaint and emits dateChanged. Painting reads
 * only the stored parts, grid and colours, so the colour and working-day setters just store and
 * repaint. A left press starts tracking, drags move the selection, and a left release on a day
 * emits dayChosen. The arrow keys step through setDate, and Return, Enter or Space emit dayChosen.
 */
#include "app/calendars/kpcalendarcontrol.h"

#include "app/calendars/kpweekdayinitials.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using KPMonthGrid::Rules;

KPCalendarControl::KPCalendarControl(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("calendarControl"));
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Calendar"));
    // The palette's Mid colour is read once, here; a later palette change does not reach it unless
    // setClosedDaysColor is called.
    m_closedDaysColor = palette().color(QPalette::Mid);
    const CalendarDate today = CalendarDate::now();
    // This first dateChanged is emitted inside the constructor, before anything can be connected,
    // so no receiver sees it.
    setParts(today.year(), today.month(), today.day());
}

CalendarDate KPCalendarControl::date() const
{
    // Rebuilt from the three stored parts on each call.
    return CalendarDate::fromParts(m_year, m_month, m_day);
}

void KPCalendarControl::setDate(const CalendarDate &date)
{
    // An invalid date is ignored: the current date stays and no signal is emitted.
    if (date.isValid())
        setParts(date.year(), date.month(), date.day());
}

void KPCalendarControl::setDay(int day)
{
    // The day is clamped in setParts, so setDay(31) in April gives the 30th.
    setParts(m_year, m_month, day);
}

void KPCalendarControl::setMonth(int month)
{
    setParts(m_year, month, m_day);
}

void KPCalendarControl::setYear(int year)
{
    setParts(year, m_month, m_day);
}

void KPCalendarControl::setYearAndMonth(int year, int month)
{
    setParts(year, month, m_day);
}

void KPCalendarControl::setParts(int year, int month, int day)
{
    // An out-of-range month is pinned, not rolled over: 13 becomes 12 and the year stays. The year
    // itself is not limited.
    month = std::clamp(month, 1, 12);
    m_year = year;
    m_month = month;
    // The day is clamped after the month is settled, so moving from 31 January to February lands
    // on the month's last day.
    m_day = KPMonthGrid::clampDay(year, month, day, Rules::Historic);
    // The grid is rebuilt on every call, even when only the day changed.
    m_grid = KPMonthGrid::monthGrid(year, month,
                                    m_mondayFirst ? KPMonthGrid::WeekStart::Monday
                                                  : KPMonthGrid::WeekStart::Sunday,
                                    Rules::Historic);
    // Keeps the first ten characters, the date part of the ISO string.
    setAccessibleDescription(date().toIsoString().left(10));
    update();
    // Emitted on every call, even when the parts are unchanged.
    Q_EMIT dateChanged(date());
}

void KPCalendarControl::setMondayFirst(bool mondayFirst)
{
    m_mondayFirst = mondayFirst;
    // Re-runs setParts only to rebuild the grid for the new week start; this also emits
    // dateChanged for an unchanged date.
    setParts(m_year, m_month, m_day);
}

void KPCalendarControl::setRegularClosedDays(const std::array<bool, 7> &activeDays)
{
    // Index 0 is Sunday; a false entry paints that weekday in the closed colour. The grid is not
    // touched.
    m_activeDays = activeDays;
    update();
}

void KPCalendarControl::setTodayColor(const QColor &color)
{
    m_todayColor = color;
    update();
}

void KPCalendarControl::setClosedDaysColor(const QColor &color)
{
    m_closedDaysColor = color;
    update();
}

// With kHeight 112, row 0 has yFromBottom 9 + 14 × 5 = 79 and top 112 − 79 − 13 = 20; row 5 has
// top 90. Slot 8 is row 1, column 1, at x 5 + 17 = 22, y 34.
QRect KPCalendarControl::cellRect(int slot) const
{
    const int row = slot / 7;
    const int column = slot % 7;
    // Rows are counted from the top; the layout's origin is at the bottom.
    const int yFromBottom = kBottom + kRowStep * (5 - row);
    return {kLeft + column * kCellWidth, height() - yFromBottom - kCellHeight, kCellWidth,
            kCellHeight};
}

std::optional<int> KPCalendarControl::dayAtPoint(const QPoint &point) const
{
    for (int slot = 0; slot < KPMonthGrid::slotCount; ++slot) {
        // The rect is grown by kRowStep − kCellHeight = 1 point downwards, so the gap between rows
        // counts as the row above and rows 0 to 5 form one solid hit area.
        if (cellRect(slot).adjusted(0, 0, 0, kRowStep - kCellHeight).contains(point)) {
            const int day = m_grid.days[size_t(slot)];
            // The first cell containing the point decides; a slot holding 0 or less is outside the
            // month and yields nothing.
            return day > 0 ? std::optional<int>(day) : std::nullopt;
        }
    }
    // The point is in the header, the margins or below the grid.
    return std::nullopt;
}

bool KPCalendarControl::isToday(int day) const
{
    // The clock is read on each call; painting calls this once per drawn day.
    const CalendarDate today = CalendarDate::now();
    return today.year() == m_year && today.month() == m_month && today.day() == day;
}

void KPCalendarControl::dayChange(int day)
{
    // Skipping an unchanged day keeps a drag over the selected cell from emitting dateChanged on
    // every move.
    if (day != m_day)
        setDay(day);
}

void KPCalendarControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QColor text = palette().color(QPalette::Text);

    QFont headerFont = font();
    headerFont.setPixelSize(11);
    headerFont.setBold(true);
    p.setFont(headerFont);
    p.setPen(text);
    const QStringList initials = KPWeekdayInitials::initials(m_mondayFirst);
    // 112 − 94 − 15 = 3, so the initials occupy y 3 to 17, above row 0 at 20.
    const int headerTop = height() - 94 - kHeaderHeight;
    for (int i = 0; i < 7; ++i)
        p.drawText(QRect(kLeft + 1 + i * kCellWidth, headerTop, kCellWidth, kHeaderHeight),
                   Qt::AlignCenter, initials.at(i));

    QFont dayFont = font();
    dayFont.setPixelSize(10);
    p.setFont(dayFont);
    for (int slot = 0; slot < KPMonthGrid::slotCount; ++slot) {
        const int day = m_grid.days[size_t(slot)];
        // Slots outside the month are left with the Base fill and no number.
        if (day < 1)
            continue;
        const QRect cell = cellRect(slot);
        // The weekday counted from Sunday, whatever the week start.
        const int weekday = (slot % 7 + (m_mondayFirst ? 1 : 0)) % 7;
        // With Monday first, column 6 gives (6 + 1) % 7 = 0, Sunday, matching m_activeDays's
        // Sunday-first order. Day cells start white, not in a palette colour.
        QColor fill(Qt::white);
        QColor pen = text;
        // Today's colour wins over the closed colour; the selection below overrides both.
        if (isToday(day))
            fill = m_todayColor;
        else if (!m_activeDays[size_t(weekday)])
            fill = m_closedDaysColor;
        if (day == m_day) {
            fill = palette().color(QPalette::Highlight);
            pen = palette().color(QPalette::HighlightedText);
        }
        p.fillRect(cell, fill);
        p.setPen(pen);
        p.drawText(cell, Qt::AlignCenter, QString::number(day));
    }
}

void KPCalendarControl::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts tracking.
    if (event->button() != Qt::LeftButton)
        return;
    m_tracking = true;
    // The press already moves the selection; the release confirms it.
    if (const auto day = dayAtPoint(event->position().toPoint()))
        dayChange(*day);
}

void KPCalendarControl::mouseMoveEvent(QMouseEvent *event)
{
    // Without mouse tracking Qt sends moves only while a button is held; m_tracking limits this
    // further to a drag begun with the left button.
    if (!m_tracking)
        return;
    if (const auto day = dayAtPoint(event->position().toPoint()))
        dayChange(*day);
}

void KPCalendarControl::mouseReleaseEvent(QMouseEvent *event)
{
    // A release of another button leaves the drag running.
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    m_tracking = false;
    // A release off the days picks nothing: the user changed their mind.
    if (const auto day = dayAtPoint(event->position().toPoint())) {
        dayChange(*day);
        // Emitted even when the released day was already selected, with the date taken after
        // dayChange.
        Q_EMIT dayChosen(date());
    }
}

void KPCalendarControl::keyPressEvent(QKeyEvent *event)
{
    // Taken before any change; the keys that pick a day emit this value.
    const CalendarDate current = date();
    switch (event->key()) {
    case Qt::Key_Left:
        // addDays may cross into another month or year; setDate then rebuilds the grid, and an
        // invalid result is dropped.
        setDate(current.addDays(-1));
        break;
    case Qt::Key_Right:
        setDate(current.addDays(1));
        break;
    case Qt::Key_Up:
        setDate(current.addDays(-7));
        break;
    case Qt::Key_Down:
        setDate(current.addDays(7));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT dayChosen(current);
        break;
    default:
        // Other keys go to QWidget, which ignores them so the parent can handle them.
        QWidget::keyPressEvent(event);
    }
}

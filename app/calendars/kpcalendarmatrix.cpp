/*
 * Draws and drives the floating calendar's month grid under proleptic Gregorian rules.
 * m_selectedDay decides both the month shown and the highlighted day. setSelectedDay,
 * setMondayFirst and monthChanged change the state and call refreshCalendar, which rebuilds the
 * grid, repaints and emits monthShown. choseDay moves the selection within the shown month,
 * repaints and emits didChangeToDate without rebuilding the grid. Mouse tracking keeps a hovered
 * cell, a left release picks a day, and keys move the selection or emit it.
 */
#include "app/calendars/kpcalendarmatrix.h"

#include "app/calendars/kpweekdayinitials.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

CalendarDate startOfDay(int year, int month, int day)
{
    // Only forwards to fromParts; midnight comes from CalendarDate.
    return CalendarDate::fromParts(year, month, day);
}

} // namespace

KPCalendarMatrix::KPCalendarMatrix(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("calendarMatrix"));
    // Tracking delivers moves with no button held, which the hover frame needs.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Month"));
    // 7 × 26 = 182 wide and 16 + 6 × 20 = 136 high.
    setFixedSize(sizeHint());
    const CalendarDate today = CalendarDate::now();
    m_selectedDay = startOfDay(today.year(), today.month(), today.day());
    // The monthShown emitted here precedes any connection, so an owner must read title() once
    // itself.
    refreshCalendar();
}

QSize KPCalendarMatrix::sizeHint() const
{
    return {7 * kCellWidth, kHeaderHeight + 6 * kCellHeight};
}

void KPCalendarMatrix::setSelectedDay(const CalendarDate &day)
{
    if (!day.isValid())
        return;
    // The grid is rebuilt even when the day stays in the same month.
    m_selectedDay = startOfDay(day.year(), day.month(), day.day());
    refreshCalendar();
}

void KPCalendarMatrix::setMondayFirst(bool mondayFirst)
{
    m_mondayFirst = mondayFirst;
    refreshCalendar();
}

QString KPCalendarMatrix::title() const
{
    // Built on the 1st, so the title never depends on the selected day.
    return startOfDay(m_selectedDay.year(), m_selectedDay.month(), 1)
        .format(QStringLiteral("%B %Y"));
}

void KPCalendarMatrix::refreshCalendar()
{
    // Gregorian rules, unlike KPCalendarControl's historic ones.
    m_grid = KPMonthGrid::monthGrid(m_selectedDay.year(), m_selectedDay.month(),
                                    m_mondayFirst ? KPMonthGrid::WeekStart::Monday
                                                  : KPMonthGrid::WeekStart::Sunday,
                                    KPMonthGrid::Rules::Gregorian);
    update();
    Q_EMIT monthShown();
}

bool KPCalendarMatrix::isLive(int tag) const
{
    // The range check guards the array index; tagAt's −1 is never live.
    return tag >= 0 && tag < KPMonthGrid::slotCount && m_grid.days[size_t(tag)] > 0;
}

void KPCalendarMatrix::choseDay(int tag)
{
    if (!isLive(tag))
        return;
    // The day is derived from the slot, not read from m_grid.days: with startOffset 3, tag 3 gives
    // the 1st and tag 10 the 8th.
    m_selectedDay =
        startOfDay(m_selectedDay.year(), m_selectedDay.month(), tag - m_grid.startOffset + 1);
    // The month is unchanged, so only a repaint is needed and monthShown is not emitted.
    update();
    // Emitted even when the clicked day was already selected.
    Q_EMIT didChangeToDate(m_selectedDay);
}

void KPCalendarMatrix::monthChanged(int delta)
{
    const auto to = KPMonthGrid::addMonths({m_selectedDay.year(), m_selectedDay.month()}, delta);
    // The selection resets to the 1st, so the new month needs no clamping.
    m_selectedDay = startOfDay(to.year, to.month, 1);
    refreshCalendar();
}

QRect KPCalendarMatrix::cellRect(int tag) const
{
    // Tag 9 is row 1, column 2: x 52, y 16 + 20 = 36.
    return {(tag % 7) * kCellWidth, kHeaderHeight + (tag / 7) * kCellHeight, kCellWidth,
            kCellHeight};
}

int KPCalendarMatrix::tagAt(const QPoint &point) const
{
    // The header strip and negative x hold no cell.
    if (point.x() < 0 || point.y() < kHeaderHeight)
        return -1;
    const int column = point.x() / kCellWidth;
    const int row = (point.y() - kHeaderHeight) / kCellHeight;
    // Beyond the grid: x 182 gives column 7 and is rejected, x 181 gives column 6.
    if (column > 6 || row > 5)
        return -1;
    return row * 7 + column;
}

void KPCalendarMatrix::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Antialiasing smooths the rounded cell shapes.
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();

    QFont header = font();
    header.setPixelSize(10);
    header.setBold(true);
    p.setFont(header);
    p.setPen(pal.color(QPalette::PlaceholderText));
    const QStringList initials = KPWeekdayInitials::initials(m_mondayFirst);
    for (int i = 0; i < 7; ++i)
        p.drawText(QRect(i * kCellWidth, 0, kCellWidth, kHeaderHeight), Qt::AlignCenter,
                   initials.at(i));

    const CalendarDate today = CalendarDate::now();
    // Computed once for the whole paint; only the day number is then compared per cell.
    const bool todayShown =
        today.year() == m_selectedDay.year() && today.month() == m_selectedDay.month();
    QFont dayFont = font();
    dayFont.setPixelSize(11);
    for (int tag = 0; tag < KPMonthGrid::slotCount; ++tag) {
        if (!isLive(tag))
            continue;
        const int day = m_grid.days[size_t(tag)];
        // A 1.5-point inset on each side leaves a 3-point gap between neighbouring shapes.
        const QRectF cell = QRectF(cellRect(tag)).adjusted(1.5, 1.5, -1.5, -1.5);
        QFont f = dayFont;
        QColor pen = pal.color(QPalette::WindowText);
        // Only live cells reach here and each day number appears once among them, so exactly one
        // cell can match.
        if (day == m_selectedDay.day()) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.color(QPalette::Highlight));
            p.drawRoundedRect(cell, 3, 3);
            pen = pal.color(QPalette::HighlightedText);
        }
        // Today is drawn after the selection with a 2-point orange outline, keeping the highlight
        // fill when it is also selected and a light orange fill otherwise.
        if (todayShown && day == today.day()) {
            p.setPen(QPen(QColor(255, 140, 0), 2));
            p.setBrush(day == m_selectedDay.day() ? pal.color(QPalette::Highlight)
                                                  : QColor(255, 200, 120));
            p.drawRoundedRect(cell, 3, 3);
            f.setBold(true);
        }
        // The hover frame is drawn last so it shows over the other fills.
        if (tag == m_hovered) {
            p.setPen(pal.color(QPalette::Mid));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(cell, 3, 3);
        }
        p.setFont(f);
        // The shapes above changed the pen, so the text pen is set again here.
        p.setPen(pen);
        p.drawText(cell, Qt::AlignCenter, QString::number(day));
    }
}

void KPCalendarMatrix::mouseMoveEvent(QMouseEvent *event)
{
    const int tag = tagAt(event->position().toPoint());
    // Only live cells count as hovered; the repaint happens only when the hovered cell changes.
    const int hovered = isLive(tag) ? tag : -1;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void KPCalendarMatrix::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        choseDay(tagAt(event->position().toPoint()));
}

void KPCalendarMatrix::leaveEvent(QEvent *)
{
    // Clears the frame when the pointer leaves, since no move event marks that.
    m_hovered = -1;
    update();
}

void KPCalendarMatrix::keyPressEvent(QKeyEvent *event)
{
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -7;
        break;
    case Qt::Key_Down:
        step = 7;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Picks the current selection without changing it.
        Q_EMIT didChangeToDate(m_selectedDay);
        return;
    default:
        // QWidget ignores other keys so they reach the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    // A step may cross into another month, which setSelectedDay then shows; arrow moves emit
    // monthShown but not didChangeToDate.
    setSelectedDay(m_selectedDay.addDays(step));
}

/*
 * Paints a Gantt layout into a QPainter, either for one exposed area on screen or for a whole
 * printed page. paint() chooses between three modes: the resource-load view, the day-per-column
 * view and the ordinary chart. For the ordinary chart, the static layers (background, selected
 * row, dividers, project marks, year and day lines, closed-day shading) may be copied from
 * backdrop tiles keyed on every value they depend on. Bars, links, summaries and rubber bands then
 * follow in a fixed order. Bars queue their icons in m_icons, which paintIcons() draws last and
 * empties. While printing, meets() accepts every rectangle, so nothing is culled.
 */
#include "gantt/kpganttpainter.h"

#include "gantt/kpbezierpath.h"
#include "gantt/kpcharticons.h"
#include "gantt/kpchartstyle.h"
#include "gantt/kpganttbackdrop.h"
#include "gantt/kpganttlinkindex.h"
#include "gantt/kprulerview.h"
#include "ganttlayout/kploadgeometry.h"
#include "model/kpproject.h"
#include "platform/kpworkingdays.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace KPChartStyle;

namespace {

QRectF toQRect(const KPRect &r)
{
    return QRectF(r.x, r.y, r.width, r.height);
}

QPointF toQPoint(const KPPoint &p)
{
    return QPointF(p.x, p.y);
}

QString tasksWord()
{
    return QCoreApplication::translate("KPProjectView", "tasks");
}

// Outlines and names reach a little past a bar's rectangle.
constexpr qreal kBarMargin = 8.0;

// Vertical dashes of 2 points on, 2 off from the top of the view, as a
// tiled brush: filling the piece of a line being drawn costs nothing for the
// part that is not.
const QBrush &verticalDashes()
{
    // Built once, on first use. Only the first two of the tile's four pixels are coloured, so the
    // tiled fill repeats 2 on, 2 off down the column.
    static const QBrush brush = []() {
        QImage tile(1, 4, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        tile.setPixelColor(0, 0, black(20));
        tile.setPixelColor(0, 1, black(20));
        return QBrush(tile);
    }();
    return brush;
}

void fillDashedVerticalLine(QPainter &painter, qreal x, qreal top, qreal bottom)
{
    if (bottom <= top)
        return;
    // Snaps the line to one whole pixel column. Example: x = 10.6, top = 3.4, bottom = 20 fills
    // the rectangle (10, 3, 1, 17).
    painter.fillRect(QRectF(std::floor(x), std::floor(top), 1, std::ceil(bottom - std::floor(top))),
                     verticalDashes());
}

// The dashes of a polyline whose first point lies `start` points along its
// path: `on` points drawn, `off` left out, from the path's beginning.
QList<QPolygonF> dashesOf(const QPolygonF &run, qreal start, qreal on, qreal off)
{
    QList<QPolygonF> dashes;
    const qreal period = on + off;
    // phase is the position inside the current on-plus-off period. Example: start 12 with 5 on and
    // 5 off gives phase 2, so the run begins with 3 more drawn points and then a 5-point gap.
    qreal phase = std::fmod(start, period);
    QPolygonF current;
    for (qsizetype i = 0; i + 1 < run.size(); ++i) {
        const QPointF a = run[i];
        const QPointF b = run[i + 1];
        const qreal length = QLineF(a, b).length();
        qreal t = 0.0;
        while (t < length) {
            const bool drawn = phase < on;
            // Advances to the end of the current on or off stretch, or to the end of this segment
            // if that comes first, so a dash can bend across vertices.
            const qreal step = std::min(drawn ? on - phase : period - phase, length - t);
            if (drawn) {
                // A new dash starts at the current point. A dash that carries on across a vertex
                // only adds end points, so the vertex stays in the dash.
                if (current.isEmpty())
                    current << a + (t / length) * (b - a);
                current << a + ((t + step) / length) * (b - a);
            } else if (!current.isEmpty()) {
                dashes.append(current);
                current.clear();
            }
            t += step;
            phase += step;
            if (phase >= period)
                phase -= period;
        }
    }
    // A dash cut short at the polyline's end is kept only if it has a length.
    if (current.size() >= 2)
        dashes.append(current);
    return dashes;
}

// Strokes the stretch of one open polyline that lies in `clip`, dashed (5 on,
// 5 off) or not, the dashes counted from the polyline's start: a long link
// costs what its visible part costs, and repainting any area gives the same
// pixels. Dashes are cut here rather than by the pen, whose thin-line path
// would count them along the main axis instead of along the line.
void strokeClipped(QPainter &painter, const QPolygonF &points, const QRectF &clip, const QPen &pen,
                   bool dashed)
{
    painter.setPen(pen);
    if (points.size() < 2)
        return;
    // Most links lie wholly outside the clip or wholly inside it: those skip
    // the work per segment, with the very points and dashes it would give.
    const QRectF bounds = points.boundingRect();
    // The polyline's bounds miss the clip entirely, so nothing in the clip can be stroked.
    if (bounds.right() < clip.left() || bounds.left() > clip.right() ||
        bounds.bottom() < clip.top() || bounds.top() > clip.bottom())
        return;
    const bool inside = bounds.left() >= clip.left() && bounds.right() <= clip.right() &&
                        bounds.top() >= clip.top() && bounds.bottom() <= clip.bottom();
    QPolygonF run;
    qreal runStart = 0.0;
    auto flush = [&]() {
        if (run.size() >= 2) {
            if (!dashed) {
                painter.drawPolyline(run);
            } else {
                QList<QLineF> lines;
                for (const QPolygonF &dash : dashesOf(run, runStart, 5.0, 5.0)) {
                    if (dash.size() == 2)
                        lines.append(QLineF(dash[0], dash[1]));
                    else
                        painter.drawPolyline(dash);
                }
                painter.drawLines(lines);
            }
        }
        run.clear();
    };
    if (inside) {
        run.reserve(points.size());
        run << points[0];
        for (qsizetype i = 0; i + 1 < points.size(); ++i)
            run << points[i] + 1.0 * (points[i + 1] - points[i]);
        flush();
        return;
    }
    // along is the path length before the current segment, used to phase the dashes. It stays 0
    // when the line is solid, because solid lines never read runStart.
    qreal along = 0.0;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = points[i];
        const QPointF b = points[i + 1];
        // Lengths count only for the dashes.
        const qreal length = dashed ? QLineF(a, b).length() : 0.0;
        qreal t0 = 0.0;
        qreal t1 = 1.0;
        // The cheap bounding tests reject most outside segments before clipSegment runs. A
        // rejected segment ends the current run.
        if ((a.x() < clip.left() && b.x() < clip.left()) ||
            (a.x() > clip.right() && b.x() > clip.right()) ||
            (a.y() < clip.top() && b.y() < clip.top()) ||
            (a.y() > clip.bottom() && b.y() > clip.bottom()) ||
            !KPGanttLinkIndex::clipSegment(a, b, clip, &t0, &t1)) {
            flush();
            along += length;
            continue;
        }
        const QPointF p0 = a + t0 * (b - a);
        const QPointF p1 = a + t1 * (b - a);
        // A segment that starts inside the clip right where the last piece ended extends the same
        // run instead of starting a new dash pattern.
        if (!run.isEmpty() && t0 == 0.0) {
            run << p1;
        } else {
            flush();
            // Example: 30 points already walked and the segment entering the clip halfway along
            // its 20 points gives a dash start of 40.
            runStart = along + t0 * length;
            run << p0 << p1;
        }
        // The segment leaves the clip, so the next piece that re-enters must begin a new run with
        // its own phase.
        if (t1 < 1.0)
            flush();
        along += length;
    }
    flush();
}

} // namespace

KPGanttPainter::KPGanttPainter(const KPProject &project, const KPCalendar &calendar,
                               const Preferences *prefs, const KPGanttLayout &layout,
                               const KPGanttStyles &styles, const KPGanttPaintOptions &options)
    : m_project(project)
    , m_calendar(calendar)
    , m_prefs(prefs)
    , m_layout(layout)
    , m_styles(styles)
    , m_options(options)
    , m_ppd(calendar.pixelsPerDay())
{
    // With no preferences, or no stored colour, tasks default to yellow and milestones to a bright
    // red.
    m_taskColor = toQColor(prefs ? prefs->colorForKey(QStringLiteral("task color")) : std::nullopt,
                           QColor(Qt::yellow));
    m_milestoneColor =
        toQColor(prefs ? prefs->colorForKey(QStringLiteral("MilestonesColor")) : std::nullopt,
                 QColor::fromRgbF(1.0f, 0.1f, 0.1f));
}

bool KPGanttPainter::meets(const QRectF &rect, const QRectF &D) const
{
    // When printing, every rectangle counts as met, so the whole chart is painted whatever area is
    // passed in.
    return m_options.isPrinting || rect.intersects(D);
}

void KPGanttPainter::paint(QPainter &painter, const QRectF &area)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const int mode = m_layout.options().drawingMode;
    if (mode == KPGanttLayout::RessourceLoad)
        paintRessourcesView(painter, area);
    else if (m_layout.options().viewPerDays)
        paintDayView(painter, area);
    else
        paintGantt(painter, area);
    painter.restore();
}

void KPGanttPainter::paintBackground(QPainter &painter, const QRectF &D, const QColor &color)
{
    if (m_options.noColor)
        return;
    // A printed page fills the whole view, not only the area passed in.
    const QRectF area = m_options.isPrinting ? QRectF(QPointF(0, 0), m_options.viewSize) : D;
    painter.fillRect(area, color);
}

void KPGanttPainter::paintSelectedRow(QPainter &painter, const QRectF &D)
{
    const int row = m_options.selectedRow;
    if (row < 0 || row >= m_layout.rowCount())
        return;
    // The fill stops one point short of the row's bottom, which leaves the divider pixel visible.
    painter.fillRect(QRectF(D.x(), m_layout.rowTop(row), D.width(), m_layout.rowHeight(row) - 1),
                     gray());
}

void KPGanttPainter::paintDividers(QPainter &painter, const QRectF &D)
{
    if (!m_options.displayDivider)
        return;
    // The row range is widened by a point on each side so that a divider lying on the area's edge
    // is still drawn.
    const auto [first, last] = m_layout.rowsBetween(float(D.top()) - 1, float(D.bottom()) + 1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(black(15), 1));
    for (int row = first; row <= last; ++row) {
        // The divider sits on the row's bottom, floored and drawn without antialiasing, which
        // keeps it one sharp pixel.
        const qreal y = std::floor(m_layout.rowTop(row) + m_layout.rowHeight(row));
        painter.drawLine(QPointF(D.left(), y), QPointF(D.right(), y));
    }
    painter.restore();
}

void KPGanttPainter::paintProjectMarks(QPainter &painter, const QRectF &D)
{
    const qreal Hv = m_options.viewSize.height();
    const CalendarDate begin = m_project.projectBeginDate();
    if (begin.isValid()) {
        // A 5-point band ending at the begin date's position, the full height of the view.
        const QRectF mark(m_calendar.positionForDate(begin) - 5, 0, 5, Hv);
        painter.fillRect(mark.intersected(D), black(50));
    }
    const CalendarDate end = m_project.projectEndDate();
    // The end triangle is drawn only when the end date lies after the ruler's start. It points 15
    // points to the right, its tip at mid-height.
    if (end.isValid() && end > m_calendar.rulerViewBeginDate()) {
        const qreal xe = m_calendar.positionForDate(end);
        QPainterPath triangle;
        triangle.moveTo(xe, 0);
        triangle.lineTo(xe, Hv);
        triangle.lineTo(xe + 15, Hv / 2);
        triangle.closeSubpath();
        if (meets(triangle.boundingRect(), D)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(black(50));
            painter.drawPath(triangle);
        }
    }
}

void KPGanttPainter::paintYearLines(QPainter &painter, const QRectF &D)
{
    if (m_options.rulerViewMode != RulerMode::OneYear)
        return;
    const qreal width = m_options.viewSize.width();
    for (int i = 1; i <= 11; ++i) {
        // Eleven dashed lines split the width into twelfths. Example: a width of 1200 puts them at
        // x = 100, 200, …, 1100. Each is tested against the area with a 1-point allowance.
        const qreal x = i * width / 12;
        if (D.left() <= x + 1 && x - 1 <= D.right())
            fillDashedVerticalLine(painter, x, D.top(), D.bottom());
    }
}

// The dashed line of every day and the non-working days' shading, only over
// the columns being drawn.
void KPGanttPainter::paintDayGrid(QPainter &painter, const QRectF &D, bool lines, bool shading)
{
    // The negated test also returns when m_ppd is NaN. Day lines are drawn only above 10 points
    // per day.
    if (!(m_ppd > 10.0f))
        return;
    const qreal Hv = m_options.viewSize.height();
    // Read once per paint, not once per tile.
    if (!m_workingDays)
        m_workingDays.emplace(m_calendar.workingDays());
    const KPWorkingDays &working = *m_workingDays;
    const CalendarDate left = m_calendar.dateForPosition(float(D.left()));
    // The walk starts a day before the leftmost date, so the first next is that date and its
    // shading is covered too.
    const CalendarDate first = CalendarDate::fromParts(left.year(), left.month(), left.day() - 1, 0,
                                                       0, 0, left.timeZone());
    const CalendarDate last = m_calendar.dateForPosition(float(D.right()));
    // Example: the default alpha 0.2 gives 0.2 * 255 + 0.5 = 51.5, truncated to 51.
    const QColor shade(0, 0, 0, qBound(0, int(closedDaysAlpha() * 255 + 0.5), 255));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    CalendarDate d = first;
    // guard caps the walk at 100000 days, whatever the two dates are.
    for (int guard = 0; d <= last && guard < 100000; ++guard) {
        const qreal x = m_calendar.positionForDate(d);
        // The line's column, when it lies in the area: a line on the
        // area's edge belongs to it, so that any split of the chart into
        // areas paints the same picture.
        const qreal column = std::floor(x);
        if (lines && column + 1 > D.left() && column < D.right())
            fillDashedVerticalLine(painter, x, D.top(), D.bottom());
        const CalendarDate next = d.addDays(1);
        // The day after d is shaded, one day (m_ppd) wide from its own position, when the
        // working-day calendar marks it closed.
        if (shading && !working.isWorkingDay(next.localDayNumber())) {
            const QRectF closed(m_calendar.positionForDate(next), 0, m_ppd, Hv);
            if (meets(closed, D))
                painter.fillRect(m_options.isPrinting ? closed : closed.intersected(D), shade);
        }
        d = next;
    }
    painter.restore();
}

double KPGanttPainter::closedDaysAlpha() const
{
    // Read from the preferences once per painter; without a stored value, closed days use an alpha
    // of 0.2.
    if (!m_closedDaysAlpha)
        m_closedDaysAlpha = m_prefs && m_prefs->contains(QStringLiteral("no working days color"))
                                ? m_prefs->doubleForKey(QStringLiteral("no working days color"))
                                : 0.2;
    return *m_closedDaysAlpha;
}

// What lies under the tasks and moves only with the scale, the range, the
// rows and the preferences.
void KPGanttPainter::paintStaticLayers(QPainter &painter, const QRectF &D, const QColor &background)
{
    paintBackground(painter, D, background);
    paintSelectedRow(painter, D);
    paintDividers(painter, D);
    paintProjectMarks(painter, D);
    paintYearLines(painter, D);
    paintDayGrid(painter, D, true, !m_options.closedDaysUp);
}

KPGanttBackdropKey KPGanttPainter::backdropKey(const QColor &background) const
{
    // The key holds every input of paintStaticLayers, so backdrop tiles are reused only while the
    // picture they hold would be the same.
    KPGanttBackdropKey key;
    key.viewSize = m_options.viewSize;
    key.pixelsPerDay = m_ppd;
    key.rulerBegin = m_calendar.rulerViewBeginDate();
    key.activeDays = m_calendar.activeDays();
    key.closedDays = m_calendar.closedDays();
    key.closedDaysAlpha = closedDaysAlpha();
    key.background = background.rgba();
    key.projectBegin = m_project.projectBeginDate();
    key.projectEnd = m_project.projectEndDate();
    key.rulerViewMode = m_options.rulerViewMode;
    key.shading = !m_options.closedDaysUp;
    key.dividers = m_options.displayDivider;
    key.selectedRow = m_options.selectedRow;
    // Row tops matter only to the dividers and to the selected row. rowCount + 1 entries include
    // the bottom of the last row.
    if (key.dividers || key.selectedRow >= 0) {
        key.rowTops.reserve(m_layout.rowCount() + 1);
        for (int row = 0; row <= m_layout.rowCount(); ++row)
            key.rowTops.append(m_layout.rowTop(row));
    }
    return key;
}

void KPGanttPainter::paintGantt(QPainter &painter, const QRectF &D)
{
    const QColor background = toQColor(m_project.projectColor(), Qt::white);
    // Tiles are exact copies only over an opaque background.
    const bool fromTiles =
        m_options.backdrop && !m_options.noColor && !m_options.isPrinting &&
        background.alpha() == 255 &&
        m_options.backdrop->paint(painter, D, backdropKey(background),
                                  [this, &background](QPainter &tile, const QRectF &area) {
                                      paintStaticLayers(tile, area, background);
                                  });
    if (!fromTiles)
        paintStaticLayers(painter, D, background);
    paintItems(painter, D);
    // Without resources, links go under the closed-day shading when that shading is drawn on top.
    // Otherwise the shading goes under links and summaries. Either way the second day-grid pass
    // draws shading only, no lines.
    if (m_layout.options().drawingMode == KPGanttLayout::WithoutRessources) {
        paintLinks(painter, D);
        if (m_options.closedDaysUp)
            paintDayGrid(painter, D, false, true);
    } else {
        if (m_options.closedDaysUp)
            paintDayGrid(painter, D, false, true);
        paintLinks(painter, D);
        paintSummaries(painter, D);
    }
    paintRubberBands(painter);
    paintIcons(painter);
}

void KPGanttPainter::paintDayView(QPainter &painter, const QRectF &D)
{
    // W is the full width and L the day column's width. The column keeps the project colour,
    // everything right of L is white, and a black line separates the two.
    const qreal W = m_options.enclosingSize.width();
    const qreal Hc = std::max(m_options.enclosingSize.height(), m_options.viewSize.height());
    const qreal L = m_layout.options().dayColumnWidth;
    // The column takes the project's colour down to the bottom of the area
    // (below the rows too, where nothing else would paint).
    if (!m_options.noColor)
        painter.fillRect(
            QRectF(D.x(), D.y(), W, std::max<qreal>(m_layout.totalHeight(), D.height())),
            toQColor(m_project.projectColor(), Qt::white));
    else
        painter.fillRect(D, Qt::white);
    painter.fillRect(QRectF(L, 0, W - L, Hc), Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(L, 0), QPointF(L, Hc));
    paintItems(painter, D);
    paintIcons(painter);
}

void KPGanttPainter::paintRessourcesView(QPainter &painter, const QRectF &D)
{
    const QColor background =
        toQColor(m_prefs ? m_prefs->colorForKey(QStringLiteral("KPRessourcesViewBackgroundColor"))
                         : std::nullopt,
                 Qt::green);
    paintBackground(painter, D, background);
    const int row = m_options.selectedRow;
    if (row >= 0) {
        const float H = m_options.loadRowHeight;
        // Load rows all share loadRowHeight, so row n starts at n * H; the 1-point gap keeps the
        // row boundary visible.
        painter.fillRect(QRectF(D.x(), row * H, D.width(), H - 1), gray());
    }
    paintLoadBars(painter, D);
    paintDayGrid(painter, D, true, true);
}

void KPGanttPainter::paintLoadBars(QPainter &painter, const QRectF &D)
{
    if (!m_options.loadGeometry)
        return;
    const auto color = [this](const char *key, Qt::GlobalColor fallback) {
        return toQColor(m_prefs ? m_prefs->colorForKey(QString::fromLatin1(key)) : std::nullopt,
                        fallback);
    };
    const QColor colors[] = {color("KPBusyRessourceColor", Qt::magenta),
                             color("KPVeryBusyRessourceColor", Qt::red),
                             color("KPTooBusyRessourceColor", Qt::black)};
    painter.save();
    // Day blocks meet edge to edge: no seams between them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const KPLoadGeometry::Bar &bar : m_options.loadGeometry->bars()) {
        if (!meets(bar.bounds, D))
            continue;
        // The bar's busy level indexes the three colours in order: busy, very busy, too busy.
        const QColor &fill = colors[int(bar.busy)];
        for (const QRectF &day : bar.days)
            painter.fillRect(day, fill);
    }
    painter.restore();
}

void KPGanttPainter::paintItems(QPainter &painter, const QRectF &D)
{
    // Resource names printed after bars can reach past the bar, so those items count as reaching
    // the area's right edge.
    const bool namesAfterBars =
        m_layout.options().drawingMode == KPGanttLayout::WithoutRessources &&
        m_options.displayRessourcesDetails;
    // Printing walks every row. On screen, only the rows within a bar margin of the area are
    // walked.
    const auto [first, last] =
        m_options.isPrinting
            ? std::pair<int, int>{0, m_layout.rowCount() - 1}
            : m_layout.rowsBetween(float(D.top() - kBarMargin), float(D.bottom() + kBarMargin));
    const QList<KPGanttLayout::Item> &items = m_layout.items();
    for (int row = first; row <= last; ++row) {
        for (int index : m_layout.itemsOfRow(row)) {
            const KPGanttLayout::Item &item = items[index];
            QRectF reach =
                toQRect(item.rect).adjusted(-kBarMargin, -kBarMargin, kBarMargin, kBarMargin);
            // Resource names run to the right of the bar.
            if (namesAfterBars)
                reach.setRight(std::max(reach.right(), D.right()));
            if (!meets(reach, D))
                continue;
            switch (item.kind) {
            case KPGanttLayout::ItemKind::Bar:
                paintBar(painter, item);
                break;
            case KPGanttLayout::ItemKind::Process:
                paintProcess(painter, item);
                break;
            case KPGanttLayout::ItemKind::Milestone:
                paintMilestone(painter, item);
                break;
            case KPGanttLayout::ItemKind::Summary:
                // Summaries are painted later, by paintSummaries(), above the links.
                break;
            }
        }
    }
}

void KPGanttPainter::paintBar(QPainter &painter, const KPGanttLayout::Item &item)
{
    const KPTask &task = *item.task;
    const KPRect &B = item.rect;
    const QRectF r = toQRect(B);
    const bool byRessource = m_layout.options().drawingMode == KPGanttLayout::ByRessource;
    const bool dayView = m_layout.options().viewPerDays;
    QPainterPath P;
    // Bars are plain rectangles in the by-resource view at 4 points per day or less; otherwise
    // they have 5-point rounded corners.
    if (byRessource && m_ppd <= 4.0f && !dayView)
        P.addRect(r);
    else
        P = KPBezierPath::roundRect(r, 5);

    painter.setBrush(Qt::NoBrush);
    const std::optional<KPActionStyle> style = m_styles.actionStyle(task.taskStyle());
    // Without an action style, the bar is filled with its own colour or the preference colour, or
    // only outlined in grey in no-colour mode. The black outline for selection and the red outline
    // for the critical path are stroked over it, red last.
    if (!style) {
        if (!m_options.noColor) {
            painter.fillPath(P, toQColor(task.taskColor(), m_taskColor));
        } else {
            painter.strokePath(P, QPen(black(30), 1));
        }
        if (task.isSelected())
            painter.strokePath(P, QPen(Qt::black, 1));
        if (task.isPartOfCriticalPath())
            painter.strokePath(P, QPen(Qt::red, 1));
    } else {
        if (style->border > 0 || task.isSelected()) {
            // Example: a style border of 1 on a selected bar strokes 3 points wide, red when the
            // task is on the critical path.
            const qreal width = style->border + (task.isSelected() ? 2 : 0);
            const QColor color =
                task.isPartOfCriticalPath() ? QColor(Qt::red) : toQColor(style->borderColor);
            painter.strokePath(P, QPen(color, width));
        }
        if (style->content)
            painter.fillPath(P, toQColor(style->contentColor));
    }
    // A 3-point white outline marks the bar a link is being dragged onto, and the bar a link is
    // being drawn from.
    if ((m_options.linkTarget && m_options.linkTarget.get() == &task) || task.isMakingDependency())
        painter.strokePath(P, QPen(Qt::white, 3));

    const qreal x = B.x;
    const qreal y = B.y;
    const qreal w = B.width;
    const qreal h = B.height;
    // Link anchors.
    if (w > 20) {
        // The anchor radius is a fifth of the bar's height, at most 4. Example: h = 15 gives
        // radius 3 with a 2-point pen; h = 22 gives radius 4 with a 3-point pen.
        const int q = std::min(4, int(h / 5));
        const qreal lineWidth = q - 1;
        painter.setPen(QPen(black(30), lineWidth > 0 ? lineWidth : 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(x + 5, y + h / 2), q, q);
        painter.drawEllipse(QPointF(x + w - 5, y + h / 2), q, q);
    }
    // The lock sits 21 points before the bar's end; a bar narrower than that
    // keeps it at its start rather than over its neighbour on the left.
    if (task.isLocked())
        m_icons.append({QPointF(std::max(x, x + w - 21), y + 2), &KPChartIcons::lockImage()});

    // Completion.
    const int c = task.taskCompletion();
    if (c > 0 && task.taskBeginDate().isValid() && task.taskEndDate().isValid()) {
        // n counts the calendar days the task spans, inclusive. done is the completed share of
        // their width. Example: 4 days at 20 points per day and 50% gives 40 points.
        const qint64 n = qint64(task.taskBeginDate().secsTo(task.taskEndDate()) / 86400) + 1;
        const qreal done = qreal(c) * (qreal(n) * m_ppd) / 100.0;
        const CalendarDate rulerBegin = m_calendar.rulerViewBeginDate();
        // m is the number of whole days from the task's begin to the ruler's start, plus one. It
        // is positive only when the task starts at least a day before the ruler, as the cast
        // truncates toward zero.
        qint64 m = rulerBegin.isValid()
                       ? qint64(double(task.taskBeginDate().secsTo(rulerBegin)) / 86400.0 + 1.0)
                       : 0;
        if (dayView) {
            painter.fillRect(QRectF(x, y + 4, std::min(done, w), h - 8), black(20));
        } else if (m > 0) {
            m -= 1;
            const qreal v = std::max<qreal>(0, done - qreal(m) * m_ppd);
            // The bar is cut at the ruler's start, so the hidden days are taken off the done width
            // and the grey is drawn from x = 0. Example: m = 4 becomes 3 hidden days, and 3 *
            // m_ppd is subtracted.
            painter.fillRect(QRectF(0, y + 4, v, h - 8), black(20));
        } else {
            painter.fillRect(QRectF(x, y + 4, done, h - 8), black(20));
        }
    }

    const QStringList &files = task.taskAttachedFiles();
    // The attachment icon needs a bar wider than 54 points; one file and several files use
    // different images.
    if (w > 54 && !files.isEmpty())
        m_icons.append({QPointF(x + 10, y + 2), files.size() == 1
                                                    ? &KPChartIcons::singleAttachedDocs()
                                                    : &KPChartIcons::multipleAttachedDocs()});

    if (byRessource) {
        const QString name = task.taskName();
        // Without room for a name there is nothing to measure.
        const qreal room = files.isEmpty() ? w - 18 : w - 29;
        if (!name.isEmpty() && room > 0) {
            const KPTextAttributes attributes = task.taskNameAttributes();
            // The font and its metrics are rebuilt only when this task's font attributes differ
            // from the last name measured.
            if (!m_nameFont || m_nameFont->first != attributes.font) {
                const QFont font = fontOf(attributes.font);
                m_nameFont.emplace(attributes.font, font);
                m_nameMetrics.emplace(font);
            }
            const QFont &font = m_nameFont->second;
            const qreal textWidth = m_nameMetrics->horizontalAdvance(name);
            Qt::Alignment align = Qt::AlignTop;
            switch (attributes.alignment) {
            case KPTextAlignment::Left:
            case KPTextAlignment::Natural:
            case KPTextAlignment::Justified:
                align |= Qt::AlignLeft;
                break;
            case KPTextAlignment::Right:
                align |= Qt::AlignRight;
                break;
            case KPTextAlignment::Center:
                align |= Qt::AlignHCenter;
                break;
            }
            QRectF textRect;
            // The name is drawn only if it fits the free room; otherwise textRect stays null and
            // the bar shows no name.
            if (files.isEmpty() && textWidth < w - 18)
                textRect = QRectF(x, y + 3, w, h);
            else if (!files.isEmpty() && textWidth < w - 29)
                textRect = QRectF(x + 5.5, y + 3, w, h);
            if (!textRect.isNull()) {
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(textRect, align, name);
            }
        }
    } else if (m_options.displayRessourcesDetails && !task.taskRessources().isEmpty()) {
        const CalendarDate rulerBegin = m_calendar.rulerViewBeginDate();
        // Names are shown for every task in the All period; otherwise only for tasks ending after
        // the ruler's start.
        if (m_options.displayPeriod == DisplayPeriod::All ||
            (task.taskEndDate().isValid() && task.taskEndDate() > rulerBegin)) {
            QString text;
            const KPRessourceList &records = task.taskRessources();
            // At most three names, comma-separated, then "...". Example: five resources give
            // "A,B,C...". A null record adds an empty name.
            for (int i = 0; i < int(records.size()); ++i) {
                if (i > 0)
                    text += u',';
                text += records[i] ? records[i]->name() : QString();
                if (i == 2) {
                    text += QStringLiteral("...");
                    break;
                }
            }
            painter.setFont(systemFont(12));
            painter.setPen(Qt::black);
            // The names start 5 points past the bar's end; the wide rectangle lets them run as far
            // right as needed.
            painter.drawText(QRectF(x + w + 5, y, 10000, h + 4), Qt::AlignLeft | Qt::AlignTop,
                             text);
        }
    }
}

void KPGanttPainter::paintProcess(QPainter &painter, const KPGanttLayout::Item &item)
{
    const KPRect &B = item.rect;
    const qreal R = m_layout.options().rowHeight;
    const qreal T = B.y;
    // Bt is the row's last pixel row. The shape is a band from T + 2 to T + 5 across the item,
    // with legs down to Bt - 10 at both ends and inner corners set in by half a day.
    const qreal Bt = T + R - 1;
    const qreal x0 = B.x;
    const qreal x1 = B.x + B.width;
    const qreal half = m_ppd / 2.0;
    QPainterPath path;
    path.moveTo(x0, T + 2);
    path.lineTo(x1, T + 2);
    path.lineTo(x1, Bt - 10);
    path.lineTo(x1 - half, T + 5);
    path.lineTo(x0 + half, T + 5);
    path.lineTo(x0, Bt - 10);
    path.closeSubpath();
    const QColor color = item.task->isSelected() ? darkGray() : QColor(Qt::black);
    painter.setPen(QPen(color, 1));
    painter.setBrush(color);
    painter.drawPath(path);
}

void KPGanttPainter::paintMilestone(QPainter &painter, const KPGanttLayout::Item &item)
{
    const KPTask &task = *item.task;
    painter.setPen(QPen(Qt::black, task.isSelected() ? 2 : 1));
    // The milestone uses its task colour, falling back to the milestone preference colour;
    // selection thickens the outline to 2.
    painter.setBrush(toQColor(task.taskColor(), m_milestoneColor));
    painter.drawEllipse(toQRect(item.rect));
}

void KPGanttPainter::paintSummaries(QPainter &painter, const QRectF &D)
{
    if (m_layout.summaries().isEmpty())
        return;
    // In no-colour mode summaries use the grid colour; otherwise the "global task color"
    // preference, falling back to grey.
    const QColor fill =
        m_options.noColor
            ? grid()
            : toQColor(m_prefs ? m_prefs->colorForKey(QStringLiteral("global task color"))
                               : std::nullopt,
                       gray());
    const qreal R = m_layout.options().rowHeight;
    for (int index : m_layout.summaries()) {
        const KPGanttLayout::Item &item = m_layout.items()[index];
        const QRectF r = toQRect(item.rect);
        if (!meets(r.adjusted(-2, -2, 2, 2), D))
            continue;
        painter.fillPath(KPBezierPath::roundRect(r, 5), fill);
        const QString text = QStringLiteral("%1 %2").arg(item.task->tasksCount()).arg(tasksWord());
        const QFont font = fontOf(item.task->taskNameAttributes().font);
        // The "N tasks" label is drawn only if it fits inside the summary, with 2 points to spare.
        if (QFontMetricsF(font).horizontalAdvance(text) < r.width() - 2) {
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(r.x(), r.y() + 3, r.width(), R - 1),
                             Qt::AlignHCenter | Qt::AlignTop, text);
        }
    }
}

void KPGanttPainter::paintLinks(QPainter &painter, const QRectF &D)
{
    const QList<KPGanttLayout::Link> &links = m_layout.links();
    // The index is used only on screen and once built. Printing, or an unbuilt index, tests every
    // link's bounds and flattens its path on every paint.
    const KPGanttLinkIndex *index = m_options.isPrinting ? nullptr : m_options.linkIndex;
    if (index && index->isBuilt()) {
        // linksMeeting returns ascending indices, so links overlap in the same order as in the
        // unindexed loop.
        for (int i : index->linksMeeting(D))
            paintLink(painter, links[i], index->polylines(i), D);
        return;
    }
    for (const KPGanttLayout::Link &link : links) {
        if (meets(toQRect(link.bounds), D))
            paintLink(painter, link, KPGanttLinkIndex::polylinesOf(link.path), D);
    }
}

void KPGanttPainter::paintLink(QPainter &painter, const KPGanttLayout::Link &link,
                               const QList<QPolygonF> &polylines, const QRectF &D)
{
    // The grid cells give only candidates, so the link's own bounds are still checked against the
    // area.
    if (!meets(toQRect(link.bounds), D))
        return;
    const KPDependency &dependency = *link.dependency;
    QColor color;
    if (link.style)
        color = dependency.isPartOfCriticalPath() ? QColor(Qt::red) : toQColor(link.style->color);
    else
        color = dependency.isPartOfCriticalPath() ? QColor(Qt::red) : QColor(Qt::black);
    const bool dashed = link.style && link.style->dashed;
    QPen pen(color, std::max<qreal>(link.lineWidth, 0));
    // Flat caps and miter joins keep dash ends and corners exactly where the polyline puts them.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setBrush(Qt::NoBrush);
    // The clip is widened by the line width plus 2, for example 5 for a width of 3. Strokes that
    // cross the area's edge then still cover the pixels just inside it.
    const qreal margin = std::max<qreal>(link.lineWidth, 1.0) + 2.0;
    // When printing, the clip is the link's own widened bounds, so the whole link is stroked.
    const QRectF clip = m_options.isPrinting
                            ? toQRect(link.bounds).adjusted(-margin, -margin, margin, margin)
                            : D.adjusted(-margin, -margin, margin, margin);
    for (const QPolygonF &line : polylines)
        strokeClipped(painter, line, clip, pen, dashed);
    if (!link.arrow.isEmpty()) {
        QPolygonF head;
        for (const KPPoint &p : link.arrow)
            head << toQPoint(p);
        // The arrowhead is filled with a 1-point outline in the link's colour, but only when its
        // slightly widened bounds meet the area.
        if (meets(head.boundingRect().adjusted(-1, -1, 1, 1), D)) {
            painter.setPen(QPen(color, 1));
            painter.setBrush(color);
            painter.drawPolygon(head);
        }
    }
}

void KPGanttPainter::paintRubberBands(QPainter &painter)
{
    painter.setPen(QPen(Qt::black, 1));
    // Each task that is drawing a link gets a straight black line from its start point to its end
    // point.
    for (const KPTaskPtr &task : m_project.projectTasks()) {
        if (task && task->isMakingDependency())
            painter.drawLine(toQPoint(task->startPoint()), toQPoint(task->endPoint()));
    }
}

// Icons lie on top of everything, as pictures placed over the chart.
void KPGanttPainter::paintIcons(QPainter &painter)
{
    for (const Icon &icon : std::as_const(m_icons))
        painter.drawImage(QRectF(icon.at, QSizeF(11, 14)), *icon.image);
    m_icons.clear();
}

/*
 * Builds and queries a grid index of one layout's links, so that painting tests only the links
 * near the exposed area. build() copies each link's path and puts each straight segment only into
 * the cells its widened segment actually crosses (tested with clipSegment). Curves and arrowheads
 * go into every cell of their widened bounds. polylines() flattens a path on its first request and
 * caches it. linksMeeting() gathers the links from the cells covering an area and lists each link
 * once by stamping it with the query number. build() must run first: it sizes the caches that
 * polylines() and linksMeeting() index.
 */
#include "gantt/kpganttlinkindex.h"

#include "ganttlayout/kpganttlayout.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

QPointF toQPoint(const KPPoint &p)
{
    return QPointF(p.x, p.y);
}

} // namespace

// The four (p, q) pairs test the left, right, top and bottom edges. Example: a = (0,0), b =
// (10,0), r from x 2 to 5 and y -1 to 1 gives lo = 0.2 from the left edge and hi = 0.5 from the
// right. The vertical pairs have p = 0 and q ≥ 0, so they are skipped, and the result is [0.2,
// 0.5].
bool KPGanttLinkIndex::clipSegment(const QPointF &a, const QPointF &b, const QRectF &r, qreal *t0,
                                   qreal *t1)
{
    qreal lo = 0.0;
    qreal hi = 1.0;
    const qreal dx = b.x() - a.x();
    const qreal dy = b.y() - a.y();
    const qreal p[4] = {-dx, dx, -dy, dy};
    const qreal q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to this edge is either wholly outside it (q < 0, no overlap) or not
        // limited by it at all.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const qreal t = q[i] / p[i];
        // A negative p means the segment enters across this edge, which raises the start; a
        // positive p means it leaves, which lowers the end.
        if (p[i] < 0.0)
            lo = std::max(lo, t);
        else
            hi = std::min(hi, t);
        if (lo > hi)
            return false;
    }
    *t0 = lo;
    *t1 = hi;
    return true;
}

QList<QPolygonF> KPGanttLinkIndex::polylinesOf(const KPLinkPath &path)
{
    QList<QPolygonF> lines;
    for (const KPPathSegment &segment : path.segments()) {
        QPolygonF line;
        if (segment.kind == KPPathSegment::Line) {
            line << toQPoint(segment.from) << toQPoint(segment.to);
        } else {
            const QPointF p0 = toQPoint(segment.from);
            const QPointF c1 = toQPoint(segment.control1);
            const QPointF c2 = toQPoint(segment.control2);
            const QPointF p1 = toQPoint(segment.to);
            const qreal hull =
                QLineF(p0, c1).length() + QLineF(c1, c2).length() + QLineF(c2, p1).length();
            // About one step per 6 points of control hull. Example: a hull of 120 gives 20 steps;
            // hulls under 48 still get 8 steps, and very long ones stop at 512.
            const int steps = std::clamp(int(hull / 6.0), 8, 512);
            for (int i = 0; i <= steps; ++i) {
                const qreal t = qreal(i) / steps;
                const qreal u = 1.0 - t;
                // The cubic Bézier in Bernstein form; i = 0 and i = steps land exactly on the
                // curve's two end points.
                line << u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p1;
            }
        }
        lines.append(line);
    }
    return lines;
}

// Example: a width of 3 reaches 1.5 + 2 = 3.5; any width under 1 counts as 1 and reaches 2.5.
qreal KPGanttLinkIndex::reachOf(float lineWidth)
{
    // Half the pen, a pixel of antialiasing, and room for rounding.
    return std::max<qreal>(lineWidth, 1.0) / 2.0 + 2.0;
}

void KPGanttLinkIndex::clear()
{
    m_built = false;
    m_cells.clear();
    m_paths.clear();
    m_polylines.clear();
    m_flattened.clear();
    m_seen.clear();
}

void KPGanttLinkIndex::insert(int link, const QRectF &reach, const QPointF *a, const QPointF *b,
                              qreal margin)
{
    // floor rather than int truncation keeps negative coordinates in the right cell: x = -10 falls
    // in cell -1, not 0.
    const int x0 = int(std::floor(reach.left() / kCellSize));
    const int x1 = int(std::floor(reach.right() / kCellSize));
    const int y0 = int(std::floor(reach.top() / kCellSize));
    const int y1 = int(std::floor(reach.bottom() / kCellSize));
    for (int cy = y0; cy <= y1; ++cy) {
        for (int cx = x0; cx <= x1; ++cx) {
            if (a) {
                // Only the cells the segment passes near.
                const QRectF cell(cx * kCellSize - margin, cy * kCellSize - margin,
                                  kCellSize + 2 * margin, kCellSize + 2 * margin);
                qreal t0 = 0.0;
                qreal t1 = 1.0;
                if (!clipSegment(*a, *b, cell, &t0, &t1))
                    continue;
            }
            // operator[] creates the cell's list the first time a link lands there.
            QList<int> &list = m_cells[QPoint(cx, cy)];
            // A link's cells are filled one link at a time.
            if (list.isEmpty() || list.last() != link)
                list.append(link);
        }
    }
}

void KPGanttLinkIndex::build(const KPGanttLayout &layout)
{
    clear();
    const QList<KPGanttLayout::Link> &links = layout.links();
    // The index into m_paths is the link's index in layout.links(), and the lazy caches use the
    // same numbering.
    m_paths.reserve(links.size());
    for (int i = 0; i < int(links.size()); ++i) {
        const KPGanttLayout::Link &link = links[i];
        m_paths.append(link.path);
        const qreal margin = reachOf(link.lineWidth);
        for (const KPPathSegment &segment : link.path.segments()) {
            const QPointF from = toQPoint(segment.from);
            const QPointF to = toQPoint(segment.to);
            if (segment.kind == KPPathSegment::Line) {
                // normalized() because a segment may run right to left or bottom to top.
                const QRectF reach =
                    QRectF(from, to).normalized().adjusted(-margin, -margin, margin, margin);
                insert(i, reach, &from, &to, margin);
                continue;
            }
            // A curve, and its flattened polyline, lie within the hull of
            // its control points: its cells are those of their bounds,
            // found without walking the polyline.
            QPolygonF hull;
            hull << from << toQPoint(segment.control1) << toQPoint(segment.control2) << to;
            insert(i, hull.boundingRect().adjusted(-margin, -margin, margin, margin), nullptr,
                   nullptr, 0);
        }
        if (!link.arrow.isEmpty()) {
            QPolygonF head;
            for (const KPPoint &p : link.arrow)
                head << toQPoint(p);
            // The arrowhead is filled with a 1-point pen, so a fixed 2-point margin covers it
            // whatever the line width.
            insert(i, head.boundingRect().adjusted(-2, -2, 2, 2), nullptr, nullptr, 0);
        }
    }
    // Sized only after every link is inserted, one empty slot per link; a link index must stay
    // below links().size() of the layout last built.
    m_polylines = QList<QList<QPolygonF>>(links.size());
    m_flattened.assign(size_t(links.size()), false);
    m_seen.assign(size_t(links.size()), 0);
    // All marks and the counter start at 0, so the first query stamps with 1 and finds nothing
    // marked.
    m_query = 0;
    m_built = true;
}

const QList<QPolygonF> &KPGanttLinkIndex::polylines(int link) const
{
    // Flattening happens on first use only, through mutable members, so a const index can fill its
    // cache while painting.
    if (!m_flattened[size_t(link)]) {
        m_polylines[link] = polylinesOf(m_paths[link]);
        m_flattened[size_t(link)] = true;
    }
    return m_polylines[link];
}

QList<int> KPGanttLinkIndex::linksMeeting(const QRectF &area) const
{
    QList<int> found;
    if (!m_built || area.isEmpty())
        return found;
    // When the counter wraps back to 0, all marks are reset and counting restarts at 1. Otherwise
    // a mark left by an old query could match the new number and hide a link.
    if (++m_query == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    const int x0 = int(std::floor(area.left() / kCellSize));
    const int x1 = int(std::floor(area.right() / kCellSize));
    const int y0 = int(std::floor(area.top() / kCellSize));
    const int y1 = int(std::floor(area.bottom() / kCellSize));
    for (int cy = y0; cy <= y1; ++cy) {
        for (int cx = x0; cx <= x1; ++cx) {
            const auto it = m_cells.constFind(QPoint(cx, cy));
            if (it == m_cells.constEnd())
                continue;
            for (int link : *it) {
                if (m_seen[size_t(link)] != m_query) {
                    m_seen[size_t(link)] = m_query;
                    found.append(link);
                }
            }
        }
    }
    // Cells are visited row by row, so links come out of order; sorting restores ascending index,
    // which is the drawing order.
    std::sort(found.begin(), found.end());
    return found;
}

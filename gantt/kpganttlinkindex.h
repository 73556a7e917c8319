#pragma once

#include "ganttlayout/kpganttlayoutpath.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPolygonF>
#include <QRectF>

#include <vector>

class KPGanttLayout;

// The links of one layout by area: a grid of square cells, each listing the
// links that may paint inside it, so that a redraw looks only at the links
// near the exposed rectangle instead of testing all of them. A link goes
// into the cells its segments pass through (widened by the reach of its
// pen), not into every cell of its bounding box: long diagonal links are
// common on big plans. The links' paths are kept flattened as they are
// stroked.
class KPGanttLinkIndex
{
public:
    // Indexes the links of the layout, dropping what was there.
    void build(const KPGanttLayout &layout);
    void clear();
    bool isBuilt() const { return m_built; }

    // Indexes into the layout's links() of every link that may paint inside
    // area, ascending (the drawing order). Links left out paint nothing
    // there.
    QList<int> linksMeeting(const QRectF &area) const;
    // A link's path as the polylines that are stroked, flattened at the
    // first paint that meets the link.
    const QList<QPolygonF> &polylines(int link) const;

    // The path as open polylines: one per straight segment, curves
    // flattened.
    static QList<QPolygonF> polylinesOf(const KPLinkPath &path);
    // How far from its path a link of that line width may paint.
    static qreal reachOf(float lineWidth);
    // Liang-Barsky: the stretch [t0, t1] of a-b inside r; false when none.
    static bool clipSegment(const QPointF &a, const QPointF &b, const QRectF &r, qreal *t0,
                            qreal *t1);

private:
    void insert(int link, const QRectF &reach, const QPointF *a, const QPointF *b, qreal margin);

    static constexpr qreal kCellSize = 256.0;
    bool m_built = false;
    QHash<QPoint, QList<int>> m_cells;
    QList<KPLinkPath> m_paths;
    mutable QList<QList<QPolygonF>> m_polylines;
    mutable std::vector<bool> m_flattened;
    // Marks of the last query, one per link, to list each link once.
    mutable std::vector<quint32> m_seen;
    mutable quint32 m_query = 0;
};

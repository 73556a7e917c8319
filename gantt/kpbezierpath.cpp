/*
 * Builds painter paths for bar outlines with rounded corners and for link routes made of line and
 * cubic segments. Both outline builders clamp the radius with held() and trace the same edges from
 * the middle of the bottom edge; leftRoundRect uses square corners on the right. fromLinkPath
 * copies each segment's points from the layout's coordinates into one path.
 */
#include "gantt/kpbezierpath.h"

#include <algorithm>

namespace {

// Clamps q to between 0 and half the smaller side, so arcs on opposite sides meet at most in the
// middle and never overlap. For example, a 40 x 12 rectangle with q 10 gives 6, and a negative q
// gives 0, which draws a plain rectangle.
qreal held(const QRectF &r, qreal q)
{
    return std::max<qreal>(0.0, std::min({q, r.width() / 2, r.height() / 2}));
}

} // namespace

namespace KPBezierPath {

QPainterPath roundRect(const QRectF &r, qreal q)
{
    q = held(r, q);
    QPainterPath path;
    path.moveTo(r.center().x(), r.bottom());
    path.lineTo(r.right() - q, r.bottom());
    // Each arcTo box is a 2q square in its corner, so the quarter circle from 270° to 360° joins
    // the bottom edge to the right edge exactly where the lineTo calls end.
    path.arcTo(QRectF(r.right() - 2 * q, r.bottom() - 2 * q, 2 * q, 2 * q), 270, 90);
    path.lineTo(r.right(), r.top() + q);
    path.arcTo(QRectF(r.right() - 2 * q, r.top(), 2 * q, 2 * q), 0, 90);
    path.lineTo(r.left() + q, r.top());
    path.arcTo(QRectF(r.left(), r.top(), 2 * q, 2 * q), 90, 90);
    path.lineTo(r.left(), r.bottom() - q);
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * q, 2 * q, 2 * q), 180, 90);
    path.closeSubpath();
    return path;
}

QPainterPath leftRoundRect(const QRectF &r, qreal q)
{
    q = held(r, q);
    QPainterPath path;
    path.moveTo(r.center().x(), r.bottom());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.left() + q, r.top());
    path.arcTo(QRectF(r.left(), r.top(), 2 * q, 2 * q), 90, 90);
    path.lineTo(r.left(), r.bottom() - q);
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * q, 2 * q, 2 * q), 180, 90);
    path.closeSubpath();
    return path;
}

QPainterPath fromLinkPath(const KPLinkPath &link)
{
    QPainterPath path;
    for (const KPPathSegment &segment : link.segments()) {
        const QPointF from(segment.from.x, segment.from.y);
        // A new subpath starts when the previous segment did not end where this one begins, and
        // before every straight piece, so a line segment is never joined to its neighbours in one
        // stroke.
        if (path.isEmpty() || path.currentPosition() != from || segment.kind == KPPathSegment::Line)
            path.moveTo(from);
        if (segment.kind == KPPathSegment::Line)
            path.lineTo(segment.to.x, segment.to.y);
        else
            path.cubicTo(segment.control1.x, segment.control1.y, segment.control2.x,
                         segment.control2.y, segment.to.x, segment.to.y);
    }
    return path;
}

} // namespace KPBezierPath

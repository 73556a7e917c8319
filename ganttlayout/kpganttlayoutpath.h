#pragma once

#include "model/kpgeometry.h"

#include <QList>

// The geometry of a link as the chart strokes it: straight segments and
// cubic curves in chart coordinates, its arrow head, and the hit test that
// says whether a point lies on it.
struct KPPathSegment
{
    enum Kind
    {
        Line,
        Cubic
    };
    Kind kind = Line;
    KPPoint from;
    KPPoint control1; // cubic only
    KPPoint control2; // cubic only
    KPPoint to;
};

class KPLinkPath
{
public:
    KPLinkPath() = default;

    // The path of a link from s to e by its style's direction: 0 the straight
    // line, 1 one S-curve with control points 25 points either side of the
    // middle, 2 three segments at right angles; any other value, no path.
    static KPLinkPath forDirection(int direction, const KPPoint &s, const KPPoint &e);
    static KPLinkPath straight(const KPPoint &s, const KPPoint &e);

    void addLine(const KPPoint &from, const KPPoint &to);
    void addCubic(const KPPoint &from, const KPPoint &c1, const KPPoint &c2, const KPPoint &to);

    bool isEmpty() const { return m_segments.isEmpty(); }
    const QList<KPPathSegment> &segments() const { return m_segments; }
    // Bounds of the points (control points included).
    KPRect bounds() const;
    float length() const;

    // The arrow head at the path's end: the last `length` points of the path,
    // measured along it back from the end, and two copies of that piece
    // rotated about the end by +angle and -angle, joined into one closed
    // outline (first copy out to the end, second back). Empty for an empty
    // path.
    QList<KPPoint> arrowHead(float length = 15.0f, float angleDegrees = 15.0f) const;

    // Whether p lies within lineWidth of a segment of the path.
    bool intersectsPoint(const KPPoint &p, float lineWidth) const;
    static bool lineIntersectsPoint(const KPPoint &a, const KPPoint &b, const KPPoint &p,
                                    float lineWidth);
    static bool curveIntersectsPoint(const KPPoint &p0, const KPPoint &c1, const KPPoint &c2,
                                     const KPPoint &p1, const KPPoint &p, float lineWidth);
    // The point of the cubic segment nearest to p, found from the roots of
    // the fifth-degree polynomial (B(t) - p) . B'(t) by recursive Bezier
    // subdivision; `t` receives its parameter.
    static KPPoint nearestPointOnCurve(const KPPoint &p0, const KPPoint &c1, const KPPoint &c2,
                                       const KPPoint &p1, const KPPoint &p, double *t = nullptr);

    // The piece of the path within `length` of its end, as a polyline ending
    // at the end point (curves flattened).
    QList<KPPoint> tail(float length) const;

private:
    QList<KPPathSegment> m_segments;
};

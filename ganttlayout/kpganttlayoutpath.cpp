/*
 * Builds link paths as lists of line and cubic segments and answers geometric questions about
 * them. The work is done in double precision, and results go back to float points only at the end.
 * Length and the arrow-head tail work on a polyline made by flatten, while the hit test works on
 * the exact segments. For a cubic, the hit test uses a root finder to get the nearest point. That
 * finder treats (B(t) - p) . B'(t) as a degree-5 Bezier whose control points have x equal to their
 * parameter, so each x where its control polygon meets y = 0 gives a candidate t.
 */
#include "ganttlayout/kpganttlayoutpath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

struct Vec
{
    double x = 0.0;
    double y = 0.0;
};

Vec vec(const KPPoint &p)
{
    return {double(p.x), double(p.y)};
}

KPPoint point(const Vec &v)
{
    return {float(v.x), float(v.y)};
}

Vec operator-(const Vec &a, const Vec &b)
{
    return {a.x - b.x, a.y - b.y};
}

Vec operator+(const Vec &a, const Vec &b)
{
    return {a.x + b.x, a.y + b.y};
}

Vec operator*(double k, const Vec &a)
{
    return {k * a.x, k * a.y};
}

double dot(const Vec &a, const Vec &b)
{
    return a.x * b.x + a.y * b.y;
}

double distance2(const Vec &a, const Vec &b)
{
    const Vec d = a - b;
    return dot(d, d);
}

// Evaluates the cubic in Bernstein form: t = 0 gives v[0] and t = 1 gives v[3]. t is not clamped
// here.
Vec bezier(const std::array<Vec, 4> &v, double t)
{
    const double u = 1.0 - t;
    return (u * u * u) * v[0] + (3.0 * u * u * t) * v[1] + (3.0 * u * t * t) * v[2] +
           (t * t * t) * v[3];
}

// Cubics are measured and cut on a polyline of this many pieces: at the
// chart's sizes the difference from the true curve is far below a point.
constexpr int kFlattenSteps = 64;

// A line yields its two end points; a cubic yields kFlattenSteps + 1 samples at evenly spaced t,
// so both of its ends are exact.
QList<Vec> flatten(const KPPathSegment &segment)
{
    QList<Vec> points;
    if (segment.kind == KPPathSegment::Line) {
        points << vec(segment.from) << vec(segment.to);
        return points;
    }
    const std::array<Vec, 4> v{vec(segment.from), vec(segment.control1), vec(segment.control2),
                               vec(segment.to)};
    points.reserve(kFlattenSteps + 1);
    for (int i = 0; i <= kFlattenSteps; ++i)
        points << bezier(v, double(i) / kFlattenSteps);
    return points;
}

// Nearest point on a cubic: the roots of the fifth-degree polynomial
// (B(t) - p) . B'(t), written in Bernstein form and found by recursive
// subdivision of its control polygon.
constexpr int kMaxDepth = 64;
constexpr int kDegree = 5;

using Poly5 = std::array<Vec, kDegree + 1>;

// Counts sign changes along the control polygon's y values, with 0 counted as positive. The root
// count in the interval is at most this number, so 0 means no root and 1 means exactly one.
int crossingCount(const Poly5 &w)
{
    int count = 0;
    int sign = w[0].y < 0.0 ? -1 : 1;
    for (int i = 1; i <= kDegree; ++i) {
        const int s = w[i].y < 0.0 ? -1 : 1;
        if (s != sign)
            ++count;
        sign = s;
    }
    return count;
}

// The control polygon is close enough to its chord that the chord's
// x-intercept is the root.
bool flatEnough(const Poly5 &w)
{
    // a, b and c describe the chord line a*x + b*y + c = 0 through the first and last control
    // points. above and below keep the largest and smallest signed values at the interior points,
    // starting from 0 so the chord itself is included.
    const double a = w[0].y - w[kDegree].y;
    const double b = w[kDegree].x - w[0].x;
    const double c = w[0].x * w[kDegree].y - w[kDegree].x * w[0].y;
    double above = 0.0;
    double below = 0.0;
    for (int i = 1; i < kDegree; ++i) {
        const double d = a * w[i].x + b * w[i].y + c;
        above = std::max(above, d);
        below = std::min(below, d);
    }
    // A horizontal chord has no single x-intercept; it is accepted as flat, and chordIntercept
    // then answers the midpoint.
    if (a == 0.0)
        return true;
    // Intercepts with y = 0 of the chord's parallels through the extremes.
    const double i1 = -(c - above) / a;
    const double i2 = -(c - below) / a;
    const double error = std::fabs(i1 - i2) / 2.0;
    // The two intercepts bound where the root can lie. Half their gap must be below 2^-(kMaxDepth
    // + 1), which is half the width of an interval at the deepest subdivision.
    return error < std::ldexp(1.0, -(kMaxDepth + 1));
}

// Returns the x where the first-to-last chord meets y = 0; because x is the parameter, this is the
// root's t. A horizontal chord falls back to the midpoint.
double chordIntercept(const Poly5 &w)
{
    const double dx = w[kDegree].x - w[0].x;
    const double dy = w[kDegree].y - w[0].y;
    if (dy == 0.0)
        return (w[0].x + w[kDegree].x) / 2.0;
    return w[0].x - w[0].y * dx / dy;
}

// Splits the curve with de Casteljau at t = 0.5: row i of tri holds the midpoints of row i - 1.
// left takes each row's first entry and right each row's last, so x still equals the original
// parameter within each half.
void subdivide(const Poly5 &w, Poly5 &left, Poly5 &right)
{
    std::array<std::array<Vec, kDegree + 1>, kDegree + 1> tri{};
    tri[0] = w;
    for (int i = 1; i <= kDegree; ++i) {
        for (int j = 0; j <= kDegree - i; ++j)
            tri[i][j] = 0.5 * (tri[i - 1][j] + tri[i - 1][j + 1]);
    }
    for (int j = 0; j <= kDegree; ++j) {
        left[j] = tri[j][0];
        right[j] = tri[kDegree - j][j];
    }
}

// Recurses into halves until an interval has no crossing, or has one crossing on a flat enough
// polygon. At kMaxDepth the interval's midpoint x is taken, so several roots left in one deep
// interval give a single candidate. Roots come out left to right.
void findRoots(const Poly5 &w, int depth, QList<double> &roots)
{
    switch (crossingCount(w)) {
    case 0:
        return;
    case 1:
        if (depth >= kMaxDepth) {
            roots << (w[0].x + w[kDegree].x) / 2.0;
            return;
        }
        if (flatEnough(w)) {
            roots << chordIntercept(w);
            return;
        }
        break;
    default:
        if (depth >= kMaxDepth) {
            roots << (w[0].x + w[kDegree].x) / 2.0;
            return;
        }
        break;
    }
    Poly5 left;
    Poly5 right;
    subdivide(w, left, right);
    findRoots(left, depth + 1, roots);
    findRoots(right, depth + 1, roots);
}

// A negative sinA rotates the other way, which gives arrowHead its second copy.
Vec rotateAbout(const Vec &p, const Vec &centre, double cosA, double sinA)
{
    const Vec d = p - centre;
    return {centre.x + d.x * cosA - d.y * sinA, centre.y + d.x * sinA + d.y * cosA};
}

} // namespace

KPLinkPath KPLinkPath::straight(const KPPoint &s, const KPPoint &e)
{
    KPLinkPath path;
    path.addLine(s, e);
    return path;
}

KPLinkPath KPLinkPath::forDirection(int direction, const KPPoint &s, const KPPoint &e)
{
    KPLinkPath path;
    // mx is the middle x between s and e. The S-curve's control points sit 25 points either side
    // of it at the start's and end's heights, and the right-angle path turns at it.
    const float mx = s.x + (e.x - s.x) / 2.0f;
    switch (direction) {
    case 0:
        path.addLine(s, e);
        break;
    case 1:
        path.addCubic(s, KPPoint{mx + 25.0f, s.y}, KPPoint{mx - 25.0f, e.y}, e);
        break;
    case 2:
        path.addLine(s, KPPoint{mx, s.y});
        path.addLine(KPPoint{mx, s.y}, KPPoint{mx, e.y});
        path.addLine(KPPoint{mx, e.y}, e);
        break;
    // Unknown directions leave the path empty, so nothing is drawn and no hit test succeeds.
    default:
        break;
    }
    return path;
}

void KPLinkPath::addLine(const KPPoint &from, const KPPoint &to)
{
    KPPathSegment segment;
    segment.kind = KPPathSegment::Line;
    segment.from = from;
    segment.to = to;
    m_segments.append(segment);
}

void KPLinkPath::addCubic(const KPPoint &from, const KPPoint &c1, const KPPoint &c2,
                          const KPPoint &to)
{
    KPPathSegment segment;
    segment.kind = KPPathSegment::Cubic;
    segment.from = from;
    segment.control1 = c1;
    segment.control2 = c2;
    segment.to = to;
    m_segments.append(segment);
}

KPRect KPLinkPath::bounds() const
{
    // Counting control points gives a box that holds the whole curve but can be larger than it.
    if (m_segments.isEmpty())
        return {};
    float minX = std::numeric_limits<float>::max();
    float minY = minX;
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = maxX;
    auto add = [&](const KPPoint &p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    };
    for (const KPPathSegment &segment : m_segments) {
        add(segment.from);
        add(segment.to);
        if (segment.kind == KPPathSegment::Cubic) {
            add(segment.control1);
            add(segment.control2);
        }
    }
    return KPRect{minX, minY, maxX - minX, maxY - minY};
}

// Sums the flattened polylines; for a cubic this chord sum can come out slightly under the true
// arc length.
float KPLinkPath::length() const
{
    double total = 0.0;
    for (const KPPathSegment &segment : m_segments) {
        const QList<Vec> points = flatten(segment);
        for (qsizetype i = 1; i < points.size(); ++i)
            total += std::sqrt(distance2(points[i - 1], points[i]));
    }
    return float(total);
}

QList<KPPoint> KPLinkPath::tail(float length) const
{
    QList<KPPoint> result;
    if (m_segments.isEmpty())
        return result;
    // The whole path as one polyline, then walked back from its end.
    QList<Vec> points;
    // Each later piece drops its first point, which on a connected path repeats the previous
    // piece's end, so joins add no zero-length step.
    for (const KPPathSegment &segment : m_segments) {
        QList<Vec> piece = flatten(segment);
        if (!points.isEmpty())
            piece.removeFirst();
        points += piece;
    }
    QList<Vec> reversed;
    reversed << points.last();
    // Walks back from the end one polyline step at a time. A negative length acts as 0 and leaves
    // only the end point.
    double remaining = std::max(0.0, double(length));
    for (qsizetype i = points.size() - 1; i > 0 && remaining > 0.0; --i) {
        const Vec &a = points[i];
        const Vec &b = points[i - 1];
        const double d = std::sqrt(distance2(a, b));
        // Skipping coincident points keeps d out of the division below.
        if (d <= 0.0)
            continue;
        if (d >= remaining) {
            reversed << a + (remaining / d) * (b - a);
            remaining = 0.0;
            break;
        }
        reversed << b;
        remaining -= d;
    }
    // reversed runs from the end backwards; reading it back gives the points in path order, ending
    // at the end point.
    for (qsizetype i = reversed.size() - 1; i >= 0; --i)
        result << point(reversed[i]);
    return result;
}

QList<KPPoint> KPLinkPath::arrowHead(float length, float angleDegrees) const
{
    QList<KPPoint> outline;
    const QList<KPPoint> piece = tail(length);
    // A one-point tail has no direction, so there is no head. This happens for an empty path, a
    // length of 0 or below, or a path whose points coincide.
    if (piece.size() < 2)
        return outline;
    const Vec end = vec(piece.last());
    const double angle = double(angleDegrees) * std::numbers::pi / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Out along the first copy to the tip, back along the second.
    for (const KPPoint &p : piece)
        outline << point(rotateAbout(vec(p), end, c, s));
    // Starts one before the last point because the end is fixed by both rotations and is already
    // the tip. For example, a two-point tail gives three outline points.
    for (qsizetype i = piece.size() - 2; i >= 0; --i)
        outline << point(rotateAbout(vec(piece[i]), end, c, -s));
    return outline;
}

bool KPLinkPath::lineIntersectsPoint(const KPPoint &a, const KPPoint &b, const KPPoint &p,
                                     float lineWidth)
{
    const Vec va = vec(a);
    const Vec vb = vec(b);
    const Vec vp = vec(p);
    const Vec ab = vb - va;
    const double len2 = dot(ab, ab);
    // A zero-length segment keeps t = 0 and measures to a. Otherwise t is the projection clamped
    // to the segment, so points past an end are measured to that end.
    double t = 0.0;
    if (len2 > 0.0)
        t = std::clamp(dot(vp - va, ab) / len2, 0.0, 1.0);
    const Vec projection = va + t * ab;
    // Squared distances are compared, so lineWidth is the whole allowed distance from the centre
    // line.
    return distance2(vp, projection) <= double(lineWidth) * double(lineWidth);
}

KPPoint KPLinkPath::nearestPointOnCurve(const KPPoint &p0, const KPPoint &c1, const KPPoint &c2,
                                        const KPPoint &p1, const KPPoint &p, double *tOut)
{
    const std::array<Vec, 4> v{vec(p0), vec(c1), vec(c2), vec(p1)};
    const Vec target = vec(p);
    // (B(t) - p) . B'(t) in Bernstein form of degree 5.
    std::array<Vec, 4> c{};
    // c holds the control points of B(t) - p (degree 3) and d those of B'(t) (degree 2).
    for (int i = 0; i <= 3; ++i)
        c[i] = v[i] - target;
    std::array<Vec, 3> d{};
    for (int i = 0; i <= 2; ++i)
        d[i] = 3.0 * (v[i + 1] - v[i]);
    // z[j][i] is C(3,i) * C(2,j) / C(5,i+j), the weight that turns the product of degree-3 term i
    // and degree-2 term j into degree-5 term i + j. For example, z[1][1] = 3 * 2 / 10 = 0.6.
    static constexpr double z[3][4] = {
        {1.0, 0.6, 0.3, 0.1}, {0.4, 0.6, 0.6, 0.4}, {0.1, 0.3, 0.6, 1.0}};
    Poly5 w{};
    // The x of control point k is k / 5, so the x-intercepts of the polygon are parameter values.
    for (int k = 0; k <= kDegree; ++k)
        w[k] = Vec{double(k) / kDegree, 0.0};
    for (int j = 0; j <= 2; ++j) {
        for (int i = 0; i <= 3; ++i)
            w[i + j].y += dot(d[j], c[i]) * z[j][i];
    }
    QList<double> candidates;
    findRoots(w, 0, candidates);
    // The ends are always candidates because the nearest point can be an end where the product has
    // no zero. On equal distances the earlier candidate wins.
    candidates << 0.0 << 1.0;
    double bestT = 0.0;
    double best = std::numeric_limits<double>::max();
    for (double t : candidates) {
        t = std::clamp(t, 0.0, 1.0);
        const double dist = distance2(bezier(v, t), target);
        if (dist < best) {
            best = dist;
            bestT = t;
        }
    }
    if (tOut)
        *tOut = bestT;
    return point(bezier(v, bestT));
}

bool KPLinkPath::curveIntersectsPoint(const KPPoint &p0, const KPPoint &c1, const KPPoint &c2,
                                      const KPPoint &p1, const KPPoint &p, float lineWidth)
{
    // Applies the same full-width rule as lineIntersectsPoint, but measured to the exact nearest
    // point rather than a flattened curve.
    const KPPoint nearest = nearestPointOnCurve(p0, c1, c2, p1, p);
    return distance2(vec(nearest), vec(p)) <= double(lineWidth) * double(lineWidth);
}

bool KPLinkPath::intersectsPoint(const KPPoint &p, float lineWidth) const
{
    // Segments are tested in order and the first hit answers; an empty path never hits.
    for (const KPPathSegment &segment : m_segments) {
        const bool hit = segment.kind == KPPathSegment::Line
                             ? lineIntersectsPoint(segment.from, segment.to, p, lineWidth)
                             : curveIntersectsPoint(segment.from, segment.control1,
                                                    segment.control2, segment.to, p, lineWidth);
        if (hit)
            return true;
    }
    return false;
}

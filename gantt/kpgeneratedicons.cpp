/*
 * Draws the resource icons with QPainter instead of loading them from files. render() splits an
 * index into a glyph (index / kHues) and a hue (index % kHues); the glyph picks one of the shapes
 * built by the helpers in the anonymous namespace, and the hue sets the fill colour.
 * iconForIndex() wraps render(): it encodes each icon as PNG once and keeps it in a cache, so
 * later calls return the stored KPImage.
 */
#include "gantt/kpgeneratedicons.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// Every glyph comes in this many hues, so the hue is the fast-changing part of an index.
constexpr int kHues = 17;

QPolygonF regularPolygon(QPointF centre, double radius, int corners, double startDegrees)
{
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        // Degrees are turned into radians. A start of -90 puts the first corner straight above the
        // centre, because Qt's y axis points down.
        const double angle = (startDegrees + 360.0 * i / corners) * std::numbers::pi / 180.0;
        polygon << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return polygon;
}

QPolygonF star(QPointF centre, double outer, double inner)
{
    QPolygonF polygon;
    for (int i = 0; i < 10; ++i) {
        // Even points sit on the outer radius and odd points on the inner one, 36 degrees apart.
        // This gives five tips, the first one at the top.
        const double r = i % 2 == 0 ? outer : inner;
        const double angle = (-90.0 + 36.0 * i) * std::numbers::pi / 180.0;
        polygon << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    return polygon;
}

QPainterPath person(double s)
{
    QPainterPath path;
    path.addEllipse(QPointF(s * 0.5, s * 0.32), s * 0.16, s * 0.16);
    QPainterPath body;
    body.moveTo(s * 0.16, s * 0.92);
    body.cubicTo(s * 0.16, s * 0.58, s * 0.84, s * 0.58, s * 0.84, s * 0.92);
    body.closeSubpath();
    // The head and body are merged into one outline, so the pen does not stroke the edge where
    // they overlap.
    return path.united(body);
}

} // namespace

QImage KPGeneratedIcons::render(int index)
{
    if (index < 0 || index >= KPRessourceIcons::count)
        return {};
    // Example: index 8 gives glyph 0 (the person) in hue 8. Index 169 gives glyph 9, which falls
    // to the default branch, in hue 16.
    const int glyph = index / kHues;
    const int hue = index % kHues;

    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The hue angle is spread evenly and truncated: hue 8 gives 8 * 360 / 17 = 169 degrees.
    const QColor fill = QColor::fromHsv(hue * 360 / kHues, 150, 225);
    const QColor line = fill.darker(170);
    painter.setPen(QPen(line, 1.5));
    painter.setBrush(fill);

    const double s = size;
    const QPointF centre(s / 2, s / 2);
    const double r = s * 0.42;
    switch (glyph) {
    case 0:
        painter.drawPath(person(s));
        break;
    case 1:
        painter.drawEllipse(centre, r, r);
        break;
    case 2:
        painter.drawRoundedRect(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76), 5, 5);
        break;
    case 3:
        // The triangle is lowered by 6% of the size.
        painter.drawPolygon(regularPolygon(centre + QPointF(0, s * 0.06), r, 3, -90));
        break;
    case 4:
        painter.drawPolygon(regularPolygon(centre, r, 4, -90));
        break;
    case 5:
        painter.drawPolygon(regularPolygon(centre, r, 6, 0));
        break;
    case 6:
        painter.drawPolygon(star(centre, r, r * 0.45));
        break;
    case 7:
        painter.setBrush(Qt::NoBrush);
        // The ring is drawn only by a thick pen, 16% of the size wide, in the fill colour.
        painter.setPen(QPen(fill, s * 0.16));
        painter.drawEllipse(centre, r * 0.78, r * 0.78);
        break;
    case 8: {
        const double t = s * 0.13;
        QPainterPath cross;
        cross.addRect(QRectF(centre.x() - t, s * 0.12, 2 * t, s * 0.76));
        cross.addRect(QRectF(s * 0.12, centre.y() - t, s * 0.76, 2 * t));
        // simplified() merges the two overlapping rectangles into one outline, so no inner edges
        // are stroked.
        painter.drawPath(cross.simplified());
        break;
    }
    default:
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(line, 1.5, Qt::DashLine));
        painter.drawPath(person(s));
        break;
    }
    painter.end();
    return image;
}

KPImage KPGeneratedIcons::iconForIndex(int index) const
{
    if (index < 0 || index >= KPRessourceIcons::count)
        return {};
    // The cache is sized lazily on first use. Each slot stays null until its icon is first asked
    // for.
    if (m_cache.empty())
        m_cache.resize(KPRessourceIcons::count);
    KPImage &cached = m_cache[std::size_t(index)];
    if (cached.isNull()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        render(index).save(&buffer, "PNG");
        cached = KPImage{bytes, size, size};
    }
    return cached;
}

/*
 * Draws the PERT chart's box backgrounds and toggle icons. lookFor() maps a look number to a
 * drawing style plus a light and a deep colour, switching to red tones for critical boxes.
 * pertLook() paints that style into an image of the requested size, laid on white, with an edge
 * width that grows with the box. pertToggle() builds a QIcon with off and on states, each at 1x
 * and 2x pixel ratio, holding one of two small box pictures.
 */
#include "app/kpartwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// How pertLook() paints a box. Several looks share a style and differ only in their colours.
enum class Style
{
    Gloss,
    Flat,
    Soft,
    Inset,
    Frame,
    Metal,
    Pill
};

// light is the main fill; deep gives edges, bands and the dark end of gradients.
struct Look
{
    Style style;
    QColor light;
    QColor deep;
};

// Critical boxes keep their look in reds.
Look lookFor(int look, bool critical)
{
    const QColor redLight(0xff, 0xd6, 0xd2);
    const QColor redDeep(0xe5, 0x5a, 0x4f);
    // Looks 1 to 9 have their own case; any other number, 10 included, falls to the Pill style.
    switch (look) {
    case 1:
        return {Style::Gloss, critical ? redLight : QColor(0xd8, 0xf3, 0xff),
                critical ? redDeep : QColor(0x3a, 0xa8, 0xe0)};
    case 2:
        return {Style::Flat, critical ? QColor(0xff, 0xe1, 0xdd) : QColor(0xdd, 0xe8, 0xfb),
                critical ? QColor(0xc6, 0x28, 0x28) : QColor(0x2f, 0x5f, 0xb3)};
    case 3:
        return {Style::Soft, critical ? QColor(0xff, 0xec, 0xe8) : QColor(0xf1, 0xec, 0xff),
                critical ? QColor(0xf2, 0x8b, 0x82) : QColor(0xb3, 0xa4, 0xe8)};
    case 4:
        return {Style::Gloss, critical ? QColor(0xff, 0xdf, 0xcc) : QColor(0xf5, 0xe6, 0xd0),
                critical ? QColor(0xc0, 0x44, 0x2c) : QColor(0x9c, 0x6b, 0x3c)};
    case 5:
        return {Style::Gloss, critical ? redLight : QColor(0xdc, 0xf5, 0xd9),
                critical ? redDeep : QColor(0x4c, 0xaf, 0x50)};
    case 6:
        return {Style::Flat, critical ? QColor(0xf7, 0xe0, 0xde) : QColor(0xec, 0xee, 0xf0),
                critical ? QColor(0xb7, 0x4a, 0x44) : QColor(0x8a, 0x93, 0x9c)};
    case 7:
        return {Style::Inset, critical ? QColor(0xfb, 0xe3, 0xe0) : QColor(0xe6, 0xe9, 0xed),
                critical ? QColor(0xa8, 0x2a, 0x22) : QColor(0x6b, 0x74, 0x80)};
    case 8:
        // For Frame, critical does not change the fill, which is always white; only the edge turns
        // red.
        return {Style::Frame, Qt::white, critical ? QColor(0xd3, 0x1f, 0x1f) : QColor(Qt::black)};
    case 9:
        return {Style::Metal, critical ? QColor(0xf4, 0xd8, 0xd5) : QColor(0xee, 0xef, 0xf1),
                critical ? QColor(0xb5, 0x6a, 0x64) : QColor(0x9a, 0xa0, 0xa8)};
    default:
        return {Style::Pill, critical ? QColor(0xff, 0xe0, 0xd9) : QColor(0xff, 0xf1, 0xd6),
                critical ? QColor(0xe0, 0x3c, 0x31) : QColor(0xf2, 0x99, 0x4a)};
    }
}

} // namespace

QImage KPArtwork::pertLook(int look, bool critical, const QSize &size)
{
    // An empty size returns a null image instead of opening a painter on an empty image.
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // White underneath keeps the result opaque where a style leaves areas unpainted, such as the
    // Pill's corners.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const Look l = lookFor(look, critical);
    const QRectF r(0, 0, size.width(), size.height());
    // edge is one 25th of the shorter side and at least 1 pixel: a 100 x 50 box gives 2, a 20 x 10
    // box gives 1.
    const qreal edge = std::max<qreal>(1.0, std::min(r.width(), r.height()) / 25.0);
    // inner is inset by half an edge, so a pen of width edge drawn on it stays entirely inside the
    // image.
    const QRectF inner = r.adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);

    switch (l.style) {
    case Style::Gloss: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, l.light.lighter(105));
        g.setColorAt(0.5, l.light);
        g.setColorAt(1, l.deep.lighter(150));
        p.fillRect(r, g);
        // The shine fades from strong white at the top to faint white at half height and covers
        // the top 45% of the box.
        QLinearGradient shine(r.topLeft(), QPointF(0, r.height() / 2));
        shine.setColorAt(0, QColor(255, 255, 255, 200));
        shine.setColorAt(1, QColor(255, 255, 255, 40));
        p.fillRect(QRectF(0, 0, r.width(), r.height() * 0.45), shine);
        p.setPen(QPen(l.deep, edge));
        p.drawRect(inner);
        break;
    }
    case Style::Flat:
        p.fillRect(r, l.light);
        // A solid band three edges high across the top, in the deep colour.
        p.fillRect(QRectF(0, 0, r.width(), edge * 3), l.deep);
        p.setPen(QPen(l.deep, edge));
        p.drawRect(inner);
        break;
    case Style::Soft: {
        // The radius is 0.7 of the longer side, so the deep colour reaches only the corners.
        QRadialGradient g(r.center(), std::max(r.width(), r.height()) * 0.7);
        g.setColorAt(0, Qt::white);
        g.setColorAt(0.6, l.light);
        g.setColorAt(1, l.deep);
        p.fillRect(r, g);
        break;
    }
    case Style::Inset: {
        // Sunk into the page: a shadow along the top and left inside a frame.
        p.fillRect(r, l.light);
        QLinearGradient shadow(r.topLeft(), QPointF(0, edge * 5));
        shadow.setColorAt(0, l.deep);
        shadow.setColorAt(1, l.light);
        p.fillRect(QRectF(0, 0, r.width(), edge * 5), shadow);
        QLinearGradient side(r.topLeft(), QPointF(edge * 4, 0));
        side.setColorAt(0, l.deep);
        // The side shadow fades to a fully transparent light colour, so it blends into the fill
        // and the top shadow where they overlap.
        side.setColorAt(1, QColor(l.light.red(), l.light.green(), l.light.blue(), 0));
        p.fillRect(QRectF(0, 0, edge * 4, r.height()), side);
        p.setPen(QPen(l.deep.darker(130), edge));
        p.drawRect(inner);
        break;
    }
    case Style::Frame:
        p.fillRect(r, l.light);
        p.setPen(QPen(l.deep, edge * 2));
        // The pen is two edges wide on a rect inset by one edge, so the whole stroke lies inside
        // the image.
        p.drawRect(r.adjusted(edge, edge, -edge, -edge));
        break;
    case Style::Metal: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, l.light);
        g.setColorAt(0.5, l.deep.lighter(140));
        g.setColorAt(1, l.light);
        p.fillRect(r, g);
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        // Faint white lines every 3 pixels, starting at y 2, over the gradient.
        for (qreal y = 2; y < r.height(); y += 3)
            p.drawLine(QPointF(0, y), QPointF(r.width(), y));
        p.setPen(QPen(l.deep, edge));
        p.drawRect(inner);
        break;
    }
    case Style::Pill: {
        // A radius of half the shorter side makes the short ends fully round.
        const qreal radius = std::min(r.height(), r.width()) / 2;
        p.setPen(QPen(l.deep, edge * 1.5));
        p.setBrush(l.light);
        p.drawRoundedRect(r.adjusted(edge, edge, -edge, -edge), radius, radius);
        break;
    }
    }
    return image;
}

QIcon KPArtwork::pertToggle(int which)
{
    QIcon icon;
    // Four images per icon, off and on at 1x and 2x. setDevicePixelRatio lets the same 32 x 24
    // drawing coordinates fill both sizes.
    for (const bool on : {false, true}) {
        for (const int scale : {1, 2}) {
            QImage image(QSize(32, 24) * scale, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            image.setDevicePixelRatio(scale);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // The off state uses muted greys in place of ink and accent.
            const QColor ink = on ? QColor(0x2d, 0x3e, 0x50) : QColor(0x9a, 0xa3, 0xad);
            const QColor accent = on ? QColor(0x2f, 0x80, 0xed) : QColor(0xc4, 0xcb, 0xd3);
            if (which == 3) {
                // Two boxes joined by a red link.
                const QColor red = on ? QColor(0xe0, 0x3c, 0x31) : QColor(0xd4, 0xa5, 0xa2);
                p.setPen(QPen(red, 2));
                p.setBrush(on ? QColor(0xff, 0xe0, 0xdc) : Qt::white);
                p.drawRoundedRect(QRectF(2, 6, 10, 12), 2, 2);
                p.drawRoundedRect(QRectF(20, 6, 10, 12), 2, 2);
                p.drawLine(QPointF(12, 12), QPointF(20, 12));
            } else {
                // A box with its name band and one or two date bands.
                p.setPen(QPen(ink, 1.4));
                p.setBrush(Qt::white);
                p.drawRoundedRect(QRectF(3, 2, 26, 20), 3, 3);
                p.fillRect(QRectF(7, 6, 18, 2.5), ink);
                p.fillRect(QRectF(6, 12, 20, 3.5), accent);
                // Any value other than 3 or 2 reaches the last branch and gets the single short
                // band, the picture meant for 1.
                if (which == 2)
                    p.fillRect(QRectF(6, 17, 20, 3), on ? QColor(0x27, 0xae, 0x60) : accent);
                else
                    p.fillRect(QRectF(21, 17, 5, 3), ink);
            }
            // The painter is ended before the image is converted into a pixmap.
            p.end();
            // Both scales go under the same mode and state, so QIcon picks between them by size.
            icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal, on ? QIcon::On : QIcon::Off);
        }
    }
    return icon;
}

/*
 * Draws the bar icons with QPainter into transparent images of 11 x 14 logical points. Each image
 * is kept in a function-local static, so it is rendered on first use and then shared by reference.
 * canvas() sets the pixel size and device pixel ratio, and page() draws one sheet with a folded
 * corner and ruled lines; both document icons use page().
 */
#include "gantt/kpcharticons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Images hold kScale pixels per point. setDevicePixelRatio lets painters and users of the image
// work in points, so every coordinate below is on the 11 x 14 grid.
constexpr int kScale = 2;

QImage canvas()
{
    QImage image(11 * kScale, 14 * kScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(kScale);
    return image;
}

void page(QPainter &p, const QRectF &r)
{
    // The fold cuts 3 points off the top-right corner. The ruling starts 2 points below the fold,
    // with one line every 2 points, and stops one point above the bottom.
    const qreal fold = 3.0;
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(QColor(70, 70, 70), 0.8));
    p.setBrush(Qt::white);
    p.drawPath(path);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(Qt::NoBrush);
    p.drawPath(corner);
    p.setPen(QPen(QColor(120, 140, 180), 0.7));
    for (qreal y = r.top() + fold + 2; y < r.bottom() - 1; y += 2)
        p.drawLine(QPointF(r.left() + 1.5, y), QPointF(r.right() - 1.5, y));
}

QImage makeLock()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Shackle, then the body.
    p.setPen(QPen(QColor(90, 90, 90), 1.4));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(2.8, 7.0);
    shackle.lineTo(2.8, 4.5);
    // The arc box is 5.4 wide from x 2.8, so it ends at x 8.2. A sweep of -180° from 180° passes
    // over the top and joins the two straight legs at x 2.8 and x 8.2.
    shackle.arcTo(QRectF(2.8, 1.2, 5.4, 6.6), 180, -180);
    shackle.lineTo(8.2, 7.0);
    p.drawPath(shackle);
    p.setPen(QPen(QColor(110, 80, 10), 0.8));
    p.setBrush(QColor(230, 180, 40));
    p.drawRoundedRect(QRectF(1.0, 6.5, 9.0, 7.0), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 60, 0));
    p.drawEllipse(QPointF(5.5, 9.6), 1.1, 1.1);
    p.drawRect(QRectF(5.1, 10.0, 0.8, 2.0));
    return image;
}

QImage makeSingle()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    page(p, QRectF(1.0, 1.0, 9.0, 12.0));
    return image;
}

QImage makeMultiple()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The back page is drawn first, higher and further right, so the front page covers its
    // lower-left part.
    page(p, QRectF(2.5, 0.5, 8.0, 10.5));
    page(p, QRectF(0.5, 3.0, 8.0, 10.5));
    return image;
}

} // namespace

namespace KPChartIcons {

const QImage &lockImage()
{
    // C++ initialises this static once, on the first call, even when callers run concurrently; the
    // returned reference stays valid for the rest of the program.
    static const QImage image = makeLock();
    return image;
}

const QImage &singleAttachedDocs()
{
    static const QImage image = makeSingle();
    return image;
}

const QImage &multipleAttachedDocs()
{
    static const QImage image = makeMultiple();
    return image;
}

} // namespace KPChartIcons

/*
 * A header widget fixed at 20 pixels high. Each paint draws a metal gradient with faint streaks,
 * then the title twice for an embossed look, then a dark border.
 */
#include "app/kpbrushheaderview.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <random>

KPBrushHeaderView::KPBrushHeaderView(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setFixedHeight(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KPBrushHeaderView::setStringValue(const QString &title)
{
    // An unchanged title returns early, which saves a repaint.
    if (title == m_title)
        return;
    m_title = title;
    update();
}

QImage KPBrushHeaderView::metalColumnHeader(const QSize &size)
{
    // The gradient covers every pixel, so the image needs no clearing first.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0.0, QColor(0xf4, 0xf5, 0xf7));
    g.setColorAt(0.5, QColor(0xe0, 0xe3, 0xe8));
    // The stops at 0.5 and 0.51 make a hard step that splits the strip into two tones.
    g.setColorAt(0.51, QColor(0xd6, 0xda, 0xe0));
    g.setColorAt(1.0, QColor(0xc9, 0xce, 0xd6));
    p.fillRect(image.rect(), g);
    // Fine horizontal streaks: the brushed look. A fixed seed keeps the
    // picture the same on every start.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> alpha(0, 18);
    for (int y = 0; y < size.height(); ++y) {
        p.setPen(QColor(255, 255, 255, alpha(random)));
        p.drawLine(0, y, size.width(), y);
    }
    p.setPen(QColor(0, 0, 0, 60));
    p.drawLine(0, size.height() - 1, size.width(), size.height() - 1);
    return image;
}

void KPBrushHeaderView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The picture is rebuilt at the widget's current size on every paint.
    p.drawImage(rect(), metalColumnHeader(size()));
    if (!m_title.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(11);
        p.setFont(font);
        const QRectF r = rect();
        // Embossed: a light copy slightly up and left, then the title.
        p.setPen(QColor(255, 255, 255, 178));
        p.drawText(r.translated(-0.3, -0.3), Qt::AlignCenter, m_title);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, m_title);
    }
    p.setPen(QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.9f));
    // Inset by half a pixel so the 1-pixel border falls on whole pixels.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

/*
 * Draws every application symbol with QPainter on a 24-unit design square. Small helpers (pens,
 * bars, people, badges, window frames, folded pages) are combined inside draw(), which switches on
 * the Symbol. ArtworkEngine wraps one symbol as a QIconEngine and renders it fresh for each
 * request into a transparent ARGB image sized for the requested size and pixel ratio, greying it
 * for the disabled mode. icon() hands that engine to a QIcon, image() draws a square picture
 * directly at a pixel size, and documentImage() draws the attached-files page or page stack at
 * twice its design size.
 */
#include "app/kpartwork.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

using KPArtwork::Symbol;

// Most symbols take their colours from this palette, and kInk is the default colour of ink(), so
// outlines match across icons.
const QColor kInk(0x2d, 0x3e, 0x50);
const QColor kBlue(0x2f, 0x80, 0xed);
const QColor kOrange(0xf2, 0x99, 0x4a);
const QColor kGreen(0x27, 0xae, 0x60);
const QColor kRed(0xe0, 0x4f, 0x4f);
const QColor kYellow(0xf2, 0xc9, 0x4c);
const QColor kPaper(0xfb, 0xfc, 0xfe);

// Widths are in design units, so they scale with the painter along with the shapes; round caps and
// joins keep line ends and corners without sharp points.
QPen ink(qreal width = 1.6, const QColor &colour = kInk)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void bar(QPainter &p, qreal x, qreal y, qreal w, qreal h, const QColor &fill)
{
    p.setPen(ink(1.0));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(x, y, w, h), 1.5, 1.5);
}

// The head has radius 2.6 * scale and its top touches `top`; the body is a cubic arch closed by a
// flat base at top + 11.5 * scale. At scale 1 the figure is 9.2 units wide and 11.5 tall.
void person(QPainter &p, qreal cx, qreal top, qreal scale, const QColor &fill)
{
    p.setPen(ink(1.2));
    p.setBrush(fill);
    p.drawEllipse(QPointF(cx, top + 2.6 * scale), 2.6 * scale, 2.6 * scale);
    QPainterPath body;
    body.moveTo(cx - 4.6 * scale, top + 11.5 * scale);
    body.cubicTo(cx - 4.6 * scale, top + 6 * scale, cx + 4.6 * scale, top + 6 * scale,
                 cx + 4.6 * scale, top + 11.5 * scale);
    body.closeSubpath();
    p.drawPath(body);
}

// A green disc of radius 4.6 with a white plus whose arms reach 2.4 units from the centre. Callers
// draw it last, so it sits over the lower right of the main shape.
void plusBadge(QPainter &p, qreal cx, qreal cy)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(cx, cy), 4.6, 4.6);
    p.setPen(ink(1.6, Qt::white));
    p.drawLine(QPointF(cx - 2.4, cy), QPointF(cx + 2.4, cy));
    p.drawLine(QPointF(cx, cy - 2.4), QPointF(cx, cy + 2.4));
}

// The frame is filled, the blue panes are added 0.8 units inside it, and the outline is drawn
// again without a brush so the panes never cover the border.
void window(QPainter &p, bool leftPane, bool rightPane)
{
    p.setPen(ink(1.4));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    if (leftPane)
        p.drawRect(QRectF(3.3, 5.3, 5.5, 13.4));
    if (rightPane)
        p.drawRect(QRectF(15.2, 5.3, 5.5, 13.4));
    p.setPen(ink(1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
}

// The fold is 32% of the width. For example, the report page, 14 wide with its right edge at 19,
// has a fold of 4.48 and is cut from (14.52, top) to (19, top + 4.48); the two extra lines draw
// the crease.
void page(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    const qreal fold = r.width() * 0.32;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(ink(1.2));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// Paints one symbol in 24 x 24 design coordinates. Callers set up any translation and scaling
// first; antialiasing is switched on here so every caller gets it.
void draw(QPainter &p, Symbol symbol)
{
    p.setRenderHint(QPainter::Antialiasing);
    switch (symbol) {
    case Symbol::GanttRessources:
        person(p, 5.5, 3.5, 0.85, kOrange);
        person(p, 5.5, 13, 0.85, kGreen);
        bar(p, 11, 5, 10, 4, kYellow);
        bar(p, 13, 14.5, 8, 4, kBlue);
        break;
    case Symbol::GanttTasks:
        bar(p, 2.5, 4, 9, 4, kYellow);
        bar(p, 8.5, 10, 9, 4, kBlue);
        bar(p, 13.5, 16, 8, 4, kOrange);
        p.setPen(ink(1.0));
        // An elbow link from the end of the first bar (x 11.5) down to the top of the second bar
        // (y 10).
        p.drawLine(QPointF(11.5, 6), QPointF(13, 6));
        p.drawLine(QPointF(13, 6), QPointF(13, 10));
        break;
    case Symbol::Report:
        page(p, QRectF(5, 2.5, 14, 19));
        p.setPen(ink(1.2, kBlue));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(8, 9 + i * 3), QPointF(i % 2 ? 13 : 16, 9 + i * 3));
        break;
    case Symbol::Pert:
        // The links are drawn before the boxes so the boxes cover the line ends.
        p.setPen(ink(1.2));
        p.drawLine(QPointF(7, 7), QPointF(17, 7));
        p.drawLine(QPointF(7, 7), QPointF(12, 17));
        p.drawLine(QPointF(17, 7), QPointF(12, 17));
        bar(p, 2, 4.5, 7, 5, kYellow);
        bar(p, 15, 4.5, 7, 5, kBlue);
        bar(p, 8.5, 14.5, 7, 5, kRed);
        break;
    case Symbol::RessourceLoad:
        p.setPen(ink(1.2));
        // A baseline at 20.5, half a unit under the bars, which all end at y 20.
        p.drawLine(QPointF(3, 20.5), QPointF(21, 20.5));
        bar(p, 4, 12, 3.5, 8, kGreen);
        bar(p, 9, 7, 3.5, 13, kOrange);
        bar(p, 14, 3.5, 3.5, 16.5, kRed);
        bar(p, 19, 14, 2, 6, kGreen);
        break;
    case Symbol::ProjectPane:
        window(p, true, false);
        break;
    case Symbol::InspectorPane:
        window(p, false, true);
        break;
    case Symbol::ShowAllTasks: {
        bar(p, 3, 4, 12, 4, kYellow);
        bar(p, 8, 16, 12, 4, kYellow);
        // A dashed outline with no brush, so the page shows through between the two solid bars.
        QPen dashed = ink(1.0);
        dashed.setDashPattern({2, 1.5});
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(5.5, 10, 13, 4), 1.5, 1.5);
        break;
    }
    case Symbol::Divider:
        p.setPen(ink(1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 4.5, 7, 15));
        p.drawRect(QRectF(14, 4.5, 7, 15));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawRect(QRectF(10.8, 3, 2.4, 18));
        break;
    case Symbol::ClosedDaysUp:
        bar(p, 2.5, 6, 19, 5, kYellow);
        bar(p, 2.5, 14, 13, 5, kBlue);
        p.setPen(Qt::NoPen);
        // Two adjacent translucent black strips (alpha 90), 3.5 units each, darken a 7-unit column
        // from x 9 to 16 across both bars.
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawRect(QRectF(9, 3, 3.5, 19));
        p.drawRect(QRectF(12.5, 3, 3.5, 19));
        break;
    case Symbol::RessourceNames:
        bar(p, 2.5, 5, 9, 5, kYellow);
        bar(p, 6.5, 14, 8, 5, kBlue);
        p.setPen(ink(1.2, kInk));
        p.drawLine(QPointF(13.5, 7.5), QPointF(21, 7.5));
        p.drawLine(QPointF(17, 16.5), QPointF(21.5, 16.5));
        break;
    case Symbol::GoLeft:
    case Symbol::GoRight: {
        // s mirrors the chevron. GoLeft (s = 1) puts the tip at x 8.5 and the open ends at x 15;
        // GoRight (s = -1) puts the tip at 15.5 and the ends at 9.
        const qreal s = symbol == Symbol::GoLeft ? 1 : -1;
        p.setPen(ink(2.2));
        p.drawLine(QPointF(12 + 3 * s, 5.5), QPointF(12 - 3.5 * s, 12));
        p.drawLine(QPointF(12 - 3.5 * s, 12), QPointF(12 + 3 * s, 18.5));
        break;
    }
    // Today and Calendar share the page, the red header strip and the two strokes above it; only
    // the contents below differ.
    case Symbol::Today:
    case Symbol::Calendar:
        p.setPen(ink(1.3));
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawRect(QRectF(4.2, 5.7, 15.6, 3.8));
        p.setPen(ink(1.6));
        p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
        p.drawLine(QPointF(16, 3), QPointF(16, 6.5));
        if (symbol == Symbol::Today) {
            p.setPen(Qt::NoPen);
            p.setBrush(kOrange);
            p.drawRoundedRect(QRectF(13, 13.5, 4.5, 4.5), 1, 1);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            // A 3-by-4 grid of small cells, 3.3 units apart across and 3 units apart down.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    p.drawRect(QRectF(6 + c * 3.3, 11 + r * 3, 1.8, 1.6));
        }
        break;
    case Symbol::NewProject:
    // One folder outline serves both symbols; NewProject only adds the plus badge.
    case Symbol::Open: {
        QPainterPath folder;
        folder.moveTo(2.5, 6);
        folder.lineTo(9, 6);
        folder.lineTo(11, 8);
        folder.lineTo(20.5, 8);
        folder.lineTo(20.5, 19.5);
        folder.lineTo(2.5, 19.5);
        folder.closeSubpath();
        p.setPen(ink(1.3));
        p.setBrush(QColor(0x8c, 0xb8, 0xf2));
        p.drawPath(folder);
        if (symbol == Symbol::NewProject)
            plusBadge(p, 17.5, 16.5);
        break;
    }
    case Symbol::Save:
        p.setPen(ink(1.3));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
        // The two paper rectangles keep the 1.3 pen, so they are outlined like the body.
        p.setBrush(kPaper);
        p.drawRect(QRectF(7, 3.5, 10, 6));
        p.drawRect(QRectF(6.5, 13, 11, 7.5));
        break;
    case Symbol::NewTask:
        bar(p, 2.5, 8, 15, 6, kYellow);
        plusBadge(p, 17.5, 16.5);
        break;
    case Symbol::NewGroup:
        person(p, 8, 4, 1.0, kOrange);
        person(p, 14.5, 6, 0.9, kBlue);
        plusBadge(p, 17.5, 16.5);
        break;
    case Symbol::NewProcess: {
        QPainterPath process;
        process.moveTo(2.5, 7);
        process.lineTo(19.5, 7);
        process.lineTo(19.5, 16);
        process.lineTo(17, 10);
        process.lineTo(5, 10);
        process.lineTo(2.5, 16);
        process.closeSubpath();
        p.setPen(ink(1.0));
        p.setBrush(kInk);
        p.drawPath(process);
        plusBadge(p, 17.5, 17);
        break;
    }
    case Symbol::NewMilestone:
        p.setPen(ink(1.3));
        p.setBrush(kRed);
        p.drawEllipse(QPointF(10, 10), 5.5, 5.5);
        plusBadge(p, 17.5, 16.5);
        break;
    case Symbol::NewDailyEvent:
        p.setPen(ink(1.3));
        p.setBrush(QColor::fromRgbF(0.262f, 0.582f, 1.0f));
        p.drawEllipse(QPointF(10.5, 10.5), 7, 7);
        p.setPen(ink(1.5, Qt::white));
        // Hands from the centre: one runs 4.5 units straight up, the other 3 units right and 1.5
        // down.
        p.drawLine(QPointF(10.5, 10.5), QPointF(10.5, 6));
        p.drawLine(QPointF(10.5, 10.5), QPointF(13.5, 12));
        plusBadge(p, 17.5, 17);
        break;
    case Symbol::Delete:
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setPen(ink(2.2, Qt::white));
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        break;
    case Symbol::Print:
        p.setPen(ink(1.3));
        p.setBrush(kPaper);
        p.drawRect(QRectF(7, 3, 10, 6));
        p.setBrush(QColor(0xa9, 0xb4, 0xc2));
        p.drawRoundedRect(QRectF(3, 8.5, 18, 8.5), 1.5, 1.5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(7, 14, 10, 7));
        p.setPen(ink(1.0, kBlue));
        p.drawLine(QPointF(9, 16.5), QPointF(15, 16.5));
        p.drawLine(QPointF(9, 18.8), QPointF(13.5, 18.8));
        break;
    case Symbol::Ressources:
        person(p, 12, 3.5, 1.45, kOrange);
        break;
    case Symbol::Preferences: {
        p.setPen(ink(1.3));
        p.setBrush(QColor(0xa9, 0xb4, 0xc2));
        QPainterPath gear;
        const int teeth = 8;
        // Sixteen points alternate between radius 8.8 (even i) and 6.2 (odd i), each π/8 apart,
        // which gives eight teeth. At i = 0 the path starts at (20.8, 12).
        for (int i = 0; i < teeth * 2; ++i) {
            const double a = M_PI * i / teeth;
            const double r = i % 2 ? 6.2 : 8.8;
            const QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
            if (i == 0)
                gear.moveTo(pt);
            else
                gear.lineTo(pt);
        }
        gear.closeSubpath();
        p.drawPath(gear);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(12, 12), 2.8, 2.8);
        break;
    }
    case Symbol::Customize:
        p.setPen(ink(1.4));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(4, 6 + i * 6), QPointF(20, 6 + i * 6));
        // The knobs reuse the 1.4 ink pen, so each blue disc is outlined and covers its line.
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(8, 6), 2.2, 2.2);
        p.drawEllipse(QPointF(15, 12), 2.2, 2.2);
        p.drawEllipse(QPointF(10, 18), 2.2, 2.2);
        break;
    case Symbol::Help: {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // The font's pixel size is in design units, so the painter's scale enlarges the question
        // mark with the icon.
        QFont font;
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Symbol::AppIcon:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x4e, 0x8c));
        p.drawRoundedRect(QRectF(1, 1, 22, 22), 5, 5);
        // Three bars with an elbow link, the same arrangement as the tasks chart, on a rounded
        // dark square.
        bar(p, 4, 5.5, 9, 3.6, kYellow);
        bar(p, 9, 10.2, 10, 3.6, kOrange);
        bar(p, 6, 14.9, 8, 3.6, kGreen);
        p.setPen(ink(1.0, Qt::white));
        p.drawLine(QPointF(13, 7.3), QPointF(15, 7.3));
        p.drawLine(QPointF(15, 7.3), QPointF(15, 10.2));
        break;
    }
}

// A QIcon engine whose only state is the symbol. Every paint and pixmap request redraws it, so any
// size or pixel ratio comes out sharp.
class ArtworkEngine : public QIconEngine
{
public:
    explicit ArtworkEngine(Symbol symbol)
        : m_symbol(symbol)
    {
    }

    // Renders at the painter's device pixel ratio (1 when there is no device) and lets drawImage
    // fit the larger image back into the logical rect.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QImage picture = render(rect.size(), dpr, mode);
        painter->drawImage(rect, picture);
    }

    // Renders at ratio 1, so the returned pixmap has exactly `size` pixels.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        return QPixmap::fromImage(render(size, 1.0, mode));
    }

    // The symbol is the engine's whole state, so a copy needs nothing else.
    QIconEngine *clone() const override { return new ArtworkEngine(m_symbol); }

    // The size is multiplied by dpr and rounded: 16 x 16 at 1.5 gives 24 x 24. The transparent
    // fill matters because draw() leaves most of the square untouched.
    static QImage blank(const QSize &size, qreal dpr)
    {
        QImage image((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }

private:
    QImage render(const QSize &size, qreal dpr, QIcon::Mode mode) const
    {
        QImage image = blank(size, dpr);
        {
            // The painter lives in its own block, so it has finished before the disabled pass
            // writes pixels directly.
            QPainter p(&image);
            // side is the shorter edge; the picture is centred along the longer one and scaled so
            // 24 design units fill side. A 32 x 24 image gives side 24, a 4-pixel shift right and
            // scale 1.
            const qreal side = std::min(image.width(), image.height());
            p.translate((image.width() - side) / 2.0, (image.height() - side) / 2.0);
            p.scale(side / 24.0, side / 24.0);
            draw(p, m_symbol);
        }
        if (mode == QIcon::Disabled) {
            // The dimmed image: grey and faint.
            for (int y = 0; y < image.height(); ++y) {
                // In premultiplied ARGB32, each scan line is an array of QRgb whose colour
                // channels are already multiplied by alpha.
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb c = line[x];
                    // Alpha drops to 40%. The grey is 40% of the pixel's grey plus 130 scaled by
                    // the new alpha, capped at that alpha so the value stays valid premultiplied.
                    // For an opaque pixel of grey 200: a = 102 and g = min(80 + 52, 102) = 102.
                    const int a = qAlpha(c) * 40 / 100;
                    const int g = std::min(qGray(c) * 40 / 100 + 130 * a / 255, a);
                    line[x] = qRgba(g, g, g, a);
                }
            }
        }
        return image;
    }

    Symbol m_symbol;
};

} // namespace

// The QIcon takes ownership of the engine it is given.
QIcon KPArtwork::icon(Symbol symbol)
{
    return QIcon(new ArtworkEngine(symbol));
}

// Unlike the engine, this expects a square, keeps a pixel ratio of 1 and does no centring; size 48
// gives scale 2.
QImage KPArtwork::image(Symbol symbol, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(size / 24.0, size / 24.0);
    draw(p, symbol);
    return image;
}

QImage KPArtwork::documentImage(bool many)
{
    // Drawn at twice the design size so it stays crisp when scaled down.
    QImage image(28, 36, QImage::Format_ARGB32_Premultiplied);
    // 28 x 36 is the 14 x 18 design doubled; with the scale of 2 below, the drawing coordinates
    // stay in design units.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    // For a stack, the back page is drawn first, offset right and up. The front page then shrinks
    // to 9.5 by 13 and moves down to 4.3, so both pages fit the 14 x 18 design.
    if (many)
        page(p, QRectF(3.5, 0.7, 9.5, 13));
    page(p, QRectF(0.7, many ? 4.3 : 2, many ? 9.5 : 12, many ? 13 : 15));
    p.setPen(ink(0.8, kBlue));
    const qreal left = 2.6;
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(left, (many ? 9 : 7.5) + i * 2.4),
                   QPointF(left + 5, (many ? 9 : 7.5) + i * 2.4));
    return image;
}

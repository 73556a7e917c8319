/*
 * Shows the PERT chart in a scroll area whose viewport paints a virtual canvas. setProject and
 * each option setter rebuild the KPPertLayout, reset the scroll ranges and schedule a repaint.
 * setSwitchDraw and setLookImages only repaint, because the look moves no box. paintEvent shifts
 * by the scroll offsets and hands the exposed canvas rectangle to drawArea, which draws the boxes
 * and links the layout reports there. Look pictures come from the LookImages callback and are
 * cached by look and criticality until the box size or the callback changes.
 */
#include "views/kppertview.h"

#include "model/kpproject.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <cmath>

namespace {

QRectF toQRect(const KPRect &r)
{
    return QRectF(r.x, r.y, r.width, r.height);
}

// Used for the outline or fill of critical boxes and for the pen of critical links.
const QColor kCritical(Qt::red);

} // namespace

KPPertView::KPPertView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("pertChart"));
    setFrameShape(QFrame::NoFrame);
    // The viewport fills nothing itself: paintEvent paints the exposed rectangle white.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

KPPertView::~KPPertView() = default;

void KPPertView::setProject(KPProject *project)
{
    m_project = project;
    layoutChart();
}

void KPPertView::setDateFormat(const QString &format)
{
    // The format is read only when a layout is built, so it takes effect at the next layoutChart
    // or option setter.
    m_dateFormat = format;
}

void KPPertView::setLookImages(LookImages images)
{
    m_lookImages = std::move(images);
    // The cached pictures came from the previous callback, so they are dropped.
    m_lookCache.clear();
    viewport()->update();
}

void KPPertView::setOptions(const KPPertOptions &options)
{
    m_options = options;
    layoutChart();
}

void KPPertView::setScale(int scale)
{
    m_options.setScale(scale);
    layoutChart();
}

void KPPertView::setCP(bool on)
{
    m_options.setCP(on);
    layoutChart();
}

void KPPertView::setEL(bool on)
{
    m_options.setEL(on);
    layoutChart();
}

void KPPertView::setBD(bool on)
{
    m_options.setBD(on);
    layoutChart();
}

void KPPertView::setSwitchDraw(int look)
{
    m_options.setSwitchDraw(look);
    viewport()->update();
}

void KPPertView::layoutChart()
{
    // Without a project an empty layout is kept, so canvasSize falls back to the viewport size.
    m_layout = m_project ? KPPertLayout(*m_project, m_options, m_dateFormat) : KPPertLayout();
    updateScrollBars();
    viewport()->update();
}

QSize KPPertView::canvasSize() const
{
    const QSize view = viewport()->size();
    // Example: a layout 800.4 wide in a 600-wide viewport gives 801; a layout 300 wide gives 600.
    return QSize(std::max(view.width(), int(std::ceil(m_layout.width()))),
                 std::max(view.height(), int(std::ceil(m_layout.height()))));
}

void KPPertView::updateScrollBars()
{
    const QSize canvas = canvasSize();
    const QSize view = viewport()->size();
    // Example: a canvas 801 wide and a view 600 wide give a range of 0 to 201. A canvas no larger
    // than the view gives 0 to 0.
    horizontalScrollBar()->setRange(0, canvas.width() - view.width());
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, canvas.height() - view.height());
    verticalScrollBar()->setPageStep(view.height());
}

void KPPertView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The viewport size feeds canvasSize and the page steps, so the ranges are recomputed while
    // the layout is kept.
    updateScrollBars();
}

void KPPertView::scrollContentsBy(int dx, int dy)
{
    // Moves the painted pixels and leaves only the uncovered strip to repaint. paintEvent reads
    // the new offsets from the scroll bars.
    viewport()->scroll(dx, dy);
}

void KPPertView::paintEvent(QPaintEvent *event)
{
    // With no project not even the white background is painted, since autofill is off.
    if (!m_project)
        return;
    QPainter painter(viewport());
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The fill uses viewport coordinates before the translation. The exposed rectangle is then
    // moved into canvas coordinates: at scroll offsets (120, 40), a rectangle at (0, 0) becomes
    // one at (120, 40).
    painter.fillRect(event->rect(), Qt::white);
    painter.translate(-offset);
    drawArea(painter, QRectF(event->rect().translated(offset)));
}

const QImage &KPPertView::lookImage(int look, bool critical, const QSize &size)
{
    // The cache holds pictures of one size only, so a new box size drops all of them.
    if (size != m_lookCacheSize) {
        m_lookCache.clear();
        m_lookCacheSize = size;
    }
    // Packs the look and the criticality into one key: look 3 gives 7 when critical and 6 when
    // normal.
    const int key = look * 2 + (critical ? 1 : 0);
    auto it = m_lookCache.find(key);
    if (it == m_lookCache.end())
        it = m_lookCache.insert(key, m_lookImages ? m_lookImages(look, critical, size) : QImage());
    return *it;
}

void KPPertView::drawArea(QPainter &painter, const QRectF &area)
{
    if (!m_project)
        return;
    // Saved and restored so that the caller's painter comes back unchanged, since drawArea is
    // public.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const KPRect exposed{float(area.x()), float(area.y()), float(area.width()),
                         float(area.height())};
    QFont font = QApplication::font();
    font.setPointSize(m_options.policeSize());
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const int look = m_options.switchDraw();
    // Pictures are requested in device pixels: a 100×40 box at a ratio of 1.5 asks for 150×60.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize imageSize(int(std::ceil(m_options.horz() * ratio)),
                          int(std::ceil(m_options.vert() * ratio)));

    for (const int i : m_layout.boxesIn(exposed)) {
        const KPPertBox &box = m_layout.boxes()[size_t(i)];
        const QRectF rect = toQRect(box.rect);
        const QColor colour = box.critical ? kCritical : QColor(Qt::black);
        // Look 0 is a rounded outline. Every other look fills the box red or black and draws its
        // picture over the fill.
        if (look == 0) {
            painter.setPen(QPen(colour, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(rect, 5, 5);
        } else {
            painter.fillRect(rect, colour);
            const QImage &image = lookImage(look, box.critical, imageSize);
            if (!image.isNull())
                painter.drawImage(rect, image);
        }
        painter.setPen(Qt::black);
        for (const KPPertBand &band : box.bands) {
            const QRectF bandRect = toQRect(band.rect);
            // Each band is one line, elided on the right to fit the band's width.
            painter.drawText(bandRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                             metrics.elidedText(band.text, Qt::ElideRight, bandRect.width()));
        }
    }

    // Links are drawn after the boxes, so the lines lie on top of them.
    const qreal width = m_options.lineWidth();
    for (const int i : m_layout.linksIn(exposed)) {
        const KPPertLink &link = m_layout.links()[size_t(i)];
        painter.setPen(QPen(link.critical ? kCritical : QColor(Qt::black), width));
        painter.drawLine(QPointF(link.from.x, link.from.y), QPointF(link.to.x, link.to.y));
    }
    painter.restore();
}

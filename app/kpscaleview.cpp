/*
 * Draws the zoom gauge and its pop-up slider panel, and turns clicks and slider moves into scale
 * requests. The two GaugeButton caps are wired to zoomIn and zoomOut, which emit increase or
 * decrease requests only while m_isEnabled is set. A click on the gauge's middle runs
 * toggleDisplayView, which builds the KPSliderView on first use, places it on the host widget and
 * seeds it from rulerScale; user moves of its slider then emit changeScaleRequested.
 * removeScaleSlider hides the panel. It is called from setEnabled(false), from a second click on
 * the middle, and, queued, from the application-wide event filter after a mouse release on any
 * slider.
 */
#include "app/kpscaleview.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>

#include <cmath>

namespace {

// Pixels per day. These bounds are the slider's range, and kMinScale is also the value the slider
// is given when the ruler scale is missing or not finite.
constexpr int kMinScale = 2;
constexpr int kMaxScale = 150;

// One end of the gauge: a rounded cap with a plus or a minus.
class GaugeButton : public QAbstractButton
{
public:
    // Auto-repeat makes a held cap emit clicked again every 60 ms after a 300 ms wait, so each
    // repeat is one more zoom step. NoFocus keeps keyboard focus where it was.
    GaugeButton(bool top, QWidget *parent)
        : QAbstractButton(parent)
        , m_top(top)
    {
        setAutoRepeat(true);
        setAutoRepeatDelay(300);
        setAutoRepeatInterval(60);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(top ? KPScaleView::tr("Zoom in") : KPScaleView::tr("Zoom out"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The side facing the middle section is not inset: the top cap keeps its bottom edge and
        // the bottom cap keeps its top edge, so each cap meets the middle rectangle without a gap.
        const QRectF r = QRectF(rect()).adjusted(1, m_top ? 1 : 0, -1, m_top ? 0 : -1);
        QPainterPath cap;
        // Half the width, so the far end is a half circle. For example, a 15-wide button gives a
        // 13-wide rect and a radius of 6.5.
        const qreal radius = r.width() / 2;
        if (m_top) {
            cap.moveTo(r.left(), r.bottom());
            cap.lineTo(r.left(), r.top() + radius);
            // Starting at 180 degrees and sweeping -180 draws the upper half circle from left to
            // right. The bottom cap sweeps +180 for the lower half.
            cap.arcTo(QRectF(r.left(), r.top(), r.width(), r.width()), 180, -180);
            cap.lineTo(r.right(), r.bottom());
        } else {
            cap.moveTo(r.left(), r.top());
            cap.lineTo(r.left(), r.bottom() - radius);
            cap.arcTo(QRectF(r.left(), r.bottom() - r.width(), r.width(), r.width()), 180, 180);
            cap.lineTo(r.right(), r.top());
        }
        cap.closeSubpath();
        p.setPen(QPen(QColor(0x5b, 0x6b, 0x7d), 1));
        p.setBrush(isDown() ? QColor(0xc9, 0xd6, 0xe8) : QColor(0xee, 0xf2, 0xf7));
        p.drawPath(cap);
        p.setPen(QPen(QColor(0x2d, 0x3e, 0x50), 1.6, Qt::SolidLine, Qt::RoundCap));
        // The sign is centred on the half circle's centre, moved one pixel toward the middle.
        const QPointF c(r.center().x(), m_top ? r.top() + radius + 1 : r.bottom() - radius - 1);
        p.drawLine(c - QPointF(3, 0), c + QPointF(3, 0));
        // The horizontal stroke alone is the minus; this vertical stroke makes the top cap's plus.
        if (m_top)
            p.drawLine(c - QPointF(0, 3), c + QPointF(0, 3));
    }

private:
    bool m_top;
};

} // namespace

KPSliderView::KPSliderView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("slidderView"));
    m_scaleSlider = new QSlider(Qt::Vertical, this);
    m_scaleSlider->setObjectName(QStringLiteral("scaleSlider"));
    m_scaleSlider->setRange(kMinScale, kMaxScale);
    // Placed inside the 20 x 120 panel that toggleDisplayView sets, leaving margins for the groove
    // painted below it.
    m_scaleSlider->setGeometry(0, 6, 20, 108);
    // The transparent groove lets the groove drawn in paintEvent show through. The negative margin
    // lets the handle stick out on both sides of the 6 px groove.
    m_scaleSlider->setStyleSheet(
        QStringLiteral("QSlider::groove:vertical { background: transparent; width: 6px; }"
                       "QSlider::handle:vertical { background: #ffffff; border: 1px solid #2d3e50;"
                       " height: 9px; margin: 0 -5px; border-radius: 5px; }"));
}

void KPSliderView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The groove: a narrow black bar with round ends, in a soft shadow.
    const QRectF groove(width() / 2.0 - 2, 8, 4, height() - 16);
    // Seven translucent rounded rectangles, each 0.6 px larger per step, overlap their alpha of
    // 10, so the shadow darkens toward the groove.
    for (int blur = 7; blur > 0; --blur) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawRoundedRect(groove.adjusted(-blur * 0.6, -blur * 0.6, blur * 0.6, blur * 0.6),
                          3 + blur * 0.6, 3 + blur * 0.6);
    }
    p.setBrush(Qt::black);
    p.drawRoundedRect(groove, 3, 3);
}

KPScaleView::KPScaleView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scaleView"));
    // Matches the three stacked rectangles: 15 + 27 + 15 = 57.
    setFixedSize(kWidth, kHeight);
    m_topButton = new GaugeButton(true, this);
    m_topButton->setGeometry(m_topRect);
    m_bottomButton = new GaugeButton(false, this);
    m_bottomButton->setGeometry(m_bottomRect);
    connect(m_topButton, &QAbstractButton::clicked, this, &KPScaleView::zoomIn);
    connect(m_bottomButton, &QAbstractButton::clicked, this, &KPScaleView::zoomOut);
    setToolTip(tr("Scale"));
    // Filtering the whole application is how a release on any slider reaches eventFilter. The
    // destructor removes the filter again.
    qApp->installEventFilter(this);
}

KPScaleView::~KPScaleView()
{
    qApp->removeEventFilter(this);
    // The panel is parented to the host widget, not to the gauge, so the gauge deletes it itself.
    delete m_slidderView;
}

void KPScaleView::zoomIn()
{
    if (m_isEnabled)
        Q_EMIT increaseScaleRequested();
}

void KPScaleView::zoomOut()
{
    if (m_isEnabled)
        Q_EMIT decreaseScaleRequested();
}

void KPScaleView::setEnabled(bool enabled)
{
    // Nothing is touched unless the state flips. The widget's own Qt enabled state is left alone;
    // m_isEnabled alone gates zoom requests, the panel and the drawing.
    if (m_isEnabled == enabled)
        return;
    m_isEnabled = enabled;
    m_topButton->setVisible(enabled);
    m_bottomButton->setVisible(enabled);
    m_topButton->setEnabled(enabled);
    m_bottomButton->setEnabled(enabled);
    if (!enabled)
        removeScaleSlider();
    update();
}

void KPScaleView::toggleDisplayView()
{
    // Closing comes before the m_isEnabled test, so a second click on the middle always hides an
    // open panel.
    if (m_sliderIsDisplayed) {
        removeScaleSlider();
        return;
    }
    if (!m_isEnabled)
        return;
    // The panel goes on the gauge's grandparent, or on its parent when there is none. With
    // neither, there is nowhere to show it.
    QWidget *host = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    if (!host)
        host = parentWidget();
    if (!host)
        return;
    // The panel and its two connections are made once and reused, so later openings do not connect
    // the lambdas twice.
    if (!m_slidderView) {
        m_slidderView = new KPSliderView();
        // valueChanged also fires for track clicks and keys. The isSliderDown test limits this
        // path to drags, so those moves are not reported twice alongside actionTriggered.
        connect(m_slidderView->slider(), &QSlider::valueChanged, this, [this](int value) {
            // Only the user's moves change the scale.
            if (m_sliderIsDisplayed && m_slidderView->slider()->isSliderDown())
                Q_EMIT changeScaleRequested(value);
        });
        // This covers page and single steps. sliderPosition already holds the new position when
        // the action signal arrives, while value may not yet. Drags are skipped here because the
        // valueChanged lambda sends them.
        connect(m_slidderView->slider(), &QSlider::actionTriggered, this, [this](int) {
            QSlider *slider = m_slidderView->slider();
            if (!slider->isSliderDown())
                Q_EMIT changeScaleRequested(slider->sliderPosition());
        });
    }
    const QSize size = host->size();
    // The panel is 20 x 120, and its left edge sits 18 px from the host's right edge. For example,
    // an 800 px wide host puts it at x 782.
    m_sliderRect = QRect(size.width() - 18, 0, 20, 120);
    m_slidderView->setParent(host);
    m_slidderView->setGeometry(m_sliderRect);
    // Rounded to the nearest integer, so 12.6 becomes 13. NaN or infinity falls back to 2, and
    // out-of-range values are clamped by the slider's range.
    const float scale = rulerScale ? rulerScale() : float(kMinScale);
    {
        // Blocked so that seeding the value does not look like a user move.
        const QSignalBlocker block(m_slidderView->slider());
        m_slidderView->slider()->setValue(std::isfinite(scale) ? int(std::lround(scale))
                                                               : kMinScale);
    }
    m_slidderView->show();
    m_slidderView->raise();
    m_sliderIsDisplayed = true;
}

void KPScaleView::removeScaleSlider()
{
    if (!m_sliderIsDisplayed)
        return;
    m_sliderIsDisplayed = false;
    // Hidden, not deleted, so the next opening reuses the same panel.
    if (m_slidderView)
        m_slidderView->hide();
    if (parentWidget())
        parentWidget()->update();
}

void KPScaleView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const QRectF middle = QRectF(m_middleRect).adjusted(1, 0, -1, 0);
    if (!m_isEnabled) {
        // The dimmed gauge: one grey capsule.
        p.setPen(QPen(QColor(0xbb, 0xbb, 0xbb), 1));
        p.setBrush(QColor(0xf2, 0xf2, 0xf2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
        return;
    }
    p.setPen(QPen(QColor(0x5b, 0x6b, 0x7d), 1));
    p.setBrush(QColor(0xfb, 0xfc, 0xfe));
    p.drawRect(middle);
    // Scale marks: long at the ends, short between.
    p.setPen(QPen(QColor(0x2d, 0x3e, 0x50), 1));
    for (int i = 0; i < 5; ++i) {
        // Five marks spread evenly over the middle, inset 4 px at each end. With top 15 and height
        // 27 they fall at y 19, 23.75, 28.5, 33.25 and 38.
        const qreal y = middle.top() + 4 + i * (middle.height() - 8) / 4;
        const qreal half = (i == 0 || i == 4) ? 4 : 2.5;
        p.drawLine(QPointF(middle.center().x() - half, y), QPointF(middle.center().x() + half, y));
    }
}

void KPScaleView::mousePressEvent(QMouseEvent *event)
{
    // The caps are child buttons covering the top and bottom rectangles, so only presses on the
    // middle are handled here.
    if (m_middleRect.contains(event->position().toPoint()))
        toggleDisplayView();
    QWidget::mousePressEvent(event);
}

bool KPScaleView::eventFilter(QObject *watched, QEvent *event)
{
    // Releasing the mouse on any slider closes the panel.
    if (event->type() == QEvent::MouseButtonRelease && m_sliderIsDisplayed &&
        qobject_cast<QAbstractSlider *>(watched)) {
        // Queued so the panel hides only after the release has been delivered to the slider.
        QMetaObject::invokeMethod(this, &KPScaleView::removeScaleSlider, Qt::QueuedConnection);
    }
    // The event is never consumed; the filter only watches.
    return QWidget::eventFilter(watched, event);
}

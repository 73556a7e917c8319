/*
 * Paints one day's hour scale and alert blocks, and maps clicks and tooltips back to alerts.
 * blocks asks KPAlertsDay for each alert's rectangle from the alerts, columns, hour span and
 * widget size. Painting, clicks and tooltips all use it, so they agree on where each alert lies.
 * The hour span, time format, date format and fill color come from the preferences, with defaults
 * when there are none. Selection is stored on the alerts themselves, and a click passes the chosen
 * alert to the loadAlert callback.
 */
#include "views/kpalertsview.h"

#include "gantt/kpchartstyle.h"
#include "platform/preferences.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

KPAlertsView::KPAlertsView(Preferences *prefs, QWidget *parent)
    : QWidget(parent)
    , m_prefs(prefs)
    , m_alertDay(CalendarDate::now())
{
    if (m_prefs)
        m_hourType = int(m_prefs->integerForKey(QStringLiteral("time format")));
}

KPAlertsDay::HourSpan KPAlertsView::hourSpan() const
{
    return m_prefs ? KPAlertsDay::HourSpan::fromPreferences(*m_prefs) : KPAlertsDay::HourSpan();
}

QList<KPAlertsDay::Block> KPAlertsView::blocks() const
{
    return KPAlertsDay::blocks(m_alerts, m_columns, hourSpan(), width(), height());
}

void KPAlertsView::paintEvent(QPaintEvent *)
{
    // Read again on every paint, so a changed time format shows at once.
    if (m_prefs)
        m_hourType = int(m_prefs->integerForKey(QStringLiteral("time format")));
    const KPAlertsDay::HourSpan span = hourSpan();
    const double W = width();
    const double H = height();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QFont font = painter.font();
    font.setPointSizeF(9);
    painter.setFont(font);

    const QColor grid = palette().color(QPalette::Mid);
    painter.setPen(QPen(grid, 1));
    // Leaves 20-pixel margins above and below, with the hour labels in the 30-pixel strip left of
    // the vertical line.
    painter.drawLine(QPointF(0, 20), QPointF(30, 20));
    painter.drawLine(QPointF(30, 20), QPointF(30, H - 20));
    painter.drawLine(QPointF(0, H - 20), QPointF(W, H - 20));
    // Each hour row is (H - 40) / count high: with H 440 and 10 hours, rows are 40 pixels.
    const double hh = (H - 40) / span.count();
    const QList<KPAlertsDay::HourLabel> labels = KPAlertsDay::hourLabels(span, m_hourType, H);
    for (int i = 0; i < labels.size(); ++i) {
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(30, 20 + i * hh), QPointF(W, 20 + i * hh));
        painter.setPen(Qt::black);
        painter.drawText(labels[i].rect, Qt::AlignHCenter | Qt::AlignTop, labels[i].text);
    }

    // Without a color preference, the fill is a fixed blue.
    const QColor fill = KPChartStyle::toQColor(
        m_prefs ? m_prefs->colorForKey(QStringLiteral("alert color")) : std::nullopt,
        QColor::fromRgbF(0.262f, 0.582f, 1.0f));
    // Width of one column, for level + 1 columns over the widget width less 36. A name is drawn
    // only when it is narrower than this width less 4.
    const double cw = (W - 36) / (m_columns.level + 1);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const KPAlertsDay::Block &block : blocks()) {
        QPainterPath path;
        path.addRoundedRect(block.rect, 5, 5);
        painter.fillPath(path, fill);
        if (block.alert->isSelected()) {
            painter.setPen(QPen(Qt::black, 1));
            painter.drawPath(path);
        }
        const QString name = block.alert->alertName();
        if (painter.fontMetrics().horizontalAdvance(name) < cw - 4) {
            painter.setPen(Qt::black);
            painter.drawText(block.rect, Qt::AlignHCenter | Qt::AlignTop, name);
        }
    }
}

void KPAlertsView::mousePressEvent(QMouseEvent *event)
{
    // Every click first clears the selection of all the day's alerts.
    for (const KPAlertPtr &alert : std::as_const(m_alerts))
        alert->setSelected(false);
    const QList<KPAlertsDay::Block> drawn = blocks();
    const int index = KPAlertsDay::blockAt(drawn, event->position());
    // A click on a block selects and loads that alert. A click on empty space loads none when
    // blocks are drawn, and on an empty day the callback is not called.
    if (index >= 0) {
        drawn[index].alert->setSelected(true);
        if (loadAlert)
            loadAlert(drawn[index].alert);
    } else if (!drawn.isEmpty() && loadAlert) {
        loadAlert(nullptr);
    }
    update();
}

bool KPAlertsView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QList<KPAlertsDay::Block> drawn = blocks();
        const int index = KPAlertsDay::blockAt(drawn, help->pos());
        // Outside any block the tooltip is hidden, and the event still counts as handled.
        if (index < 0) {
            QToolTip::hideText();
            return true;
        }
        const QString format =
            m_prefs ? m_prefs->stringForKey(QStringLiteral("user default date format")) : QString();
        // The tooltip stays while the pointer is inside the block's rectangle.
        QToolTip::showText(help->globalPos(), drawn[index].alert->stringForToolTip(format), this,
                           drawn[index].rect.toAlignedRect());
        return true;
    }
    return QWidget::event(event);
}

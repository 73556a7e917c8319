/*
 * Hosts the project chart in a scroll area with a ruler in the top viewport margin. Scrolling
 * flows both ways: ruler drags move the horizontal scroll bar, and every content scroll is passed
 * back to the ruler. Viewport resizes update the calendar's visible width, the ruler's place, the
 * chart's size and the overlay shown while no project is set.
 */
#include "gantt/kpganttview.h"

#include "gantt/kpganttinteraction.h"
#include "gantt/kpprojectview.h"
#include "gantt/kprulerview.h"
#include "scheduling/kpcalendar.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

KPGanttView::KPGanttView(KPCalendar *calendar, Preferences *prefs, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_chart = new KPProjectView(calendar, prefs);
    setWidget(m_chart);
    m_interaction = new KPGanttInteraction(m_chart);
    m_ruler = new KPRulerView(calendar, prefs, this);
    // The top margin reserves the strip that placeRuler fills with the ruler.
    setViewportMargins(0, m_rulerHeight, 0, 0);
    viewport()->installEventFilter(this);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);

    connect(m_ruler, &KPRulerView::scrolled, this,
            [this](float x) { horizontalScrollBar()->setValue(int(std::lround(x))); });
    connect(m_ruler, &KPRulerView::viewModeChanged, m_chart, &KPProjectView::setRulerViewMode);
    // The connection only covers later changes, so the chart takes the ruler's current mode once
    // here.
    m_chart->setRulerViewMode(m_ruler->viewMode());
    // The one-day header shows the day the chart shows.
    connect(m_chart, &KPProjectView::displayedDayChanged, m_ruler, &KPRulerView::setDayToDisplay);
    updateEmptyView();
}

KPGanttView::~KPGanttView() = default;

void KPGanttView::setProject(KPProject *project)
{
    m_ruler->setProject(project);
    m_chart->setProject(project);
    updateEmptyView();
}

void KPGanttView::setRulerHeight(int height)
{
    // Negative heights are clamped to 0.
    m_rulerHeight = std::max(0, height);
    setViewportMargins(0, m_rulerHeight, 0, 0);
    placeRuler();
}

float KPGanttView::visibleWidth() const
{
    return float(viewport()->width());
}

void KPGanttView::scrollViewToPoint(float x)
{
    // lround has no defined result for NaN or infinity, so such values are ignored.
    if (!std::isfinite(x))
        return;
    horizontalScrollBar()->setValue(int(std::lround(x)));
    // The ruler gets the bar's value after clamping, not x, so both stay within the bar's range.
    m_ruler->scrollViewToPoint(float(horizontalScrollBar()->value()));
}

void KPGanttView::scrollProjectView(int percent)
{
    const int p = std::clamp(percent, 0, 100);
    QScrollBar *bar = horizontalScrollBar();
    // With percent 50 and a maximum of 1000 this scrolls to 500; percent 150 is clamped to 100 and
    // scrolls to 1000.
    scrollViewToPoint(std::trunc(float(p) * float(bar->maximum()) / 100.0f));
}

void KPGanttView::setEmptyProjectView(QWidget *view)
{
    if (m_emptyView && m_emptyView != view)
        m_emptyView->hide();
    m_emptyView = view;
    if (m_emptyView)
        m_emptyView->setParent(this);
    updateEmptyView();
}

void KPGanttView::updateEmptyView()
{
    if (!m_emptyView)
        return;
    m_emptyView->setGeometry(viewport()->geometry());
    // The overlay covers the viewport only while no project is set, and is raised above it.
    m_emptyView->setVisible(m_chart->project() == nullptr);
    if (m_emptyView->isVisible())
        m_emptyView->raise();
}

void KPGanttView::placeRuler()
{
    const QRect area = viewport()->geometry();
    // The ruler sits directly above the viewport, inside the top margin.
    m_ruler->setGeometry(area.x(), area.y() - m_rulerHeight, area.width(), m_rulerHeight);
}

void KPGanttView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeRuler();
    updateEmptyView();
}

bool KPGanttView::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport can resize without the scroll area resizing, for instance when a scroll bar
    // appears.
    if (watched == viewport() && event->type() == QEvent::Resize) {
        if (KPCalendar *calendar = m_ruler->calendar())
            calendar->setVisibleWidth(float(viewport()->width()));
        placeRuler();
        m_chart->resizeProject();
        updateEmptyView();
    }
    return QScrollArea::eventFilter(watched, event);
}

void KPGanttView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    m_ruler->scrollViewToPoint(float(horizontalScrollBar()->value()));
    Q_EMIT viewScrolled();
}

/*
 * The Gantt chart widget turns every input change into a deferred layout pass. refreshView()
 * queues one runLayout(); that pass reads the style preferences, lets the project drop its nobody
 * row, relays out m_layout and then calls resizeProject(). Painting, hit tests and tooltips read
 * only the last layout, or in resource load mode the load geometry that resizeProject() computes.
 * The widget's size comes from its parent's size, the total row height and, when it can scroll,
 * the calendar's frame width. The one-day panel covers the visible area to the right of the day
 * column.
 */
#include "gantt/kpprojectview.h"

#include "gantt/kpganttpainter.h"
#include "gantt/kprulerview.h"
#include "model/kpproject.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QHelpEvent>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Passes asked for by the model changes a pass itself makes (a pushed
// successor, a removed nobody row) run again, but never without end.
constexpr int kMaxChainedPasses = 4;

// The layout keeps the drawing mode as its own number.
int layoutDrawingMode(DrawingMode mode)
{
    // ByRessource and any value outside the listed cases reach the final return.
    switch (mode) {
    case DrawingMode::WithoutRessources:
        return KPGanttLayout::WithoutRessources;
    case DrawingMode::RessourceLoad:
        return KPGanttLayout::RessourceLoad;
    case DrawingMode::ByRessource:
        break;
    }
    return KPGanttLayout::ByRessource;
}

} // namespace

KPProjectView::KPProjectView(KPCalendar *calendar, Preferences *prefs, QWidget *parent)
    : QWidget(parent)
    , m_calendar(calendar)
    , m_prefs(prefs)
{
    // The widget tells Qt it covers every pixel it repaints, so Qt skips clearing the background
    // before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    // The one-day view starts on the current date.
    m_options.dayToDisplay = CalendarDate::now();
    if (m_calendar) {
        // Range and scale move every bar.
        connect(m_calendar, &KPCalendar::frameResized, this, [this](float) {
            refreshView();
            resizeProject();
        });
        connect(m_calendar, &KPCalendar::needsDisplay, this, &KPProjectView::refreshView);
    }
}

KPProjectView::~KPProjectView() = default;

void KPProjectView::setProject(KPProject *project)
{
    // The selection belongs to the project shown: showing another one, none
    // or the same one anew (after an undo) leaves nothing selected.
    if (m_project) {
        m_project->deselectAll();
        // Every connection from the old project to this view is cut, so a project no longer shown
        // can no longer trigger a redraw.
        disconnect(m_project.data(), nullptr, this, nullptr);
    }
    m_project = project;
    // The highlighted link target belongs to the old project.
    m_linkTarget.reset();
    if (m_project) {
        connect(m_project.data(), &KPProject::chartNeedsRedraw, this, &KPProjectView::refreshView);
        connect(m_project.data(), &KPProject::projectModified, this, &KPProjectView::refreshView);
    }
    refreshView();
    // This size still comes from the old layout; the queued pass calls resizeProject() again once
    // the new layout is ready.
    resizeProject();
    Q_EMIT projectChanged(project);
}

KPProject *KPProjectView::project() const
{
    return m_project.data();
}

void KPProjectView::setRows(const KPGanttRowList &rows)
{
    m_rows = rows;
    refreshView();
}

void KPProjectView::setSelectedRow(int row)
{
    // Setters return early on an unchanged value to avoid needless repaints or layout passes.
    if (m_selectedRow == row)
        return;
    m_selectedRow = row;
    update();
}

void KPProjectView::setDrawingMode(DrawingMode mode)
{
    if (m_drawingMode == mode)
        return;
    m_drawingMode = mode;
    m_options.drawingMode = layoutDrawingMode(mode);
    refreshView();
}

void KPProjectView::setShowAllTask(bool on)
{
    if (m_options.showAllTask == on)
        return;
    m_options.showAllTask = on;
    refreshView();
}

void KPProjectView::setCanScroll(bool on)
{
    m_canScroll = on;
    resizeProject();
}

void KPProjectView::setClosedDaysUp(bool on)
{
    m_closedDaysUp = on;
    update();
}

void KPProjectView::setDisplayRessourcesDetails(bool on)
{
    m_displayRessourcesDetails = on;
    update();
}

void KPProjectView::setDisplayDivider(bool on)
{
    m_displayDivider = on;
    update();
}

void KPProjectView::setDisplayPeriod(DisplayPeriod period)
{
    m_displayPeriod = period;
    update();
}

void KPProjectView::setRulerViewMode(RulerMode mode)
{
    m_rulerViewMode = mode;
    update();
}

void KPProjectView::setRowHeight(float height)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negative
    // heights.
    if (!(height > 0.0f) || height == m_options.rowHeight)
        return;
    m_options.rowHeight = height;
    refreshView();
}

void KPProjectView::setRowSpacing(float spacing)
{
    // A spacing of zero is accepted; negative values and NaN are ignored.
    if (!(spacing >= 0.0f) || spacing == m_options.rowSpacing)
        return;
    m_options.rowSpacing = spacing;
    refreshView();
}

void KPProjectView::setDisplayByDay(bool on)
{
    if (m_options.viewPerDays == on)
        return;
    m_options.viewPerDays = on;
    refreshView();
    // The widget's width rule depends on viewPerDays, so the size is recomputed as well.
    resizeProject();
}

void KPProjectView::setDayPanel(QWidget *panel)
{
    // A replaced panel is only hidden. The new one becomes a child of the chart so its geometry is
    // in chart coordinates.
    if (m_dayPanel && m_dayPanel != panel)
        m_dayPanel->hide();
    m_dayPanel = panel;
    if (panel)
        panel->setParent(this);
    placeDayPanel();
}

void KPProjectView::placeDayPanel()
{
    if (!m_dayPanel)
        return;
    // The panel is shown only in the one-day view with a project open.
    if (!m_options.viewPerDays || !m_project) {
        m_dayPanel->hide();
        return;
    }
    // Example: with an enclosing width of 800 and a column of 120.4, L is 121 and the panel spans
    // x 121 to 800 at width 679.
    const QSize V = enclosingSize();
    const int L = int(std::ceil(dayColumnWidth()));
    m_dayPanel->setGeometry(L, 0, std::max(0, V.width() - L), V.height());
    m_dayPanel->show();
}

void KPProjectView::setDateToDisplay(const CalendarDate &date)
{
    if (!date.isValid())
        return;
    m_options.dayToDisplay = date;
    refreshView();
    Q_EMIT displayedDayChanged(date);
}

void KPProjectView::displayNextDay()
{
    // Steps one day in seconds; setDateToDisplay ignores an invalid result.
    setDateToDisplay(m_options.dayToDisplay.addSeconds(86400));
}

void KPProjectView::displayPreviousDay()
{
    setDateToDisplay(m_options.dayToDisplay.addSeconds(-86400));
}

float KPProjectView::dayColumnWidth() const
{
    // Based on the enclosing (visible) width, not on the chart's own width, which may be the full
    // scrollable frame.
    return KPRulerView::dayHeaderBoxWidth(float(enclosingSize().width()));
}

void KPProjectView::setLinkTargetTask(const KPTaskPtr &task)
{
    if (m_linkTarget == task)
        return;
    m_linkTarget = task;
    update();
}

// ---------------------------------------------------------------------------
// Layout passes.

void KPProjectView::refreshView()
{
    scheduleLayout();
    update();
}

void KPProjectView::scheduleLayout()
{
    // Requests are combined: any number of changes in one event loop turn lead to a single pass.
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            // ensureLayout() may already have run the pass before this queued call arrives; the
            // call then does nothing.
            if (m_layoutPending)
                runLayout();
        },
        Qt::QueuedConnection);
}

void KPProjectView::ensureLayout()
{
    if (m_layoutPending)
        runLayout();
}

void KPProjectView::runLayout()
{
    // Model signals sent during a pass reach refreshView(), which only marks a pass as pending; a
    // nested call through ensureLayout() returns here.
    if (m_inLayout)
        return;
    // Cleared before the pass, so a request made during it shows up afterwards as a new pending
    // pass.
    m_layoutPending = false;
    m_inLayout = true;
    ++m_layoutPasses;
    if (!m_project || !m_calendar) {
        m_layout = KPGanttLayout();
        m_linkIndex.clear();
    } else {
        const QVariant actions =
            m_prefs ? m_prefs->objectForKey(QStringLiteral("actions Styles")) : QVariant();
        const QVariant links =
            m_prefs ? m_prefs->objectForKey(QStringLiteral("links Styles")) : QVariant();
        m_styles = KPGanttStyles::fromPreferenceValues(actions, links);
        // Said once, not at every pass: drawing goes on with default looks.
        const bool noStyleList = !KPGanttStyles::isStyleList(actions);
        // The warning is printed only when the style list goes missing after a pass that had one,
        // or on the first pass; it is printed again only after a pass that had a list.
        if (noStyleList && !m_warnedNoStyles)
            qWarning("we don't have the task style array");
        m_warnedNoStyles = noStyleList;
        // Kept in the options so that resizeEvent can tell when the column width has changed.
        m_options.dayColumnWidth = dayColumnWidth();
        KPProject &project = *m_project;
        const bool gantt = m_drawingMode != DrawingMode::RessourceLoad;
        // The nobody row is removed only in the two task modes, not in the resource load.
        if (gantt)
            project.tryToRemoveNobody();
        // In no-colour mode, or without preferences, the layout gets no task colour.
        const std::optional<KPColor> taskColor =
            m_noColor || !m_prefs ? std::nullopt
                                  : m_prefs->colorForKey(QStringLiteral("task color"));
        // Lays out again only what changed since the last pass when it can.
        if (m_layout.relayout(project, m_rows, *m_calendar, m_options, m_styles, taskColor) !=
            KPGanttLayout::Pass::Unchanged)
            m_linkIndex.clear();
    }
    m_inLayout = false;
    // A pass that asked for another (through the model's signals) gets it,
    // a few times at most.
    if (m_layoutPending) {
        // Example: passes that keep requesting more are allowed until the counter passes
        // kMaxChainedPasses; on the fifth chained request the flag is cleared, and the already
        // queued call then skips. A pass that ends with nothing pending resets the count.
        if (++m_chainedPasses > kMaxChainedPasses)
            m_layoutPending = false;
    } else {
        m_chainedPasses = 0;
    }
    resizeProject();
    Q_EMIT layoutChanged();
    update();
}

QSize KPProjectView::enclosingSize() const
{
    if (const QWidget *parent = parentWidget())
        return parent->size();
    return size();
}

float KPProjectView::rowHeight(int row) const
{
    // In the resource load every row has the same fixed height, whatever the layout says.
    return m_drawingMode == DrawingMode::RessourceLoad ? kLoadRowHeight : m_layout.rowHeight(row);
}

float KPProjectView::projectRessourcesGetPositionOfRow(int row) const
{
    return m_drawingMode == DrawingMode::RessourceLoad ? row * kLoadRowHeight
                                                       : m_layout.rowTop(row);
}

int KPProjectView::projectRowForPosition(float y) const
{
    if (m_drawingMode != DrawingMode::RessourceLoad)
        return m_layout.projectRowForPosition(y);
    // Example: y = 50 gives row 50 / 22 = 2, which is kept only if there are at least three names;
    // otherwise the result is -1.
    const int row = y < 0 ? -1 : int(y / kLoadRowHeight);
    return row < m_ressourcesLoad.allProjetsRessources.size() ? row : -1;
}

float KPProjectView::totalHeight() const
{
    return m_drawingMode == DrawingMode::RessourceLoad
               ? kLoadRowHeight * float(m_ressourcesLoad.allProjetsRessources.size())
               : m_layout.totalHeight();
}

void KPProjectView::setRessourcesLoad(const KPRessourcesLoad &load)
{
    m_ressourcesLoad = load;
    resizeProject();
}

const KPRessourcesBusyInfos *KPProjectView::busyInfosAt(const QPointF &point) const
{
    if (m_drawingMode != DrawingMode::RessourceLoad)
        return nullptr;
    const int index = m_loadGeometry.barAt(point);
    if (index < 0)
        return nullptr;
    const KPLoadGeometry::Bar &bar = m_loadGeometry.bars().at(index);
    // The bar records which load entry and which of its periods it was drawn from.
    return &m_ressourcesLoad.ressourcesUsedInfos.at(bar.entry).periods.at(bar.period);
}

void KPProjectView::resizeProject()
{
    const QSize V = enclosingSize();
    const bool load = m_drawingMode == DrawingMode::RessourceLoad;
    // The bars move with the range and the scale, which end here.
    m_loadGeometry = load && m_calendar
                         ? KPLoadGeometry::compute(m_ressourcesLoad, *m_calendar, kLoadRowHeight)
                         : KPLoadGeometry();
    const float total = totalHeight();
    double w = V.width();
    // At least as high as the visible area, so the chart's background fills the viewport even with
    // few rows.
    double h = std::max<double>(V.height(), total);
    // Only a scrolling range view with a project takes the calendar's full frame width; otherwise
    // the chart is exactly as wide as the visible area.
    if (m_project && !m_options.viewPerDays && m_canScroll && m_calendar)
        w = m_calendar->frameWidth();
    const double limit = QWIDGETSIZE_MAX;
    // Clamped to 1 through QWIDGETSIZE_MAX after rounding up: a width of 1234.2 becomes 1235.
    const QSize wanted(int(std::clamp(std::ceil(w), 1.0, limit)),
                       int(std::clamp(std::ceil(h), 1.0, limit)));
    // Resizing only on a real change avoids a resize event that would call placeDayPanel and
    // possibly refreshView again.
    if (wanted != size())
        resize(wanted);
    placeDayPanel();
    update();
}

QSize KPProjectView::sizeHint() const
{
    // Falls back to 600 by 400 while the widget has no valid size yet.
    return size().isValid() ? size() : QSize(600, 400);
}

// ---------------------------------------------------------------------------
// Hit tests.

QList<std::pair<KPTaskPtr, NSRectObject>> KPProjectView::visibleTasksArray() const
{
    QList<std::pair<KPTaskPtr, NSRectObject>> list;
    for (const KPGanttLayout::Item &item : m_layout.items()) {
        // Summary items are left out of the hit-test list.
        if (item.kind != KPGanttLayout::ItemKind::Summary)
            list.append({item.task, NSRectObject(item.rect)});
    }
    return list;
}

QList<std::pair<KPDependencyPtr, KPLinkPath>> KPProjectView::visibleDependenciesArray() const
{
    QList<std::pair<KPDependencyPtr, KPLinkPath>> list;
    for (const KPGanttLayout::Link &link : m_layout.links())
        list.append({link.dependency, link.path});
    return list;
}

KPTaskPtr KPProjectView::taskAt(const QPointF &point) const
{
    const int index = m_layout.itemAt(KPPoint{float(point.x()), float(point.y())});
    return index >= 0 ? m_layout.items()[index].task : KPTaskPtr();
}

KPDependencyPtr KPProjectView::dependencyAt(const QPointF &point) const
{
    const KPPoint p{float(point.x()), float(point.y())};
    const QList<KPGanttLayout::Link> &links = m_layout.links();
    // Searched in reverse, so the link drawn last wins. The cheap bounds test runs before the path
    // test.
    for (auto it = links.crbegin(); it != links.crend(); ++it) {
        if (it->bounds.contains(p) && it->path.intersectsPoint(p, it->hitWidth))
            return it->dependency;
    }
    return {};
}

QString KPProjectView::toolTipAt(const QPointF &point) const
{
    if (m_drawingMode == DrawingMode::RessourceLoad) {
        const KPRessourcesBusyInfos *period = busyInfosAt(point);
        return period ? period->toolTip() : QString();
    }
    const int index = m_layout.itemAt(KPPoint{float(point.x()), float(point.y())});
    if (index < 0)
        return {};
    const KPGanttLayout::Item &item = m_layout.items()[index];
    // Only bar items with a task get a tooltip.
    if (item.kind != KPGanttLayout::ItemKind::Bar || !item.task)
        return {};
    return item.task->stringForToolTip(m_options.drawingMode);
}

// ---------------------------------------------------------------------------
// Painting.

void KPProjectView::paint(QPainter *painter, const QRectF &area, PaintPath path)
{
    // Without a project or calendar, the area is filled with the window colour.
    if (!m_project || !m_calendar) {
        painter->fillRect(area, palette().window());
        return;
    }
    KPGanttPaintOptions options;
    options.noColor = m_noColor;
    options.isPrinting = m_isPrinting;
    options.closedDaysUp = m_closedDaysUp;
    options.displayRessourcesDetails = m_displayRessourcesDetails;
    options.displayDivider = m_displayDivider;
    options.displayPeriod = m_displayPeriod;
    options.rulerViewMode = m_rulerViewMode;
    options.selectedRow = m_selectedRow;
    options.linkTarget = m_linkTarget;
    options.viewSize = QSizeF(size());
    options.enclosingSize = QSizeF(enclosingSize());
    options.loadGeometry = &m_loadGeometry;
    options.loadRowHeight = kLoadRowHeight;
    // On the cached path, the link index is built at the first paint after a layout change. On the
    // plain path, the backdrop and index stay null.
    if (path == PaintPath::Cached) {
        if (!m_linkIndex.isBuilt())
            m_linkIndex.build(m_layout);
        options.backdrop = &m_backdrop;
        options.linkIndex = &m_linkIndex;
    }
    KPGanttPainter painterOf(*m_project, *m_calendar, m_prefs, m_layout, m_styles, options);
    painterOf.paint(*painter, area);
}

void KPProjectView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paint(&painter, QRectF(event->rect()));
}

bool KPProjectView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            // The event is still reported as handled below; ignoring it and hiding the text leaves
            // no stale tooltip.
            event->ignore();
        } else {
            QRectF area;
            // The tooltip is tied to the bar's rectangle, so Qt hides it once the cursor leaves
            // that bar.
            const int bar = m_drawingMode == DrawingMode::RessourceLoad
                                ? m_loadGeometry.barAt(help->pos())
                                : -1;
            if (bar >= 0) {
                area = m_loadGeometry.bars().at(bar).bounds;
            } else {
                // A non-empty text in the task modes means itemAt() found an item, so this index
                // is not -1. In load mode the text comes from the same barAt() test, so that
                // branch is the one taken there.
                const int index =
                    m_layout.itemAt(KPPoint{float(help->pos().x()), float(help->pos().y())});
                const KPRect r = m_layout.items()[index].rect;
                area = QRectF(r.x, r.y, r.width, r.height);
            }
            QToolTip::showText(help->globalPos(), text, this, area.toAlignedRect());
        }
        return true;
    }
    return QWidget::event(event);
}

void KPProjectView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The one-day view's column follows the enclosing width.
    if (m_options.viewPerDays && m_options.dayColumnWidth != dayColumnWidth())
        refreshView();
    placeDayPanel();
}

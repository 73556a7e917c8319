/*
 * Turns mouse, key and context-menu events on the project view into edits: selecting tasks and
 * links, moving and resizing bars, drawing a new task on a resource row, dragging a link between
 * tasks, renaming in place and shifting with arrow keys. An event filter on the view routes
 * events. A press picks a Gesture, and beginGesture suspends the project's snapshots. Moves then
 * apply changes step by step, and endGesture marks the project modified once if anything changed
 * and resumes snapshots. Selection lives both in the objects' own flags and in m_selectedTasks.
 */
#include "gantt/kpganttinteraction.h"

#include "gantt/kpprojectview.h"
#include "gantt/kptaskmenus.h"
#include "ganttlayout/kpganttlayout.h"
#include "model/kpproject.h"
#include "model/kpscheduler.h"
#include "platform/kpcheck.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

KPPoint toKPPoint(const QPointF &p)
{
    return KPPoint{float(p.x()), float(p.y())};
}

QString dayWord(int days)
{
    return days == 1 ? KPGanttInteraction::tr("day") : KPGanttInteraction::tr("days");
}

} // namespace

// StrongFocus lets the view receive the arrow, space and delete keys. The filter lets this object
// see the view's events before the view does. A project change drops the selection and ends any
// gesture.
KPGanttInteraction::KPGanttInteraction(KPProjectView *view)
    : QObject(view)
    , m_view(view)
{
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->installEventFilter(this);
    connect(m_view, &KPProjectView::projectChanged, this, &KPGanttInteraction::forgetSelection);
}

KPGanttInteraction::~KPGanttInteraction()
{
    // A gesture cut short still leaves the project's snapshots running.
    if (m_gestureProject && m_gesture != Gesture::None)
        m_gestureProject->resumeSnapshots();
}

void KPGanttInteraction::setFusion(KPProject *fusion)
{
    m_fusion = fusion;
}

KPProject *KPGanttInteraction::project() const
{
    return m_view->project();
}

bool KPGanttInteraction::isByRessource() const
{
    return m_view->drawingMode() == DrawingMode::ByRessource;
}

// Links are tested before bars, so a link drawn over a bar wins the click; layout links without a
// dependency are skipped. Returns monostate when nothing is hit.
KPGanttInteraction::Hit KPGanttInteraction::didClickedOnSomething(const QPointF &point) const
{
    m_view->ensureLayout();
    const KPPoint p = toKPPoint(point);
    const KPGanttLayout &layout = m_view->ganttLayout();
    for (const KPGanttLayout::Link &link : layout.links()) {
        if (link.dependency && link.path.intersectsPoint(p, link.hitWidth))
            return link.dependency;
    }
    if (KPTaskPtr task = taskUnder(point))
        return task;
    return std::monostate{};
}

// The first matching item in layout order wins, and summary items and items without a task are
// skipped. When given, ressource receives the resource carried by the hit layout item.
KPTaskPtr KPGanttInteraction::taskUnder(const QPointF &point, KPRessourceRecordPtr *ressource) const
{
    m_view->ensureLayout();
    const KPPoint p = toKPPoint(point);
    for (const KPGanttLayout::Item &item : m_view->ganttLayout().items()) {
        if (item.kind == KPGanttLayout::ItemKind::Summary || !item.task)
            continue;
        if (item.rect.contains(p)) {
            if (ressource)
                *ressource = item.ressource;
            return item.task;
        }
    }
    return {};
}

void KPGanttInteraction::removeSelectedTasks()
{
    m_selectedTasks.clear();
}

void KPGanttInteraction::forgetSelection()
{
    // A gesture or a name being edited belongs to the project shown before.
    if (m_gesture != Gesture::None)
        endGesture();
    removeTextFields();
    m_selectedTasks.clear();
}

// Clears the selection flags in the project and the local list together, so the two stay in step.
void KPGanttInteraction::deselectAll()
{
    if (KPProject *p = project())
        p->deselectAll();
    m_selectedTasks.clear();
}

void KPGanttInteraction::selectTask(const KPTaskPtr &task)
{
    deselectAll();
    if (task) {
        task->setSelected(true);
        m_selectedTasks.append(task);
    }
    m_view->update();
    Q_EMIT inspectorRefreshRequested();
}

// Only plain tasks are listed. With more than four of them, the text is one line giving the size
// of the whole selection, all types included. Duration holds working days minus one (see
// resizeTo), so one is added back: a duration of 0 reads "1 day".
QString KPGanttInteraction::selectionText(const KPTaskList &selection)
{
    KPTaskList tasks;
    for (const KPTaskPtr &task : selection) {
        if (task->type() == KPTask::TaskType)
            tasks.append(task);
    }
    if (tasks.size() > 4)
        return QStringLiteral("\n%1 %2").arg(selection.size()).arg(tr("tasks selected"));
    QString text;
    for (const KPTaskPtr &task : std::as_const(tasks)) {
        const int days = task->duration() + 1;
        text = QStringLiteral("%1%2 (%3 %4), ")
                   .arg(text, task->taskName())
                   .arg(days)
                   .arg(dayWord(days));
    }
    return text;
}

QString KPGanttInteraction::movedTaskText(const KPTask &task)
{
    const int days = task.duration() + 1;
    return QStringLiteral("%1\n\n%2 %3").arg(task.taskName()).arg(days).arg(dayWord(days));
}

// Returns -1 below the last row. subRow is the 1-based lane inside the row: the distance below the
// row top plus spacing, divided by rowHeight and rounded up. For example, top 100, spacing 4,
// height 20 and y 130 give ceil(26 / 20) = 2. A result of 0 becomes 1, and a zero row height gives
// 1.
int KPGanttInteraction::rowAt(float y, int *subRow) const
{
    const KPGanttLayout &layout = m_view->ganttLayout();
    // Below the last row there is no row.
    const int row = y < layout.totalHeight() ? layout.projectRowForPosition(y) : -1;
    if (subRow) {
        const float top = row >= 0 ? layout.rowTop(row) : 0.0f;
        const float r = layout.options().rowHeight;
        const float s = layout.options().rowSpacing;
        int k = r > 0.0f ? int(std::ceil(std::abs(y - top - s) / r)) : 1;
        *subRow = k == 0 ? 1 : k;
    }
    return row;
}

KPRessourceRecordPtr KPGanttInteraction::ressourceOfRow(int row) const
{
    const KPGanttRowList &rows = m_view->rows();
    return row >= 0 && row < rows.size() ? rows.at(row).ressource : KPRessourceRecordPtr{};
}

// Only a single-resource row that cannot be expanded accepts drawn tasks, moved bars and new
// lanes; group rows and expandable rows do not.
bool KPGanttInteraction::isResourceRow(int row) const
{
    const KPGanttRowList &rows = m_view->rows();
    if (row < 0 || row >= rows.size())
        return false;
    const KPGanttRow &r = rows.at(row);
    return r.ressource && !r.ressource->isGroup() && !r.expandable;
}

// Only left-button presses, releases and double clicks are taken, and moves only while a gesture
// runs, so hovering stays with the view. Returning true keeps the event from the view.
bool KPGanttInteraction::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        m_view->setFocus(Qt::MouseFocusReason);
        mousePress(e);
        return true;
    }
    case QEvent::MouseMove:
        if (m_gesture == Gesture::None)
            return false;
        mouseMove(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        mouseRelease(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonDblClick: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        mouseDoubleClick(e);
        return true;
    }
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease:
        return keyRelease(static_cast<QKeyEvent *>(event));
    case QEvent::ContextMenu: {
        auto *e = static_cast<QContextMenuEvent *>(event);
        contextMenu(e->pos(), e->globalPos());
        return true;
    }
    default:
        return false;
    }
}

// Snapshots stay suspended until endGesture, so a whole drag is recorded as one change. m_anchor
// moves with each applied step, while m_press keeps the original press point.
void KPGanttInteraction::beginGesture(Gesture gesture, const QPointF &point)
{
    m_gesture = gesture;
    m_press = point;
    m_anchor = point;
    m_moved = false;
    m_changed = false;
    m_gestureProject = project();
    if (m_gestureProject)
        m_gestureProject->suspendSnapshots();
}

// The gesture is cleared first. The project is marked modified only if some step changed it. The
// cursor is reset only when a gesture was really running, and becomes the open hand while space is
// held.
void KPGanttInteraction::endGesture()
{
    const Gesture gesture = m_gesture;
    m_gesture = Gesture::None;
    m_task.reset();
    m_linkRessource.reset();
    if (KPProject *p = m_gestureProject.data()) {
        if (m_changed)
            p->projectHasBeenModified();
        p->resumeSnapshots();
    }
    m_gestureProject.clear();
    if (gesture != Gesture::None)
        m_view->setCursor(m_spaceBarDown ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void KPGanttInteraction::mousePress(QMouseEvent *event)
{
    // A gesture still running, for instance because the release was not seen, is closed before the
    // new press is handled.
    if (m_gesture != Gesture::None)
        endGesture();
    Q_EMIT selectionInfoHidden();
    KPProject *p = project();
    if (!p || m_globalProjectDisplayed)
        return;
    const QPointF pos = event->position();

    // In the resource load view a click only selects the row; no task or link is hit-tested.
    if (m_view->drawingMode() == DrawingMode::RessourceLoad) {
        const int row = m_view->projectRowForPosition(float(pos.y()));
        m_view->setSelectedRow(row);
        Q_EMIT rowSelected(row);
        return;
    }
    // The by-day display allows selecting one task but starts no gesture.
    if (m_view->isDisplayedByDay()) {
        m_selectedTasks.clear();
        const Hit hit = didClickedOnSomething(pos);
        p->deselectAll();
        Q_EMIT rowSelected(-1);
        if (const auto *task = std::get_if<KPTaskPtr>(&hit))
            (*task)->setSelected(true);
        m_view->update();
        Q_EMIT inspectorRefreshRequested();
        return;
    }

    // One selection for both panes: a click in the chart takes the
    // outline's row selection away.
    m_view->setSelectedRow(-1);
    Q_EMIT rowSelected(-1);
    removeTextFields();
    int subRow = 1;
    const int row = rowAt(float(pos.y()), &subRow);
    const Hit hit = didClickedOnSomething(pos);

    // On empty space, a press inside the project's dates on a single resource row of an unlocked
    // project arms DrawPending. The task is made only once the drag passes kEdgeWidth (see
    // mouseMove). An invalid begin or end date leaves that side of the range open.
    if (std::holds_alternative<std::monostate>(hit)) {
        deselectAll();
        m_view->update();
        Q_EMIT inspectorRefreshRequested();
        const CalendarDate date = m_view->calendar()->dateForPosition(float(pos.x()));
        const CalendarDate first = p->projectBeginDate();
        const CalendarDate last = p->projectEndDate();
        const bool inProject =
            (!first.isValid() || !(date < first)) && (!last.isValid() || !(last < date));
        if (inProject && isByRessource() && isResourceRow(row) && !p->isLocked()) {
            m_view->setCursor(Qt::SizeHorCursor);
            beginGesture(Gesture::DrawPending, pos);
            m_pressRow = row;
            m_pressSubRow = subRow;
        }
        return;
    }
    if (const auto *dependency = std::get_if<KPDependencyPtr>(&hit)) {
        deselectAll();
        (*dependency)->setSelected(true);
        m_view->update();
        Q_EMIT inspectorRefreshRequested();
        return;
    }

    const KPTaskPtr task = std::get<KPTaskPtr>(hit);
    // Shift toggles the task in the selection. The loop first sets the flag on every listed task,
    // so the flags and the list agree before the toggle.
    if (event->modifiers() & Qt::ShiftModifier) {
        for (const KPTaskPtr &t : std::as_const(m_selectedTasks))
            t->setSelected(true);
        if (m_selectedTasks.contains(task)) {
            task->setSelected(false);
            m_selectedTasks.removeAll(task);
        } else {
            task->setSelected(true);
            m_selectedTasks.append(task);
        }
        Q_EMIT inspectorRefreshRequested();
        m_view->update();
        showSelectionInfo(pos);
        return;
    }
    // Alt starts a link from the task's bar. In the resource view the bar and resource of the
    // pressed row are used; otherwise the task's first resource is used. The drag line starts 5
    // points inside the bar's right end, at mid-height.
    if (event->modifiers() & Qt::AltModifier) {
        deselectAll();
        m_view->update();
        if (task->type() != KPTask::TaskType)
            return;
        const KPRessourceRecordPtr ressource =
            isByRessource() ? ressourceOfRow(row) : task->taskRessources().value(0);
        const std::optional<KPRect> rect =
            m_view->ganttLayout().rectFor(task.get(), isByRessource() ? ressource.get() : nullptr);
        if (!rect)
            return;
        m_view->setCursor(Qt::PointingHandCursor);
        beginGesture(Gesture::Link, pos);
        m_task = task;
        m_linkRessource = ressource;
        task->setStartPoint(KPPoint{rect->x + rect->width - 5.0f, rect->y + rect->height / 2.0f});
        task->setEndPoint(toKPPoint(pos));
        return;
    }

    // The bar clicked, on the row clicked.
    KPRessourceRecordPtr hitRessource;
    // Only the resource of the bar under the point is wanted here; the task is the one already
    // hit.
    taskUnder(pos, &hitRessource);
    const std::optional<KPRect> rect =
        m_view->ganttLayout().rectFor(task.get(), isByRessource() ? hitRessource.get() : nullptr);
    const float left = rect ? rect->x : 0.0f;
    const float right = rect ? rect->x + rect->width : 0.0f;
    const float x = float(pos.x());
    // The bar's body excludes kEdgeWidth at each end; presses on those edges resize instead of
    // move.
    const bool inside = left + kEdgeWidth < x && x < right - kEdgeWidth;

    // A milestone moves wherever it is pressed. A task not yet selected becomes the only
    // selection. Pressing one of several selected tasks moves them all unless any is locked. A
    // locked task is selected but not moved, and the cursor returns to the arrow.
    if (inside || task->type() == KPTask::MilestoneType) {
        m_view->setCursor(Qt::ClosedHandCursor);
        if (!m_selectedTasks.contains(task)) {
            p->deselectAll();
            m_selectedTasks = {task};
            task->setSelected(true);
            if (!task->isLocked()) {
                beginGesture(Gesture::MoveOne, pos);
                m_task = task;
                m_sourceRow = row;
            }
        } else if (m_selectedTasks.size() > 1) {
            const bool anyLocked = std::any_of(m_selectedTasks.cbegin(), m_selectedTasks.cend(),
                                               [](const KPTaskPtr &t) { return t->isLocked(); });
            if (!anyLocked) {
                beginGesture(Gesture::MoveMany, pos);
                m_task = task;
            }
        } else if (!task->isLocked()) {
            beginGesture(Gesture::MoveOne, pos);
            m_task = task;
            m_sourceRow = row;
        }
        if (m_gesture == Gesture::None)
            m_view->setCursor(Qt::ArrowCursor);
        Q_EMIT inspectorRefreshRequested();
        m_view->update();
        return;
    }

    Q_EMIT inspectorRefreshRequested();
    if (task->isLocked()) {
        m_view->update();
        return;
    }
    deselectAll();
    // An unlocked bar pressed on one of its edges is resized alone, after the selection is
    // cleared.
    if (x < left + kEdgeWidth) {
        m_view->setCursor(Qt::SizeHorCursor);
        beginGesture(Gesture::ResizeLeft, pos);
        m_task = task;
    } else if (x > right - kEdgeWidth) {
        m_view->setCursor(Qt::SizeHorCursor);
        beginGesture(Gesture::ResizeRight, pos);
        m_task = task;
    } else {
        m_view->refreshView();
    }
    m_view->update();
}

void KPGanttInteraction::mouseMove(QMouseEvent *event)
{
    // If the project has gone or another project is now shown, the gesture ends without editing
    // anything.
    if (!m_gestureProject || m_gestureProject != project()) {
        endGesture();
        return;
    }
    const QPointF q = event->position();
    switch (m_gesture) {
    case Gesture::ResizeLeft:
    case Gesture::ResizeRight:
        resizeTo(q);
        break;
    case Gesture::MoveOne:
        moveBy(q);
        moveToRow(q);
        break;
    case Gesture::MoveMany:
        moveBy(q);
        break;
    case Gesture::Link:
        dragLink(q);
        break;
    case Gesture::DrawPending: {
        KPCalendar *calendar = m_view->calendar();
        // The task is created only once the drag goes more than kEdgeWidth to the right of the
        // press, onto a working day. The gesture then becomes ResizeRight, so the rest of the same
        // drag sets its end.
        if (q.x() > m_press.x() + kEdgeWidth &&
            calendar->isWorkingDay(calendar->dateForPosition(float(q.x())))) {
            m_task = drawTask(m_pressRow, m_pressSubRow, float(m_press.x()));
            m_changed = true;
            m_gesture = Gesture::ResizeRight;
            resizeTo(q);
        }
        break;
    }
    case Gesture::None:
        break;
    }
}

void KPGanttInteraction::mouseRelease(QMouseEvent *event)
{
    // The gesture and task are read before endGesture clears them. ResizeLeft and MoveOne reload
    // the outline; ResizeRight does not.
    const Gesture gesture = m_gesture;
    const KPTaskPtr task = m_task;
    if (gesture == Gesture::None)
        return;
    if (gesture == Gesture::Link)
        dropLink(event->position());
    KPProject *p = m_gestureProject.data();
    // tryToRemoveNobody runs while the snapshots are still suspended, so its effect falls inside
    // the same change.
    if (p && (gesture == Gesture::MoveOne || gesture == Gesture::MoveMany))
        p->tryToRemoveNobody();
    const bool moved = m_moved;
    endGesture();

    switch (gesture) {
    case Gesture::ResizeLeft:
        Q_EMIT outlineReloadRequested();
        break;
    case Gesture::MoveOne:
        Q_EMIT outlineReloadRequested();
        if (task && task->type() == KPTask::TaskType)
            Q_EMIT selectionInfoRequested(movedTaskText(*task),
                                          m_view->mapToGlobal(event->position()));
        break;
    case Gesture::MoveMany:
        // A click without a drag on one of several selected tasks selects it alone.
        if (!moved && task && p) {
            p->deselectAll();
            m_selectedTasks = {task};
            task->setSelected(true);
        }
        break;
    default:
        break;
    }
    Q_EMIT inspectorRefreshRequested();
    m_view->refreshView();
}

// A double click on a task opens the name field on the clicked row; links and empty space are
// ignored.
void KPGanttInteraction::mouseDoubleClick(QMouseEvent *event)
{
    KPProject *p = project();
    if (!p || m_globalProjectDisplayed || m_view->isDisplayedByDay() ||
        m_view->drawingMode() == DrawingMode::RessourceLoad)
        return;
    if (m_gesture != Gesture::None)
        endGesture();
    const QPointF pos = event->position();
    const Hit hit = didClickedOnSomething(pos);
    if (const auto *task = std::get_if<KPTaskPtr>(&hit))
        startNameEditing(*task, rowAt(float(pos.y()), nullptr));
}

// The right edge takes the date under x only when x is right of the begin's position and the date
// is a working day other than the begin. The left edge takes any date left of the end's position
// other than the current begin. The duration is then recomputed as the working days between the
// dates minus one, so 5 working days give 4.
void KPGanttInteraction::resizeTo(const QPointF &q)
{
    KPTask *task = m_task.get();
    KPCalendar *calendar = m_view->calendar();
    KP_CHECK(task && calendar, return );
    const float x = float(q.x());
    const CalendarDate date = calendar->dateForPosition(x);
    const CalendarDate begin = task->taskBeginDate();
    const CalendarDate end = task->taskEndDate();
    if (m_gesture == Gesture::ResizeRight) {
        if (x > calendar->positionForDate(begin) && !(date == begin) &&
            calendar->isWorkingDay(date))
            task->setEndDate(date);
    } else if (x < calendar->positionForDate(end) && !(date == begin)) {
        task->setBeginDate(date, true);
    }
    task->setDuration(
        calendar->workingDaysNumberBetween(task->taskBeginDate(), task->taskEndDate()) - 1);
    // Only a real change of either date marks the gesture changed and redraws.
    if (!(task->taskBeginDate() == begin) || !(task->taskEndDate() == end)) {
        m_changed = true;
        m_view->refreshView();
    }
}

// Returns true when the begin date moved. For milestones and backward moves, the scheduler checks
// the new begin before anything is written. A forward move counts as refused when setBeginDate
// leaves the begin where it was. In every case the end is rebuilt from the begin and the duration.
bool KPGanttInteraction::shiftTask(KPTask &task, int days)
{
    KPProject *p = task.project() ? task.project() : project();
    KPCalendar *calendar = m_view->calendar();
    if (!p || !calendar || days == 0)
        return false;
    const CalendarDate oldBegin = task.taskBeginDate();
    const std::shared_ptr<KPScheduler> scheduler = p->scheduler();
    // The begin is checked before anything is written: a refused move
    // leaves both dates as they were.
    auto accepted = [&](const CalendarDate &begin) {
        return !scheduler || scheduler->validateBeginDateForTask(*p, task, begin);
    };
    if (task.type() == KPTask::MilestoneType) {
        // A milestone ends the day before it begins, wherever it goes.
        const CalendarDate begin = oldBegin.addDays(days);
        if (!accepted(begin))
            return false;
        task.setBeginDate(begin, false);
        task.setEndDate(task.taskBeginDate().addDays(-1));
    } else if (days > 0) {
        task.setBeginDate(oldBegin.addDays(days), true);
        if (task.taskBeginDate() == oldBegin)
            return false;
        task.setEndDate(calendar->endDateWithBeginDate(task.taskBeginDate(), task.duration()));
    } else {
        const CalendarDate end = task.taskEndDate().addDays(days);
        const CalendarDate begin = calendar->beginDateWithEndDate(end, task.duration());
        if (!accepted(begin))
            return false;
        task.setBeginDate(begin, false);
        task.setEndDate(calendar->endDateWithBeginDate(task.taskBeginDate(), task.duration()));
    }
    return !(task.taskBeginDate() == oldBegin);
}

bool KPGanttInteraction::moveBy(const QPointF &q)
{
    const float ppd = m_view->calendar()->pixelsPerDay();
    const double dx = q.x() - m_anchor.x();
    if (!(ppd > 0.0f) || std::abs(dx) <= ppd)
        return false;
    // Days are whole steps truncated toward zero, and nothing moves until the pointer is more than
    // one day from the anchor. With 20 pixels a day, a 45-pixel drag gives 2 days and a 20-pixel
    // drag gives none.
    const int days = int(dx / ppd);
    bool changed = false;
    if (m_gesture == Gesture::MoveMany) {
        for (const KPTaskPtr &task : std::as_const(m_selectedTasks))
            changed = shiftTask(*task, days) || changed;
    } else if (m_task) {
        changed = shiftTask(*m_task, days);
    }
    if (changed) {
        // After a shift the anchor jumps to the pointer, so the unused 5 pixels of the 45-pixel
        // example are dropped rather than carried over.
        m_anchor.setX(q.x());
        m_moved = true;
        m_changed = true;
    }
    m_anchor.setY(q.y());
    m_view->refreshView();
    return changed;
}

// Moves the dragged task from the source row's resource to the resource of the row under the
// pointer. This happens only in the resource view, on a single resource row of an unlocked
// project, when the task uses the source resource and not the target one. Dependencies are updated
// before the resource changes.
void KPGanttInteraction::moveToRow(const QPointF &q)
{
    KPProject *p = project();
    if (!p || !m_task || !isByRessource() || std::abs(q.y() - m_anchor.y()) <= kRowSlack)
        return;
    const int row = m_view->projectRowForPosition(float(q.y()));
    if (row == m_sourceRow || !isResourceRow(row) || p->isLocked())
        return;
    const KPRessourceRecordPtr from = ressourceOfRow(m_sourceRow);
    const KPRessourceRecordPtr to = ressourceOfRow(row);
    if (!from || !m_task->isRessourceUsedHere(from) || m_task->isRessourceUsedHere(to))
        return;
    p->updateDependencies(m_task, from, to);
    m_task->moveRemoveRessource(from, to);
    p->tryToRemoveNobody();
    m_sourceRow = row;
    m_anchor.setY(q.y());
    m_changed = true;
    m_view->refreshView();
    Q_EMIT outlineReloadRequested();
}

void KPGanttInteraction::dragLink(const QPointF &q)
{
    KP_CHECK(m_task, return );
    m_task->setEndPoint(toKPPoint(q));
    m_task->setMakingDependency(true);
    // The target is highlighted only when it is another plain task beginning after the source
    // ends; dropLink applies the same rule.
    const KPTaskPtr target = taskUnder(q);
    if (target && target != m_task && target->type() == KPTask::TaskType &&
        m_task->taskEndDate() < target->taskBeginDate())
        m_view->setLinkTargetTask(target);
    else
        m_view->setLinkTargetTask({});
    m_view->update();
}

void KPGanttInteraction::dropLink(const QPointF &q)
{
    KPProject *p = project();
    const KPTaskPtr source = m_task;
    KP_CHECK(source, return );
    source->setMakingDependency(false);
    m_view->setLinkTargetTask({});
    KPRessourceRecordPtr targetRessource;
    const KPTaskPtr target = taskUnder(q, &targetRessource);
    const bool accepted = p && target && target != source && target->type() == KPTask::TaskType &&
                          source->taskEndDate() < target->taskBeginDate() &&
                          !(isByRessource() && p->isLocked());
    if (accepted) {
        // In the resource view the link ends on the resource of the row under the drop point;
        // otherwise it ends on the target's first resource.
        const KPRessourceRecordPtr to =
            isByRessource() ? ressourceOfRow(m_view->projectRowForPosition(float(q.y())))
                            : target->taskRessources().value(0);
        const KPDependencyPtr dependency =
            KPDependency::create(source, target, m_linkRessource, to);
        if (p->addDependencyToProject(dependency)) {
            // A dependency the project accepts is also added to the fusion project when that is a
            // different project.
            if (m_fusion && m_fusion.data() != p)
                m_fusion->addDependencyToProject(dependency);
            m_changed = true;
        }
    }
    m_view->refreshView();
}

// Makes a task on the row's resource, in the given lane, and adds it to the project and to a
// distinct fusion project. The task begins at the date under x and ends one day later; the
// caller's ResizeRight then stretches it.
KPTaskPtr KPGanttInteraction::drawTask(int row, int subRow, float x)
{
    KPProject *p = project();
    KPCalendar *calendar = m_view->calendar();
    const KPRessourceRecordPtr ressource = ressourceOfRow(row);
    KP_CHECK(p && calendar && ressource, return {});
    KPTaskPtr task = KPTask::create(tr("new action"), m_view->preferences());
    task->addRessource(ressource, subRow);
    p->addTaskToProject(task);
    if (m_fusion && m_fusion.data() != p)
        m_fusion->addTaskToProject(task);
    const CalendarDate date = calendar->dateForPosition(x);
    task->setBeginDate(date, false);
    task->setEndDate(task->taskBeginDate().addDays(1));
    task->setDuration(
        calendar->workingDaysNumberBetween(task->taskBeginDate(), task->taskEndDate()) - 1);
    m_view->refreshView();
    return task;
}

void KPGanttInteraction::startNameEditing(const KPTaskPtr &task, int row)
{
    deselectAll();
    m_view->ensureLayout();
    const std::optional<KPRect> rect = m_view->ganttLayout().rectFor(
        task.get(), isByRessource() ? ressourceOfRow(row).get() : nullptr);
    if (!rect)
        return;
    removeTextFields();
    m_hasHidTaskInspector = true;
    Q_EMIT taskInspectorVisibilityRequested(false);
    auto *field = new QLineEdit(m_view);
    // The field extends 3 points beyond the bar to the left, right and top, and 1 point below it.
    field->setGeometry(QRectF(rect->x - 3.0, rect->y - 3.0, rect->width + 6.0, rect->height + 4.0)
                           .toAlignedRect());
    field->setAlignment(Qt::AlignCenter);
    field->setText(task->taskName());
    field->selectAll();
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    m_nameField = field;
    m_nameTask = task;
    connect(field, &QLineEdit::returnPressed, this, [this, field] {
        if (field != m_nameField)
            return;
        // The task and text are read first because removeTextFields resets m_nameTask and deletes
        // the field.
        const KPTaskPtr edited = m_nameTask;
        const QString name = field->text();
        removeTextFields();
        if (edited)
            edited->changeNameOnTask(name);
        Q_EMIT inspectorRefreshRequested();
        m_view->refreshView();
        Q_EMIT outlineReloadRequested();
    });
}

// Shows the inspector again only if this object hid it. The field is released with deleteLater
// because this can run inside the field's own returnPressed handler.
void KPGanttInteraction::removeTextFields()
{
    if (m_hasHidTaskInspector) {
        m_hasHidTaskInspector = false;
        Q_EMIT taskInspectorVisibilityRequested(true);
    }
    if (QLineEdit *field = m_nameField) {
        m_nameField = nullptr;
        m_nameTask.reset();
        field->hide();
        field->deleteLater();
        m_view->setFocus(Qt::OtherFocusReason);
    }
}

bool KPGanttInteraction::keyPress(QKeyEvent *event)
{
    switch (event->key()) {
    // Backspace and Delete only ask the owner to delete; nothing is removed here.
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        Q_EMIT deleteRequested();
        return true;
    // Space only switches the cursor to an open hand; keyRelease clears the flag.
    case Qt::Key_Space:
        if (!m_spaceBarDown) {
            m_spaceBarDown = true;
            m_view->setCursor(Qt::OpenHandCursor);
        }
        return true;
    case Qt::Key_Right:
        arrowKey(1);
        return true;
    case Qt::Key_Left:
        arrowKey(-1);
        return true;
    default:
        return false;
    }
}

bool KPGanttInteraction::keyRelease(QKeyEvent *event)
{
    // Auto-repeated releases are ignored, so holding space keeps the open hand.
    if (event->key() != Qt::Key_Space || event->isAutoRepeat())
        return false;
    m_spaceBarDown = false;
    m_view->setCursor(Qt::ArrowCursor);
    return true;
}

void KPGanttInteraction::arrowKey(int days)
{
    KPProject *p = project();
    // Acts only when the project's selected object is a task and no gesture runs. A single locked
    // task in the selection blocks the whole move.
    if (!p || m_gesture != Gesture::None || !std::holds_alternative<KPTaskPtr>(p->selectedObject()))
        return;
    if (std::any_of(m_selectedTasks.cbegin(), m_selectedTasks.cend(),
                    [](const KPTaskPtr &t) { return t->isLocked(); }))
        return;
    // Each task's own project is marked and snapshotted, once.
    QList<KPProject *> projects;
    // Selected tasks may belong to different projects. Each owner's snapshots are suspended once
    // around all the shifts, and only owners whose tasks actually moved are marked modified.
    for (const KPTaskPtr &task : std::as_const(m_selectedTasks)) {
        KPProject *owner = task->project();
        if (owner && !projects.contains(owner)) {
            projects.append(owner);
            owner->suspendSnapshots();
        }
    }
    QList<KPProject *> changed;
    for (const KPTaskPtr &task : std::as_const(m_selectedTasks)) {
        KPProject *owner = task->project();
        if (owner && shiftTask(*task, days) && !changed.contains(owner))
            changed.append(owner);
    }
    for (KPProject *owner : std::as_const(changed))
        owner->projectHasBeenModified();
    for (KPProject *owner : std::as_const(projects))
        owner->resumeSnapshots();
    if (!changed.isEmpty()) {
        Q_EMIT inspectorRefreshRequested();
        m_view->refreshView();
    }
}

void KPGanttInteraction::showSelectionInfo(const QPointF &point)
{
    const QString text = selectionText(m_selectedTasks);
    if (!text.isEmpty())
        Q_EMIT selectionInfoRequested(text, m_view->mapToGlobal(point));
}

void KPGanttInteraction::contextMenu(const QPoint &pos, const QPoint &globalPos)
{
    KPProject *p = project();
    if (!p || m_globalProjectDisplayed || m_gesture != Gesture::None)
        return;
    if (m_view->drawingMode() == DrawingMode::RessourceLoad) {
        Q_EMIT contextMenuRequested(globalPos);
        return;
    }
    if (p->isLocked() || m_view->isDisplayedByDay())
        return;
    removeTextFields();
    // The object under the mouse becomes the selection the menu acts on.
    const Hit hit = didClickedOnSomething(pos);
    if (const auto *task = std::get_if<KPTaskPtr>(&hit)) {
        if (!m_selectedTasks.contains(*task)) {
            deselectAll();
            m_selectedTasks = {*task};
            (*task)->setSelected(true);
        }
    } else if (const auto *dependency = std::get_if<KPDependencyPtr>(&hit)) {
        deselectAll();
        (*dependency)->setSelected(true);
    } else {
        deselectAll();
    }
    m_view->update();
    Q_EMIT inspectorRefreshRequested();
    // In the resource view, the row under the pointer is selected when something is selected and
    // the row has a resource. m_menuRow keeps the row so the rename action opens on it.
    const int row = rowAt(float(pos.y()), nullptr);
    if (isByRessource() && ressourceOfRow(row) &&
        !std::holds_alternative<std::monostate>(p->selectedObject())) {
        m_view->setSelectedRow(row);
        Q_EMIT rowSelected(row);
    }
    m_menuRow = row;
    // The request is always emitted; the menu is popped up here only when m_showsMenus is set, and
    // it deletes itself on close.
    Q_EMIT contextMenuRequested(globalPos);
    if (!m_showsMenus)
        return;
    if (QMenu *menu = menuForSelectedObject(m_view)) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(globalPos);
    }
}

// The rename action holds only a weak task and a QPointer to this object, so a menu that outlives
// either does nothing. Link menus get the "links Styles" list from preferences, or an empty list
// when there are no preferences. Any other selection gives no menu.
QMenu *KPGanttInteraction::menuForSelectedObject(QWidget *parent)
{
    KPProject *p = project();
    if (!p)
        return nullptr;
    const KPSelectedObject selected = p->selectedObject();
    auto remove = [this] { Q_EMIT deleteRequested(); };
    if (const auto *task = std::get_if<KPTaskPtr>(&selected)) {
        std::weak_ptr<KPTask> weak = *task;
        QPointer<KPGanttInteraction> self(this);
        const int row = m_menuRow;
        KPTaskMenus::TaskActions actions;
        actions.showInspector = [this] { Q_EMIT inspectorRequested(); };
        if (isByRessource())
            actions.removeFromRessource = [this] { Q_EMIT removeFromRessourceRequested(); };
        return KPTaskMenus::taskMenu(
            *task,
            [self, weak, row] {
                if (const KPTaskPtr t = weak.lock(); t && self)
                    self->startNameEditing(t, row);
            },
            remove, parent, actions);
    }
    if (const auto *dependency = std::get_if<KPDependencyPtr>(&selected)) {
        const QVariantList styles =
            m_view->preferences()
                ? m_view->preferences()->objectForKey(QStringLiteral("links Styles")).toList()
                : QVariantList();
        return KPTaskMenus::linkMenu(*dependency, styles, remove, parent);
    }
    return nullptr;
}

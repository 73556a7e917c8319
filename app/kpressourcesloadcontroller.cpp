/*
 * Gathers the resource load across the open projects and passes it to the main window.
 * gatherRessoucesInfos fills m_load and hands it to the chart, the names pane and the header
 * counts. A right-click on the chart finds the busy period under the cursor and pops up a menu.
 * Each menu action indexes into m_targets, which is rebuilt with each menu. Choosing an action
 * requests a project switch by index; for a task it also scrolls to the task and selects it.
 * Nothing reaches the views until setWindow is called.
 */
#include "app/kpressourcesloadcontroller.h"

#include "app/kpmainwindow.h"
#include "app/kpopenprojects.h"
#include "app/kpprojectinfosview.h"
#include "gantt/kpganttinteraction.h"
#include "gantt/kpganttview.h"
#include "gantt/kpprojectview.h"
#include "gantt/kpressourcesoutline.h"
#include "model/kptask.h"
#include "scheduling/kpcalendar.h"

#include <QMenu>

KPRessourcesLoadController::KPRessourcesLoadController(KPOpenProjects *projects,
                                                       KPCalendar *calendar, QObject *parent)
    : QObject(parent)
    , m_projects(projects)
    , m_calendar(calendar)
{
}

void KPRessourcesLoadController::setWindow(KPMainWindow *window)
{
    m_window = window;
    if (!window || !window->ganttView())
        return;
    // The context menu is connected only when the window already has a Gantt view.
    connect(window->ganttView()->interaction(), &KPGanttInteraction::contextMenuRequested, this,
            &KPRessourcesLoadController::popUpMenu);
}

void KPRessourcesLoadController::gatherRessoucesInfos()
{
    // Reset first, so that with no ordinary project or no calendar the views receive an empty
    // load.
    m_load = KPRessourcesLoad();
    if (m_projects && m_calendar && m_projects->ordinaryCount() > 0)
        m_load =
            KPRessourcesLoad::gather(m_projects->projectsList(), *m_calendar, m_projects->fusion());
    if (!m_window)
        return;
    if (KPProjectView *view = m_window->projectView())
        view->setRessourcesLoad(m_load);
    // The rows pane lists the names, row r showing name r.
    KPRowResizableOutlineView *outline = m_window->projectRessources();
    outline->outlineModel()->setNames(m_load.allProjetsRessources);
    outline->setMode(KPRessourcesOutlineModel::Mode::Names);
    outline->reloadData();
    // One row per resource name, each at the fixed load row height, so the names pane lines up
    // with the chart's rows.
    outline->setHeightsOfRows(
        QList<float>(m_load.allProjetsRessources.size(), KPProjectView::kLoadRowHeight));
    // The header gets the number of ordinary projects and the number of load entries.
    m_window->projectInfosView()->setLoadInfos(m_projects ? m_projects->ordinaryCount() : 0,
                                               int(m_load.ressourcesUsedInfos.size()));
}

QMenu *KPRessourcesLoadController::menuForResourcesInfos(const KPRessourcesBusyInfos &period,
                                                         QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Targets are cleared for each menu, so tags from an earlier menu no longer point at the same
    // entries.
    m_targets.clear();
    const auto add = [&](const QString &text, const Target &target, bool task) {
        QAction *action = menu->addAction(text);
        // The tag is taken before the append, so it equals the new target's index. For example,
        // the first project item gets 0 and its first task gets 1.
        const int tag = int(m_targets.size());
        action->setData(tag);
        m_targets.append(target);
        connect(action, &QAction::triggered, this,
                [this, tag, task]() { task ? showTask(tag) : showProject(tag); });
    };
    for (const KPProjectTasksGroup &group : period.organizedRessourcesInfos()) {
        add(tr("Project: %1").arg(group.project->projectName()), Target{group.project, {}}, false);
        for (const KPTaskPtr &task : group.tasks)
            add(tr("  Task: %1").arg(task->taskName()), Target{group.project, task}, true);
    }
    return menu;
}

void KPRessourcesLoadController::showProject(int tag)
{
    if (tag < 0 || tag >= m_targets.size() || !m_projects)
        return;
    const int index = m_projects->indexOf(m_targets.at(tag).project);
    if (index >= 0)
        Q_EMIT projectRequested(index);
}

void KPRessourcesLoadController::showTask(int tag)
{
    if (tag < 0 || tag >= m_targets.size())
        return;
    const Target target = m_targets.at(tag);
    // Switches to the task's project first; showProject resolves the same tag to that project.
    showProject(tag);
    if (!m_window || !target.task || !m_calendar)
        return;
    KPGanttView *gantt = m_window->ganttView();
    // The project view is laid out after the switch, before scrolling to the task's begin date.
    gantt->projectView()->ensureLayout();
    gantt->scrollViewToPoint(m_calendar->positionForDate(target.task->taskBeginDate()));
    gantt->interaction()->selectTask(target.task);
}

void KPRessourcesLoadController::popUpMenu(const QPoint &globalPos)
{
    if (!m_window)
        return;
    KPProjectView *view = m_window->projectView();
    // The global point is mapped into the view. Where no busy period lies under it, no menu
    // appears.
    const KPRessourcesBusyInfos *period = view->busyInfosAt(view->mapFromGlobal(globalPos));
    if (!period)
        return;
    QMenu *menu = menuForResourcesInfos(*period, view);
    // The menu deletes itself when closed, since the caller of menuForResourcesInfos owns it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

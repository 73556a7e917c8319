/*
 * Keeps the main window's view mode, panes and display options in step with flags held here. Each
 * switch method flips a flag, writes some of them to the preferences, then pushes the whole state
 * to the widgets through updateBoxes or updateDisplayOptionControls. switchToView is the main
 * path: from the view it picks the drawing mode, the stacked page, the outline mode, the enabled
 * buttons and the menu set, and hands the view to the time navigator. setWindow and setProject
 * come first; the window-facing methods stop at their check while the window or navigator is
 * missing.
 */
#include "app/kpviewswitcher.h"

#include "app/kpmainwindow.h"
#include "app/kpmenutags.h"
#include "app/kpopenprojects.h"
#include "app/kpprojectinfosview.h"
#include "app/kpprojectlist.h"
#include "app/kptimenavigator.h"
#include "gantt/kpprojectview.h"
#include "gantt/kpressourcesoutline.h"
#include "model/kpproject.h"
#include "platform/kpcheck.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QAbstractButton>
#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace {

QString key(const char *text)
{
    return QString::fromLatin1(text);
}

// Any value not listed in the cases falls out of the switch and gets the label of the chart with
// resources.
QString viewModeName(View view)
{
    switch (view) {
    case View::GanttWithoutRessources:
        return KPViewSwitcher::tr("Gantt View Without Ressources");
    case View::Report:
        return KPViewSwitcher::tr("Project Repport");
    case View::Pert:
        return KPViewSwitcher::tr("Pert View");
    case View::RessourceLoad:
        return KPViewSwitcher::tr("Ressources View");
    case View::GanttWithRessources:
        break;
    }
    return KPViewSwitcher::tr("Gantt View With Ressources");
}

// The blocker stops the toggled signal, so setting a button from the stored state does not
// re-enter the slot that flips that state.
void setChecked(QAbstractButton *button, bool on)
{
    const QSignalBlocker block(button);
    button->setChecked(on);
}

} // namespace

KPViewSwitcher::KPViewSwitcher(Preferences *prefs, KPOpenProjects *projects, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_projects(projects)
{
}

// Only stores the pointers. Nothing reaches the widgets until setUpWindow or a switch runs.
void KPViewSwitcher::setWindow(KPMainWindow *window, KPCalendar *calendar, KPTimeNavigator *time)
{
    m_window = window;
    m_calendar = calendar;
    m_time = time;
}

// Clearing the project also clears the global flag, so switchToView no longer redirects views
// after the project goes.
void KPViewSwitcher::setProject(KPProject *project)
{
    m_project = project;
    if (!project)
        m_globalProjectDisplayed = false;
}

// ---- start-up

void KPViewSwitcher::readPreferences()
{
    // The drawing mode, whether the inspector may open, and showing all tasks are reset here, not
    // read. Only the two panes, the divider and closed days come from the preferences.
    m_drawingMode = DrawingMode::ByRessource;
    m_insptectorCanBeOpen = true;
    m_showAllTask = true;
    // A missing key leaves the pane open.
    m_inspectorPaneOpen = m_prefs->contains(key("KPInspectorPaneOpen"))
                              ? m_prefs->boolForKey(key("KPInspectorPaneOpen"))
                              : true;
    m_projectPaneOpen = m_prefs->contains(key("KPProjectPaneOpen"))
                            ? m_prefs->boolForKey(key("KPProjectPaneOpen"))
                            : true;
    // Set to the opposite of the stored values, then switched, so that the
    // switches' own work (redraws) runs with the stored values in force.
    m_displayDivider = m_prefs->contains(key("KPDisplayDivider"))
                           ? !m_prefs->boolForKey(key("KPDisplayDivider"))
                           : false;
    // Example: a stored false gives true here, and the switch below flips it back to false and
    // writes false again. With no key this starts as true and ends as false, while the divider
    // with no key ends as true.
    m_closedDaysUp = m_prefs->contains(key("KPDisplayClosedDaysUp"))
                         ? !m_prefs->boolForKey(key("KPDisplayClosedDaysUp"))
                         : true;
    // Each switch writes its value back and calls updateDisplayOptionControls, which stops at its
    // window check when no window is set yet.
    switchDisplayClosedDaysUp();
    switchDisplayDivider();
}

// Only the flags change; the panes show once updateBoxes runs.
void KPViewSwitcher::openPanes()
{
    m_inspectorPaneOpen = true;
    m_projectPaneOpen = true;
}

// The order matters. switchToView sets every control for the chart with resources, then
// noProjectOpenDo disables them all if no project is shown. The final updateDisplayOptionControls
// resyncs the options after the resets in between.
void KPViewSwitcher::setUpWindow()
{
    KPMainWindow *w = m_window;
    KP_CHECK(w && m_time, return );
    KPProjectView *chart = w->projectView();
    updateBoxes();
    updateDisplayOptionControls();
    chart->setShowAllTask(m_showAllTask);
    w->projectRessources()->outlineModel()->setShowAllTask(m_showAllTask);
    w->currentViewFrame()->setCurrentIndex(KPMainWindow::GanttSplitView);
    switchToView(View::GanttWithRessources);
    m_ganttDisplayOption = false;
    chart->setDisplayRessourcesDetails(false);
    // Cleared so that noProjectOpenDo can tell from this flag whether the buttons are coming back
    // from a disabled state.
    m_viewButtonsDisabled = false;
    m_time->switchDisplay(DisplayPeriod::All);
    noProjectOpenDo();
    updateDisplayOptionControls();
}

// ---- view modes

void KPViewSwitcher::noProjectOpenDo()
{
    KPMainWindow *w = m_window;
    KP_CHECK(w && m_time, return );
    // With no project, every view button, option button and time control is turned off and the
    // view description is hidden.
    if (!m_project) {
        m_globalProjectDisplayed = false;
        m_viewButtonsDisabled = true;
        for (const View view : kAllViews)
            w->viewModeButton(view)->setEnabled(false);
        w->showAllTaskButton()->setEnabled(false);
        w->closedDaysUpButton()->setEnabled(false);
        w->viewDescription()->setVisible(false);
        m_time->disableControls();
        w->validateCommands();
        return;
    }
    // The fusion project is the global project. Only the chart with resources and the load view
    // stay enabled for it.
    const bool global = m_project == m_projects->fusion() && m_projects->fusion();
    m_globalProjectDisplayed = global;
    const bool wasDisabled = m_viewButtonsDisabled;
    m_viewButtonsDisabled = false;
    w->viewModeButton(View::GanttWithRessources)->setEnabled(true);
    w->viewModeButton(View::GanttWithoutRessources)->setEnabled(!global);
    w->viewModeButton(View::Report)->setEnabled(!global);
    w->viewModeButton(View::Pert)->setEnabled(!global);
    w->viewModeButton(View::RessourceLoad)->setEnabled(true);
    w->viewDescription()->setVisible(true);
    // Only on the step from no project to a project are the period buttons, the option buttons,
    // the first view and the All period restored. Moving between two open projects keeps the
    // current view.
    if (wasDisabled) {
        m_time->enablePeriodButtons();
        w->showAllTaskButton()->setEnabled(true);
        w->closedDaysUpButton()->setEnabled(true);
        switchToView(View::GanttWithRessources);
        m_time->switchDisplay(DisplayPeriod::All);
    }
    w->validateCommands();
}

void KPViewSwitcher::switchToView(View view)
{
    KPMainWindow *w = m_window;
    // The global project has no view without resources, report or PERT.
    if (m_globalProjectDisplayed &&
        (view == View::GanttWithoutRessources || view == View::Report || view == View::Pert))
        view = View::GanttWithRessources;
    m_view = view;
    // The navigator gets the view before the window check, so it has the view even while no window
    // is set.
    if (m_time)
        m_time->setView(view);
    KP_CHECK(w && m_time, return );
    KPRowResizableOutlineView *outline = w->projectRessources();
    KPProjectView *chart = w->projectView();
    // The selection is cleared before the outline's mode and rows change below.
    outline->deselectAll();

    const bool tasks = view == View::GanttWithoutRessources;
    const bool load = view == View::RessourceLoad;
    // Report and PERT keep ByRessource as their drawing mode, although their own page replaces the
    // chart.
    m_drawingMode = tasks  ? DrawingMode::WithoutRessources
                    : load ? DrawingMode::RessourceLoad
                           : DrawingMode::ByRessource;
    // The inspector may open only in the two Gantt views. updateBoxes hides it elsewhere but keeps
    // m_inspectorPaneOpen for when it may open again.
    m_insptectorCanBeOpen = view == View::GanttWithRessources || tasks;
    const int frame = view == View::Report ? KPMainWindow::ReportView
                      : view == View::Pert ? KPMainWindow::PertView
                                           : KPMainWindow::GanttSplitView;
    w->currentViewFrame()->setCurrentIndex(frame);
    outline->setMode(tasks ? KPRessourcesOutlineModel::Mode::Tasks
                           : KPRessourcesOutlineModel::Mode::Ressources);
    chart->setDrawingMode(m_drawingMode);
    w->projectInfosView()->setViewModeSelected(m_drawingMode);

    const bool project = m_project != nullptr;
    w->ganttDisplayOptionButton()->setEnabled(tasks && project);
    w->showAllTaskButton()->setEnabled(project && !load);
    w->closedDaysUpButton()->setEnabled(project && !load);
    if (tasks) {
        m_ganttDisplayOption = false;
        chart->setDisplayRessourcesDetails(false);
    }
    // A grey background marks the load view; the other views clear it.
    outline->setBackgroundColor(load ? std::optional<QColor>(QColor(0xd6, 0xd6, 0xd6))
                                     : std::nullopt);
    // Widens the resource pane on entering the task view and gives its width back on leaving it.
    fitRessourcesPane(tasks);
    // The outline and the chart are reloaded only when there is a project and the Gantt page is on
    // screen.
    if (project && frame == KPMainWindow::GanttSplitView) {
        outline->reloadData();
        if (!tasks)
            outline->expandTopLevelAndChildren();
        chart->refreshView();
    }
    if (load)
        showLoadRange();
    // Buttons are set with their signals blocked. Menu actions are found by tag and checked too;
    // tags with no action are skipped.
    for (const View other : kAllViews) {
        setChecked(w->viewModeButton(other), other == view);
        if (QAction *a = w->menuItem(KPMenuTag::tagForView(other)))
            a->setChecked(other == view);
    }
    w->viewDescription()->setText(viewModeName(view));
    // The Day period is off in the load view and when no project is shown.
    w->periodButton(DisplayPeriod::Day)->setEnabled(project && !load);

    KPMainWindow::ModeMenus menus;
    switch (view) {
    case View::GanttWithRessources:
        menus = {true, true, true, false, true, true, true};
        break;
    case View::GanttWithoutRessources:
        menus = {true, true, true, true, true, true, false};
        break;
    case View::RessourceLoad:
        menus = {false, true, false, false, true, true, false};
        break;
    case View::Report:
    case View::Pert:
        menus = {false, false, false, false, false, false, false};
        break;
    }
    w->setModeMenus(menus);
    updateDisplayOptionControls();
    updateBoxes();
    // Emitted last, once the widgets and options match the new view.
    Q_EMIT viewSwitched(view);
}

// The range runs from the earliest valid begin date to the latest valid end date, skipping the
// global project. Example: projects on days 3–10 and 1–5 give days 1–10.
void KPViewSwitcher::showLoadRange()
{
    // The load is shown across every open project.
    KPProject *global = m_projects->fusion();
    CalendarDate first, last;
    for (KPProject *p : m_projects->projectsList()) {
        if (p == global)
            continue;
        if (p->projectBeginDate().isValid() && (!first.isValid() || p->projectBeginDate() < first))
            first = p->projectBeginDate();
        if (p->projectEndDate().isValid() && (!last.isValid() || p->projectEndDate() > last))
            last = p->projectEndDate();
    }
    // If no project has a valid begin or a valid end, the calendar keeps its range.
    if (m_calendar && first.isValid() && last.isValid()) {
        m_calendar->setBeginDate(first);
        m_calendar->setEndDate(last);
    }
    if (m_project)
        m_project->deselectAll();
    m_window->projectInfosView()->setLoadInfos(m_projects->ordinaryCount(), 0);
    Q_EMIT loadViewEntered();
    // Day is disabled in this view, so a Day period in force falls back to All.
    if (m_time->displayPeriod() == DisplayPeriod::Day)
        m_time->switchDisplay(DisplayPeriod::All);
}

// ---- panes

void KPViewSwitcher::updateBoxes()
{
    KPMainWindow *w = m_window;
    KP_CHECK(w && m_time, return );
    // The inspector shows only when the view allows it and the user opened it. Its button follows
    // what is shown, but the menu text follows the user's choice.
    const bool inspector = m_insptectorCanBeOpen && m_inspectorPaneOpen;
    w->inspectorPane()->setVisible(inspector);
    w->projectList()->setVisible(m_projectPaneOpen);
    setChecked(w->projectPaneButton(), m_projectPaneOpen);
    setChecked(w->inspectorPaneButton(), inspector);
    w->inspectorPaneButton()->setEnabled(m_insptectorCanBeOpen);
    if (QAction *a = w->menuItem(KPMenuTag::ProjectPane))
        a->setText(m_projectPaneOpen ? tr("Hide projects list") : tr("Display projects list"));
    if (QAction *a = w->menuItem(KPMenuTag::InspectorPane))
        a->setText(m_inspectorPaneOpen ? tr("Hide inspector") : tr("Display inspector"));
    // In "All", a view that became wider than the chart is filled again.
    m_time->refitWhenWider();
}

// In a view without the inspector, the toggle neither flips nor stores anything. updateBoxes still
// runs to resync the window.
void KPViewSwitcher::switchInspectPane()
{
    if (m_insptectorCanBeOpen) {
        m_inspectorPaneOpen = !m_inspectorPaneOpen;
        m_prefs->setBool(key("KPInspectorPaneOpen"), m_inspectorPaneOpen);
    }
    updateBoxes();
}

void KPViewSwitcher::switchProjectPane()
{
    // Stored on each toggle, so readPreferences restores it at the next start.
    m_projectPaneOpen = !m_projectPaneOpen;
    m_prefs->setBool(key("KPProjectPaneOpen"), m_projectPaneOpen);
    updateBoxes();
}

// Example: a split of 1000 px and a date text 200 px wide give dates = 224 and wanted = min(374,
// 400) = 374. A 230 px pane then becomes 374 px, leaving 626 px.
void KPViewSwitcher::fitRessourcesPane(bool tasks)
{
    // The task list shows names and dates: the pane grows to show both,
    // within two fifths of the split, and gets its width back afterwards.
    QSplitter *split = m_window->ganttSplitView();
    const QList<int> sizes = split->sizes();
    // Nothing happens when the split has fewer than two panes, or the resource pane is hidden or
    // has zero width. m_taskPaneWidened then stays as it was.
    if (sizes.size() < 2 || !m_ressourcePaneShown || sizes.at(0) == 0)
        return;
    const int total = sizes.at(0) + sizes.at(1);
    // The flag makes widening and restoring run once each, so repeated switches to the task view
    // do not overwrite the saved width.
    if (tasks && !m_taskPaneWidened) {
        m_paneWidthBeforeTasks = sizes.at(0);
        const QFontMetrics metrics(m_window->projectRessources()->font());
        const int dates =
            metrics.horizontalAdvance(QStringLiteral("00/00/0000 - 00/00/0000 - 000 days")) + 24;
        const int wanted = std::min(150 + dates, total * 2 / 5);
        // A pane already wider than wanted is never shrunk. The flag is still set, so leaving the
        // task view puts the saved width back.
        if (wanted > sizes.at(0))
            split->setSizes({wanted, total - wanted});
        m_taskPaneWidened = true;
    } else if (!tasks && m_taskPaneWidened) {
        if (m_paneWidthBeforeTasks > 0)
            split->setSizes({m_paneWidthBeforeTasks, total - m_paneWidthBeforeTasks});
        m_taskPaneWidened = false;
    }
}

// Hiding saves the pane's width and gives all the space to the chart. Showing uses the saved
// width, or 230 px the first time, and keeps the chart at least 1 px wide.
void KPViewSwitcher::showRessources()
{
    KPMainWindow *w = m_window;
    KP_CHECK(w, return );
    QSplitter *split = w->ganttSplitView();
    QList<int> sizes = split->sizes();
    if (sizes.size() < 2)
        return;
    if (m_ressourcePaneShown) {
        m_ressourcesPaneWidth = sizes.at(0);
        split->setSizes({0, sizes.at(0) + sizes.at(1)});
    } else {
        const int width = m_ressourcesPaneWidth > 0 ? m_ressourcesPaneWidth : 230;
        // Example: sizes 0 and 900 with no saved width give 230 and 670.
        split->setSizes({width, std::max(1, sizes.at(0) + sizes.at(1) - width)});
    }
    m_ressourcePaneShown = !m_ressourcePaneShown;
    if (QAction *a = w->menuItem(KPMenuTag::RessourcePane))
        a->setText(m_ressourcePaneShown ? tr("Hide Resource Pane") : tr("Show Resource Pane"));
}

// ---- display options

void KPViewSwitcher::switchAllTask()
{
    // Not stored; readPreferences sets it to true at each start.
    m_showAllTask = !m_showAllTask;
    if (KPMainWindow *w = m_window) {
        w->projectView()->setShowAllTask(m_showAllTask);
        w->projectRessources()->outlineModel()->setShowAllTask(m_showAllTask);
    }
    updateDisplayOptionControls();
}

void KPViewSwitcher::switchGanttDisplayOption()
{
    // Not stored either, and switchToView and setUpWindow turn it off.
    m_ganttDisplayOption = !m_ganttDisplayOption;
    if (KPMainWindow *w = m_window)
        w->projectView()->setDisplayRessourcesDetails(m_ganttDisplayOption);
    updateDisplayOptionControls();
}

void KPViewSwitcher::switchDisplayClosedDaysUp()
{
    m_closedDaysUp = !m_closedDaysUp;
    m_prefs->setBool(key("KPDisplayClosedDaysUp"), m_closedDaysUp);
    updateDisplayOptionControls();
}

void KPViewSwitcher::switchDisplayDivider()
{
    m_displayDivider = !m_displayDivider;
    m_prefs->setBool(key("KPDisplayDivider"), m_displayDivider);
    updateDisplayOptionControls();
}

// Pushes all four options to the chart, the splitter handle, the buttons and the menu texts each
// time, whichever one changed, then redraws the chart.
void KPViewSwitcher::updateDisplayOptionControls()
{
    KPMainWindow *w = m_window;
    KP_CHECK(w, return );
    KPProjectView *chart = w->projectView();
    chart->setClosedDaysUp(m_closedDaysUp);
    chart->setDisplayDivider(m_displayDivider);
    chart->setShowAllTask(m_showAllTask);
    chart->setDisplayRessourcesDetails(m_ganttDisplayOption);
    // The divider is drawn as a 7 px splitter handle; without it the handle is 1 px.
    w->ganttSplitView()->setHandleWidth(m_displayDivider ? 7 : 1);
    setChecked(w->showAllTaskButton(), m_showAllTask);
    setChecked(w->closedDaysUpButton(), m_closedDaysUp);
    setChecked(w->dividerButton(), m_displayDivider);
    setChecked(w->ganttDisplayOptionButton(), m_ganttDisplayOption);
    if (QAction *a = w->menuItem(KPMenuTag::ShowAllTask))
        a->setText(m_showAllTask ? tr("Hide invisible tasks") : tr("Display invisible tasks"));
    if (QAction *a = w->menuItem(KPMenuTag::ClosedDaysUp))
        a->setText(m_closedDaysUp ? tr("Display No Working Days") : tr("Hide No Working Days"));
    if (QAction *a = w->menuItem(KPMenuTag::Divider))
        a->setText(m_displayDivider ? tr("Hide divider") : tr("Display divider"));
    if (QAction *a = w->menuItem(KPMenuTag::GanttDisplayOption))
        a->setText(m_ganttDisplayOption ? tr("Hide resources name") : tr("Display resources name"));
    chart->refreshView();
}

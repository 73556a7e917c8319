/*
 * Opens the creation sheets for projects, tasks, processes, milestones, daily events and resource
 * groups, and updates the main window once a sheet reports its new item. Each sheet is built on
 * first request, is held in a QPointer so that a destroyed sheet is built again, and is connected
 * to its creation signal at that moment. The display methods pick the project through
 * editableProject, prepare the sheet with it and open it. The sheet's signal then leads to
 * refreshViews, which reloads the resource outline, the header, the chart and the info panel, but
 * only while that project is still the one shown.
 */
#include "app/kpnewitemcommands.h"

#include "app/inspector/kpinspector.h"
#include "app/inspector/kpprojectpage.h"
#include "app/kpcontroller.h"
#include "app/kpmainwindow.h"
#include "app/kpprojectinfosview.h"
#include "app/sheets/kpnewalertsheet.h"
#include "app/sheets/kpnewgroupsheet.h"
#include "app/sheets/kpnewmilestonesheet.h"
#include "app/sheets/kpnewprocesssheet.h"
#include "app/sheets/kpnewprojectsheet.h"
#include "app/sheets/kpnewtasksheet.h"
#include "gantt/kpprojectview.h"
#include "gantt/kpressourcesoutline.h"
#include "gantt/kprulerview.h"

// The controller is also the QObject parent, so this object is destroyed with it.
KPNewItemCommands::KPNewItemCommands(KPController *controller)
    : QObject(controller)
    , m_controller(controller)
{
}

KPNewItemCommands::~KPNewItemCommands() = default;

// Returns the opened project only when items may be added to it. The result is null when nothing
// is open, when the opened project is the controller's merged global project, or when the project
// is locked. Every display method except the new-project one stops on null, so no sheet opens.
KPProject *KPNewItemCommands::editableProject() const
{
    KPProject *project = m_controller->openedProject();
    if (!project || project == m_controller->fusion() || project->isLocked())
        return nullptr;
    return project;
}

// Does nothing when there is no main window, or when another project became the opened one after
// the sheet was opened, because the views then show a different project. Passing rowsChanged
// reloads the outline and resizes the header; false, as the alert path passes, only repaints.
void KPNewItemCommands::refreshViews(KPProject *project, bool rowsChanged)
{
    KPMainWindow *w = m_controller->kpMainWindow();
    if (!w || project != m_controller->openedProject())
        return;
    if (rowsChanged) {
        w->projectRessources()->reloadData();
        // The outline's top levels are expanded again after the reload, except in the mode without
        // resources.
        if (m_controller->currentViewMode() != DrawingMode::WithoutRessources)
            w->projectRessources()->expandTopLevelAndChildren();
        m_controller->resizeProjectHeader();
    }
    w->projectView()->refreshView();
    w->projectInfosView()->update();
    // Runs after the views are updated, so the commands' enabled states are recomputed against the
    // changed project.
    w->validateCommands();
}

namespace {

// Bundles the preferences and date pickers that every sheet is built with.
KPSheetContext sheetContext(KPController *controller)
{
    return KPSheetContext{&controller->preferences(), controller->datePickers()};
}

} // namespace

// The sheet's mode signal is relayed as this object's newProjectMode. A created project is handed
// to the controller to add, and the outline background is reset to its default before the header
// is resized.
KPNewProjectSheet *KPNewItemCommands::projectSheet()
{
    if (!m_project) {
        m_project = new KPNewProjectSheet(sheetContext(m_controller), m_controller->mainWindow());
        connect(m_project, &KPNewProjectSheet::newProjectMode, this,
                &KPNewItemCommands::newProjectMode);
        connect(m_project, &KPNewProjectSheet::projectCreated, this, [this](KPProject *project) {
            m_controller->addProject(project);
            if (KPMainWindow *w = m_controller->kpMainWindow())
                w->projectRessources()->setBackgroundColor(std::nullopt);
            m_controller->resizeProjectHeader();
        });
    }
    return m_project;
}

// Tasks, processes and milestones all add outline rows, so their creation signals refresh with
// rowsChanged true. The task and process sheets also receive the ruler view.
KPNewTaskSheet *KPNewItemCommands::taskSheet()
{
    if (!m_task) {
        m_task = new KPNewTaskSheet(sheetContext(m_controller), m_controller->rulerView(),
                                    m_controller->mainWindow());
        connect(m_task, &KPNewTaskSheet::tasksCreated, this,
                [this](KPProject *project) { refreshViews(project, true); });
    }
    return m_task;
}

KPNewProcessSheet *KPNewItemCommands::processSheet()
{
    if (!m_process) {
        m_process = new KPNewProcessSheet(sheetContext(m_controller), m_controller->rulerView(),
                                          m_controller->mainWindow());
        connect(m_process, &KPNewProcessSheet::processCreated, this,
                [this](KPProject *project) { refreshViews(project, true); });
    }
    return m_process;
}

KPNewMilestoneSheet *KPNewItemCommands::milestoneSheet()
{
    if (!m_milestone) {
        m_milestone =
            new KPNewMilestoneSheet(sheetContext(m_controller), m_controller->mainWindow());
        connect(m_milestone, &KPNewMilestoneSheet::milestoneCreated, this,
                [this](KPProject *project) { refreshViews(project, true); });
    }
    return m_milestone;
}

// An alert adds no outline row. The inspector reloads its alert list and shows the new alert. In
// the day period the chart first moves to the alert's date, and then the ruler and the views
// repaint.
KPNewAlertSheet *KPNewItemCommands::alertSheet()
{
    if (!m_alert) {
        m_alert = new KPNewAlertSheet(sheetContext(m_controller), m_controller->mainWindow());
        connect(m_alert, &KPNewAlertSheet::alertCreated, this,
                [this](KPProject *project, const KPAlertPtr &alert) {
                    if (KPInspector *inspector = m_controller->inspector()) {
                        inspector->projectPage()->reloadAlerts();
                        inspector->loadAlert(alert);
                    }
                    KPMainWindow *w = m_controller->kpMainWindow();
                    if (w && m_controller->displayPeriod() == DisplayPeriod::Day)
                        w->projectView()->setDateToDisplay(alert->alertDate());
                    if (w)
                        w->rulerView()->update();
                    refreshViews(project, false);
                });
    }
    return m_alert;
}

// The views reload first so that the outline holds the new rows. The third argument, when not
// null, is the record to expand; rowForRecord gives a negative row when that record is not shown,
// and then nothing expands.
KPNewGroupSheet *KPNewItemCommands::groupSheet()
{
    if (!m_group) {
        m_group = new KPNewGroupSheet(sheetContext(m_controller), m_controller->mainWindow());
        connect(m_group, &KPNewGroupSheet::groupCreated, this,
                [this](KPProject *project, const KPRessourceRecordPtr &,
                       const KPRessourceRecordPtr &expand) {
                    refreshViews(project, true);
                    KPMainWindow *w = m_controller->kpMainWindow();
                    if (!w || !expand)
                        return;
                    KPRowResizableOutlineView *outline = w->projectRessources();
                    const int row = outline->rowForRecord(expand.get());
                    if (row >= 0)
                        outline->expand(outline->indexOfRow(row));
                });
    }
    return m_group;
}

// Unlike the other commands, this one needs no editable project. The sheet is prepared with the
// controller's resources-manager array and current formatter.
void KPNewItemCommands::displayNewProjectWindow()
{
    projectSheet()->prepare(m_controller->arrayForRessourcesManager(),
                            m_controller->currentFormatter());
    m_project->open();
}

void KPNewItemCommands::displayNewTaskWindow()
{
    if (KPProject *project = editableProject()) {
        taskSheet()->prepare(project);
        m_task->open();
    }
}

void KPNewItemCommands::displayNewProcessWindow()
{
    if (KPProject *project = editableProject()) {
        processSheet()->prepare(project);
        m_process->open();
    }
}

void KPNewItemCommands::displayNewMilestoneWindow()
{
    if (KPProject *project = editableProject()) {
        milestoneSheet()->prepare(project);
        m_milestone->open();
    }
}

void KPNewItemCommands::displayNewAlertWindow()
{
    if (KPProject *project = editableProject()) {
        alertSheet()->prepare(project);
        m_alert->open();
    }
}

// The outline's selected row supplies the record passed to the sheet, so a main window is needed
// as well as an editable project.
void KPNewItemCommands::displayNewGroupWindow()
{
    KPProject *project = editableProject();
    KPMainWindow *w = m_controller->kpMainWindow();
    if (!project || !w)
        return;
    const KPRowResizableOutlineView *outline = w->projectRessources();
    groupSheet()->prepare(project, outline->recordAtRow(outline->selectedRow()));
    m_group->open();
}

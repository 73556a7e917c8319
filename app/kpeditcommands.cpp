/*
 * Carries out the editing commands on the controller's opened project: deleting the selected task,
 * link or resource row, undo and redo, and the critical path. Deletions get their project from
 * editableProject, which turns the fusion project into no project, and finish in
 * refreshAfterDeletion, which refreshes the views and revalidates the window's commands. Undo and
 * redo read a snapshot file into a new project. That project takes the old one's place in the
 * open-projects list, and the old one is deleted later.
 */
#include "app/kpeditcommands.h"

#include "app/kpcontroller.h"
#include "app/kpmainwindow.h"
#include "app/kpopenprojects.h"
#include "gantt/kpganttinteraction.h"
#include "gantt/kpganttview.h"
#include "gantt/kpprojectview.h"
#include "gantt/kpressourcesoutline.h"
#include "model/kpprojectfile.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpcriticalpath.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QString key(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

KPEditCommands::KPEditCommands(KPController *controller)
    : QObject(controller)
    , m_controller(controller)
{
}

// Answers yes without asking when the "confirm delete" preference is off. The confirmQuestion hook
// replaces the box when set. Otherwise only a click on OK returns true, so Cancel, Escape or
// closing the box all give false.
bool KPEditCommands::confirm(const QString &message) const
{
    if (!m_controller->preferences().boolForKey(key("confirm delete")))
        return true;
    if (confirmQuestion)
        return confirmQuestion(message);
    QMessageBox box(QMessageBox::Question, tr("alert"), message, QMessageBox::NoButton,
                    m_controller->mainWindow());
    box.setObjectName(QStringLiteral("confirmDelete"));
    QPushButton *ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.exec();
    return box.clickedButton() == ok;
}

void KPEditCommands::alert(const QString &message) const
{
    if (alertMessage) {
        alertMessage(message);
        return;
    }
    QMessageBox box(QMessageBox::Warning, tr("Alert"), message, QMessageBox::NoButton,
                    m_controller->mainWindow());
    box.addButton(tr("OK"), QMessageBox::AcceptRole);
    box.exec();
}

KPProject *KPEditCommands::editableProject() const
{
    // No project and the fusion (global) project both give null, and every caller then does
    // nothing.
    KPProject *project = m_controller->openedProject();
    if (!project || project == m_controller->fusion())
        return nullptr;
    return project;
}

bool KPEditCommands::nobodyRowSelected() const
{
    KPMainWindow *w = m_controller->kpMainWindow();
    KPProject *project = m_controller->openedProject();
    // False without a window, without a project or when the project has no nobody record; a
    // selected row of -1 also gives false.
    if (!w || !project || !project->nobody())
        return false;
    const KPRowResizableOutlineView *outline = w->projectRessources();
    const int row = outline->selectedRow();
    return row >= 0 && outline->recordAtRow(row) == project->nobody();
}

void KPEditCommands::refreshAfterDeletion()
{
    KPMainWindow *w = m_controller->kpMainWindow();
    if (!w)
        return;
    // The rows pane is reloaded only in the WithoutRessources mode. The chart is refreshed and the
    // window's commands are revalidated in every case, so they follow the emptied selection.
    if (m_controller->currentViewMode() == DrawingMode::WithoutRessources)
        w->projectRessources()->reloadData();
    w->projectView()->refreshView();
    w->validateCommands();
}

void KPEditCommands::deleteSomething()
{
    KPProject *project = editableProject();
    if (!project)
        return;
    // A selected task goes through the chart path and a selected link through
    // deleteSelectedDependency. With neither selected, the WithoutRessources view deletes the rows
    // pane's task and other views delete the selected resource row.
    const KPSelectedObject selected = project->selectedObject();
    if (std::holds_alternative<KPTaskPtr>(selected))
        deleteSelectedTask(true);
    else if (std::holds_alternative<KPDependencyPtr>(selected))
        deleteSelectedDependency();
    else if (m_controller->currentViewMode() == DrawingMode::WithoutRessources)
        deleteSelectedTask(false);
    else
        deleteProjectRessourcesItem();
}

// With fromChart, the chart's multi-selection is taken and the project's selected task is added
// when it is not already there. For example, two tasks selected in the chart plus a third selected
// in the project give three deletions and a single question.
void KPEditCommands::deleteSelectedTask(bool fromChart)
{
    KPProject *project = editableProject();
    KPMainWindow *w = m_controller->kpMainWindow();
    if (!project)
        return;
    KPTaskList tasks;
    if (fromChart) {
        if (w)
            tasks = w->ganttView()->interaction()->selectedTasks();
        const KPSelectedObject selected = project->selectedObject();
        if (const auto *task = std::get_if<KPTaskPtr>(&selected); task && !tasks.contains(*task))
            tasks.append(*task);
    } else if (w) {
        const KPRowResizableOutlineView *outline = w->projectRessources();
        if (const KPTaskPtr task = outline->taskAtRow(outline->selectedRow()))
            tasks.append(task);
    }
    if (tasks.isEmpty())
        return;
    // The question is worded from the first task's type only; any type other than task or
    // milestone is asked as a process.
    const int type = tasks.first()->type();
    const QString question = type == KPTask::TaskType        ? tr("Confirm supress task ?")
                             : type == KPTask::MilestoneType ? tr("Confirm supress milestone ?")
                                                             : tr("Confirm supress process ?");
    if (!confirm(question))
        return;
    KPScheduling::delCriticalPath(*project);
    // One change, one snapshot, however many tasks go.
    // The global project is brought up to date from what the project holds,
    // so what leaves it must leave the global project first.
    KPProject *fusion = m_controller->fusion();
    project->suspendSnapshots();
    for (const KPTaskPtr &task : std::as_const(tasks)) {
        // Locked tasks stay in the fusion project and leave only this project.
        if (fusion && !task->isLocked())
            fusion->deleteTask(task);
        project->deleteTask(task);
    }
    project->resumeSnapshots();
    if (w) {
        // The chart's selection still names the deleted tasks, so it is forgotten before the views
        // refresh.
        w->ganttView()->interaction()->forgetSelection();
        if (!fromChart)
            w->projectRessources()->deselectAll();
    }
    project->deselectAll();
    refreshAfterDeletion();
}

// No question is asked and the fusion project is left as it is; only this project's assignment of
// the selected task to the selected row is removed. Both a selected task and a selected row are
// required.
void KPEditCommands::deleteSelectedTaskForRessource()
{
    KPProject *project = editableProject();
    KPMainWindow *w = m_controller->kpMainWindow();
    if (!project || !w)
        return;
    const KPSelectedObject selected = project->selectedObject();
    const auto *task = std::get_if<KPTaskPtr>(&selected);
    const KPRowResizableOutlineView *outline = w->projectRessources();
    const KPRessourceRecordPtr row = outline->recordAtRow(outline->selectedRow());
    if (!task || !row)
        return;
    KPScheduling::delCriticalPath(*project);
    project->deleteTaskForRessource(*task, row);
    refreshAfterDeletion();
}

void KPEditCommands::deleteSelectedDependency()
{
    KPProject *project = editableProject();
    if (!project)
        return;
    const KPSelectedObject selected = project->selectedObject();
    const auto *link = std::get_if<KPDependencyPtr>(&selected);
    if (!link)
        return;
    const KPDependencyPtr dependency = *link;
    if (!confirm(tr("Confirm supress dependancy ?")))
        return;
    KPScheduling::delCriticalPath(*project);
    // As with tasks, the fusion project loses the link before the project does.
    if (KPProject *fusion = m_controller->fusion())
        fusion->deleteDependency(dependency);
    project->deleteDependency(dependency);
    refreshAfterDeletion();
}

void KPEditCommands::deleteProjectRessourcesItem()
{
    KPProject *project = editableProject();
    KPMainWindow *w = m_controller->kpMainWindow();
    if (!project || !w)
        return;
    KPRowResizableOutlineView *outline = w->projectRessources();
    const KPRessourceRecordPtr record = outline->recordAtRow(outline->selectedRow());
    // The row of the tasks without a resource goes by itself when unused.
    if (!record || record == project->nobody())
        return;
    const bool group = record->isGroup();
    // The question comes before the emptiness check, so a group with members is refused only after
    // the user has confirmed.
    if (!confirm(group ? tr("Confirm supress group ?") : tr("Confirm supress ressource ?")))
        return;
    if (group && !record->childs()->isEmpty()) {
        alert(tr(" can't remove not emty group"));
        return;
    }
    // The removal notice, the tree deletion and the modified mark fall between suspend and resume,
    // so the whole deletion makes one snapshot.
    project->suspendSnapshots();
    project->removingRessource(record);
    KPRessourcesTree::deleteRecursiveItem(project->ressources().rootChilds(), record);
    project->projectHasBeenModified();
    project->resumeSnapshots();
    // The outline reloads from the changed tree and re-expands its top level before the header is
    // resized and the other views refresh.
    outline->reloadData();
    outline->expandTopLevelAndChildren();
    m_controller->resizeProjectHeader();
    refreshAfterDeletion();
}

bool KPEditCommands::canUndo() const
{
    const KPProject *project = editableProject();
    // A locked project cannot step either way; allowUndo and allowRedo hold the snapshot path only
    // when there is one.
    return project && !project->isLocked() && project->allowUndo().has_value();
}

bool KPEditCommands::canRedo() const
{
    const KPProject *project = editableProject();
    return project && !project->isLocked() && project->allowRedo().has_value();
}

void KPEditCommands::step(bool back)
{
    KPProject *old = editableProject();
    if (!old || old->isLocked())
        return;
    // The ring slot moves with the step. With old->current() at 5, undo reads the path from
    // allowUndo and gives the replacement slot 4; redo reads allowRedo and gives it 6.
    const std::optional<QString> path = back ? old->allowUndo() : old->allowRedo();
    if (!path)
        return;

    // Read and check the snapshot before touching anything; no password is
    // asked: it is the project the user is editing.
    KPProjectFile::ReadOptions options;
    options.services = old->services();
    options.preferences = &m_controller->preferences();
    // The ruler view serves as the calendar; without it the read options keep their own working
    // days.
    if (const KPCalendar *calendar = m_controller->rulerView())
        options.workingDays = calendar->workingDays();
    KPProjectFile::ReadResult read = KPProjectFile::read(*path, options);
    if (!read.ok()) {
        qWarning("Cannot read the snapshot %s: %s", qPrintable(*path), qPrintable(read.error));
        alert(tr("The previous state could not be read."));
        return;
    }

    KPMainWindow *w = m_controller->kpMainWindow();
    if (w) {
        // A name being edited and the selection belong to the old tasks.
        KPGanttInteraction *editing = w->ganttView()->interaction();
        editing->removeTextFields();
        editing->forgetSelection();
    }
    // The replacement continues the old project's undo ring, so further undo or redo steps find
    // the same snapshots. It also takes the old save name when there is one, and gets a copy of
    // the current currency formatter.
    KPProject *replacement = read.project.release();
    const int slot = old->current();
    replacement->continueUndoRing(*old);
    replacement->setCurrent(back ? slot - 1 : slot + 1);
    if (!old->saveName().isEmpty())
        replacement->setSaveName(old->saveName());
    replacement->setFormatter(
        std::make_shared<KPCurrencyFormatter>(m_controller->currentFormatter()));
    KPOpenProjects *projects = m_controller->openProjects();
    // The index is read before replace so that switchProjectDo shows the replacement at the old
    // project's place.
    const int index = projects->indexOf(old);
    projects->replace(old, replacement);
    m_controller->switchProjectDo(index);
    // Differs from the file, but already in the ring: no new snapshot.
    replacement->markModifiedWithoutSnapshot();
    Q_EMIT projectReplaced(old, replacement);
    // The views let go of it in switchProjectDo; queued signals may still
    // name it until the event loop turns.
    old->deleteLater();
}

void KPEditCommands::computeCriticalPath()
{
    // Unlike the deletions, this uses openedProject directly, so it also runs on the fusion
    // project. Both a project and the ruler's calendar are needed.
    KPProject *project = m_controller->openedProject();
    const KPCalendar *calendar = m_controller->rulerView();
    if (!project || !calendar)
        return;
    KPScheduling::printCriticalPath(*project, *calendar);
    if (KPMainWindow *w = m_controller->kpMainWindow())
        w->projectView()->refreshView();
}

void KPEditCommands::deleteCriticalPath()
{
    KPProject *project = m_controller->openedProject();
    if (!project)
        return;
    KPScheduling::delCriticalPath(*project);
    if (KPMainWindow *w = m_controller->kpMainWindow())
        w->projectView()->refreshView();
}

// The controller's side of the import and export commands.

#include "app/kpcontroller.h"

#include "app/inspector/kpattachedfileslist.h"
#include "app/inspector/kpinspector.h"
#include "app/kpexchangecommands.h"
#include "app/kpmainwindow.h"
#include "gantt/kpprojectview.h"
#include "gantt/kpressourcesoutline.h"

#include <QListWidget>

void KPController::setUpExchangeCommands()
{
    // Hands the file commands the resources library first; the exchange commands are then built
    // over those file commands, the preferences and that same library, with the controller passed
    // as the last argument.
    m_fileCommands->setLibrary(&m_arrayForRessourcesManager);
    m_exchangeCommands =
        new KPExchangeCommands(m_fileCommands, m_prefs.get(), &m_arrayForRessourcesManager, this);
    // Name of the resource selected in the rows outline. It is empty when there is no window, no
    // selection (row -1), a group row, or no record at that row. A missing outline also yields row
    // -1, so the check below never touches a null outline.
    m_exchangeCommands->selectedRessourceName = [this]() -> QString {
        const KPRowResizableOutlineView *outline =
            m_mainWindow ? m_mainWindow->projectRessources() : nullptr;
        const int row = outline ? outline->selectedRow() : -1;
        if (row < 0 || outline->isGroupRow(row))
            return {};
        const KPRessourceRecordPtr record = outline->recordAtRow(row);
        return record ? record->name() : QString();
    };
    // An imported project goes through addProject like any other, so it joins the list and the
    // global project and is shown; only then does showTasksView switch to the tasks-only Gantt
    // view.
    connect(m_exchangeCommands, &KPExchangeCommands::projectImported, this,
            [this](KPProject *project, bool showTasksView) {
                addProject(project);
                if (showTasksView)
                    switchToView(View::GanttWithoutRessources);
            });
}

void KPController::connectAttachmentLists()
{
    // Needs the inspector, so setUpInspector calls this only at its end.
    if (!m_inspector)
        return;
    KPFileCommands *files = m_fileCommands;
    for (KPAttachedFilesList *list : m_inspector->findChildren<KPAttachedFilesList *>()) {
        // A list whose inner widget is named "taskAttachedFiles" acts on the selected task; every
        // other list acts on the project. The choice is fixed here and captured by value in the
        // lambdas below.
        const bool forTask = list->list()->objectName() == u"taskAttachedFiles";
        connect(list, &KPAttachedFilesList::addRequested, files,
                forTask ? &KPFileCommands::addFileToTask : &KPFileCommands::addFileToProject);
        connect(list, &KPAttachedFilesList::removeRequested, files, [files, forTask](int row) {
            forTask ? files->removeFileFromTask(row) : files->removeFileFromProject(row);
        });
        connect(list, &KPAttachedFilesList::openRequested, files, [files, forTask](int row) {
            forTask ? files->openTaskAttachedFile(row) : files->openAttachedFile(row);
        });
    }
    // Redraw requests refresh the inspector's item and the chart; the inspector is the context
    // object, so the connection ends with it.
    connect(files, &KPFileCommands::projectRedrawRequested, m_inspector, [this] {
        m_inspector->refreshItemController();
        if (m_mainWindow)
            m_mainWindow->projectView()->refreshView();
    });
}

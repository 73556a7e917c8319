// The controller's side of the inspector: the box made and placed in the
// main window, and every source of selection wired to its one refresh.

#include "app/calendars/kpdatefield.h"
#include "app/calendars/kpdatepickers.h"
#include "app/inspector/kpinspector.h"
#include "app/inspector/kpprojectpage.h"
#include "app/kpalertcommands.h"
#include "app/kpbrushheaderview.h"
#include "app/kpcontroller.h"
#include "app/kpdayalerts.h"
#include "app/kpmainwindow.h"
#include "app/kpnewitemcommands.h"
#include "app/kpopenprojects.h"
#include "app/kpviewswitcher.h"
#include "app/sheets/kppasswordsheet.h"
#include "gantt/kpganttinteraction.h"
#include "gantt/kpganttview.h"
#include "gantt/kpprojectview.h"
#include "gantt/kpressourcesoutline.h"
#include "gantt/kprulerview.h"
#include "platform/kpcontacts.h"
#include "platform/preferences.h"
#include "platform/webdavaccount.h"
#include "scheduling/kpcalendar.h"

#include <QDir>
#include <QMessageBox>

// Builds the inspector once, places it in the main window and wires every selection, project,
// preferences and alert signal to it. It returns at once without a window or when already built,
// so a second call adds no duplicate connections. m_newItems, m_alertCommands and m_views are used
// below without checks, so they must exist before this runs.
void KPController::setUpInspector()
{
    KPMainWindow *w = m_mainWindow.get();
    if (!w || m_inspector)
        return;
    KPInspectorContext context;
    context.prefs = m_prefs.get();
    context.calendar = m_rulerView.get();
    context.library = &m_arrayForRessourcesManager;
    context.icons = &m_icons;
    context.formatter = &m_currentFormatter;
    // The contacts database is kept in m_contacts so the preferences handler below can reset its
    // folders; the context gets only the raw pointer.
    m_contacts = std::make_shared<KPContactsDatabase>(
        KPContactsDatabase::foldersFromPreferences(*m_prefs, QDir::homePath()));
    context.contacts = m_contacts.get();
    // Window-modal over the main window; exec blocks until the user dismisses it.
    context.alert = [w](const QString &message) {
        QMessageBox box(QMessageBox::Warning, tr("Alert"), message, QMessageBox::Ok, w);
        box.setWindowModality(Qt::WindowModal);
        box.exec();
    };
    context.askPassword = [w](const QString &projectName, KPInspectorContext::PasswordDone done) {
        KPPasswordSheet::ask(w, projectName, std::move(done));
    };
    // Reads the account file on each call; false when nothing loads or the account is not valid.
    context.webDavAccountValid = [] {
        const std::optional<WebDavAccount> account = WebDavAccountFile::load();
        return account && account->isValid();
    };
    m_inspector = new KPInspector(context);
    m_inspector->setActionStyles(m_prefs->arrayForKey(QStringLiteral("actions Styles")));
    m_inspector->setDatePickers(m_datePickers);
    w->setInspectorBox(m_inspector);

    KPInspector *inspector = m_inspector;
    KPRowResizableOutlineView *outline = w->projectRessources();
    // Shared refresh: tasks-only mode is set from the view switcher's drawing mode before the item
    // controller refreshes, so the inspector matches what the chart draws.
    auto refresh = [this, inspector] {
        inspector->setTasksOnly(m_views->drawingMode() == DrawingMode::WithoutRessources);
        inspector->refreshItemController();
    };
    connect(w->ganttView()->interaction(), &KPGanttInteraction::inspectorRefreshRequested,
            inspector, refresh);
    // The alerts list's buttons and double-click.
    KPProjectPage *page = inspector->projectPage();
    connect(page, &KPProjectPage::addAlertRequested, m_newItems,
            &KPNewItemCommands::displayNewAlertWindow);
    connect(page, &KPProjectPage::removeAlertRequested, m_alertCommands,
            &KPAlertCommands::removeAlert);
    connect(page, &KPProjectPage::alertDetailRequested, m_alertCommands,
            &KPAlertCommands::showAlertDetail);
    connect(outline, &KPRowResizableOutlineView::selectedRowChanged, inspector,
            [outline, inspector, refresh](int row) {
                // Row -1 means no selection and clears the inspector's row.
                inspector->setSelectedRow(row < 0 ? nullptr : outline->recordAtRow(row));
                refresh();
            });
    m_dayAlerts = new KPDayAlerts(m_prefs.get(), this);
    m_dayAlerts->setWindow(w, inspector);
    connect(this, &KPController::openedProjectChanged, m_dayAlerts, &KPDayAlerts::setProject);
    // On a project switch, the inspector learns whether the project is the global one; a null
    // project gives false. The outline's row is reapplied only when one is selected.
    connect(this, &KPController::openedProjectChanged, inspector,
            [this, inspector, outline](KPProject *project) {
                inspector->setTasksOnly(m_views->drawingMode() == DrawingMode::WithoutRessources);
                inspector->setProject(project, project && project == fusion());
                const int row = outline->selectedRow();
                if (row >= 0) {
                    inspector->setSelectedRow(outline->recordAtRow(row));
                    inspector->refreshItemController();
                }
            });
    // Preferences reload re-reads the action styles and the contacts folders, then runs the same
    // refresh as a selection change.
    connect(this, &KPController::preferencesReloaded, inspector, [this, inspector, refresh] {
        inspector->setActionStyles(m_prefs->arrayForKey(QStringLiteral("actions Styles")));
        m_contacts->setFolders(
            KPContactsDatabase::foldersFromPreferences(*m_prefs, QDir::homePath()));
        refresh();
    });
    connect(inspector, &KPInspector::titleChanged, w->inspectorHeader(),
            &KPBrushHeaderView::setStringValue);
    // After the inspector validates project edits, the ruler takes the project's begin and end
    // dates, the global project is rebuilt from this project, and the title and views are redrawn
    // with the outline's background colour cleared.
    connect(inspector, &KPInspector::projectValidated, this, [this](KPProject *project) {
        if (m_rulerView) {
            m_rulerView->setBeginDate(project->projectBeginDate());
            m_rulerView->setEndDate(project->projectEndDate());
            m_rulerView->setPixelsPerDay(m_rulerView->pixelsPerDay());
        }
        m_openProjects->reloadFusion(project);
        setWindowTitle();
        if (KPMainWindow *window = m_mainWindow.get()) {
            window->projectRessources()->setBackgroundColor(std::nullopt);
            window->rulerView()->update();
            window->projectView()->refreshView();
        }
    });
    connect(inspector, &KPInspector::alertDayRequested, this, [this](const CalendarDate &day) {
        // An alert's day moves the chart only in the Day period; other periods ignore it.
        if (displayPeriod() == DisplayPeriod::Day && m_mainWindow)
            m_mainWindow->projectView()->setDateToDisplay(day);
    });
    connectAttachmentLists();
}

void KPController::projectPassword()
{
    // Does nothing until setUpInspector has built the inspector.
    if (m_inspector)
        m_inspector->askProjectPassword();
}

// The controller's side of the main window: its wiring, which project is
// shown, the rows shared by the outline and the chart, the window title and
// the small windows. Time (periods, navigation, scale) is KPTimeNavigator's;
// the view mode, panes and display options are KPViewSwitcher's.

#include "app/kpcontroller.h"

#include "app/inspector/kpinspector.h"
#include "app/kpeditcommands.h"
#include "app/kpexchangecommands.h"
#include "app/kpmainwindow.h"
#include "app/kpmenutags.h"
#include "app/kppertcontroller.h"
#include "app/kpprojectinfosview.h"
#include "app/kpprojectlist.h"
#include "app/kpreportcontroller.h"
#include "app/kpscaleview.h"
#include "app/kpselectioninfopanel.h"
#include "gantt/kpganttinteraction.h"
#include "gantt/kpganttview.h"
#include "gantt/kpprojectview.h"
#include "gantt/kpressourcesoutline.h"
#include "gantt/kprulerview.h"
#include "model/kpproject.h"
#include "platform/kpcheck.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Builds a QString from a Latin-1 C string, used for the preference keys below.
QString key(const char *text)
{
    return QString::fromLatin1(text);
}

// The preference key that holds the identifiers of the items shown in the toolbar.
const char kToolbarKey[] = "KPMainToolbarItems";

} // namespace

// Null when there is no main window.
KPProjectView *KPController::projectView() const
{
    return m_mainWindow ? m_mainWindow->projectView() : nullptr;
}

// ---- start-up

void KPController::setUpMainWindow()
{
    KPMainWindow *w = m_mainWindow.get();
    KP_CHECK(w, return );
    // The kpSetUp property turns later calls into no-ops, so no signal is connected twice. A
    // second connection would run each slot twice.
    if (w->property("kpSetUp").toBool())
        return;
    w->setProperty("kpSetUp", true);
    KPRowResizableOutlineView *outline = w->projectRessources();
    KPProjectView *chart = w->projectView();
    KPGanttView *gantt = w->ganttView();
    KPRulerView *ruler = w->rulerView();

    connect(w->projectList(), &KPProjectList::projectSelected, this, &KPController::switchProject);
    connect(outline, &KPRowResizableOutlineView::mustReziseHeader, this,
            &KPController::resizeProjectHeader);
    // Selecting a row in the outline selects the same row in the chart, then revalidates the
    // commands, whose enabling depends on the selection.
    connect(outline, &KPRowResizableOutlineView::selectedRowChanged, this, [this, chart](int row) {
        chart->setSelectedRow(row);
        m_mainWindow->validateCommands();
    });
    connect(chart, &KPProjectView::layoutChanged, this, &KPController::applyRowHeights);
    connect(gantt, &KPGanttView::viewScrolled, m_timeNavigator, &KPTimeNavigator::viewScrolled);
    // The rows and the chart scroll together, both ways.
    connect(gantt->verticalScrollBar(), &QScrollBar::valueChanged, outline->verticalScrollBar(),
            &QScrollBar::setValue);
    // The two connections cannot loop, because QScrollBar::setValue emits valueChanged only when
    // the value actually changes.
    connect(outline->verticalScrollBar(), &QScrollBar::valueChanged, gantt->verticalScrollBar(),
            &QScrollBar::setValue);
    // A change of the chart's horizontal range can show or hide its bar, so the rows pane is
    // realigned each time.
    connect(gantt->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &KPController::alignRowsWithChart);
    gantt->horizontalScrollBar()->installEventFilter(this);
    connect(ruler, &KPRulerView::switchDisplayRequested, m_timeNavigator,
            &KPTimeNavigator::switchDisplay);
    // Clicking an alert day switches to the Day period first, and only then moves the chart to
    // that date.
    connect(ruler, &KPRulerView::alertDayClicked, this, [this, chart](const CalendarDate &date) {
        switchDisplay(DisplayPeriod::Day);
        chart->setDateToDisplay(date);
    });

    // What the chart's editing asks of the window.
    KPGanttInteraction *editing = gantt->interaction();
    connect(editing, &KPGanttInteraction::selectionInfoRequested, this,
            [this](const QString &text, const QPointF &globalPos) {
                displaySelectionInfoPanelAt(text, globalPos.toPoint());
            });
    connect(editing, &KPGanttInteraction::selectionInfoHidden, this,
            &KPController::hideSelectionInfoPanel);
    connect(editing, &KPGanttInteraction::inspectorRefreshRequested, w,
            &KPMainWindow::validateCommands);
    connect(editing, &KPGanttInteraction::outlineReloadRequested, outline,
            &KPRowResizableOutlineView::reloadData);
    connect(editing, &KPGanttInteraction::rowSelected, outline,
            &KPRowResizableOutlineView::selectRow);
    connect(editing, &KPGanttInteraction::deleteRequested, m_editCommands,
            &KPEditCommands::deleteSomething);
    connect(outline, &KPRowResizableOutlineView::deleteRequested, m_editCommands,
            &KPEditCommands::deleteSomething);
    connect(editing, &KPGanttInteraction::removeFromRessourceRequested, m_editCommands,
            &KPEditCommands::deleteSelectedTaskForRessource);
    // switchInspectPane is called only when the pane is closed. The inspector is then refreshed
    // for the current selection.
    connect(editing, &KPGanttInteraction::inspectorRequested, this, [this] {
        if (!m_views->inspectorPaneOpen())
            m_views->switchInspectPane();
        if (m_inspector)
            m_inspector->refreshItemController();
    });

    KPScaleView *gauge = w->scaleView();
    KPTimeNavigator *time = m_timeNavigator;
    // The gauge reads the scale through a callback instead of holding the navigator itself.
    gauge->rulerScale = [time] { return time->rulerScale(); };
    connect(gauge, &KPScaleView::increaseScaleRequested, time, &KPTimeNavigator::increaseScale);
    connect(gauge, &KPScaleView::decreaseScaleRequested, time, &KPTimeNavigator::decreaseScale);
    connect(gauge, &KPScaleView::changeScaleRequested, time, &KPTimeNavigator::changeScaleSlider);
    connect(w, &KPMainWindow::customizeToolbarRequested, this, &KPController::customizeToolbar);

    // An empty stored array means no toolbar was saved, and the window keeps its own items.
    const QStringList toolbar = m_prefs->arrayForKey(key(kToolbarKey)).isEmpty()
                                    ? QStringList()
                                    : m_prefs->objectForKey(key(kToolbarKey)).toStringList();
    if (!toolbar.isEmpty())
        w->setToolbarItems(toolbar);

    outline->setBackgroundColor(std::nullopt);
    // The chart takes the outline's default row height and spacing so the two start with matching
    // rows.
    chart->setRowHeight(KPRowResizableOutlineView::kDefaultHeightOfRow);
    chart->setRowSpacing(outline->intercellSpacingHeight());

    // The preferences reach the views first, then the view switcher sets up the window, then the
    // inspector is set up.
    applyPreferencesToViews();
    m_views->setUpWindow();
    setUpInspector();
}

// Pushes the preferences into the views. The ruler reloads its active days even without a window.
// The info view's background is built from the stored red, green, blue and alpha values, and the
// outline gets the user's date format. The affected views are then repainted.
void KPController::applyPreferencesToViews()
{
    KPMainWindow *w = m_mainWindow.get();
    if (m_rulerView)
        m_rulerView->reloadActiveDays();
    KP_CHECK(w, return );
    if (const auto colour = m_prefs->colorForKey(key("KPProjectInfosColor")))
        w->projectInfosView()->setBackgroundColor(QColor::fromRgbF(
            float(colour->red), float(colour->green), float(colour->blue), float(colour->alpha)));
    w->projectRessources()->outlineModel()->setDateFormat(
        m_prefs->stringForKey(key("user default date format")));
    w->projectInfosView()->update();
    w->rulerView()->update();
    w->projectView()->refreshView();
}

// Creates the PERT and report controllers, parented to this controller. Preference reloads and
// view switches reach both of them. On every change of the opened project, both get the new
// project, and the report is also told whether it is the global project. The main window must
// exist.
void KPController::setUpPertAndReport()
{
    KPMainWindow *w = m_mainWindow.get();
    m_pert = new KPPertController(w->pertChart(), w->pertToolbar(), m_prefs.get(),
                                  m_rulerView.get(), this);
    m_report = new KPReportController(w->reportOutline(), w->exportReportItem(), w, m_prefs.get(),
                                      m_rulerView.get(), this);
    connect(this, &KPController::preferencesReloaded, m_pert,
            &KPPertController::preferencesReloaded);
    connect(this, &KPController::preferencesReloaded, m_report,
            &KPReportController::preferencesReloaded);
    connect(m_views, &KPViewSwitcher::viewSwitched, m_pert, &KPPertController::viewSwitched);
    connect(m_views, &KPViewSwitcher::viewSwitched, m_report, &KPReportController::viewSwitched);
    connect(this, &KPController::openedProjectChanged, this, [this](KPProject *project) {
        m_pert->setProject(project);
        m_report->setProject(project, project && project == fusion());
    });
}

// ---- showing a project

void KPController::showProjectInViews(KPProject *project)
{
    // Hands the project, or null, to the chart, the Gantt view, the outline and the info view. The
    // chart's editing learns which project is the global one and whether it is the one shown.
    // openedProjectChanged then reaches the PERT and report controllers.
    KPMainWindow *w = m_mainWindow.get();
    KP_CHECK(w, return );
    w->projectView()->setProject(project);
    w->ganttView()->setProject(project);
    w->projectRessources()->setProject(project);
    w->projectInfosView()->setProject(project);
    KPGanttInteraction *editing = w->ganttView()->interaction();
    editing->setFusion(fusion());
    editing->setGlobalProjectDisplayed(project && project == fusion());
    Q_EMIT openedProjectChanged(project);
}

// Shows the project at the given index. An index of -1 means the first project when any is open,
// and an index past the end means none. With three projects, 5 gives no project and -1 gives index
// 0. The view always returns to the Gantt chart with resources.
void KPController::switchProject(int index)
{
    KPMainWindow *w = m_mainWindow.get();
    if (index == -1 && !m_openProjects->isEmpty())
        index = 0;
    if (index >= m_openProjects->count())
        index = -1;
    switchToView(View::GanttWithRessources);

    // With no project, the views are cleared, the title is reset and the commands are revalidated
    // before returning.
    if (index < 0) {
        setOpenedProject(nullptr);
        m_timeNavigator->scrollToStart();
        showProjectInViews(nullptr);
        if (w)
            w->projectRessources()->reloadData();
        setWindowTitle();
        noProjectOpenDo();
        if (w)
            w->validateCommands();
        return;
    }

    KPProject *project = m_openProjects->at(index);
    setOpenedProject(project);
    if (w)
        w->projectList()->selectRow(index);
    setWindowTitle();
    showProjectInViews(project);

    // The ruler spans the project; a short project fills the window.
    if (m_rulerView) {
        m_rulerView->setBeginDate(project->projectBeginDate());
        m_rulerView->setEndDate(project->projectEndDate());
        m_rulerView->setPixelsPerDay(m_rulerView->pixelsPerDay());
    }
    if (w) {
        KPRowResizableOutlineView *outline = w->projectRessources();
        // In the mode without resources the outline lists tasks. Otherwise it lists resources,
        // expanded two levels.
        const bool tasks = m_views->drawingMode() == DrawingMode::WithoutRessources;
        outline->setMode(tasks ? KPRessourcesOutlineModel::Mode::Tasks
                               : KPRessourcesOutlineModel::Mode::Ressources);
        outline->reloadData();
        if (!tasks)
            outline->expandTopLevelAndChildren();
        outline->setBackgroundColor(std::nullopt);
    }
    m_timeNavigator->scrollToStart();
    noProjectOpenDo();
    // The period in force applies to the project now shown.
    m_timeNavigator->switchDisplay(m_timeNavigator->displayPeriod());
    m_timeNavigator->showFromYesterday();

    if (w) {
        w->projectView()->refreshView();
        w->projectInfosView()->update();
        w->validateCommands();
    }
}

// The view switcher always gets the project, even an unchanged one, while everything else runs
// only on a real change. The old project's connections are dropped before the new ones are made.
// This stops a project no longer shown from reloading the outline or revalidating commands.
void KPController::setOpenedProject(KPProject *project)
{
    m_views->setProject(project);
    if (m_openedProject == project)
        return;
    dropOpenedConnections();
    m_openedProject = project;
    m_timeNavigator->setProject(project);
    m_fileCommands->setProject(project);
    m_exchangeCommands->setProject(project);
    if (!project)
        return;
    m_openedConnections.append(connect(project, &KPProject::ressourcesNeedReload, this, [this] {
        if (m_mainWindow)
            m_mainWindow->projectRessources()->reloadData();
    }));
    m_openedConnections.append(connect(project, &KPProject::modifiedStateChanged, this, [this] {
        if (m_mainWindow)
            m_mainWindow->validateCommands();
    }));
}

void KPController::dropOpenedConnections()
{
    // Every connection made in setOpenedProject is undone, and the list is emptied so none is
    // disconnected twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_openedConnections))
        disconnect(connection);
    m_openedConnections.clear();
}

// A lighter switch than switchProject. It ignores an index outside the list and leaves the view,
// the title, the period and the scroll position as they are.
void KPController::switchProjectDo(int index)
{
    if (index < 0 || index >= m_openProjects->count())
        return;
    KPProject *project = m_openProjects->at(index);
    setOpenedProject(project);
    showProjectInViews(project);
    if (m_rulerView) {
        m_rulerView->setBeginDate(project->projectBeginDate());
        m_rulerView->setEndDate(project->projectEndDate());
        m_rulerView->setPixelsPerDay(m_rulerView->pixelsPerDay());
    }
    if (KPMainWindow *w = m_mainWindow.get()) {
        w->projectRessources()->reloadData();
        if (m_views->drawingMode() != DrawingMode::WithoutRessources)
            w->projectRessources()->expandTopLevelAndChildren();
        w->projectView()->refreshView();
        w->validateCommands();
    }
}

void KPController::setWindowTitle()
{
    // The title is "Keplan Project :: <name>" while a project is shown, else just "Keplan
    // Project".
    KP_CHECK(m_mainWindow, return );
    const QString title = tr("Keplan Project");
    if (m_openedProject)
        m_mainWindow->setWindowTitle(
            QStringLiteral("%1 :: %2").arg(title, m_openedProject->projectName()));
    else
        m_mainWindow->setWindowTitle(title);
}

// ---- view modes

void KPController::switchMainView(int tag)
{
    // Maps a menu tag to a view and switches to it.
    switchToView(KPMenuTag::viewForTag(tag));
}

// ---- scrolling

void KPController::alignRowsWithChart()
{
    KPMainWindow *w = m_mainWindow.get();
    KP_CHECK(w, return );
    // The rows pane ends where the chart's visible area ends, so both can
    // scroll to the same last row.
    w->projectRessources()->setHorizontalBarShown(
        w->ganttView()->horizontalScrollBar()->isVisible());
}

// ---- rows

void KPController::resizeProjectHeader()
{
    // Gives the chart the rows the outline now shows and lays them out before copying the heights
    // back. Without the layout, applyRowHeights would read stale heights.
    KPMainWindow *w = m_mainWindow.get();
    KP_CHECK(w, return );
    KPProjectView *chart = w->projectView();
    chart->setRows(w->projectRessources()->ganttRows());
    chart->ensureLayout();
    applyRowHeights();
}

// Copies each chart row height to the outline so both panes line up, and keeps the chart's total
// height. The count is the smaller of the two: an outline of 12 rows and a layout of 10 give 10
// heights.
void KPController::applyRowHeights()
{
    KPMainWindow *w = m_mainWindow.get();
    KP_CHECK(w, return );
    KPRowResizableOutlineView *outline = w->projectRessources();
    KPProjectView *chart = w->projectView();
    const int rows = std::min(outline->numberOfRows(), chart->ganttLayout().rowCount());
    QList<float> heights;
    heights.reserve(rows);
    for (int i = 0; i < rows; ++i)
        heights.append(chart->rowHeight(i));
    outline->setHeightsOfRows(heights);
    m_totalHeight = chart->totalHeight();
}

float KPController::projectRessourcesGetPositionOfRow(int row) const
{
    const KPProjectView *chart = projectView();
    // Without a chart, the position is 0.
    return chart ? chart->projectRessourcesGetPositionOfRow(row) : 0.0f;
}

int KPController::projectRowForPosition(float y) const
{
    const KPProjectView *chart = projectView();
    // Without a chart, -1 stands for no row.
    return chart ? chart->projectRowForPosition(y) : -1;
}

// ---- enabling rules

KPCommandRules::State KPController::commandState() const
{
    // A snapshot of everything the enabling rules read. Without a window, the selected row and the
    // group flag keep the state's defaults.
    KPCommandRules::State state;
    state.project = m_openedProject;
    state.globalProjectDisplayed = m_openedProject && m_openedProject == fusion();
    state.view = m_views->view();
    state.drawing = m_views->drawingMode();
    if (const KPRowResizableOutlineView *outline =
            m_mainWindow ? m_mainWindow->projectRessources() : nullptr) {
        state.selectedRow = outline->selectedRow();
        // A group row is looked up only for a real selection; -1 means none.
        state.groupRowSelected = state.selectedRow >= 0 && outline->isGroupRow(state.selectedRow);
    }
    state.nobodyRowSelected = m_editCommands->nobodyRowSelected();
    state.canUndo = m_editCommands->canUndo();
    state.canRedo = m_editCommands->canRedo();
    return state;
}

// ---- small windows

void KPController::displaySelectionInfoPanel(const QString &text, const QPointF &point)
{
    // The point is in the chart's coordinates and is mapped to the screen before showing.
    if (m_mainWindow)
        displaySelectionInfoPanelAt(text,
                                    m_mainWindow->projectView()->mapToGlobal(point.toPoint()));
}

// Shows the panel only while the Selection Info menu item is checked. The panel is created on
// first use, parented to the window, and reused afterwards.
void KPController::displaySelectionInfoPanelAt(const QString &text, const QPoint &global)
{
    KPMainWindow *w = m_mainWindow.get();
    QAction *item = w ? w->menuItem(KPMenuTag::SelectionInfo) : nullptr;
    if (!item || !item->isChecked())
        return;
    if (!m_selectionInfoPanel)
        m_selectionInfoPanel = new KPSelectionInfoPanel(w);
    m_selectionInfoPanel->showText(text, global);
}

void KPController::hideSelectionInfoPanel()
{
    if (m_selectionInfoPanel)
        m_selectionInfoPanel->hide();
}

QRectF KPController::selectionInfoFrame() const
{
    // An empty rectangle when the panel was never created.
    return m_selectionInfoPanel ? QRectF(m_selectionInfoPanel->userFrame()) : QRectF();
}

void KPController::showAboutWindow()
{
    QMessageBox::about(m_mainWindow.get(), tr("About Keplan Project"),
                       tr("<b>Keplan Project</b> %1<br>A project planner.")
                           .arg(QCoreApplication::applicationVersion()));
}

void KPController::showHelp()
{
    QMessageBox box(QMessageBox::Information, tr("Keplan Project Help"),
                    tr("Open a project with File > Open, or name project files on the command "
                       "line.\n\nThe buttons above the chart choose the view: tasks by "
                       "resource, tasks alone, the report, the PERT chart or the resource "
                       "load. The periods All, Year, Month, Week and Day choose how much time "
                       "the chart shows; the arrows move through it. The gauge beside the "
                       "ruler changes the scale."),
                    QMessageBox::Ok, m_mainWindow.get());
    box.exec();
}

// Lists every allowed toolbar item, checked when it is shown now. OK keeps the checked items in
// list order, Restore Defaults takes the window's defaults, and Cancel changes nothing. The
// setting saved is what the window reports after applying the items.
void KPController::customizeToolbar()
{
    KPMainWindow *w = m_mainWindow.get();
    KP_CHECK(w, return );
    QDialog dialog(w);
    dialog.setWindowTitle(tr("Customize Toolbar"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Items shown in the toolbar:")));
    // addWidget reparents the list to the dialog, so it is deleted with the dialog when the method
    // returns.
    auto *list = new QListWidget;
    const QStringList current = w->toolbarConfiguration();
    for (const QString &identifier : KPMainWindow::allowedToolbarItems()) {
        QAction *action = w->toolbarItem(identifier);
        auto *item = new QListWidgetItem(action->icon(), action->text(), list);
        item->setData(Qt::UserRole, identifier);
        item->setCheckState(current.contains(identifier) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::RestoreDefaults);
    layout->addWidget(buttons);
    // restore is captured by reference; the button's lambda can run only during exec, while the
    // variable still exists.
    bool restore = false;
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QAbstractButton::clicked, &dialog,
            [&] {
                restore = true;
                dialog.accept();
            });
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList items;
    if (restore) {
        items = KPMainWindow::defaultToolbarItems();
    } else {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked)
                items.append(list->item(i)->data(Qt::UserRole).toString());
        }
    }
    w->setToolbarItems(items);
    m_prefs->setObject(key(kToolbarKey), w->toolbarConfiguration());
    w->validateCommands();
}

void KPController::reloadProjectList()
{
    // Without a main window there is no list to reload.
    if (m_mainWindow)
        m_mainWindow->projectList()->reloadData(m_openProjects->projectsList());
}

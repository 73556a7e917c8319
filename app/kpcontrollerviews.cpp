// The controller's side of the main window: which project is shown, the
// view modes, the panes, the display options and the window title. Time
// (periods, navigation, scale) is KPTimeNavigator's.

#include "app/kpcontroller.h"

#include "app/kpmainwindow.h"
#include "app/kpmenutags.h"
#include "app/kpprojectinfosview.h"
#include "app/kpprojectlist.h"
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

QString key(const char *text)
{
    return QString::fromLatin1(text);
}

const char kToolbarKey[] = "KPMainToolbarItems";

QString viewModeName(View view)
{
    switch (view) {
    case View::GanttWithoutRessources:
        return KPController::tr("Gantt View Without Ressources");
    case View::Report:
        return KPController::tr("Project Repport");
    case View::Pert:
        return KPController::tr("Pert View");
    case View::RessourceLoad:
        return KPController::tr("Ressources View");
    case View::GanttWithRessources:
        break;
    }
    return KPController::tr("Gantt View With Ressources");
}

void setChecked(QAbstractButton *button, bool on)
{
    const QSignalBlocker block(button);
    button->setChecked(on);
}

} // namespace

KPProjectView *KPController::projectView() const
{
    return m_mainWindow ? m_mainWindow->projectView() : nullptr;
}

// ---- start-up

void KPController::setUpMainWindow()
{
    KPMainWindow *w = m_mainWindow.get();
    KP_CHECK(w, return );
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
    connect(outline, &KPRowResizableOutlineView::selectedRowChanged, this, [this, chart](int row) {
        chart->setSelectedRow(row);
        m_mainWindow->validateCommands();
    });
    connect(chart, &KPProjectView::layoutChanged, this, &KPController::applyRowHeights);
    connect(gantt, &KPGanttView::viewScrolled, m_timeNavigator, &KPTimeNavigator::viewScrolled);
    // The rows and the chart scroll together, both ways.
    connect(gantt->verticalScrollBar(), &QScrollBar::valueChanged, outline->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(outline->verticalScrollBar(), &QScrollBar::valueChanged, gantt->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(gantt->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &KPController::alignRowsWithChart);
    gantt->horizontalScrollBar()->installEventFilter(this);
    connect(ruler, &KPRulerView::switchDisplayRequested, m_timeNavigator,
            &KPTimeNavigator::switchDisplay);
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

    KPScaleView *gauge = w->scaleView();
    KPTimeNavigator *time = m_timeNavigator;
    gauge->rulerScale = [time] { return time->rulerScale(); };
    connect(gauge, &KPScaleView::increaseScaleRequested, time, &KPTimeNavigator::increaseScale);
    connect(gauge, &KPScaleView::decreaseScaleRequested, time, &KPTimeNavigator::decreaseScale);
    connect(gauge, &KPScaleView::changeScaleRequested, time, &KPTimeNavigator::changeScaleSlider);
    connect(w, &KPMainWindow::customizeToolbarRequested, this, &KPController::customizeToolbar);

    const QStringList toolbar = m_prefs->arrayForKey(key(kToolbarKey)).isEmpty()
                                    ? QStringList()
                                    : m_prefs->objectForKey(key(kToolbarKey)).toStringList();
    if (!toolbar.isEmpty())
        w->setToolbarItems(toolbar);

    outline->setBackgroundColor(std::nullopt);
    chart->setRowHeight(KPRowResizableOutlineView::kDefaultHeightOfRow);
    chart->setRowSpacing(outline->intercellSpacingHeight());

    applyPreferencesToViews();
    updateBoxes();
    updateDisplayOptionControls();
    chart->setShowAllTask(m_showAllTask);
    outline->outlineModel()->setShowAllTask(m_showAllTask);
    w->currentViewFrame()->setCurrentIndex(KPMainWindow::GanttSplitView);
    switchToView(View::GanttWithRessources);
    m_ganttDisplayOption = false;
    chart->setDisplayRessourcesDetails(false);
    m_viewButtonsDisabled = false;
    switchDisplay(DisplayPeriod::All);
    noProjectOpenDo();
    updateDisplayOptionControls();
}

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

// ---- showing a project

void KPController::showProjectInViews(KPProject *project)
{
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

void KPController::switchProject(int index)
{
    KPMainWindow *w = m_mainWindow.get();
    if (index == -1 && !m_openProjects->isEmpty())
        index = 0;
    if (index >= m_openProjects->count())
        index = -1;
    switchToView(View::GanttWithRessources);

    if (index < 0) {
        setOpenedProject(nullptr);
        m_globalProjectDisplayed = false;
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
        const bool tasks = m_currentViewMode == DrawingMode::WithoutRessources;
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

void KPController::setOpenedProject(KPProject *project)
{
    if (m_openedProject == project)
        return;
    dropOpenedConnections();
    m_openedProject = project;
    m_timeNavigator->setProject(project);
    m_fileCommands->setProject(project);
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
    for (const QMetaObject::Connection &connection : std::as_const(m_openedConnections))
        disconnect(connection);
    m_openedConnections.clear();
}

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
        if (m_currentViewMode != DrawingMode::WithoutRessources)
            w->projectRessources()->expandTopLevelAndChildren();
        w->projectView()->refreshView();
        w->validateCommands();
    }
}

void KPController::noProjectOpenDo()
{
    KPMainWindow *w = m_mainWindow.get();
    KP_CHECK(w, return );
    if (!m_openedProject) {
        m_globalProjectDisplayed = false;
        m_viewButtonsDisabled = true;
        for (const View view : kAllViews)
            w->viewModeButton(view)->setEnabled(false);
        w->showAllTaskButton()->setEnabled(false);
        w->closedDaysUpButton()->setEnabled(false);
        w->viewDescription()->setVisible(false);
        m_timeNavigator->disableControls();
        w->validateCommands();
        return;
    }
    const bool global = m_openedProject == fusion() && fusion();
    m_globalProjectDisplayed = global;
    const bool wasDisabled = m_viewButtonsDisabled;
    m_viewButtonsDisabled = false;
    w->viewModeButton(View::GanttWithRessources)->setEnabled(true);
    w->viewModeButton(View::GanttWithoutRessources)->setEnabled(!global);
    w->viewModeButton(View::Report)->setEnabled(!global);
    w->viewModeButton(View::Pert)->setEnabled(!global);
    w->viewModeButton(View::RessourceLoad)->setEnabled(true);
    w->viewDescription()->setVisible(true);
    if (wasDisabled) {
        m_timeNavigator->enablePeriodButtons();
        w->showAllTaskButton()->setEnabled(true);
        w->closedDaysUpButton()->setEnabled(true);
        switchToView(View::GanttWithRessources);
        switchDisplay(DisplayPeriod::All);
    }
    w->validateCommands();
}

void KPController::setWindowTitle()
{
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
    switchToView(KPMenuTag::viewForTag(tag));
}

void KPController::switchToView(View view)
{
    KPMainWindow *w = m_mainWindow.get();
    // The global project has no view without resources, report or PERT.
    if (m_globalProjectDisplayed &&
        (view == View::GanttWithoutRessources || view == View::Report || view == View::Pert))
        view = View::GanttWithRessources;
    m_currentViewModeSelected = view;
    if (m_timeNavigator)
        m_timeNavigator->setView(view);
    KP_CHECK(w, return );
    KPRowResizableOutlineView *outline = w->projectRessources();
    KPProjectView *chart = w->projectView();
    outline->deselectAll();

    const bool tasks = view == View::GanttWithoutRessources;
    const bool load = view == View::RessourceLoad;
    m_currentViewMode = tasks  ? DrawingMode::WithoutRessources
                        : load ? DrawingMode::RessourceLoad
                               : DrawingMode::ByRessource;
    m_insptectorCanBeOpen = view == View::GanttWithRessources || tasks;
    const int frame = view == View::Report ? KPMainWindow::ReportView
                      : view == View::Pert ? KPMainWindow::PertView
                                           : KPMainWindow::GanttSplitView;
    w->currentViewFrame()->setCurrentIndex(frame);
    outline->setMode(tasks ? KPRessourcesOutlineModel::Mode::Tasks
                           : KPRessourcesOutlineModel::Mode::Ressources);
    chart->setDrawingMode(m_currentViewMode);
    w->projectInfosView()->setViewModeSelected(m_currentViewMode);

    const bool project = m_openedProject != nullptr;
    w->ganttDisplayOptionButton()->setEnabled(tasks && project);
    w->showAllTaskButton()->setEnabled(project && !load);
    w->closedDaysUpButton()->setEnabled(project && !load);
    if (tasks) {
        m_ganttDisplayOption = false;
        chart->setDisplayRessourcesDetails(false);
    }
    outline->setBackgroundColor(load ? std::optional<QColor>(QColor(0xd6, 0xd6, 0xd6))
                                     : std::nullopt);
    fitRessourcesPane(tasks);
    if (project && frame == KPMainWindow::GanttSplitView) {
        outline->reloadData();
        if (!tasks)
            outline->expandTopLevelAndChildren();
        chart->refreshView();
    }
    if (load) {
        // The load is shown across every open project.
        CalendarDate first, last;
        for (KPProject *p : m_openProjects->projectsList()) {
            if (p == fusion())
                continue;
            if (p->projectBeginDate().isValid() &&
                (!first.isValid() || p->projectBeginDate() < first))
                first = p->projectBeginDate();
            if (p->projectEndDate().isValid() && (!last.isValid() || p->projectEndDate() > last))
                last = p->projectEndDate();
        }
        if (m_rulerView && first.isValid() && last.isValid()) {
            m_rulerView->setBeginDate(first);
            m_rulerView->setEndDate(last);
        }
        if (m_openedProject)
            m_openedProject->deselectAll();
        w->projectInfosView()->setLoadInfos(m_openProjects->ordinaryCount(), 0);
        if (m_timeNavigator->displayPeriod() == DisplayPeriod::Day)
            switchDisplay(DisplayPeriod::All);
    }
    for (const View other : kAllViews) {
        setChecked(w->viewModeButton(other), other == view);
        if (QAction *a = w->menuItem(KPMenuTag::tagForView(other)))
            a->setChecked(other == view);
    }
    w->viewDescription()->setText(viewModeName(view));
    w->ressourceLoadPlaceholder()->setVisible(load && project);
    w->ressourceLoadPlaceholder()->raise();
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
}

// ---- display periods

// ---- moving in time

// ---- scrolling and scale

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
    KPMainWindow *w = m_mainWindow.get();
    KP_CHECK(w, return );
    KPProjectView *chart = w->projectView();
    chart->setRows(w->projectRessources()->ganttRows());
    chart->ensureLayout();
    applyRowHeights();
}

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
    return chart ? chart->projectRessourcesGetPositionOfRow(row) : 0.0f;
}

int KPController::projectRowForPosition(float y) const
{
    const KPProjectView *chart = projectView();
    return chart ? chart->projectRowForPosition(y) : -1;
}

// ---- panes

void KPController::updateBoxes()
{
    KPMainWindow *w = m_mainWindow.get();
    KP_CHECK(w, return );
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
    m_timeNavigator->refitWhenWider();
}

void KPController::switchInspectPane()
{
    if (m_insptectorCanBeOpen) {
        m_inspectorPaneOpen = !m_inspectorPaneOpen;
        m_prefs->setBool(key("KPInspectorPaneOpen"), m_inspectorPaneOpen);
    }
    updateBoxes();
}

void KPController::switchProjectPane()
{
    m_projectPaneOpen = !m_projectPaneOpen;
    m_prefs->setBool(key("KPProjectPaneOpen"), m_projectPaneOpen);
    updateBoxes();
}

void KPController::fitRessourcesPane(bool tasks)
{
    // The task list shows names and dates: the pane grows to show both,
    // within two fifths of the split, and gets its width back afterwards.
    QSplitter *split = m_mainWindow->ganttSplitView();
    const QList<int> sizes = split->sizes();
    if (sizes.size() < 2 || !m_ressourcePaneShown || sizes.at(0) == 0)
        return;
    const int total = sizes.at(0) + sizes.at(1);
    if (tasks && !m_taskPaneWidened) {
        m_paneWidthBeforeTasks = sizes.at(0);
        const QFontMetrics metrics(m_mainWindow->projectRessources()->font());
        const int dates =
            metrics.horizontalAdvance(QStringLiteral("00/00/0000 - 00/00/0000 - 000 days")) + 24;
        const int wanted = std::min(150 + dates, total * 2 / 5);
        if (wanted > sizes.at(0))
            split->setSizes({wanted, total - wanted});
        m_taskPaneWidened = true;
    } else if (!tasks && m_taskPaneWidened) {
        if (m_paneWidthBeforeTasks > 0)
            split->setSizes({m_paneWidthBeforeTasks, total - m_paneWidthBeforeTasks});
        m_taskPaneWidened = false;
    }
}

void KPController::showRessources()
{
    KPMainWindow *w = m_mainWindow.get();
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
        split->setSizes({width, std::max(1, sizes.at(0) + sizes.at(1) - width)});
    }
    m_ressourcePaneShown = !m_ressourcePaneShown;
    if (QAction *a = w->menuItem(KPMenuTag::RessourcePane))
        a->setText(m_ressourcePaneShown ? tr("Hide Resource Pane") : tr("Show Resource Pane"));
}

// ---- display options

void KPController::switchAllTask()
{
    m_showAllTask = !m_showAllTask;
    if (KPMainWindow *w = m_mainWindow.get()) {
        w->projectView()->setShowAllTask(m_showAllTask);
        w->projectRessources()->outlineModel()->setShowAllTask(m_showAllTask);
    }
    updateDisplayOptionControls();
}

void KPController::switchGanttDisplayOption()
{
    m_ganttDisplayOption = !m_ganttDisplayOption;
    if (KPMainWindow *w = m_mainWindow.get())
        w->projectView()->setDisplayRessourcesDetails(m_ganttDisplayOption);
    updateDisplayOptionControls();
}

void KPController::updateDisplayOptionControls()
{
    KPMainWindow *w = m_mainWindow.get();
    KP_CHECK(w, return );
    KPProjectView *chart = w->projectView();
    chart->setClosedDaysUp(m_closedDaysUp);
    chart->setDisplayDivider(m_displayDivider);
    chart->setShowAllTask(m_showAllTask);
    chart->setDisplayRessourcesDetails(m_ganttDisplayOption);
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

// ---- enabling rules

KPCommandRules::State KPController::commandState() const
{
    KPCommandRules::State state;
    state.project = m_openedProject;
    state.globalProjectDisplayed = m_openedProject && m_openedProject == fusion();
    state.view = m_currentViewModeSelected;
    state.drawing = m_currentViewMode;
    if (const KPRowResizableOutlineView *outline =
            m_mainWindow ? m_mainWindow->projectRessources() : nullptr) {
        state.selectedRow = outline->selectedRow();
        state.groupRowSelected = state.selectedRow >= 0 && outline->isGroupRow(state.selectedRow);
    }
    return state;
}

// ---- small windows

void KPController::displaySelectionInfoPanel(const QString &text, const QPointF &point)
{
    if (m_mainWindow)
        displaySelectionInfoPanelAt(text,
                                    m_mainWindow->projectView()->mapToGlobal(point.toPoint()));
}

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

void KPController::customizeToolbar()
{
    KPMainWindow *w = m_mainWindow.get();
    KP_CHECK(w, return );
    QDialog dialog(w);
    dialog.setWindowTitle(tr("Customize Toolbar"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Items shown in the toolbar:")));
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
    if (m_mainWindow)
        m_mainWindow->projectList()->reloadData(m_openProjects->projectsList());
}

/*
 * Builds the main window: a strip of pane and view-mode buttons over a row holding the projects
 * list, a stack of the Gantt, report and PERT views, and a fixed-width inspector pane, then the
 * menu bar and the toolbar. Nearly every control forwards its click or value to the controller or
 * one of its command objects. Menu items made by addMenuItem are kept by tag and toolbar actions
 * by identifier. validateCommands runs before each menu opens and whenever the mode flags change:
 * it asks the controller about each item and narrows some tags by the current mode. Actions marked
 * as coming later stay disabled through every pass.
 */
#include "app/kpmainwindow.h"

#include "app/kpartwork.h"
#include "app/kpbrushheaderview.h"
#include "app/kpcontroller.h"
#include "app/kpeditcommands.h"
#include "app/kpfilemenus.h"
#include "app/kpmenutags.h"
#include "app/kpnewitemcommands.h"
#include "app/kpprojectinfosview.h"
#include "app/kpprojectlist.h"
#include "app/kpscaleview.h"
#include "gantt/kpganttview.h"
#include "gantt/kpprojectview.h"
#include "gantt/kpressourcesoutline.h"
#include "gantt/kprulerview.h"
#include "views/kpperttoolbar.h"
#include "views/kppertview.h"
#include "views/kpreportview.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Dynamic property name that flags an action as coming later; markLater writes it and isLater
// reads it back.
const char kLaterProperty[] = "kpLater";

// Commands whose feature comes later stay disabled whatever the rules say.
void markLater(QAction *action)
{
    // The flag outlives this setEnabled(false), so validateCommands can keep the action disabled
    // on every later pass.
    action->setProperty(kLaterProperty, true);
    action->setEnabled(false);
}

bool isLater(const QAction *action)
{
    return action->property(kLaterProperty).toBool();
}

// Style for both strips and their tool buttons. Period buttons are matched through the dynamic
// "period" property set in buildTimeStrip, and periodButton0 and periodButton4 get rounded outer
// corners, so the five period buttons look like one segmented control.
const char kStripStyle[] =
    "QWidget#viewStrip, QWidget#timeStrip { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
    " stop:0 #f7f8fa, stop:1 #e6e9ee); }"
    "QWidget#viewStrip { border-bottom: 1px solid #b9c0ca; }"
    "QWidget#timeStrip { border-bottom: 1px solid #c9ced6; }"
    "QToolButton { border: 1px solid transparent; border-radius: 4px; padding: 2px; }"
    "QToolButton:hover { border-color: #9fb3cc; background: #f2f6fb; }"
    "QToolButton:checked { border-color: #5f8fce; background: #d3e3f7; }"
    "QToolButton:disabled { background: transparent; border-color: transparent; }"
    "QToolButton[period=\"true\"] { padding: 2px 9px; font-size: 11px; border: 1px solid #a9b4c2;"
    " border-radius: 0px; background: #fbfcfd; min-height: 18px; }"
    "QToolButton[period=\"true\"]:checked { background: #3f78c4; color: white;"
    " border-color: #2f5f9f; }"
    "QToolButton[period=\"true\"]:disabled { color: #a0a0a0; background: #f1f1f1;"
    " border-color: #cfcfcf; }"
    "QToolButton#periodButton0 { border-top-left-radius: 4px; border-bottom-left-radius: 4px; }"
    "QToolButton#periodButton4 { border-top-right-radius: 4px; border-bottom-right-radius: 4px; }"
    "QLabel#viewDescription { font-weight: bold; color: #2d3e50; padding-left: 6px; }";

} // namespace

// The style sheet is set on the window itself so it cascades to every child, including the strips
// built afterwards. The views are built first, then the menus and the toolbar, each wired to the
// controller given here.
KPMainWindow::KPMainWindow(KPController *controller, KPCalendar *calendar, Preferences *prefs,
                           QWidget *parent)
    : QMainWindow(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowIcon(KPArtwork::icon(KPArtwork::Symbol::AppIcon));
    setStyleSheet(QString::fromLatin1(kStripStyle));
    buildViews(calendar, prefs);
    buildMenus();
    buildToolbar();
    resize(1280, 800);
}

KPMainWindow::~KPMainWindow() = default;

// Delegates to the Gantt view, so it is valid only once buildViews has created m_ganttView.
KPProjectView *KPMainWindow::projectView() const
{
    return m_ganttView->projectView();
}

KPRulerView *KPMainWindow::rulerView() const
{
    return m_ganttView->rulerView();
}

// Shared maker for the strips' buttons. NoFocus keeps clicks from taking keyboard focus away from
// the views. Auto-raise is on by default, and callers such as the period buttons turn it off.
QToolButton *KPMainWindow::toolButton(const QString &objectName, const QString &toolTip,
                                      bool checkable)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Layout: a vertical column with the view strip on top, then a horizontal row holding the projects
// list, the view stack (the only part with stretch 1) and the inspector.
void KPMainWindow::buildViews(KPCalendar *calendar, Preferences *prefs)
{
    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("mainContent"));
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildViewStrip());

    auto *panes = new QHBoxLayout;
    panes->setContentsMargins(4, 4, 4, 4);
    panes->setSpacing(5);
    outer->addLayout(panes, 1);

    m_projectList = new KPProjectList;
    panes->addWidget(m_projectList);

    // The Gantt split view: the header and rows on the left, the time
    // controls, the ruler and the chart on the right.
    m_ganttSplitView = new QSplitter(Qt::Horizontal);
    m_ganttSplitView->setObjectName(QStringLiteral("ganttSplitView"));
    m_ganttSplitView->setChildrenCollapsible(true);

    m_leftView = new QWidget;
    m_leftView->setObjectName(QStringLiteral("leftView"));
    auto *left = new QVBoxLayout(m_leftView);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    m_projectInfosView = new KPProjectInfosView;
    // The left header takes kHeaderHeight, while the right side splits the same height between the
    // time strip (kHeaderHeight - kRulerHeight) and the Gantt ruler (kRulerHeight). Both headers
    // therefore end at the same height and the rows on each side line up.
    m_projectInfosView->setFixedHeight(kHeaderHeight);
    left->addWidget(m_projectInfosView);
    m_projectRessources = new KPRowResizableOutlineView;
    left->addWidget(m_projectRessources, 1);
    m_leftView->setMinimumWidth(120);

    auto *right = new QWidget;
    right->setObjectName(QStringLiteral("rightView"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    QWidget *timeStrip = buildTimeStrip();
    timeStrip->setFixedHeight(kHeaderHeight - kRulerHeight);
    rightLayout->addWidget(timeStrip);
    m_ganttView = new KPGanttView(calendar, prefs);
    m_ganttView->setObjectName(QStringLiteral("ganttView"));
    m_ganttView->setRulerHeight(kRulerHeight);
    rightLayout->addWidget(m_ganttView, 1);

    // The gauge sits at the right end of the time controls; its panel opens
    // at the top right corner of the chart side.
    m_scaleView = new KPScaleView(timeStrip);
    m_scaleView->move(0, 0);
    timeStrip->installEventFilter(this);

    // Placeholder handed to the Gantt view for when no project is open. The stretches of 1 above
    // and 2 below put its text and Open button above the vertical centre.
    m_emptyProjectView = new QWidget;
    m_emptyProjectView->setObjectName(QStringLiteral("emptyProjectView"));
    {
        auto *layout = new QVBoxLayout(m_emptyProjectView);
        auto *text = new QLabel(tr("No project is open."));
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: #2d3e50;"));
        auto *hint = new QLabel(tr("Open a project file, or create a new project."));
        hint->setAlignment(Qt::AlignCenter);
        hint->setStyleSheet(QStringLiteral("color: #5b6b7d;"));
        auto *openButton = new QPushButton(KPArtwork::icon(KPArtwork::Symbol::Open), tr("Open…"));
        openButton->setObjectName(QStringLiteral("emptyOpenButton"));
        connect(openButton, &QPushButton::clicked, m_controller, &KPController::open);
        layout->addStretch(1);
        layout->addWidget(text);
        layout->addWidget(hint);
        layout->addWidget(openButton, 0, Qt::AlignHCenter);
        layout->addStretch(2);
        m_emptyProjectView->setAutoFillBackground(true);
        QPalette palette = m_emptyProjectView->palette();
        palette.setColor(QPalette::Window, QColor(0xf4, 0xf6, 0xf9));
        m_emptyProjectView->setPalette(palette);
    }
    m_ganttView->setEmptyProjectView(m_emptyProjectView);

    m_ganttSplitView->addWidget(m_leftView);
    m_ganttSplitView->addWidget(right);
    // A stretch factor of 0 keeps the left pane's width when the window grows, so the chart side
    // takes all of the extra width; 230 and 800 are only the starting widths.
    m_ganttSplitView->setStretchFactor(0, 0);
    m_ganttSplitView->setStretchFactor(1, 1);
    m_ganttSplitView->setSizes({230, 800});

    // The same report widget is stored in both members.
    m_reportOutline = new KPReportView;
    m_reportView = m_reportOutline;
    m_pertView = new QWidget;
    m_pertView->setObjectName(QStringLiteral("pertView"));
    {
        auto *layout = new QVBoxLayout(m_pertView);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_pertToolbar = new KPPertToolbar;
        m_pertChart = new KPPertView;
        layout->addWidget(m_pertToolbar);
        layout->addWidget(m_pertChart, 1);
    }

    // Pages are added in the order Gantt split view, report, PERT, giving them indexes 0, 1 and 2
    // in the stack.
    m_currentViewFrame = new QStackedWidget;
    m_currentViewFrame->setObjectName(QStringLiteral("currentView"));
    m_currentViewFrame->addWidget(m_ganttSplitView);
    m_currentViewFrame->addWidget(m_reportView);
    m_currentViewFrame->addWidget(m_pertView);
    panes->addWidget(m_currentViewFrame, 1);

    // The inspector keeps kInspectorWidth whatever the window size. Its background is mid grey
    // made lighter by a factor of 1.7, so 0.5 becomes about 0.85.
    m_inspectorPane = new QWidget;
    m_inspectorPane->setObjectName(QStringLiteral("inspectorPane"));
    m_inspectorPane->setFixedWidth(kInspectorWidth);
    {
        auto *layout = new QVBoxLayout(m_inspectorPane);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_inspectorHeader = new KPBrushHeaderView(tr("Project Inspector"));
        layout->addWidget(m_inspectorHeader);
        // The controller puts the inspector box below (setInspectorBox).
        m_inspectorPane->setAutoFillBackground(true);
        QPalette palette = m_inspectorPane->palette();
        palette.setColor(QPalette::Window, QColor::fromRgbF(0.5f, 0.5f, 0.5f).lighter(170));
        m_inspectorPane->setPalette(palette);
    }
    panes->addWidget(m_inspectorPane);

    setCentralWidget(central);
}

// Appends the box under the inspector header. Each call adds another widget, so the controller is
// expected to call it once.
void KPMainWindow::setInspectorBox(QWidget *box)
{
    m_inspectorPane->layout()->addWidget(box);
}

// The mode buttons are indexed by int(view), so the modes table must list its five entries in the
// order of the View values, 0 to 4. Each button's id in the exclusive group equals that index, so
// exactly one stays checked.
QWidget *KPMainWindow::buildViewStrip()
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("viewStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(3);

    m_projectPaneButton =
        toolButton(QStringLiteral("projectPaneButton"), tr("Show or hide the projects list"), true);
    m_projectPaneButton->setIcon(KPArtwork::icon(KPArtwork::Symbol::ProjectPane));
    m_projectPaneButton->setIconSize(QSize(24, 24));
    layout->addWidget(m_projectPaneButton);
    layout->addSpacing(12);

    const std::array<std::pair<KPArtwork::Symbol, QString>, 5> modes = {{
        {KPArtwork::Symbol::GanttRessources, tr("Gantt View With Ressources")},
        {KPArtwork::Symbol::GanttTasks, tr("Gantt View Without Ressources")},
        {KPArtwork::Symbol::Report, tr("Project Repport")},
        {KPArtwork::Symbol::Pert, tr("Pert View")},
        {KPArtwork::Symbol::RessourceLoad, tr("Ressources View")},
    }};
    auto *modeGroup = new QButtonGroup(this);
    modeGroup->setExclusive(true);
    for (const View view : kAllViews) {
        const int mode = int(view);
        QToolButton *button =
            toolButton(QStringLiteral("viewModeButton%1").arg(mode), modes[mode].second, true);
        button->setIcon(KPArtwork::icon(modes[mode].first));
        button->setIconSize(QSize(28, 28));
        modeGroup->addButton(button, mode);
        layout->addWidget(button);
        m_viewModeButtons[mode] = button;
        // The lambda captures the view by value, and the controller is the context object, so the
        // connection ends when the controller is destroyed.
        connect(button, &QToolButton::clicked, m_controller,
                [this, view] { m_controller->switchToView(view); });
    }
    m_viewDescription = new QLabel;
    m_viewDescription->setObjectName(QStringLiteral("viewDescription"));
    m_viewDescription->setMinimumWidth(220);
    layout->addWidget(m_viewDescription);
    layout->addStretch(1);

    m_inspectorPaneButton =
        toolButton(QStringLiteral("inspectorPaneButton"), tr("Show or hide the inspector"), true);
    m_inspectorPaneButton->setIcon(KPArtwork::icon(KPArtwork::Symbol::InspectorPane));
    m_inspectorPaneButton->setIconSize(QSize(24, 24));
    layout->addWidget(m_inspectorPaneButton);

    connect(m_projectPaneButton, &QToolButton::clicked, m_controller,
            &KPController::switchProjectPane);
    connect(m_inspectorPaneButton, &QToolButton::clicked, m_controller,
            &KPController::switchInspectPane);
    return strip;
}

// The time strip has two rows: the period buttons and the time navigation on the first, the
// display options and the two sliders on the second. Its right margin of 24 leaves room beside the
// gauge that the event filter places at the strip's right end.
QWidget *KPMainWindow::buildTimeStrip()
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("timeStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    auto *rows = new QVBoxLayout(strip);
    rows->setContentsMargins(8, 6, 24, 6);
    rows->setSpacing(6);

    // First line: the periods and the time navigation.
    auto *first = new QHBoxLayout;
    first->setSpacing(0);
    const QString periods[5] = {tr("All"), tr("Year"), tr("Month"), tr("Week"), tr("Day")};
    auto *periodGroup = new QButtonGroup(this);
    periodGroup->setExclusive(true);
    // As with the view modes, the periods table is indexed by int(displayPeriod), and the button
    // ids match. The buttons are named periodButton0 to periodButton4 for the style sheet.
    for (const DisplayPeriod displayPeriod : kAllPeriods) {
        const int period = int(displayPeriod);
        QToolButton *button = toolButton(QStringLiteral("periodButton%1").arg(period),
                                         tr("Display period: %1").arg(periods[period]), true);
        button->setText(periods[period]);
        // Turning auto-raise off draws the frame at all times, and the "period" property picks up
        // the segmented style.
        button->setAutoRaise(false);
        button->setProperty("period", true);
        periodGroup->addButton(button, period);
        first->addWidget(button);
        m_periodButtons[period] = button;
        connect(button, &QToolButton::clicked, m_controller,
                [this, displayPeriod] { m_controller->switchDisplay(displayPeriod); });
    }
    first->addSpacing(16);
    m_leftButton = toolButton(QStringLiteral("goLeftButton"), tr("Earlier"), false);
    m_leftButton->setIcon(KPArtwork::icon(KPArtwork::Symbol::GoLeft));
    m_todayButton = toolButton(QStringLiteral("goToTodayButton"), tr("Go to today"), false);
    m_todayButton->setIcon(KPArtwork::icon(KPArtwork::Symbol::Today));
    m_rightButton = toolButton(QStringLiteral("goRightButton"), tr("Later"), false);
    m_rightButton->setIcon(KPArtwork::icon(KPArtwork::Symbol::GoRight));
    // The navigation buttons are not checkable: each click is a one-off move handled by the
    // controller.
    for (QToolButton *b : {m_leftButton, m_todayButton, m_rightButton}) {
        b->setIconSize(QSize(20, 20));
        first->addWidget(b);
    }
    connect(m_leftButton, &QToolButton::clicked, m_controller, &KPController::goLeft);
    connect(m_rightButton, &QToolButton::clicked, m_controller, &KPController::goRight);
    connect(m_todayButton, &QToolButton::clicked, m_controller, &KPController::goToToday);
    first->addStretch(1);
    rows->addLayout(first);

    // Second line: the display options, the scroll and the scale sliders.
    auto *second = new QHBoxLayout;
    second->setSpacing(2);
    m_showAllTaskButton =
        toolButton(QStringLiteral("showAllTaskButton"), tr("Display invisible tasks"), true);
    m_showAllTaskButton->setIcon(KPArtwork::icon(KPArtwork::Symbol::ShowAllTasks));
    m_closedDaysUpButton = toolButton(QStringLiteral("closedDaysUpButton"),
                                      tr("No working days over the tasks"), true);
    m_closedDaysUpButton->setIcon(KPArtwork::icon(KPArtwork::Symbol::ClosedDaysUp));
    m_dividerButton = toolButton(QStringLiteral("dividerButton"), tr("Divider"), true);
    m_dividerButton->setIcon(KPArtwork::icon(KPArtwork::Symbol::Divider));
    m_ganttDisplayOptionButton = toolButton(QStringLiteral("ganttDisplayOptionButton"),
                                            tr("Resources name after the tasks"), true);
    m_ganttDisplayOptionButton->setIcon(KPArtwork::icon(KPArtwork::Symbol::RessourceNames));
    for (QToolButton *b :
         {m_showAllTaskButton, m_closedDaysUpButton, m_dividerButton, m_ganttDisplayOptionButton}) {
        b->setIconSize(QSize(20, 20));
        second->addWidget(b);
    }
    connect(m_showAllTaskButton, &QToolButton::clicked, m_controller, &KPController::switchAllTask);
    connect(m_closedDaysUpButton, &QToolButton::clicked, m_controller,
            &KPController::switchDisplayClosedDaysUp);
    connect(m_dividerButton, &QToolButton::clicked, m_controller,
            &KPController::switchDisplayDivider);
    connect(m_ganttDisplayOptionButton, &QToolButton::clicked, m_controller,
            &KPController::switchGanttDisplayOption);
    second->addSpacing(14);

    auto *scrollLabel = new QLabel(tr("Scroll"));
    scrollLabel->setStyleSheet(QStringLiteral("color: #5b6b7d; font-size: 11px;"));
    second->addWidget(scrollLabel);
    m_rulerSlider = new QSlider(Qt::Horizontal);
    m_rulerSlider->setObjectName(QStringLiteral("rulerSlider"));
    // The ruler slider runs from 0 to 100 across the project. The scale slider runs from 2 to 150
    // points per day. valueChanged fires on setValue as well as on drags, so code that sets these
    // sliders also reaches the controller slots.
    m_rulerSlider->setRange(0, 100);
    m_rulerSlider->setMinimumWidth(50);
    m_rulerSlider->setToolTip(tr("Move along the project"));
    second->addWidget(m_rulerSlider, 2);
    second->addSpacing(10);
    auto *scaleLabel = new QLabel(tr("Scale"));
    scaleLabel->setStyleSheet(QStringLiteral("color: #5b6b7d; font-size: 11px;"));
    second->addWidget(scaleLabel);
    m_scaleSlider = new QSlider(Qt::Horizontal);
    m_scaleSlider->setObjectName(QStringLiteral("scaleSlider"));
    m_scaleSlider->setRange(2, 150);
    m_scaleSlider->setMinimumWidth(50);
    m_scaleSlider->setToolTip(tr("Points per day"));
    second->addWidget(m_scaleSlider, 1);
    connect(m_rulerSlider, &QSlider::valueChanged, m_controller, &KPController::moveRulerSlider);
    connect(m_scaleSlider, &QSlider::valueChanged, m_controller, &KPController::changeScaleSlider);
    rows->addLayout(second);
    return strip;
}

// Centres the gauge vertically and keeps it 5 pixels from the strip's right edge. For example, a
// strip 600 wide puts its left edge at 600 - kWidth - 5. The base filter's result is returned, so
// the resize still reaches the strip.
bool KPMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Keep the gauge at the right end of the time controls.
    if (m_scaleView && watched == m_scaleView->parentWidget() && event->type() == QEvent::Resize) {
        QWidget *strip = m_scaleView->parentWidget();
        m_scaleView->move(strip->width() - KPScaleView::kWidth - 5,
                          (strip->height() - KPScaleView::kHeight) / 2);
    }
    return QMainWindow::eventFilter(watched, event);
}

// Every tagged item gets the tag as its data, the object name "menuItem<tag>" and an entry in
// m_menuItems. Only items made here go through validateCommands.
QAction *KPMainWindow::addMenuItem(QMenu *menu, const QString &title, int tag)
{
    QAction *action = menu->addAction(title);
    action->setData(tag);
    action->setObjectName(QStringLiteral("menuItem%1").arg(tag));
    m_menuItems.insert(tag, action);
    return action;
}

void KPMainWindow::buildMenus()
{
    using namespace KPMenuTag;
    KPController *c = m_controller;

    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *newProject = addMenuItem(file, tr("New Project…"), NewProject);
    newProject->setShortcut(QKeySequence::New);
    connect(newProject, &QAction::triggered, c->newItemCommands(),
            &KPNewItemCommands::displayNewProjectWindow);
    QAction *open = addMenuItem(file, tr("Open…"), Open);
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, c, &KPController::open);
    // Wraps addMenuItem so KPFileMenus can add tagged items without knowing the window.
    const KPFileMenus::ItemMaker item = [this](QMenu *menu, const QString &title, int tag) {
        return addMenuItem(menu, title, tag);
    };
    KPFileMenus::addOpenItems(file, c, item);
    file->addSeparator();
    QAction *close = addMenuItem(file, tr("Close"), Close);
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, c, [c] { c->close(); });
    QAction *save = addMenuItem(file, tr("Save"), Save);
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, c, [c] { c->save(); });
    QAction *saveAs = addMenuItem(file, tr("Save As…"), SaveAs);
    saveAs->setShortcut(QKeySequence::SaveAs);
    connect(saveAs, &QAction::triggered, c, [c] { c->saveAs(); });
    KPFileMenus::addSaveItems(file, c, item);
    file->addSeparator();
    KPFileMenus::addExchangeMenus(file, c, item);
    markLater(addMenuItem(file, tr("Export project to image…"), ExportImage));
    markLater(addMenuItem(file, tr("Export…"), Export));
    // Made with plain addAction, so it has no tag and no entry in m_menuItems, and
    // validateCommands never touches it; it is reachable through m_exportReportItem.
    m_exportReportItem = file->addAction(tr("Export Report as Text…"));
    m_exportReportItem->setObjectName(QStringLiteral("exportReportAsText"));
    markLater(addMenuItem(file, tr("Publish…"), Publish));
    file->addSeparator();
    // Print keeps its standard shortcut, but markLater disables it, and a disabled action does not
    // trigger from its shortcut.
    QAction *print = addMenuItem(file, tr("Print…"), Print);
    print->setShortcut(QKeySequence::Print);
    markLater(print);
    file->addSeparator();
    QAction *quit = addMenuItem(file, tr("Quit"), Quit);
    quit->setShortcut(QKeySequence::Quit);
    // Menu roles let Qt move Quit, Preferences and About to the application menu on macOS.
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, c, &KPController::quit);

    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    KPEditCommands *editing = c->editCommands();
    KPNewItemCommands *items = c->newItemCommands();
    QAction *undo = addMenuItem(edit, tr("Undo"), Undo);
    undo->setShortcut(QKeySequence::Undo);
    connect(undo, &QAction::triggered, editing, &KPEditCommands::undo);
    QAction *redo = addMenuItem(edit, tr("Redo"), Redo);
    redo->setShortcut(QKeySequence::Redo);
    connect(redo, &QAction::triggered, editing, &KPEditCommands::redo);
    edit->addSeparator();
    connect(addMenuItem(edit, tr("New Task…"), NewTask), &QAction::triggered, items,
            &KPNewItemCommands::displayNewTaskWindow);
    connect(addMenuItem(edit, tr("New Process…"), NewProcess), &QAction::triggered, items,
            &KPNewItemCommands::displayNewProcessWindow);
    connect(addMenuItem(edit, tr("New Milestone…"), NewMilestone), &QAction::triggered, items,
            &KPNewItemCommands::displayNewMilestoneWindow);
    connect(addMenuItem(edit, tr("New Daily Event…"), NewDailyEvent), &QAction::triggered, items,
            &KPNewItemCommands::displayNewAlertWindow);
    connect(addMenuItem(edit, tr("New Group"), NewGroup), &QAction::triggered, items,
            &KPNewItemCommands::displayNewGroupWindow);
    edit->addSeparator();
    connect(addMenuItem(edit, tr("Delete"), Delete), &QAction::triggered, editing,
            &KPEditCommands::deleteSomething);
    connect(addMenuItem(edit, tr("Delete Resource"), DeleteRessource), &QAction::triggered, editing,
            &KPEditCommands::deleteProjectRessourcesItem);
    markLater(addMenuItem(edit, tr("Lock Task"), LockTask));
    edit->addSeparator();
    QAction *prefs = addMenuItem(edit, tr("Preferences…"), KPMenuTag::Preferences);
    prefs->setMenuRole(QAction::PreferencesRole);
    markLater(prefs);

    QMenu *view = menuBar()->addMenu(tr("&View"));
    // Pairs of menu tag and title for the five view modes. The controller receives the tag taken
    // from the action's data, not the loop index.
    const std::pair<int, QString> modes[5] = {
        {GanttWithRessources, tr("Gantt View With Ressources")},
        {GanttWithoutRessources, tr("Gantt View Without Ressources")},
        {Report, tr("Project Repport")},
        {Pert, tr("Pert View")},
        {RessourceLoad, tr("Ressources View")},
    };
    auto *modeActions = new QActionGroup(this);
    for (int i = 0; i < 5; ++i) {
        QAction *a = addMenuItem(view, modes[i].second, modes[i].first);
        a->setCheckable(true);
        // Key_1 + i gives Ctrl+1 to Ctrl+5. For example, i = 2 gives Ctrl+3 for the report view.
        a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        modeActions->addAction(a);
        connect(a, &QAction::triggered, c, [c, a] { c->switchMainView(a->data().toInt()); });
    }
    view->addSeparator();
    const QString periods[5] = {tr("All"), tr("Year"), tr("Month"), tr("Week"), tr("Day")};
    QMenu *periodMenu = view->addMenu(tr("Display Period"));
    auto *periodActions = new QActionGroup(this);
    // Period items take the tags PeriodBase + i. For example, Month is PeriodBase + 2, and that
    // tag is what switchDisplayperiodFromMenu receives. validateCommands recognises these tags
    // through isPeriodTag.
    for (int i = 0; i < 5; ++i) {
        QAction *a = addMenuItem(periodMenu, periods[i], PeriodBase + i);
        a->setCheckable(true);
        periodActions->addAction(a);
        connect(a, &QAction::triggered, c,
                [c, a] { c->switchDisplayperiodFromMenu(a->data().toInt()); });
    }
    QAction *left = addMenuItem(view, tr("Go Earlier"), GoLeft);
    left->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
    connect(left, &QAction::triggered, c, &KPController::goLeft);
    QAction *today = addMenuItem(view, tr("Go to Today"), GoToToday);
    today->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(today, &QAction::triggered, c, &KPController::goToToday);
    QAction *right = addMenuItem(view, tr("Go Later"), GoRight);
    right->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));
    connect(right, &QAction::triggered, c, &KPController::goRight);
    QAction *zoomIn = addMenuItem(view, tr("Increase Scale"), IncreaseScale);
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    connect(zoomIn, &QAction::triggered, c, &KPController::increaseScale);
    QAction *zoomOut = addMenuItem(view, tr("Decrease Scale"), DecreaseScale);
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, c, &KPController::decreaseScale);
    view->addSeparator();
    connect(addMenuItem(view, tr("Display invisible tasks"), ShowAllTask), &QAction::triggered, c,
            &KPController::switchAllTask);
    connect(addMenuItem(view, tr("Hide No Working Days"), ClosedDaysUp), &QAction::triggered, c,
            &KPController::switchDisplayClosedDaysUp);
    connect(addMenuItem(view, tr("Display divider"), Divider), &QAction::triggered, c,
            &KPController::switchDisplayDivider);
    connect(addMenuItem(view, tr("Display resources name"), GanttDisplayOption),
            &QAction::triggered, c, &KPController::switchGanttDisplayOption);
    view->addSeparator();
    connect(addMenuItem(view, tr("Hide projects list"), ProjectPane), &QAction::triggered, c,
            &KPController::switchProjectPane);
    connect(addMenuItem(view, tr("Hide inspector"), InspectorPane), &QAction::triggered, c,
            &KPController::switchInspectPane);
    connect(addMenuItem(view, tr("Hide Resource Pane"), RessourcePane), &QAction::triggered, c,
            &KPController::showRessources);
    QAction *info = addMenuItem(view, tr("Selection Information"), SelectionInfo);
    info->setCheckable(true);
    // Made with plain addAction, so this item and "Customize Toolbar…" have no tag and are never
    // enabled or disabled by validateCommands.
    view->addAction(tr("Calendar"), c, [c] { c->showCalendar(-1); })
        ->setObjectName(QStringLiteral("showCalendarItem"));
    view->addSeparator();
    view->addAction(tr("Customize Toolbar…"), this, &KPMainWindow::customizeToolbarRequested);

    QMenu *project = menuBar()->addMenu(tr("&Project"));
    connect(addMenuItem(project, tr("Critical Path"), CriticalPath), &QAction::triggered, editing,
            &KPEditCommands::computeCriticalPath);
    connect(addMenuItem(project, tr("Clear Critical Path"), ClearCriticalPath), &QAction::triggered,
            editing, &KPEditCommands::deleteCriticalPath);
    connect(addMenuItem(project, tr("Add File to Project…"), AddFileToProject), &QAction::triggered,
            c->fileCommands(), &KPFileCommands::addFileToProject);
    connect(addMenuItem(project, tr("Password…"), ProjectPassword), &QAction::triggered, c,
            &KPController::projectPassword);

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    QAction *helpItem = addMenuItem(help, tr("Keplan Project Help"), Help);
    helpItem->setShortcut(QKeySequence::HelpContents);
    connect(helpItem, &QAction::triggered, c, &KPController::showHelp);
    QAction *about = addMenuItem(help, tr("About Keplan Project"), About);
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, c, &KPController::showAboutWindow);

    // Menus are brought up to date just before they open.
    for (QMenu *menu : {file, edit, view, periodMenu, project, help})
        connect(menu, &QMenu::aboutToShow, this, &KPMainWindow::validateCommands);
}

// The only identifiers setToolbarItems will place; any other identifier is dropped, even one with
// an action in m_toolbarItems.
QStringList KPMainWindow::allowedToolbarItems()
{
    return {QStringLiteral("NewProject"),       QStringLiteral("AddTask"),
            QStringLiteral("AddGroup"),         QStringLiteral("AddProcess"),
            QStringLiteral("AddDaily"),         QStringLiteral("AddDaily2"),
            QStringLiteral("DeleteItem"),       QStringLiteral("Print"),
            QStringLiteral("resourcePalette"),  QStringLiteral("ShowPreferences"),
            QStringLiteral("CustomizeToolbar"), QStringLiteral("ShowHelp")};
}

// Starting layout: "Separator" and "Space" are layout markers, and "Space" becomes an expanding
// spacer that pushes the later items to the right.
QStringList KPMainWindow::defaultToolbarItems()
{
    return {QStringLiteral("NewProject"),     QStringLiteral("Separator"),
            QStringLiteral("AddTask"),        QStringLiteral("AddGroup"),
            QStringLiteral("AddProcess"),     QStringLiteral("AddDaily"),
            QStringLiteral("Separator"),      QStringLiteral("DeleteItem"),
            QStringLiteral("Print"),          QStringLiteral("Space"),
            QStringLiteral("ShowHelp"),       QStringLiteral("ShowPreferences"),
            QStringLiteral("resourcePalette")};
}

// Every toolbar action is made once, owned by the window and kept by identifier. The toolbar only
// shows the ones setToolbarItems picks, so hidden actions still exist and keep their connections.
void KPMainWindow::buildToolbar()
{
    using KPArtwork::Symbol;
    m_mainToolbar = addToolBar(tr("Toolbar"));
    m_mainToolbar->setObjectName(QStringLiteral("mainToolbar"));
    m_mainToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_mainToolbar->setIconSize(QSize(24, 24));
    m_mainToolbar->setMovable(false);
    m_mainToolbar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_mainToolbar, &QToolBar::customContextMenuRequested, this,
            &KPMainWindow::customizeToolbarRequested);

    struct Item
    {
        const char *identifier;
        QString label;
        Symbol symbol;
    };
    const Item items[] = {
        {"NewProject", tr("New Project"), Symbol::NewProject},
        {"AddTask", tr("new action"), Symbol::NewTask},
        {"AddGroup", tr("New Group"), Symbol::NewGroup},
        {"AddProcess", tr("New Process"), Symbol::NewProcess},
        {"AddDaily", tr("New Milestone"), Symbol::NewMilestone},
        {"AddDaily2", tr("New Daily Event"), Symbol::NewDailyEvent},
        {"DeleteItem", tr("Delete"), Symbol::Delete},
        {"Print", tr("Print"), Symbol::Print},
        {"resourcePalette", tr("Show Resources"), Symbol::Ressources},
        {"ShowPreferences", tr("Preferences"), Symbol::Preferences},
        {"CustomizeToolbar", tr("Customize"), Symbol::Customize},
        {"ShowHelp", tr("Help"), Symbol::Help},
        {"ShowCalendar", tr("Calendar"), Symbol::Calendar},
    };
    for (const Item &item : items) {
        auto *action = new QAction(KPArtwork::icon(item.symbol), item.label, this);
        const QString identifier = QString::fromLatin1(item.identifier);
        action->setObjectName(identifier);
        // The identifier is both the object name and the data. validateCommands passes the
        // m_toolbarItems key to validateToolbarItem.
        action->setData(identifier);
        m_toolbarItems.insert(identifier, action);
    }
    connect(m_toolbarItems.value(QStringLiteral("CustomizeToolbar")), &QAction::triggered, this,
            &KPMainWindow::customizeToolbarRequested);
    connect(m_toolbarItems.value(QStringLiteral("ShowHelp")), &QAction::triggered, m_controller,
            &KPController::showHelp);
    KPNewItemCommands *sheetCommands = m_controller->newItemCommands();
    // Identifiers mapped to the sheet-opening slots through member pointers: "AddDaily" opens the
    // milestone sheet and "AddDaily2" the daily-event sheet.
    const std::pair<const char *, void (KPNewItemCommands::*)()> sheets[] = {
        {"AddTask", &KPNewItemCommands::displayNewTaskWindow},
        {"AddGroup", &KPNewItemCommands::displayNewGroupWindow},
        {"AddProcess", &KPNewItemCommands::displayNewProcessWindow},
        {"AddDaily", &KPNewItemCommands::displayNewMilestoneWindow},
        {"AddDaily2", &KPNewItemCommands::displayNewAlertWindow},
    };
    for (const auto &[identifier, slot] : sheets)
        connect(m_toolbarItems.value(QString::fromLatin1(identifier)), &QAction::triggered,
                sheetCommands, slot);
    connect(m_toolbarItems.value(QStringLiteral("NewProject")), &QAction::triggered, sheetCommands,
            &KPNewItemCommands::displayNewProjectWindow);
    connect(m_toolbarItems.value(QStringLiteral("DeleteItem")), &QAction::triggered,
            m_controller->editCommands(), &KPEditCommands::deleteSomething);
    // These four actions are flagged as coming later, so validateCommands never enables them.
    for (const char *later : {"Print", "resourcePalette", "ShowPreferences", "ShowCalendar"})
        markLater(m_toolbarItems.value(QString::fromLatin1(later)));
    setToolbarItems(defaultToolbarItems());
}

// Rebuilds the toolbar from scratch. "Separator" and "Space" are added each time they appear, an
// allowed identifier is added only the first time, and anything else is skipped. For example,
// Print, Separator, Print, Foo, Separator places and records Print, Separator, Separator.
void KPMainWindow::setToolbarItems(const QStringList &identifiers)
{
    m_mainToolbar->clear();
    const QStringList allowed = allowedToolbarItems();
    QStringList shown;
    for (const QString &identifier : identifiers) {
        if (identifier == u"Separator") {
            m_mainToolbar->addSeparator();
        } else if (identifier == u"Space") {
            auto *space = new QWidget;
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            m_mainToolbar->addWidget(space);
        } else if (allowed.contains(identifier)) {
            if (shown.contains(identifier))
                continue;
            m_mainToolbar->addAction(m_toolbarItems.value(identifier));
        } else {
            continue;
        }
        shown.append(identifier);
    }
    // m_toolbarConfiguration records what was actually placed, not the list that was asked for.
    m_toolbarConfiguration = shown;
}

// Revalidates at once, so items follow the new mode without waiting for a menu to open.
void KPMainWindow::setModeMenus(const ModeMenus &menus)
{
    m_modeMenus = menus;
    validateCommands();
}

void KPMainWindow::validateCommands()
{
    using namespace KPMenuTag;
    for (auto it = m_menuItems.cbegin(); it != m_menuItems.cend(); ++it) {
        QAction *action = it.value();
        const int tag = it.key();
        // A later action is disabled again and skips the controller's verdict.
        if (isLater(action)) {
            action->setEnabled(false);
            continue;
        }
        bool enabled = m_controller->validateMenuItem(tag);
        // Some tags need both the controller's verdict and the current mode's flag. For example,
        // Divider stays disabled when the controller allows it but m_modeMenus.divider is false.
        // GoLeft, GoRight and GoToToday all share the goToToday flag.
        if (tag == ClosedDaysUp)
            enabled = enabled && m_modeMenus.noWorkingDays;
        else if (tag == Divider)
            enabled = enabled && m_modeMenus.divider;
        else if (tag == ShowAllTask)
            enabled = enabled && m_modeMenus.invisibleTasks;
        else if (tag == GanttDisplayOption)
            enabled = enabled && m_modeMenus.ganttOption;
        else if (isPeriodTag(tag))
            enabled = enabled && m_modeMenus.period;
        else if (tag == GoToToday || tag == GoLeft || tag == GoRight)
            enabled = enabled && m_modeMenus.goToToday;
        else if (tag == RessourcePane)
            enabled = enabled && m_modeMenus.ressourcePane;
        action->setEnabled(enabled);
    }
    // Toolbar actions only take the controller's verdict; the mode flags are not applied to them.
    for (auto it = m_toolbarItems.cbegin(); it != m_toolbarItems.cend(); ++it) {
        if (isLater(it.value()))
            it.value()->setEnabled(false);
        else
            it.value()->setEnabled(m_controller->validateToolbarItem(it.key()));
    }
}

#pragma once

#include "gantt/kpviewmodes.h"

#include <QHash>
#include <QList>
#include <QMainWindow>

#include <array>

class KPBrushHeaderView;
class KPCalendar;
class KPController;
class KPGanttView;
class KPProjectInfosView;
class KPProjectList;
class KPPertToolbar;
class KPPertView;
class KPProjectView;
class KPReportView;
class KPRowResizableOutlineView;
class KPRulerView;
class KPScaleView;
class Preferences;
class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QSlider;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;

// The main window: the project-list pane, the current view (the Gantt split
// view, the report or the PERT chart) and the inspector pane, with the
// view-mode, period, navigation, scale and display-option controls, the
// toolbar and the menus. It only builds and holds the widgets; the
// controller decides what they show and what their commands do.
class KPMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Height of the strip above the rows and the chart: the project header
    // on the left, the time controls and the ruler on the right.
    static constexpr int kHeaderHeight = 140;
    static constexpr int kRulerHeight = 56;
    static constexpr int kInspectorWidth = 215;

    // Indexes of the current-view frame.
    enum CurrentView
    {
        GanttSplitView = 0,
        ReportView = 1,
        PertView = 2
    };

    KPMainWindow(KPController *controller, KPCalendar *calendar, Preferences *prefs,
                 QWidget *parent = nullptr);
    ~KPMainWindow() override;

    // Panes.
    KPProjectList *projectList() const { return m_projectList; }
    QStackedWidget *currentViewFrame() const { return m_currentViewFrame; }
    QSplitter *ganttSplitView() const { return m_ganttSplitView; }
    QWidget *leftView() const { return m_leftView; }
    KPRowResizableOutlineView *projectRessources() const { return m_projectRessources; }
    KPProjectInfosView *projectInfosView() const { return m_projectInfosView; }
    KPGanttView *ganttView() const { return m_ganttView; }
    KPProjectView *projectView() const;
    KPRulerView *rulerView() const;
    KPScaleView *scaleView() const { return m_scaleView; }
    QWidget *reportView() const { return m_reportView; }
    QWidget *pertView() const { return m_pertView; }
    // The report outline (the report page itself), the PERT page's chart
    // and toolbar strip, and the File menu's report export.
    KPReportView *reportOutline() const { return m_reportOutline; }
    KPPertView *pertChart() const { return m_pertChart; }
    KPPertToolbar *pertToolbar() const { return m_pertToolbar; }
    QAction *exportReportItem() const { return m_exportReportItem; }
    QWidget *inspectorPane() const { return m_inspectorPane; }
    KPBrushHeaderView *inspectorHeader() const { return m_inspectorHeader; }
    // The inspector box, below the pane's header.
    void setInspectorBox(QWidget *box);
    QWidget *emptyProjectView() const { return m_emptyProjectView; }
    // Shown over the chart in the resource-load view until that view exists.

    // Controls.
    QToolButton *viewModeButton(View view) const { return m_viewModeButtons.at(size_t(view)); }
    QToolButton *periodButton(DisplayPeriod period) const
    {
        return m_periodButtons.at(size_t(period));
    }
    QToolButton *leftButton() const { return m_leftButton; }
    QToolButton *rightButton() const { return m_rightButton; }
    QToolButton *todayButton() const { return m_todayButton; }
    QSlider *rulerSlider() const { return m_rulerSlider; }
    QSlider *scaleSlider() const { return m_scaleSlider; }
    QToolButton *showAllTaskButton() const { return m_showAllTaskButton; }
    QToolButton *dividerButton() const { return m_dividerButton; }
    QToolButton *closedDaysUpButton() const { return m_closedDaysUpButton; }
    QToolButton *ganttDisplayOptionButton() const { return m_ganttDisplayOptionButton; }
    QToolButton *projectPaneButton() const { return m_projectPaneButton; }
    QToolButton *inspectorPaneButton() const { return m_inspectorPaneButton; }
    QLabel *viewDescription() const { return m_viewDescription; }

    // Commands. Menu items are told apart by their tag.
    QAction *menuItem(int tag) const { return m_menuItems.value(tag); }
    const QHash<int, QAction *> &menuItems() const { return m_menuItems; }
    QToolBar *mainToolbar() const { return m_mainToolbar; }
    QAction *toolbarItem(const QString &identifier) const
    {
        return m_toolbarItems.value(identifier);
    }
    const QHash<QString, QAction *> &toolbarItems() const { return m_toolbarItems; }
    // The identifiers the toolbar may show, in order, and those shown first.
    static QStringList allowedToolbarItems();
    static QStringList defaultToolbarItems();
    // Shows the identifiers given (separators as "Separator", spaces as
    // "Space"), in that order.
    void setToolbarItems(const QStringList &identifiers);
    QStringList toolbarConfiguration() const { return m_toolbarConfiguration; }

    // Asks the controller about every menu item and toolbar item.
    void validateCommands();

    // Menu items the current view mode allows (the mode table).
    struct ModeMenus
    {
        bool noWorkingDays = true;
        bool divider = true;
        bool invisibleTasks = true;
        bool ganttOption = false;
        bool period = true;
        bool goToToday = true;
        bool ressourcePane = true;
    };
    void setModeMenus(const ModeMenus &menus);
    const ModeMenus &modeMenus() const { return m_modeMenus; }

Q_SIGNALS:
    void customizeToolbarRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildViews(KPCalendar *calendar, Preferences *prefs);
    QWidget *buildViewStrip();
    QWidget *buildTimeStrip();
    void buildMenus();
    void buildToolbar();
    QAction *addMenuItem(QMenu *menu, const QString &title, int tag);
    QToolButton *toolButton(const QString &objectName, const QString &toolTip, bool checkable);

    KPController *m_controller = nullptr;

    KPProjectList *m_projectList = nullptr;
    QStackedWidget *m_currentViewFrame = nullptr;
    QSplitter *m_ganttSplitView = nullptr;
    QWidget *m_leftView = nullptr;
    KPRowResizableOutlineView *m_projectRessources = nullptr;
    KPProjectInfosView *m_projectInfosView = nullptr;
    KPGanttView *m_ganttView = nullptr;
    KPScaleView *m_scaleView = nullptr;
    QWidget *m_reportView = nullptr;
    QWidget *m_pertView = nullptr;
    KPReportView *m_reportOutline = nullptr;
    KPPertView *m_pertChart = nullptr;
    KPPertToolbar *m_pertToolbar = nullptr;
    QAction *m_exportReportItem = nullptr;
    QWidget *m_inspectorPane = nullptr;
    KPBrushHeaderView *m_inspectorHeader = nullptr;
    QWidget *m_emptyProjectView = nullptr;

    std::array<QToolButton *, 5> m_viewModeButtons{};
    std::array<QToolButton *, 5> m_periodButtons{};
    QToolButton *m_leftButton = nullptr;
    QToolButton *m_rightButton = nullptr;
    QToolButton *m_todayButton = nullptr;
    QSlider *m_rulerSlider = nullptr;
    QSlider *m_scaleSlider = nullptr;
    QToolButton *m_showAllTaskButton = nullptr;
    QToolButton *m_dividerButton = nullptr;
    QToolButton *m_closedDaysUpButton = nullptr;
    QToolButton *m_ganttDisplayOptionButton = nullptr;
    QToolButton *m_projectPaneButton = nullptr;
    QToolButton *m_inspectorPaneButton = nullptr;
    QLabel *m_viewDescription = nullptr;

    QHash<int, QAction *> m_menuItems;
    QToolBar *m_mainToolbar = nullptr;
    QHash<QString, QAction *> m_toolbarItems;
    QStringList m_toolbarConfiguration;
    ModeMenus m_modeMenus;
};

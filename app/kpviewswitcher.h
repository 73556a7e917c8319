#pragma once

#include "gantt/kpviewmodes.h"

#include <QObject>
#include <QPointer>

class KPCalendar;
class KPMainWindow;
class KPOpenProjects;
class KPProject;
class KPTimeNavigator;
class Preferences;

// What the main window shows of the project: the view mode and its
// buttons and menus, the panes (projects list, inspector, resources) and
// the display options (invisible tasks, closed days, divider, resource
// names). It acts on the window given; the controller tells it which
// project is shown.
class KPViewSwitcher : public QObject
{
    Q_OBJECT

public:
    // The preferences and the open projects must outlive the switcher.
    KPViewSwitcher(Preferences *prefs, KPOpenProjects *projects, QObject *parent = nullptr);

    // The window, ruler and time navigation the views act on; until they
    // are set only the state changes.
    void setWindow(KPMainWindow *window, KPCalendar *calendar, KPTimeNavigator *time);
    // The project shown (none: no global project either).
    void setProject(KPProject *project);

    // The panes and display options as stored, applied to the window.
    void readPreferences();
    // Both panes open, as on a first start.
    void openPanes();
    // The window's view controls in their first state: the chart with
    // resources, every period, no project.
    void setUpWindow();

    View view() const { return m_view; }
    DrawingMode drawingMode() const { return m_drawingMode; }
    bool isGlobalProjectDisplayed() const { return m_globalProjectDisplayed; }
    bool viewButtonsDisabled() const { return m_viewButtonsDisabled; }
    bool inspectorPaneOpen() const { return m_inspectorPaneOpen; }
    bool projectPaneOpen() const { return m_projectPaneOpen; }
    bool insptectorCanBeOpen() const { return m_insptectorCanBeOpen; }
    bool displayDivider() const { return m_displayDivider; }
    bool closedDaysUp() const { return m_closedDaysUp; }
    bool showAllTask() const { return m_showAllTask; }
    bool ganttDisplayOption() const { return m_ganttDisplayOption; }

public Q_SLOTS:
    void switchToView(View view);
    // The view buttons follow the project shown: none, one, or the global
    // project (which has only the chart with resources and the load).
    void noProjectOpenDo();
    void switchInspectPane();
    void switchProjectPane();
    void updateBoxes();
    void showRessources();
    void switchAllTask();
    void switchGanttDisplayOption();
    void switchDisplayClosedDaysUp();
    void switchDisplayDivider();

Q_SIGNALS:
    // The view mode shown now (the report and PERT pages refresh on it).
    void viewSwitched(View view);
    // The window switched to the resource load: the load is to be gathered.
    void loadViewEntered();

private:
    void fitRessourcesPane(bool tasks);
    void showLoadRange();
    void updateDisplayOptionControls();

    Preferences *m_prefs = nullptr;
    KPOpenProjects *m_projects = nullptr;
    QPointer<KPMainWindow> m_window;
    KPCalendar *m_calendar = nullptr;
    QPointer<KPTimeNavigator> m_time;
    QPointer<KPProject> m_project;

    View m_view = View::GanttWithRessources;
    DrawingMode m_drawingMode = DrawingMode::ByRessource;
    bool m_globalProjectDisplayed = false;
    bool m_viewButtonsDisabled = false;
    bool m_insptectorCanBeOpen = false;
    bool m_inspectorPaneOpen = true;
    bool m_projectPaneOpen = true;
    bool m_displayDivider = false;
    bool m_closedDaysUp = true;
    bool m_showAllTask = false;
    bool m_ganttDisplayOption = false;

    // The resources pane: hidden by the user, and widened for the task list.
    bool m_ressourcePaneShown = true;
    int m_ressourcesPaneWidth = 0;
    bool m_taskPaneWidened = false;
    int m_paneWidthBeforeTasks = 0;
};

#pragma once

#include "gantt/kpgeneratedicons.h"
#include "model/kpenvironment.h"
#include "model/kpproject.h"
#include "model/kpressourcestree.h"
#include "platform/calendardate.h"
#include "platform/fileservices.h"
#include "platform/kpcurrencyformatter.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class KPCalendar;
class KPMainWindow;
class KPProjectView;
class KPScheduler;
class Preferences;
class QMainWindow;
class QTimer;
class QWidget;

// The application controller: owns the preferences store, the resources
// library, the icons, the currency formatter, the automatic-save timer and
// the main window, and runs start-up and quit. The windows of later parts
// connect to its signals and fill its hooks.
class KPController : public QObject
{
    Q_OBJECT

public:
    // The user's preferences store and folders.
    explicit KPController(QObject *parent = nullptr);
    // A given store and folders (tests, tools).
    KPController(std::unique_ptr<Preferences> prefs, const KPEnvironment &env,
                 QObject *parent = nullptr);
    ~KPController() override;

    // The whole start: awakeFromNib, applicationWillFinishLaunching, the main
    // window shown, then the first-time window on a first start.
    void start();
    void awakeFromNib();
    void applicationWillFinishLaunching();

    Preferences &preferences() { return *m_prefs; }
    const KPEnvironment &environment() const { return m_environment; }
    KPRessourcesTree &arrayForRessourcesManager() { return m_arrayForRessourcesManager; }
    const QStringList &availableIcons() const { return m_availableIcons; }
    const KPIconProvider &iconProvider() const { return m_icons; }
    KPCurrencyFormatter &currentFormatter() { return m_currentFormatter; }
    QMainWindow *mainWindow() const;
    KPMainWindow *kpMainWindow() const { return m_mainWindow.get(); }
    QTimer *timerForAutoSave() const { return m_timerForAutoSave; }

    bool firstTimeLaunch() const { return m_firstTimeLaunch; }
    double currentPixelsPerDay() const { return m_currentPixelsPerDay; }
    int currentViewMode() const { return m_currentViewMode; }
    bool inspectorPaneOpen() const { return m_inspectorPaneOpen; }
    bool projectPaneOpen() const { return m_projectPaneOpen; }
    bool displayDivider() const { return m_displayDivider; }
    bool closedDaysUp() const { return m_closedDaysUp; }
    bool showAllTask() const { return m_showAllTask; }
    bool insptectorCanBeOpen() const { return m_insptectorCanBeOpen; }
    QRectF selectionInfoFrame() const { return m_selectionInfoFrame; }
    // Where an unreadable library file was moved at this start; empty if none.
    QString libraryKeptAsidePath() const { return m_libraryKeptAsidePath; }

    void createPrefs();
    void importOldKeplanPrefs(const QVariantMap &old);
    // A project's "styles" (its action-style and link-style lists).
    void mergeStylesForProject(const QVariantList &projectStyles);
    void updateCurrentFormatter();
    // "monday first" and the working-week mask, for the date pickers.
    void setUpCalendar();

    // Writes the library to its file (atomically).
    FileResult saveRessourcesLibrary();

    enum class TerminateReply
    {
        Now,
        Cancel
    };
    // Writes the library (asking whether to quit anyway when that fails),
    // then closes every project; Cancel when the user cancelled either.
    TerminateReply applicationShouldTerminate();

    // The calendar and time ruler's range and scale (`rulerView`), the
    // chart (`projectView`), the open projects and the one shown.
    KPCalendar *rulerView() const { return m_rulerView.get(); }
    KPProjectView *projectView() const;
    const QList<KPProject *> &projectsList() const { return m_projectsList; }
    KPProject *openedProject() const { return m_openedProject; }
    KPProject *fusion() const { return m_fusion; }
    bool isGlobalProjectDisplayed() const { return m_globalProjectDisplayed; }
    // What the chart draws: 0 tasks by resource, 1 without resources, 2 load.
    int viewModeSelected() const { return m_currentViewMode; }
    int currentViewModeSelected() const { return m_currentViewModeSelected; }
    int displayPeriod() const { return m_periodSelected; }
    float rulerScale() const;
    bool ganttDisplayOption() const { return m_ganttDisplayOption; }
    bool timeNavButtonsEnabled() const { return m_timeNavButtonsEnabled; }
    bool viewButtonsDisabled() const { return m_viewButtonsDisabled; }
    const QStringList &projectPathsList() const { return m_projectPathsList; }

    // Opening projects. openFile shows a project already open from that
    // path; null when the file gives no project (the reason goes to the log).
    KPProject *openFile(const QString &path);
    // The projects named on the command line; on a first start without
    // any, the sample project (written to the projects folder first).
    void openFilesAtStart(const QStringList &paths);
    // Takes a project read or made elsewhere into the list and the global
    // project, and shows it.
    KPProject *addProject(KPProject *project);
    // Builds the global project "All" (once).
    void buildGlobalProject();
    // Brings the global project up to date with one project.
    void reloadFusion(KPProject *project);
    // Closes the project shown; true when the user cancelled.
    bool closeProject(bool cancellable);
    // 1 when a close was cancelled.
    int closeAll();
    // The selection-information panel's text, near the point (chart coordinates).
    void displaySelectionInfoPanel(const QString &text, const QPointF &point);
    void displaySelectionInfoPanelAt(const QString &text, const QPoint &globalPos);
    void hideSelectionInfoPanel();

    // The scale of the "All" period for a visible width and a number of
    // whole days: at least 2, else a whole even number (at most 150).
    static float allPeriodScaleFor(float visibleWidth, qint64 days);

    // Enabling rules.
    bool validateMenuItem(int tag) const;
    bool validateToolbarItem(const QString &identifier) const;

    // Row tops and heights shared by the rows pane and the chart.
    float projectRessourcesGetPositionOfRow(int row) const;
    int projectRowForPosition(float y) const;
    float totalHeight() const { return m_totalHeight; }

    // Hooks the file commands and windows fill in.
    // Saves the current project when it has a file (the timer's tick).
    std::function<void()> autoSaveHandler;
    // Closes every project, asking about unsaved ones: 1 when cancelled.
    std::function<int()> closeAllHandler;
    // The password of a protected project being opened; none: cancelled.
    // Unset: a password dialog.
    std::function<std::optional<QString>(const QString &projectName)> passwordPrompt;
    // The files chosen for File > Open. Unset: the open panel.
    std::function<QStringList()> openPanel;
    // After a wrong password. Unset: the alert "Wrong password".
    std::function<void()> wrongPasswordAlert;
    // Closing a modified project: 0 save, 1 don't save, 2 cancel. Unset: an
    // alert with those buttons.
    std::function<int(const QString &projectName, bool cancellable)> saveQuestion;
    // The question after a failed library write; true means "Quit anyway".
    // Unset: an alert with the buttons "Quit anyway" and "Cancel".
    std::function<bool(const QString &message)> quitAnywayQuestion;

public Q_SLOTS:
    void reloadPreferences();
    void autoSave();
    void open();
    void close();
    void save();
    void saveAs();
    void switchProject(int index);
    void switchProjectDo(int index);
    void noProjectOpenDo();
    void switchToView(int mode);
    void switchMainView(int tag);
    void switchDisplay(int period);
    void switchDisplayperiodFromMenu(int tag);
    void goLeft();
    void goRight();
    void goToToday();
    void goToDate(const CalendarDate &date);
    void moveRulerSlider(int value);
    void changeScaleSlider(int value);
    void increaseScale();
    void decreaseScale();
    void switchInspectPane();
    void switchProjectPane();
    void updateBoxes();
    void switchAllTask();
    void switchGanttDisplayOption();
    void showRessources();
    void viewScrolled();
    void setWindowTitle();
    // Rows of the outline to the chart, then the heights back (after any
    // change of rows, expansion or tasks).
    void resizeProjectHeader();
    void showAboutWindow();
    void showHelp();
    void customizeToolbar();
    // The rows pane ends where the chart's visible area ends.
    void alignRowsWithChart();
    // Quits unless cancelled (the Quit command and the main window's close).
    void quit();
    void displayFirstTimeWindow();
    void goToPrefFromFirstTimeWindow();
    void closeFirstTimeWindow();
    void switchDisplayClosedDaysUp();
    void switchDisplayDivider();

Q_SIGNALS:
    // The windows re-apply every preference (reloadPreferences).
    void preferencesReloaded();
    // For both date pickers: week start and working days, Sunday first.
    void calendarSetUp(bool mondayFirst, const std::array<bool, 7> &activeDays);
    // The preferences panel is asked for (first-time window).
    void preferencesPanelRequested();
    void libraryReloaded();
    // The project shown changed (none: no project).
    void openedProjectChanged(KPProject *project);
    void projectsListChanged();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The window's side of start-up and of the preferences.
    void setUpMainWindow();
    void applyPreferencesToViews();
    void timeNavButtonsSetEnabled(bool enabled);
    void reloadProjectList();
    void showProjectInViews(KPProject *project);
    void applyRowHeights();
    void updateDisplayOptionControls();
    void updateViewModeControls();
    void syncRulerSlider();
    void fitScaleToProject();
    CalendarDate projectLastDate() const;
    void removeFromFusion(KPProject *project);
    bool writeProject(KPProject &project, const QString &path);
    std::unique_ptr<KPProject> readProjectFile(const QString &path);
    bool askPassword(const KPProject &project);
    void takeProject(KPProject *project);
    void showLastProject();
    void fitRessourcesPane(bool tasks);
    void setOpenedProject(KPProject *project);
    void dropOpenedConnections();
    void startAutoSaveTimer();
    void stopAutoSaveTimer();
    bool askQuitAnyway(const QString &message);

    std::unique_ptr<Preferences> m_prefs;
    KPEnvironment m_environment;
    KPGeneratedIcons m_icons;
    KPRessourcesTree m_arrayForRessourcesManager;
    QStringList m_availableIcons;
    KPCurrencyFormatter m_currentFormatter;
    QTimer *m_timerForAutoSave = nullptr;
    std::unique_ptr<KPCalendar> m_rulerView;
    std::shared_ptr<KPScheduler> m_scheduler;
    std::unique_ptr<KPMainWindow> m_mainWindow;
    QPointer<QWidget> m_firstTimeWindow;
    QString m_libraryKeptAsidePath;

    bool m_firstTimeLaunch = false;
    bool m_terminating = false;
    double m_currentPixelsPerDay = 10.0;
    int m_currentViewMode = 0;
    bool m_inspectorPaneOpen = true;
    bool m_projectPaneOpen = true;
    bool m_displayDivider = false;
    bool m_closedDaysUp = true;
    bool m_showAllTask = false;
    bool m_insptectorCanBeOpen = false;
    QRectF m_selectionInfoFrame;

    // Projects and views. The projects are the controller's children.
    QList<KPProject *> m_projectsList;
    QPointer<KPProject> m_openedProject;
    KPProject *m_fusion = nullptr;
    QStringList m_projectPathsList;
    bool m_globalProjectDisplayed = false;
    int m_currentViewModeSelected = 0;
    int m_periodSelected = 0;
    int m_rulerSliderLastValue = 0;
    int m_scaleSliderLastValue = 0;
    bool m_timeNavButtonsEnabled = true;
    bool m_viewButtonsDisabled = false;
    bool m_KPDisplayInspectorDisabled = false;
    bool m_ganttDisplayOption = false;
    bool m_ressourcePaneShown = true;
    int m_ressourcesPaneWidth = 0;
    bool m_taskPaneWidened = false;
    int m_paneWidthBeforeTasks = 0;
    bool m_syncingScroll = false;
    float m_totalHeight = 0.0f;
    QPointer<QWidget> m_selectionInfoPanel;
    QList<QMetaObject::Connection> m_openedConnections;
};

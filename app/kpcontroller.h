#pragma once

#include "app/kpcommandrules.h"
#include "app/kpfilecommands.h"
#include "app/kpopenprojects.h"
#include "app/kptimenavigator.h"
#include "app/kpviewswitcher.h"
#include "gantt/kpgeneratedicons.h"
#include "gantt/kpviewmodes.h"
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
class KPContactsDatabase;
class KPDatePickers;
class KPAlertCommands;
class KPEditCommands;
class KPNewItemCommands;
class KPExchangeCommands;
class KPFileCommands;
class KPInspector;
class KPMainWindow;
class KPPertController;
class KPReportController;
class KPProjectView;
class KPRessourcesLoadController;
class KPDayAlerts;
class KPScheduler;
class KPSelectionInfoPanel;
class KPTimeNavigator;
class Preferences;
class QMainWindow;
class QTimer;
class QWidget;

// The application controller: owns the preferences store, the resources
// library, the icons, the currency formatter and the main window, runs
// start-up and quit, and wires the small classes that do the work:
// KPOpenProjects (the open projects and the global project), KPFileCommands
// (open, close, save, save as, auto-save), KPTimeNavigator (periods,
// navigation, scale), KPViewSwitcher (view mode, panes, display options),
// KPPertController and KPReportController (the PERT and report pages) and
// KPCommandRules (what menus and toolbar enable). It keeps the project
// shown and the rows shared by the outline and the chart. New features follow
// the same pattern: a class of their own, made and connected here.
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
    QTimer *timerForAutoSave() const { return m_fileCommands->timerForAutoSave(); }

    bool firstTimeLaunch() const { return m_firstTimeLaunch; }
    double currentPixelsPerDay() const { return m_timeNavigator->currentPixelsPerDay(); }
    DrawingMode currentViewMode() const { return m_views->drawingMode(); }
    bool inspectorPaneOpen() const { return m_views->inspectorPaneOpen(); }
    bool projectPaneOpen() const { return m_views->projectPaneOpen(); }
    bool displayDivider() const { return m_views->displayDivider(); }
    bool closedDaysUp() const { return m_views->closedDaysUp(); }
    bool showAllTask() const { return m_views->showAllTask(); }
    bool insptectorCanBeOpen() const { return m_views->insptectorCanBeOpen(); }
    // Where the user last moved the selection panel; null until then.
    QRectF selectionInfoFrame() const;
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
    KPResult<void> saveRessourcesLibrary();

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
    KPOpenProjects *openProjects() const { return m_openProjects; }
    const QList<KPProject *> &projectsList() const { return m_openProjects->projectsList(); }
    KPProject *openedProject() const { return m_openedProject; }
    KPProject *fusion() const { return m_openProjects->fusion(); }
    bool isGlobalProjectDisplayed() const { return m_views->isGlobalProjectDisplayed(); }
    // The view mode, panes and display options (KPViewSwitcher).
    KPViewSwitcher *viewSwitcher() const { return m_views; }
    // The inspector box of the right-hand pane.
    KPInspector *inspector() const { return m_inspector; }
    // What the chart draws.
    DrawingMode viewModeSelected() const { return m_views->drawingMode(); }
    View currentViewModeSelected() const { return m_views->view(); }
    DisplayPeriod displayPeriod() const { return m_timeNavigator->displayPeriod(); }
    float rulerScale() const { return m_timeNavigator->rulerScale(); }
    bool ganttDisplayOption() const { return m_views->ganttDisplayOption(); }
    bool timeNavButtonsEnabled() const { return m_timeNavigator->timeNavButtonsEnabled(); }
    bool viewButtonsDisabled() const { return m_views->viewButtonsDisabled(); }
    const QStringList &projectPathsList() const { return m_fileCommands->projectPathsList(); }

    // The PERT chart's and the report's commands.
    KPPertController *pertController() const { return m_pert; }
    KPReportController *reportController() const { return m_report; }

    // Deleting, undo and redo, the critical path (KPEditCommands).
    KPEditCommands *editCommands() const { return m_editCommands; }
    // The new-item sheets (KPNewItemCommands).
    KPNewItemCommands *newItemCommands() const { return m_newItems; }
    // Removing alerts, their day, the alert detail window (KPAlertCommands).
    KPAlertCommands *alertCommands() const { return m_alertCommands; }

    // The file commands (KPFileCommands): opening, closing, saving.
    KPFileCommands *fileCommands() const { return m_fileCommands; }
    // File > Import and Export (KPExchangeCommands).
    KPExchangeCommands *exchangeCommands() const { return m_exchangeCommands; }
    KPProject *openFile(const QString &path) { return m_fileCommands->openFile(path); }
    void openFilesAtStart(const QStringList &paths)
    {
        m_fileCommands->openFilesAtStart(paths, m_firstTimeLaunch);
    }
    // Takes a project read or made elsewhere into the list and the global
    // project, and shows it.
    KPProject *addProject(KPProject *project);
    // Builds the global project "All" (once).
    void buildGlobalProject();
    // Brings the global project up to date with one project.
    void reloadFusion(KPProject *project) { m_openProjects->reloadFusion(project); }
    bool closeProject(bool cancellable) { return m_fileCommands->closeProject(cancellable); }
    int closeAll() { return m_fileCommands->closeAll(); }
    // The selection-information panel's text, near the point (chart coordinates).
    void displaySelectionInfoPanel(const QString &text, const QPointF &point);
    void displaySelectionInfoPanelAt(const QString &text, const QPoint &globalPos);
    void hideSelectionInfoPanel();

    // Enabling rules.
    const KPCommandRules &commandRules() const { return m_commandRules; }
    KPTimeNavigator *timeNavigator() const { return m_timeNavigator; }
    KPRessourcesLoadController *ressourcesLoad() const { return m_ressourcesLoad; }
    KPDayAlerts *dayAlerts() const { return m_dayAlerts; }
    // The floating, pop-up and navigation calendars (made with the window).
    KPDatePickers *datePickers() const { return m_datePickers; }
    bool validateMenuItem(int tag) const { return m_commandRules.validateMenuItem(tag); }
    bool validateToolbarItem(const QString &identifier) const
    {
        return m_commandRules.validateToolbarItem(identifier);
    }

    // Row tops and heights shared by the rows pane and the chart.
    float projectRessourcesGetPositionOfRow(int row) const;
    int projectRowForPosition(float y) const;
    float totalHeight() const { return m_totalHeight; }

    // Hooks of the quit sequence (the file commands have their own).
    // Closes every project, asking about unsaved ones: 1 when cancelled.
    std::function<int()> closeAllHandler;
    // The question after a failed library write; true means "Quit anyway".
    // Unset: an alert with the buttons "Quit anyway" and "Cancel".
    std::function<bool(const QString &message)> quitAnywayQuestion;

public Q_SLOTS:
    void reloadPreferences();
    void open() { m_fileCommands->open(); }
    void close() { m_fileCommands->close(); }
    void save() { m_fileCommands->save(); }
    void saveAs() { m_fileCommands->saveAs(); }
    void switchProject(int index);
    void switchProjectDo(int index);
    void noProjectOpenDo() { m_views->noProjectOpenDo(); }
    void switchToView(View view) { m_views->switchToView(view); }
    // The menu items carry the view and the period in their tags.
    void switchMainView(int tag);
    // Time: the display period, navigation and scale (KPTimeNavigator).
    void switchDisplay(DisplayPeriod period) { m_timeNavigator->switchDisplay(period); }
    void switchDisplayperiodFromMenu(int tag) { m_timeNavigator->switchDisplayperiodFromMenu(tag); }
    void goLeft() { m_timeNavigator->goLeft(); }
    void goRight() { m_timeNavigator->goRight(); }
    void goToToday() { m_timeNavigator->goToToday(); }
    void goToDate(const CalendarDate &date) { m_timeNavigator->goToDate(date); }
    // To the navigation calendar's day.
    void goToCalendarDate();
    // The floating calendar for the date field of that tag, or none (-1).
    void showCalendar(int tag);
    void moveRulerSlider(int value) { m_timeNavigator->moveRulerSlider(value); }
    void changeScaleSlider(int value) { m_timeNavigator->changeScaleSlider(value); }
    void increaseScale() { m_timeNavigator->increaseScale(); }
    void decreaseScale() { m_timeNavigator->decreaseScale(); }
    // The view mode, panes and display options (KPViewSwitcher).
    void switchInspectPane() { m_views->switchInspectPane(); }
    void switchProjectPane() { m_views->switchProjectPane(); }
    void updateBoxes() { m_views->updateBoxes(); }
    void switchAllTask() { m_views->switchAllTask(); }
    void switchGanttDisplayOption() { m_views->switchGanttDisplayOption(); }
    void showRessources() { m_views->showRessources(); }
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
    void switchDisplayClosedDaysUp() { m_views->switchDisplayClosedDaysUp(); }
    void switchDisplayDivider() { m_views->switchDisplayDivider(); }
    // Project > "Password…": the password sheet for the project shown.
    void projectPassword();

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
    void setUpInspector();
    void setUpPertAndReport();
    // The import and export commands and the file commands' library.
    void setUpExchangeCommands();
    // The inspector's attached-files lists to the file commands.
    void connectAttachmentLists();
    void applyPreferencesToViews();
    void reloadProjectList();
    void showProjectInViews(KPProject *project);
    void applyRowHeights();
    void takeProject(KPProject *project);
    void showLastProject();
    void setOpenedProject(KPProject *project);
    void dropOpenedConnections();
    bool askQuitAnyway(const QString &message);
    KPCommandRules::State commandState() const;

    std::unique_ptr<Preferences> m_prefs;
    KPEnvironment m_environment;
    KPGeneratedIcons m_icons;
    KPRessourcesTree m_arrayForRessourcesManager;
    QStringList m_availableIcons;
    KPCurrencyFormatter m_currentFormatter;
    std::unique_ptr<KPCalendar> m_rulerView;
    std::shared_ptr<KPScheduler> m_scheduler;
    std::unique_ptr<KPMainWindow> m_mainWindow;
    // The open projects and the global project; they go after the views.
    KPOpenProjects *m_openProjects = nullptr;
    KPFileCommands *m_fileCommands = nullptr;
    KPEditCommands *m_editCommands = nullptr;
    KPNewItemCommands *m_newItems = nullptr;
    KPAlertCommands *m_alertCommands = nullptr;
    KPExchangeCommands *m_exchangeCommands = nullptr;
    // Made with the main window.
    KPTimeNavigator *m_timeNavigator = nullptr;
    KPViewSwitcher *m_views = nullptr;
    KPRessourcesLoadController *m_ressourcesLoad = nullptr;
    KPDayAlerts *m_dayAlerts = nullptr;
    // Made with the main window, which holds it.
    KPInspector *m_inspector = nullptr;
    // The contacts folders the inspector looks resources up in.
    std::shared_ptr<KPContactsDatabase> m_contacts;
    KPDatePickers *m_datePickers = nullptr;
    KPPertController *m_pert = nullptr;
    KPReportController *m_report = nullptr;
    QPointer<QWidget> m_firstTimeWindow;
    QString m_libraryKeptAsidePath;
    KPCommandRules m_commandRules{[this] { return commandState(); }};

    bool m_firstTimeLaunch = false;
    bool m_terminating = false;

    // Projects and views. The projects are the controller's children.
    QPointer<KPProject> m_openedProject;
    float m_totalHeight = 0.0f;
    QPointer<KPSelectionInfoPanel> m_selectionInfoPanel;
    QList<QMetaObject::Connection> m_openedConnections;
};

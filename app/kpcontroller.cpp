/*
 * Ties the application together. The constructor builds the open-project list and the file, view,
 * edit, new-item and alert commands, and connects their signals to project switching and list
 * reloads. start() runs awakeFromNib(), which creates the shared calendar and the main window with
 * its helpers once, installs the default project services and applies startup and preferences;
 * applicationWillFinishLaunching() then sets the title and may build the global project. Quitting
 * goes through quit(), which saves the resources library and closes all projects first; the event
 * filter reroutes the main window's close to it.
 */
#include "app/kpcontroller.h"

#include "app/calendars/kpcalendarcontroller.h"
#include "app/calendars/kpdatepickers.h"
#include "app/kpalertcommands.h"
#include "app/kpeditcommands.h"
#include "app/kpexchangecommands.h"
#include "app/kpmainwindow.h"
#include "app/kpnewitemcommands.h"
#include "app/kpprojectlist.h"
#include "app/kpressourcesloadcontroller.h"
#include "app/kpselectioninfopanel.h"
#include "app/kpundooffnotice.h"
#include "gantt/kpganttview.h"
#include "gantt/kpprojectview.h"
#include "model/kpdefaults.h"
#include "model/kpproject.h"
#include "model/kpprojectsnapshotwriter.h"
#include "model/kpressourceicons.h"
#include "model/kpressourceslibrary.h"
#include "model/kpstartup.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpdependencyscheduler.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Latin-1 conversion for the plain preference-key literals used in this file.
QString key(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

// Delegates with fresh preferences and the system environment.
KPController::KPController(QObject *parent)
    : KPController(std::make_unique<Preferences>(), KPEnvironment::system(), parent)
{
}

KPController::KPController(std::unique_ptr<Preferences> prefs, const KPEnvironment &env,
                           QObject *parent)
    : QObject(parent)
    , m_prefs(std::move(prefs))
    , m_environment(env)
    , m_openProjects(new KPOpenProjects(this))
    , m_fileCommands(
          new KPFileCommands(m_prefs.get(), m_openProjects, &m_icons, &m_currentFormatter, this))
{
    // These command objects are children of this controller, so they are deleted with it.
    m_views = new KPViewSwitcher(m_prefs.get(), m_openProjects, this);
    m_editCommands = new KPEditCommands(this);
    m_newItems = new KPNewItemCommands(this);
    m_alertCommands = new KPAlertCommands(this);
    // A project read back by undo or redo: its name in the list.
    connect(m_editCommands, &KPEditCommands::projectReplaced, this,
            &KPController::reloadProjectList);
    setUpExchangeCommands();
    // What the file commands ask of the window.
    connect(m_fileCommands, &KPFileCommands::showRequested, this, [this](int index) {
        if (m_mainWindow)
            m_mainWindow->projectList()->selectRow(index);
        switchProject(index);
    });
    connect(m_fileCommands, &KPFileCommands::projectsOpened, this, [this] {
        reloadProjectList();
        showLastProject();
    });
    // In order: clear the opened project, refresh the list, show no project (-1), then set up the
    // no-project state.
    connect(m_fileCommands, &KPFileCommands::projectClosed, this, [this] {
        setOpenedProject(nullptr);
        reloadProjectList();
        switchProject(-1);
        noProjectOpenDo();
    });
    connect(m_fileCommands, &KPFileCommands::projectListChanged, this,
            &KPController::reloadProjectList);
    connect(m_fileCommands, &KPFileCommands::stylesFound, this,
            &KPController::mergeStylesForProject);
    connect(m_openProjects, &KPOpenProjects::projectsListChanged, this,
            &KPController::projectsListChanged);
    // A project whose undo snapshots cannot be written says so in the window.
    connect(m_openProjects, &KPOpenProjects::projectAdded, this,
            [this](KPProject *project) { KPUndoOffNotice::watch(project, m_mainWindow.get()); });
    // The global project shown follows the projects' changes.
    connect(m_openProjects, &KPOpenProjects::fusionChanged, this, [this] {
        // Refreshes only when the displayed project is the fusion project itself.
        if (m_openedProject && m_openedProject == fusion() && m_mainWindow)
            m_mainWindow->projectView()->refreshView();
    });
}

KPController::~KPController()
{
    // The filter is removed first, so the window's own teardown events no longer come through
    // eventFilter.
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    delete m_firstTimeWindow;
    delete m_selectionInfoPanel;
    // The views go before the projects they show.
    m_mainWindow.reset();
    // Deleted explicitly, before QObject child cleanup runs, and set to null afterwards.
    delete m_openProjects;
    m_openProjects = nullptr;
    // The shared calendar is cleared only while it is still this controller's.
    if (KPCalendar::shared() == m_rulerView.get())
        KPCalendar::setShared(nullptr);
    // Projects made after this controller must not reach its icons or calendar.
    KPProjectServices services = KPProjectServices::defaults();
    // Each service is reset only while it still points at this controller's object; defaults set
    // elsewhere are kept.
    if (services.iconProvider == &m_icons)
        services.iconProvider = nullptr;
    if (services.scheduler && services.scheduler == m_scheduler)
        services.scheduler.reset();
    KPProjectServices::setDefaults(services);
}

QMainWindow *KPController::mainWindow() const
{
    return m_mainWindow.get();
}

void KPController::start()
{
    awakeFromNib();
    applicationWillFinishLaunching();
    // The main window exists only after awakeFromNib(). The first-time window follows show(), so
    // it opens over the main window.
    m_mainWindow->show();
    if (m_firstTimeLaunch)
        displayFirstTimeWindow();
}

// Safe to run again: the calendar and the main window are created only when missing, while
// services, startup, preferences and window set-up run on every call.
void KPController::awakeFromNib()
{
    qInfo("Keplan Project starting on %s (%s)", qPrintable(QSysInfo::prettyProductName()),
          qPrintable(QSysInfo::kernelVersion()));
    // There is no desktop-search index to install an importer into here.
    qInfo("Desktop-search importer: nothing to install on this platform");

    // Autosave is stopped during startup; followAutoSavePreference() sets it again from the
    // preferences afterwards.
    m_fileCommands->stopAutoSaveTimer();
    qInfo("Older desktop-search importer: nothing to copy on this platform");

    m_availableIcons = KPRessourceIcons::availableIcons();

    // The one calendar: working days for the model, range and scale for
    // the ruler and the chart.
    if (!m_rulerView) {
        m_rulerView = std::make_unique<KPCalendar>(m_prefs.get());
        KPCalendar::setShared(m_rulerView.get());
    }
    KPProjectServices services = KPProjectServices::defaults();
    // A new scheduler on the shared calendar is made on each call and becomes the default; the
    // destructor compares against m_scheduler.
    m_scheduler = std::make_shared<KPDependencyScheduler>(m_rulerView.get());
    services.scheduler = m_scheduler;
    services.snapshotWriter = std::make_shared<KPProjectSnapshotWriter>();
    services.iconProvider = &m_icons;
    KPProjectServices::setDefaults(services);

    if (!m_mainWindow) {
        // The window takes the calendar and preferences, so both must exist before this point.
        m_mainWindow = std::make_unique<KPMainWindow>(this, m_rulerView.get(), m_prefs.get());
        m_mainWindow->installEventFilter(this);
        m_timeNavigator =
            new KPTimeNavigator(m_mainWindow.get(), m_rulerView.get(), m_prefs.get(), this);
        m_fileCommands->setWindow(m_mainWindow.get());
        m_views->setWindow(m_mainWindow.get(), m_rulerView.get(), m_timeNavigator);
        m_ressourcesLoad = new KPRessourcesLoadController(m_openProjects, m_rulerView.get(), this);
        m_ressourcesLoad->setWindow(m_mainWindow.get());
        connect(m_views, &KPViewSwitcher::loadViewEntered, m_ressourcesLoad,
                &KPRessourcesLoadController::gatherRessoucesInfos);
        connect(m_ressourcesLoad, &KPRessourcesLoadController::projectRequested, this,
                &KPController::switchProject);
        m_datePickers = new KPDatePickers(m_prefs.get(), this);
        m_mainWindow->projectList()->setNavigationCalendar(m_datePickers->navigationCalendar());
        connect(this, &KPController::calendarSetUp, m_datePickers, &KPDatePickers::setUpCalendar);
        connect(m_datePickers, &KPDatePickers::goToCalendarDateRequested, this,
                &KPController::goToCalendarDate);
        setUpPertAndReport();
    }
    m_fileCommands->setCalendar(m_rulerView.get());
    m_exchangeCommands->setCalendar(m_rulerView.get());

    // Startup reports whether this is the first launch and supplies the resources library.
    const KPStartup::Outcome outcome =
        KPStartup::run(*m_prefs, m_environment, &m_icons, KPStartup::systemCurrencySymbol());
    updateCurrentFormatter();
    m_firstTimeLaunch = outcome.firstTimeLaunch;
    // The library tree is copied here, then given this controller's icon provider.
    m_arrayForRessourcesManager = outcome.library.tree;
    m_arrayForRessourcesManager.setIconProvider(&m_icons);
    m_libraryKeptAsidePath = outcome.library.keptAsidePath;
    Q_EMIT libraryReloaded();

    m_fileCommands->followAutoSavePreference();
    m_views->readPreferences();

    reloadPreferences();

    setUpMainWindow();
    setUpCalendar();
}

void KPController::applicationWillFinishLaunching()
{
    setWindowTitle();
    // The global project is built only when the "global project" preference reads false.
    if (!m_prefs->boolForKey(key("global project")))
        buildGlobalProject();
}

void KPController::createPrefs()
{
    KPDefaults::createPrefs(*m_prefs, m_environment);
    // After the defaults are written, the panes are opened.
    m_views->openPanes();
}

void KPController::importOldKeplanPrefs(const QVariantMap &old)
{
    KPDefaults::importOldKeplanPrefs(*m_prefs, old);
}

void KPController::mergeStylesForProject(const QVariantList &projectStyles)
{
    // Preferences are reloaded only when the merge reports a change.
    if (KPDefaults::mergeStylesForProject(*m_prefs, projectStyles))
        reloadPreferences();
}

void KPController::updateCurrentFormatter()
{
    ::updateCurrentFormatter(m_currentFormatter, *m_prefs);
}

void KPController::setUpCalendar()
{
    // Sends the week start and active days to the date pickers through the connected signal.
    Q_EMIT calendarSetUp(m_prefs->boolForKey(key("monday first")),
                         KPDefaults::activeDays(*m_prefs));
}

void KPController::goToCalendarDate()
{
    // Does nothing until the date pickers and their navigation calendar exist.
    if (m_datePickers && m_datePickers->navigationCalendar())
        goToDate(m_datePickers->navigationCalendar()->currentDate());
}

void KPController::showCalendar(int tag)
{
    if (m_datePickers)
        m_datePickers->showCalendar(tag);
}

void KPController::reloadPreferences()
{
    // Calendar first, then the views, then the signal to listeners, then autosave.
    setUpCalendar();
    applyPreferencesToViews();
    Q_EMIT preferencesReloaded();
    m_fileCommands->followAutoSavePreference();
}

KPResult<void> KPController::saveRessourcesLibrary()
{
    const KPResult<void> result =
        KPRessourcesLibrary::write(m_arrayForRessourcesManager, m_environment.libraryPath());
    // A failure is logged and still returned, so the caller decides whether to go on.
    if (!result)
        qWarning("%s", qPrintable(result.error()));
    return result;
}

bool KPController::askQuitAnyway(const QString &message)
{
    // quitAnywayQuestion, when set, replaces the dialog, so the question can be answered without a
    // window.
    if (quitAnywayQuestion)
        return quitAnywayQuestion(message);
    QMessageBox box(QMessageBox::Warning, tr("Alert"), message, QMessageBox::NoButton,
                    m_mainWindow.get());
    QPushButton *quitButton = box.addButton(tr("Quit anyway"), QMessageBox::DestructiveRole);
    QPushButton *cancelButton = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Cancel is the default button; any answer other than the quit button returns false.
    box.setDefaultButton(cancelButton);
    box.exec();
    return box.clickedButton() == quitButton;
}

KPController::TerminateReply KPController::applicationShouldTerminate()
{
    // The library is saved before anything closes, so declining the question cancels with every
    // project still open.
    const KPResult<void> saved = saveRessourcesLibrary();
    if (!saved) {
        const QString message =
            tr("The resources library could not be saved.") + u"\n" + saved.error();
        if (!askQuitAnyway(message))
            return TerminateReply::Cancel;
    }
    // closeAllHandler, when set, replaces closeAll(); a result of 1 means the close was cancelled,
    // and any other value lets termination go ahead.
    const int cancelled = closeAllHandler ? closeAllHandler() : closeAll();
    return cancelled == 1 ? TerminateReply::Cancel : TerminateReply::Now;
}

void KPController::quit()
{
    // Prevents a second run while quitting; m_terminating is set only once termination is
    // confirmed.
    if (m_terminating)
        return;
    if (applicationShouldTerminate() == TerminateReply::Cancel)
        return;
    m_terminating = true;
    // After confirmation: stop autosave, write the preferences, hide the window, then leave the
    // event loop.
    m_fileCommands->stopAutoSaveTimer();
    m_prefs->synchronize();
    if (m_mainWindow)
        m_mainWindow->hide();
    QCoreApplication::quit();
}

bool KPController::eventFilter(QObject *watched, QEvent *event)
{
    // When the Gantt chart's horizontal scroll bar shows, hides or resizes, the rows are aligned
    // with the chart again.
    if (m_mainWindow && watched == m_mainWindow->ganttView()->horizontalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide ||
         event->type() == QEvent::Resize))
        alignRowsWithChart();
    if (watched == m_mainWindow.get() && event->type() == QEvent::Close && !m_terminating) {
        // Closing the main window quits; the quit may be cancelled.
        event->ignore();
        QTimer::singleShot(0, this, &KPController::quit);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void KPController::displayFirstTimeWindow()
{
    // An existing welcome window is brought to the front instead of opening a second one.
    if (m_firstTimeWindow) {
        m_firstTimeWindow->raise();
        m_firstTimeWindow->activateWindow();
        return;
    }
    auto *window = new QDialog(m_mainWindow.get(), Qt::Dialog | Qt::WindowStaysOnTopHint);
    // The dialog deletes itself when closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("firstTimeWindow"));
    window->setWindowTitle(tr("Welcome to Keplan Project"));
    auto *layout = new QVBoxLayout(window);
    auto *text = new QLabel(
        tr("Welcome to Keplan Project.\n\nYour preferences have been set up with their "
           "default values. You can review the working days, the currency and the styles "
           "in the preferences now, or at any time later."),
        window);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(window);
    QPushButton *prefsButton =
        buttons->addButton(tr("Open Preferences"), QDialogButtonBox::AcceptRole);
    QPushButton *closeButton = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    connect(prefsButton, &QPushButton::clicked, this, &KPController::goToPrefFromFirstTimeWindow);
    connect(closeButton, &QPushButton::clicked, this, &KPController::closeFirstTimeWindow);
    layout->addWidget(buttons);
    window->adjustSize();
    // Centred on the primary screen; with no primary screen, the default position is kept.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window->move(area.x() + (area.width() - window->width()) / 2,
                     area.y() + (area.height() - window->height()) / 2);
    }
    m_firstTimeWindow = window;
    window->show();
    window->raise();
    window->activateWindow();
}

void KPController::closeFirstTimeWindow()
{
    if (m_firstTimeWindow)
        m_firstTimeWindow->close();
}

void KPController::goToPrefFromFirstTimeWindow()
{
    closeFirstTimeWindow();
    // The window is closed first, then the preferences panel is requested through a signal.
    Q_EMIT preferencesPanelRequested();
}

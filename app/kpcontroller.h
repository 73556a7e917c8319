#pragma once

#include "model/kpenvironment.h"
#include "model/kpressourcestree.h"
#include "platform/fileservices.h"
#include "platform/gui/kpgeneratedicons.h"
#include "scheduling/kpcurrencyformatter.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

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
    QMainWindow *mainWindow() const { return m_mainWindow.get(); }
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

    // Hooks the file commands and windows fill in.
    // Saves the current project when it has a file (the timer's tick).
    std::function<void()> autoSaveHandler;
    // Closes every project, asking about unsaved ones: 1 when cancelled.
    std::function<int()> closeAllHandler;
    // The question after a failed library write; true means "Quit anyway".
    // Unset: an alert with the buttons "Quit anyway" and "Cancel".
    std::function<bool(const QString &message)> quitAnywayQuestion;

public Q_SLOTS:
    void reloadPreferences();
    void autoSave();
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

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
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
    std::unique_ptr<QMainWindow> m_mainWindow;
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
};

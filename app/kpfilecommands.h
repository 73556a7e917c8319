#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class KPCalendar;
class KPRecentFiles;
class KPRessourcesTree;
class KPCurrencyFormatter;
class KPIconProvider;
class KPOpenProjects;
class KPProject;
class KPTask;
class Preferences;
class QTimer;
class QWidget;

// A file panel's question: title, starting folder, proposed name, the
// extensions accepted (none: any file), and whether several may be chosen.
struct KPPanelRequest
{
    QString title;
    QString folder;
    QString proposedName;
    QStringList types;
    bool several = false;
};

// An alert: title, message, buttons (the first is the default).
struct KPAlertText
{
    QString title;
    QString message;
    QStringList buttons;
};

// The file commands: opening project files (with their password), the
// sample project of the first start, the recent files, closing (asking to
// save), saving, saving under another name, saving all, the automatic-save
// timer and the attached files. Projects read go to the open projects and
// their new resources to the library; showing them is the controller's,
// asked for by the signals below. Every panel and alert goes through a
// hook, so tests and tools answer the questions the user would.
class KPFileCommands : public QObject
{
    Q_OBJECT

public:
    // The preferences, open projects, icons and formatter must outlive it.
    KPFileCommands(Preferences *prefs, KPOpenProjects *projects, const KPIconProvider *icons,
                   const KPCurrencyFormatter *formatter, QObject *parent = nullptr);
    ~KPFileCommands() override;

    enum class SaveOutcome
    {
        Saved,
        Cancelled,
        Failed
    };

    // The calendar read files and the sample use, and the window dialogs
    // open over (both made at start-up).
    void setCalendar(KPCalendar *calendar) { m_calendar = calendar; }
    void setWindow(QWidget *window);
    // The project shown: the one Close, Save and Save As act on.
    void setProject(KPProject *project);
    // The resources library that opened projects' resources join.
    void setLibrary(KPRessourcesTree *library) { m_library = library; }
    KPRecentFiles &recentFiles() { return *m_recentFiles; }

    // Opens the file, or shows the project already open from that path;
    // null when the file gives no project (the user is told why).
    KPProject *openFile(const QString &path);
    // The files named on the command line; without any, the most recent
    // file (dropped from the list when it fails) or, on a first start, the
    // sample project (written to the projects folder first).
    void openFilesAtStart(const QStringList &paths, bool firstStart);
    // Closes the project shown; true when the user cancelled or the save
    // asked for did not succeed.
    bool closeProject(bool cancellable);
    // Closes every project but the global one: 1 when a close was cancelled.
    int closeAll();
    const QStringList &projectPathsList() const { return m_projectPathsList; }

    // Starts or stops the automatic-save timer as "auto save" says.
    void followAutoSavePreference();
    void stopAutoSaveTimer();
    QTimer *timerForAutoSave() const { return m_timerForAutoSave; }

    // Saves the current project when it has a file (the timer's tick).
    std::function<void()> autoSaveHandler;
    // Every save panel (Save As, exports): the chosen path, empty when
    // cancelled. Unset: a file dialog.
    std::function<QString(const KPPanelRequest &)> savePanel;
    // The open panels but File > Open's. Unset: a file dialog.
    std::function<QStringList(const KPPanelRequest &)> filesPanel;
    // Every alert without a hook of its own: the index of the button
    // pressed. Unset: a message box.
    std::function<int(const KPAlertText &)> alert;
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

    // The panels and alerts, through the hooks above.
    QString askSavePanel(const KPPanelRequest &request);
    QStringList askFilesPanel(const KPPanelRequest &request);
    int showAlert(const KPAlertText &text);
    QString projectsFolder() const;

    SaveOutcome save();
    SaveOutcome saveAs();

    // Attachments of the project shown and of its selected task: a row out
    // of range changes nothing. Opening tells the user when the file is gone
    // or nothing opens it.
    void removeFileFromProject(int row);
    void openAttachedFile(int row);
    void addFileToTask();
    void removeFileFromTask(int row);
    void openTaskAttachedFile(int row);
    // Opens a file with the desktop's application; false when none did.
    // Unset: the desktop services.
    std::function<bool(const QString &path)> fileOpener;

public Q_SLOTS:
    void open();
    // File > "Open Home Project…": the same for "hpx" files, no merge.
    void openHomeProject();
    void close();
    void saveAll();
    void autoSave();
    // Project > "Add File to Project…".
    void addFileToProject();

Q_SIGNALS:
    // Show the project at that index of the list (already open).
    void showRequested(int index);
    // Projects were opened: show the list again and its last project.
    void projectsOpened();
    // The project shown was closed: show another, or none.
    void projectClosed();
    // A project read brought its style lists.
    void stylesFound(const QVariantList &styles);
    // A project's name or file changed: the list shows it again.
    void projectListChanged();
    // The project shown changed in place (attachments): redraw it.
    void projectRedrawRequested();

private:
    // Null when unreadable (error says why) or the password was refused.
    std::unique_ptr<KPProject> readProjectFile(const QString &path, QString *error);
    // Reads the files and takes those accepted; how many were taken.
    int openPaths(const QStringList &paths, bool mergeLibrary);
    bool askPassword(const KPProject &project);
    void reportUnreadable(const QString &path, const QString &reason);
    void reportSaveFailure(const QString &path, const QString &reason);
    // Another open project already has this file: the copy gets its own
    // undo ring.
    bool pathOpenElsewhere(const KPProject *project, const QString &path) const;
    SaveOutcome saveProject(KPProject *project);
    KPTask *selectedTask() const;
    QStringList askAttachments();
    void openAttachment(const QString &path);
    bool writeProject(KPProject &project, const QString &path);
    // Takes a project read from its file into the open projects.
    void takeProject(KPProject *project, const QString &path);
    void rememberOpenPaths();
    void startAutoSaveTimer();

    Preferences *m_prefs = nullptr;
    KPOpenProjects *m_projects = nullptr;
    const KPIconProvider *m_icons = nullptr;
    const KPCurrencyFormatter *m_formatter = nullptr;
    KPCalendar *m_calendar = nullptr;
    KPRessourcesTree *m_library = nullptr;
    std::unique_ptr<KPRecentFiles> m_recentFiles;
    bool m_autoSaving = false;
    QPointer<QWidget> m_window;
    QPointer<KPProject> m_project;
    QStringList m_projectPathsList;
    QTimer *m_timerForAutoSave = nullptr;
};

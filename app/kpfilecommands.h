#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class KPCalendar;
class KPCurrencyFormatter;
class KPIconProvider;
class KPOpenProjects;
class KPProject;
class Preferences;
class QTimer;
class QWidget;

// The file commands: opening project files (with their password), the
// sample project of the first start, closing (asking to save), saving,
// saving under another name, and the automatic-save timer. Projects read
// go to the open projects; showing them is the controller's, asked for by
// the signals below. The hooks let tests and tools answer the questions
// the user would.
class KPFileCommands : public QObject
{
    Q_OBJECT

public:
    // The preferences, open projects, icons and formatter must outlive it.
    KPFileCommands(Preferences *prefs, KPOpenProjects *projects, const KPIconProvider *icons,
                   const KPCurrencyFormatter *formatter, QObject *parent = nullptr);
    ~KPFileCommands() override;

    // The calendar read files and the sample use, and the window dialogs
    // open over (both made at start-up).
    void setCalendar(KPCalendar *calendar) { m_calendar = calendar; }
    void setWindow(QWidget *window);
    // The project shown: the one Close, Save and Save As act on.
    void setProject(KPProject *project);

    // Opens the file, or shows the project already open from that path;
    // null when the file gives no project (the reason goes to the log).
    KPProject *openFile(const QString &path);
    // The files named on the command line; on a first start without any,
    // the sample project (written to the projects folder first).
    void openFilesAtStart(const QStringList &paths, bool firstStart);
    // Closes the project shown; true when the user cancelled.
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

public Q_SLOTS:
    void open();
    void close();
    void save();
    void saveAs();
    void autoSave();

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

private:
    std::unique_ptr<KPProject> readProjectFile(const QString &path);
    bool askPassword(const KPProject &project);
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
    QPointer<QWidget> m_window;
    QPointer<KPProject> m_project;
    QStringList m_projectPathsList;
    QTimer *m_timerForAutoSave = nullptr;
};

/*
 * Opens, saves, closes and auto-saves project files for the list of open projects, and attaches
 * files to projects and tasks. Each read goes through readProjectFile, which reads the file and
 * asks for its password. takeProject then gives the project its save name, formatter and icons,
 * adds it to the list and records its first snapshot. Dialogs go through optional function members
 * that replace the Qt boxes and panels when set. The commands act on the project given to
 * setProject, and saving, closing and project attachments refuse the fusion project.
 */
#include "app/kpfilecommands.h"

#include "app/kpopenprojects.h"
#include "app/kpsampleproject.h"
#include "app/sheets/kppasswordsheet.h"
#include "model/kpproject.h"
#include "model/kpprojectcopies.h"
#include "model/kpprojectfile.h"
#include "model/kpressourceicons.h"
#include "model/kpressourcesmerge.h"
#include "model/kptask.h"
#include "platform/kpcurrencyformatter.h"
#include "platform/kpfilenames.h"
#include "platform/kprecentfiles.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

// Five minutes in milliseconds: 300 seconds times 1000.
constexpr int kAutoSaveInterval = 300 * 1000;

QString key(const char *text)
{
    return QString::fromLatin1(text);
}

QString canonical(const QString &path)
{
    // canonicalFilePath resolves links and dots but is empty for a file that does not exist yet,
    // so the absolute path is used then. This lets a path about to be saved be compared with the
    // paths already open.
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

} // namespace

KPFileCommands::KPFileCommands(Preferences *prefs, KPOpenProjects *projects,
                               const KPIconProvider *icons, const KPCurrencyFormatter *formatter,
                               QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_projects(projects)
    , m_icons(icons)
    , m_formatter(formatter)
    , m_recentFiles(std::make_unique<KPRecentFiles>(prefs))
{
}

KPFileCommands::~KPFileCommands() = default;

void KPFileCommands::setWindow(QWidget *window)
{
    m_window = window;
}

void KPFileCommands::setProject(KPProject *project)
{
    m_project = project;
}

void KPFileCommands::rememberOpenPaths()
{
    // The open paths are stored under KPOpenProjects and the preferences are written out at once.
    m_prefs->setObject(key("KPOpenProjects"), m_projectPathsList);
    m_prefs->synchronize();
}

bool KPFileCommands::pathOpenElsewhere(const KPProject *project, const QString &path) const
{
    // Paths match once made canonical, so two spellings of the same file count as one. The project
    // itself, the fusion project and projects without a save name are skipped.
    const QString wanted = canonical(path);
    for (int i = 0; i < m_projects->count(); ++i) {
        const KPProject *other = m_projects->at(i);
        if (other != project && other != m_projects->fusion() && !other->saveName().isEmpty() &&
            canonical(other->saveName()) == wanted)
            return true;
    }
    return false;
}

void KPFileCommands::takeProject(KPProject *project, const QString &path)
{
    // A second copy of a file keeps its snapshots apart from the first's.
    if (pathOpenElsewhere(project, path))
        KPProjectCopies::useOwnUndoRing(*project);
    project->setSaveName(path);
    project->projectHasBeenSaved();
    project->setFormatter(std::make_shared<KPCurrencyFormatter>(*m_formatter));
    m_projects->add(project);
    KPRessourceIcons::restoreIcons(project->ressources().ressourcesTree(), m_icons);
    // The first undo snapshot; the project is as it was read.
    project->projectHasBeenModified();
    // Marking the project modified records the state as read as its first snapshot; the second
    // saved mark clears the modified state that this left.
    project->projectHasBeenSaved();
}

KPProject *KPFileCommands::openFile(const QString &path)
{
    // A file that is already open, compared by canonical path, is shown and its project returned
    // instead of being read a second time.
    const QString wanted = canonical(path);
    for (int i = 0; i < m_projects->count(); ++i) {
        KPProject *project = m_projects->at(i);
        if (project != m_projects->fusion() && !project->saveName().isEmpty() &&
            canonical(project->saveName()) == wanted) {
            Q_EMIT showRequested(i);
            return project;
        }
    }

    QString error;
    std::unique_ptr<KPProject> read = readProjectFile(path, &error);
    if (!read) {
        // An empty error means the read stopped without a message, as when the password was
        // refused or not given, so nothing more is shown.
        if (!error.isEmpty())
            reportUnreadable(path, error);
        return nullptr;
    }
    KPProject *project = read.release();
    takeProject(project, path);
    if (m_library)
        KPRessourcesMerge::mergeRessourcesFromProject(*m_library, *project);
    m_recentFiles->add(path);
    // Unlike openPaths, openFile also adds the path to the open paths remembered under
    // KPOpenProjects.
    m_projectPathsList.append(path);
    rememberOpenPaths();

    // A blank currency symbol takes the user's; the project then needs saving.
    const QString symbol = project->currencySymbol();
    // A null symbol is kept as it is. An empty one or a single space takes the preference's symbol
    // and marks the project modified.
    if (!symbol.isNull() && (symbol.isEmpty() || symbol == u" ")) {
        project->setCurrencySymbol(m_prefs->stringForKey(key("currency symbol")));
        project->projectHasBeenModified();
    }
    m_projects->reloadFusion(project);
    Q_EMIT projectsOpened();
    Q_EMIT stylesFound(project->styles());
    return project;
}

void KPFileCommands::open()
{
    // The openPanel hook, when set, replaces the whole panel. Files opened here have their
    // resources merged into the library.
    const QStringList paths =
        openPanel
            ? openPanel()
            : askFilesPanel({tr("Open"), projectsFolder(), {}, {QStringLiteral("kpp")}, true});
    if (openPaths(paths, true) > 0)
        Q_EMIT projectsOpened();
}

void KPFileCommands::openHomeProject()
{
    const QStringList paths = askFilesPanel(
        {tr("Open Home Project"), projectsFolder(), {}, {QStringLiteral("hpx")}, true});
    // Home Project files open without merging their resources into the library.
    if (openPaths(paths, false) > 0)
        Q_EMIT projectsOpened();
}

// Returns how many files were opened; each unreadable file is reported and skipped. Unlike
// openFile, it neither looks for a copy already open nor adds paths to the remembered open paths,
// and it leaves projectsOpened to its callers.
int KPFileCommands::openPaths(const QStringList &paths, bool mergeLibrary)
{
    int taken = 0;
    for (const QString &path : paths) {
        QString error;
        std::unique_ptr<KPProject> read = readProjectFile(path, &error);
        if (!read) {
            // The other files still open.
            if (!error.isEmpty())
                reportUnreadable(path, error);
            continue;
        }
        KPProject *project = read.release();
        takeProject(project, path);
        if (mergeLibrary && m_library)
            KPRessourcesMerge::mergeRessourcesFromProject(*m_library, *project);
        m_recentFiles->add(path);
        m_projects->reloadFusion(project);
        Q_EMIT stylesFound(project->styles());
        ++taken;
    }
    return taken;
}

void KPFileCommands::openFilesAtStart(const QStringList &paths, bool firstStart)
{
    // Paths given at start are opened and end the start. Without any, a later start opens the most
    // recent file, and the first start writes the sample project if it is absent and then opens
    // it.
    for (const QString &path : paths)
        openFile(path);
    if (!paths.isEmpty())
        return;
    if (!firstStart) {
        // The most recent file; one that fails leaves the list.
        const QStringList recent = m_recentFiles->paths();
        if (!recent.isEmpty() && !openFile(recent.first()))
            m_recentFiles->remove(recent.first());
        return;
    }
    if (!m_calendar)
        return;
    // The first start opens the sample plan, kept as an ordinary file in the
    // projects folder.
    const QString folder = m_prefs->stringForKey(key("projects path"));
    // The sample is skipped when no projects path is set or its folder cannot be created; a failed
    // write is already alerted by writeProject.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QString path = QDir(folder).filePath(KPSampleProject::fileName());
    if (!QFileInfo::exists(path)) {
        std::unique_ptr<KPProject> sample =
            KPSampleProject::create(*m_calendar, m_prefs, KPSampleProject::defaultStart());
        if (!writeProject(*sample, path))
            return;
    }
    openFile(path);
}

std::unique_ptr<KPProject> KPFileCommands::readProjectFile(const QString &path, QString *error)
{
    KPProjectFile::ReadOptions options;
    options.services = KPProjectServices::defaults();
    options.preferences = m_prefs;
    if (m_calendar)
        options.workingDays = m_calendar->workingDays();
    KPProjectFile::ReadResult result = KPProjectFile::read(path, options);
    if (!result.ok()) {
        qWarning("Cannot open %s: %s", qPrintable(path), qPrintable(result.error));
        *error = result.error.isEmpty() ? tr("The file is not a project.") : result.error;
        return {};
    }
    // Repairs the reader made are logged, not shown to the user.
    for (const QString &repair : std::as_const(result.repairs))
        qInfo("%s: %s", qPrintable(path), qPrintable(repair));
    // A read project still has to pass the password check; a refusal returns null and leaves error
    // untouched.
    if (!askPassword(*result.project))
        return {};
    return std::move(result.project);
}

bool KPFileCommands::askPassword(const KPProject &project)
{
    // A project without a password is accepted without asking.
    if (project.projectPassword().isEmpty())
        return true;
    std::optional<QString> typed;
    if (passwordPrompt) {
        typed = passwordPrompt(project.projectName());
    } else {
        // The password sheet, waited for: the files open one after another.
        QEventLoop loop;
        // A nested event loop waits for the sheet's callback. answered covers a callback that runs
        // before exec, which would otherwise leave the loop waiting with nothing to quit it.
        bool answered = false;
        KPPasswordSheet::ask(m_window.data(), project.projectName(),
                             [&](std::optional<QString> answer) {
                                 typed = std::move(answer);
                                 answered = true;
                                 loop.quit();
                             });
        if (!answered)
            loop.exec();
    }
    // No answer, as from a cancelled sheet, refuses without an alert; only a wrong password is
    // alerted.
    if (!typed)
        return false;
    if (KPProjectFile::passwordAccepted(project, *typed))
        return true;
    if (wrongPasswordAlert)
        wrongPasswordAlert();
    else
        showAlert({tr("Alert"), tr("Wrong password"), {tr("OK")}});
    return false;
}

void KPFileCommands::reportUnreadable(const QString &path, const QString &reason)
{
    const QString name = QFileInfo(path).fileName();
    showAlert({tr("Alert"),
               tr("The file “%1” could not be opened.").arg(name) + u"\n" + reason,
               {tr("OK")}});
}

void KPFileCommands::reportSaveFailure(const QString &path, const QString &reason)
{
    showAlert({tr("Alert"),
               tr("The file “%1” could not be saved.").arg(path) + u"\n" + reason,
               {tr("OK")}});
}

// ---- panels and alerts

QString KPFileCommands::projectsFolder() const
{
    return m_prefs->stringForKey(key("projects path"));
}

namespace {

QString nameFilter(const QStringList &types)
{
    // For example, {"kpp", "xml"} gives "*.kpp *.xml"; no types give an empty filter, which lets
    // the dialog show all files.
    if (types.isEmpty())
        return {};
    QStringList patterns;
    for (const QString &type : types)
        patterns.append(QStringLiteral("*.") + type);
    return patterns.join(u' ');
}

} // namespace

QString KPFileCommands::askSavePanel(const KPPanelRequest &request)
{
    QString path;
    if (savePanel) {
        path = savePanel(request);
    } else {
        QFileDialog dialog(m_window.data(), request.title, request.folder,
                           nameFilter(request.types));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(request.proposedName);
        // A cancelled dialog leaves the path empty, and callers take that as a cancel.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    // The extension only when the name lacks it, in any case.
    if (!path.isEmpty() && !request.types.isEmpty())
        path = KPFileNames::withExtension(path, request.types.first());
    return path;
}

QStringList KPFileCommands::askFilesPanel(const KPPanelRequest &request)
{
    if (filesPanel)
        return filesPanel(request);
    QFileDialog dialog(m_window.data(), request.title, request.folder, nameFilter(request.types));
    // several chooses between picking one existing file and picking many; the result is empty on
    // cancel.
    dialog.setFileMode(request.several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (m_window)
        dialog.setWindowModality(Qt::WindowModal);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

int KPFileCommands::showAlert(const KPAlertText &text)
{
    if (alert)
        return alert(text);
    // The title in the box too: window titles are not shown everywhere.
    QMessageBox box(QMessageBox::Warning, text.title, text.title, QMessageBox::NoButton,
                    m_window.data());
    box.setInformativeText(text.message);
    QList<QPushButton *> buttons;
    for (const QString &title : text.buttons)
        buttons.append(box.addButton(title, QMessageBox::AcceptRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(buttons.first());
    box.exec();
    // Returns the index of the clicked button, 0 for the first. A box closed without any of the
    // added buttons makes indexOf give -1, which becomes 0.
    return std::max<int>(0, int(buttons.indexOf(static_cast<QPushButton *>(box.clickedButton()))));
}

bool KPFileCommands::writeProject(KPProject &project, const QString &path)
{
    // The user's action and link styles from preferences are copied into the project before every
    // write. A failure is logged and alerted, and callers get only false.
    project.setStyles(m_prefs->arrayForKey(key("actions Styles")),
                      m_prefs->arrayForKey(key("links Styles")));
    const KPResult<void> written = KPProjectFile::write(project, path);
    if (!written) {
        qWarning("%s", qPrintable(written.error()));
        reportSaveFailure(path, written.error());
        return false;
    }
    return true;
}

// ---- closing and saving

bool KPFileCommands::closeProject(bool cancellable)
{
    // Returns true when closing is stopped and false when the project closed or there was nothing
    // to close. Answers are 0 to save, 1 not to save and 2 to cancel.
    KPProject *project = m_project;
    if (!project || project == m_projects->fusion())
        return false;
    if (project->mustBeSaved()) {
        int answer = 0;
        const QString title = tr("\"%1\" project must be saved").arg(project->projectName());
        if (saveQuestion) {
            answer = saveQuestion(project->projectName(), cancellable);
        } else if (alert) {
            QStringList buttons{tr("Save"), tr("Don't save")};
            if (cancellable)
                buttons.append(tr("Cancel"));
            answer = alert({title, tr("would you like to save them"), buttons});
        } else {
            QMessageBox box(QMessageBox::Warning, title, tr("would you like to save them"),
                            QMessageBox::NoButton, m_window.data());
            box.setText(title);
            box.setInformativeText(tr("would you like to save them"));
            QPushButton *saveButton = box.addButton(tr("Save"), QMessageBox::AcceptRole);
            QPushButton *dontSave = box.addButton(tr("Don't save"), QMessageBox::DestructiveRole);
            QPushButton *cancel =
                cancellable ? box.addButton(tr("Cancel"), QMessageBox::RejectRole) : nullptr;
            box.setDefaultButton(saveButton);
            box.exec();
            // In the default box, leaving without Save or Don't save gives 2 when a Cancel button
            // exists, and otherwise 1 (don't save).
            answer = box.clickedButton() == saveButton ? 0
                     : box.clickedButton() == dontSave ? 1
                                                       : (cancel ? 2 : 1);
        }
        if (answer == 2)
            return true;
        // A save cancelled or failed keeps the project, and stops a
        // surrounding Close All or quit.
        if (answer == 0 && saveProject(project) != SaveOutcome::Saved)
            return true;
    }
    m_project.clear();
    m_projects->remove(project);
    Q_EMIT projectClosed();
    return false;
}

void KPFileCommands::close()
{
    KPProject *project = m_project;
    if (!project)
        return;
    // The save name is read before closing, since the project may no longer exist afterwards. The
    // path leaves the remembered open paths only when the close went through.
    const QString path = project->saveName();
    if (closeProject(true))
        return;
    if (!path.isEmpty()) {
        m_projectPathsList.removeAll(path);
        rememberOpenPaths();
    }
}

int KPFileCommands::closeAll()
{
    // The fusion project, when present, sits at index 0 and is not closed. Each pass asks for the
    // first project after it to be shown, then closes the current project. Returns 1 as soon as
    // one close is stopped, and the rest stay open.
    const int first = m_projects->fusion() ? 1 : 0;
    while (m_projects->count() > first) {
        Q_EMIT showRequested(first);
        if (closeProject(true))
            return 1;
    }
    return 0;
}

KPFileCommands::SaveOutcome KPFileCommands::save()
{
    return saveProject(m_project);
}

KPFileCommands::SaveOutcome KPFileCommands::saveProject(KPProject *project)
{
    if (!project || project == m_projects->fusion())
        return SaveOutcome::Cancelled;
    // A project without a save name goes through Save As. m_project points at it for that call,
    // because saveAs works on m_project, and is restored afterwards.
    if (project->saveName().isEmpty()) {
        QPointer<KPProject> previous = m_project;
        m_project = project;
        const SaveOutcome outcome = saveAs();
        m_project = previous;
        return outcome;
    }
    if (!writeProject(*project, project->saveName()))
        return SaveOutcome::Failed;
    project->projectHasBeenSaved();
    return SaveOutcome::Saved;
}

KPFileCommands::SaveOutcome KPFileCommands::saveAs()
{
    KPProject *project = m_project;
    if (!project || project == m_projects->fusion())
        return SaveOutcome::Cancelled;
    const QString path = askSavePanel(
        {tr("Save As"), projectsFolder(), project->projectName(), {QStringLiteral("kpp")}, false});
    if (path.isEmpty())
        return SaveOutcome::Cancelled;
    // A failed write keeps the previous path.
    const QString previous = project->saveName();
    // A path already open in another project gives this one its own undo ring before it takes the
    // name.
    if (pathOpenElsewhere(project, path))
        KPProjectCopies::useOwnUndoRing(*project);
    project->setSaveName(path);
    if (!writeProject(*project, path)) {
        project->setSaveName(previous);
        return SaveOutcome::Failed;
    }
    project->resetTemp();
    project->projectHasBeenSaved();
    m_recentFiles->add(path);
    Q_EMIT projectListChanged();
    return SaveOutcome::Saved;
}

void KPFileCommands::saveAll()
{
    KPProject *shown = m_project;
    // The fusion project and locked projects are skipped, and each saved project is shown first.
    // The project shown before is asked for again at the end when it is still in the list.
    for (int i = 0; i < m_projects->count(); ++i) {
        KPProject *project = m_projects->at(i);
        if (project == m_projects->fusion() || project->isLocked())
            continue;
        Q_EMIT showRequested(i);
        // A failure is reported; the others are still saved.
        saveProject(project);
    }
    const int index = m_projects->indexOf(shown);
    if (index >= 0)
        Q_EMIT showRequested(index);
}

// ---- attachments

QStringList KPFileCommands::askAttachments()
{
    return askFilesPanel({tr("Add File"), projectsFolder(), {}, {}, true});
}

KPTask *KPFileCommands::selectedTask() const
{
    // Null without a project or when the selection is not a task.
    if (!m_project)
        return nullptr;
    const KPSelectedObject selected = m_project->selectedObject();
    const auto *task = std::get_if<KPTaskPtr>(&selected);
    return task ? task->get() : nullptr;
}

void KPFileCommands::addFileToProject()
{
    KPProject *project = m_project;
    if (!project || project == m_projects->fusion())
        return;
    const QStringList paths = askAttachments();
    if (paths.isEmpty())
        return;
    // Every chosen file is attached, and the project is then marked modified once for the whole
    // batch.
    for (const QString &path : paths)
        project->addFileToProject(path);
    project->projectHasBeenModified();
    Q_EMIT projectRedrawRequested();
}

void KPFileCommands::removeFileFromProject(int row)
{
    KPProject *project = m_project;
    // A row outside the attached files is ignored without an alert.
    if (!project || row < 0 || row >= project->projectAttachedFiles().size())
        return;
    project->removeFileFromProject(row);
    project->projectHasBeenModified();
    Q_EMIT projectRedrawRequested();
}

void KPFileCommands::openAttachedFile(int row)
{
    if (m_project && row >= 0 && row < m_project->projectAttachedFiles().size())
        openAttachment(m_project->projectAttachedFiles().at(row));
}

void KPFileCommands::addFileToTask()
{
    KPTask *task = selectedTask();
    if (!task)
        return;
    const QStringList paths = askAttachments();
    if (paths.isEmpty())
        return;
    for (const QString &path : paths)
        task->addFileToTask(path);
    // Task attachments also ask the project itself for a chart redraw, as well as emitting
    // projectRedrawRequested.
    m_project->projectHasBeenModified();
    Q_EMIT m_project->chartNeedsRedraw();
    Q_EMIT projectRedrawRequested();
}

void KPFileCommands::removeFileFromTask(int row)
{
    KPTask *task = selectedTask();
    if (!task || row < 0 || row >= task->taskAttachedFiles().size())
        return;
    task->removeFileFromTask(row);
    m_project->projectHasBeenModified();
    Q_EMIT m_project->chartNeedsRedraw();
    Q_EMIT projectRedrawRequested();
}

void KPFileCommands::openTaskAttachedFile(int row)
{
    const KPTask *task = selectedTask();
    if (task && row >= 0 && row < task->taskAttachedFiles().size())
        openAttachment(task->taskAttachedFiles().at(row));
}

void KPFileCommands::openAttachment(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // A missing file is alerted by its full path before any opening. The fileOpener hook replaces
    // the desktop's default application, and a failure is alerted by the file's name only.
    if (!QFileInfo::exists(path)) {
        showAlert({tr("Alert"), tr("The file “%1” cannot be found.").arg(path), {tr("OK")}});
        return;
    }
    const bool opened =
        fileOpener ? fileOpener(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        showAlert({tr("Alert"), tr("No application could open “%1”.").arg(name), {tr("OK")}});
}

// ---- automatic saving

void KPFileCommands::followAutoSavePreference()
{
    // Starts or stops the timer only when its state differs from the preference, so calling this
    // again changes nothing.
    if (!m_prefs->boolForKey(key("auto save")))
        stopAutoSaveTimer();
    else if (!m_timerForAutoSave)
        startAutoSaveTimer();
}

void KPFileCommands::startAutoSaveTimer()
{
    if (m_timerForAutoSave)
        return;
    m_timerForAutoSave = new QTimer(this);
    // Each timeout saves the current project, every five minutes.
    m_timerForAutoSave->setInterval(kAutoSaveInterval);
    connect(m_timerForAutoSave, &QTimer::timeout, this, &KPFileCommands::autoSave);
    m_timerForAutoSave->start();
}

void KPFileCommands::stopAutoSaveTimer()
{
    if (!m_timerForAutoSave)
        return;
    // The timer stops at once and is deleted later; the null pointer marks auto-save as off, which
    // lets startAutoSaveTimer create a new one.
    m_timerForAutoSave->stop();
    m_timerForAutoSave->deleteLater();
    m_timerForAutoSave = nullptr;
}

void KPFileCommands::autoSave()
{
    if (autoSaveHandler) {
        autoSaveHandler();
        return;
    }
    // A project never saved is left alone; a failure's alert is not
    // stacked on another one still showing.
    KPProject *project = m_project;
    if (m_autoSaving || !project || project == m_projects->fusion() ||
        project->saveName().isEmpty())
        return;
    // m_autoSaving stays set while saveProject runs, including any modal failure alert. A tick
    // that arrives during that alert returns early.
    m_autoSaving = true;
    saveProject(project);
    m_autoSaving = false;
}

// The controller's open projects: opening files, the global project,
// closing and saving (the basic commands; the full file commands build on
// these).

#include "app/kpcontroller.h"

#include "app/kpmainwindow.h"
#include "app/kpprojectlist.h"
#include "app/kpsampleproject.h"
#include "app/kpundooffnotice.h"
#include "gantt/kpprojectview.h"
#include "model/kpproject.h"
#include "model/kpprojectfile.h"
#include "model/kpressourceicons.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

namespace {

// Builds a QString from a Latin-1 C string, used for the preference keys below.
QString key(const char *text)
{
    return QString::fromLatin1(text);
}

// Returns the file's canonical path when the file exists. QFileInfo::canonicalFilePath returns an
// empty string for a missing file, so the absolute path is the fallback. This lets two spellings
// of the same file compare equal.
QString canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

} // namespace

// Opens one project file, or brings forward the open project whose save name resolves to the same
// path by selecting its row and switching to it. A fresh read is adopted and its path is stored in
// the open-projects preference. Its icons are restored, the list is reloaded and the new last row
// is shown, and it is merged into the global project. Returns null when reading or the password
// check fails.
KPProject *KPController::openFile(const QString &path)
{
    const QString wanted = canonical(path);
    for (int i = 0; i < m_projectsList.size(); ++i) {
        KPProject *project = m_projectsList.at(i);
        // The global project is skipped, and so is any project that has never been saved, since it
        // has no save name to compare.
        if (project != m_fusion && !project->saveName().isEmpty() &&
            canonical(project->saveName()) == wanted) {
            if (m_mainWindow)
                m_mainWindow->projectList()->selectRow(i);
            switchProject(i);
            return project;
        }
    }

    std::unique_ptr<KPProject> read = readProjectFile(path);
    if (!read)
        return nullptr;
    // The raw pointer is handed over because takeProject parents the project to the controller,
    // which then owns it.
    KPProject *project = read.release();
    // The project keeps the path as given, and its state just read counts as saved.
    project->setSaveName(path);
    project->projectHasBeenSaved();
    takeProject(project);

    // The stored path is the one given, not the canonical one. The preferences are flushed at once
    // so the list survives a crash.
    m_projectPathsList.append(path);
    m_prefs->setObject(key("KPOpenProjects"), m_projectPathsList);
    m_prefs->synchronize();

    KPRessourceIcons::restoreIcons(project->ressources().ressourcesTree(), &m_icons);
    reloadProjectList();
    // takeProject appended the project at the end, so the last row is the one just opened.
    showLastProject();

    // The first undo snapshot; the project is as it was read.
    project->projectHasBeenModified();
    // Marking it saved again right after the snapshot keeps a freshly opened project from asking
    // to be saved.
    project->projectHasBeenSaved();

    // A blank currency symbol takes the user's; the project then needs saving.
    const QString symbol = project->currencySymbol();
    // A null symbol is left alone. Only an empty one or a single space takes the user's symbol: ""
    // or " " are replaced, QString() is kept.
    if (!symbol.isNull() && (symbol.isEmpty() || symbol == u" ")) {
        updateCurrentFormatter();
        project->setCurrencySymbol(m_prefs->stringForKey(key("currency symbol")));
        project->projectHasBeenModified();
        // The list is reloaded again so it reflects the change just made to the project.
        reloadProjectList();
    }
    reloadFusion(project);
    mergeStylesForProject(project->styles());
    return project;
}

// Reads a project with the default services, the preferences and, when a ruler exists, its working
// days. A failed read is logged and gives null. Each repair the reader made is logged on its own
// line. A protected project is returned only if askPassword accepts it.
std::unique_ptr<KPProject> KPController::readProjectFile(const QString &path)
{
    KPProjectFile::ReadOptions options;
    options.services = KPProjectServices::defaults();
    options.preferences = m_prefs.get();
    if (m_rulerView)
        options.workingDays = m_rulerView->workingDays();
    KPProjectFile::ReadResult result = KPProjectFile::read(path, options);
    if (!result.ok()) {
        qWarning("Cannot open %s: %s", qPrintable(path), qPrintable(result.error));
        return {};
    }
    for (const QString &repair : std::as_const(result.repairs))
        qInfo("%s: %s", qPrintable(path), qPrintable(repair));
    if (!askPassword(*result.project))
        return {};
    // The project must be moved out of the local result, since unique_ptr cannot be copied.
    return std::move(result.project);
}

// Returns true at once for a project with no password. Otherwise it asks through the
// passwordPrompt hook when that is set, or else through a modal password dialog. A cancelled
// prompt gives no value and returns false without any alert. A wrong entry shows
// wrongPasswordAlert, or a warning box, and returns false.
bool KPController::askPassword(const KPProject &project)
{
    if (project.projectPassword().isEmpty())
        return true;
    std::optional<QString> typed;
    if (passwordPrompt) {
        typed = passwordPrompt(project.projectName());
    } else {
        QInputDialog dialog(m_mainWindow.get());
        dialog.setWindowTitle(tr("Password"));
        dialog.setLabelText(
            tr("The project \"%1\" is protected by a password.").arg(project.projectName()));
        dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setOkButtonText(tr("OK"));
        dialog.setCancelButtonText(tr("Cancel"));
        // An empty entry cannot be confirmed.
        connect(&dialog, &QInputDialog::textValueChanged, &dialog, [&dialog](const QString &text) {
            // QInputDialog does not expose its button box, so it is looked up among the dialog's
            // children.
            if (auto *box = dialog.findChild<QDialogButtonBox *>())
                box->button(QDialogButtonBox::Ok)->setEnabled(!text.isEmpty());
        });
        dialog.open();
        // Emitting the signal by hand with an empty text disables OK before the modal loop starts,
        // because no text has been typed yet.
        Q_EMIT dialog.textValueChanged(QString());
        if (dialog.exec() == QDialog::Accepted)
            typed = dialog.textValue();
    }
    if (!typed)
        return false;
    if (KPProjectFile::passwordAccepted(project, *typed))
        return true;
    if (wrongPasswordAlert) {
        wrongPasswordAlert();
    } else {
        QMessageBox box(QMessageBox::Warning, tr("Alert"), tr("Wrong password"), QMessageBox::Ok,
                        m_mainWindow.get());
        box.exec();
    }
    return false;
}

// Adopts a project. It is parented to the controller, refreshes the global project on each change,
// gets a formatter built from m_currentFormatter and is appended to the list. projectsListChanged
// announces the new entry.
void KPController::takeProject(KPProject *project)
{
    project->setParent(this);
    // The global project follows every change.
    connect(project, &KPProject::projectModified, project, [this, project] {
        if (m_fusion && m_projectsList.contains(project)) {
            reloadFusion(project);
            // The chart is redrawn only while the global project is the one shown.
            if (m_openedProject == m_fusion && m_mainWindow)
                m_mainWindow->projectView()->refreshView();
        }
    });
    KPUndoOffNotice::watch(project, m_mainWindow.get());
    project->setFormatter(std::make_shared<KPCurrencyFormatter>(m_currentFormatter));
    m_projectsList.append(project);
    Q_EMIT projectsListChanged();
}

// Shows the last row, where takeProject puts each new project. With an empty list, last is -1,
// which switchProject treats as no project.
void KPController::showLastProject()
{
    const int last = int(m_projectsList.size()) - 1;
    if (m_mainWindow)
        m_mainWindow->projectList()->selectRow(last);
    switchProject(last);
    noProjectOpenDo();
}

// Adopts a project built in memory: no file is read and no password is asked. A null argument is
// returned as is.
KPProject *KPController::addProject(KPProject *project)
{
    if (!project)
        return nullptr;
    takeProject(project);
    reloadProjectList();
    showLastProject();
    reloadFusion(project);
    mergeStylesForProject(project->styles());
    return project;
}

// Opens every file chosen in the dialog, or through the openPanel hook when that is set. A file
// that fails to read is skipped. The list is reloaded and the last project shown only once, and
// only if at least one file opened.
void KPController::open()
{
    const QStringList paths =
        openPanel ? openPanel()
                  : QFileDialog::getOpenFileNames(m_mainWindow.get(), tr("Open"),
                                                  m_prefs->stringForKey(key("projects path")),
                                                  tr("Keplan Project files (*.kpp)"));
    bool any = false;
    for (const QString &path : paths) {
        std::unique_ptr<KPProject> read = readProjectFile(path);
        if (!read)
            continue;
        KPProject *project = read.release();
        project->setSaveName(path);
        project->projectHasBeenSaved();
        takeProject(project);
        KPRessourceIcons::restoreIcons(project->ressources().ressourcesTree(), &m_icons);
        project->projectHasBeenModified();
        project->projectHasBeenSaved();
        reloadFusion(project);
        mergeStylesForProject(project->styles());
        any = true;
    }
    if (!any)
        return;
    reloadProjectList();
    showLastProject();
}

// Opens the files named at start and logs each one that fails. When none are named and this is the
// first launch, the sample plan is opened. An empty projects-folder preference, or a folder that
// cannot be created, stops here without a sample.
void KPController::openFilesAtStart(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!openFile(path))
            qWarning("%s", qPrintable(tr("Could not open %1").arg(path)));
    }
    if (!paths.isEmpty() || !m_firstTimeLaunch)
        return;
    // The first start opens the sample plan, kept as an ordinary file in the
    // projects folder.
    const QString folder = m_prefs->stringForKey(key("projects path"));
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QString path = QDir(folder).filePath(KPSampleProject::fileName());
    // An existing sample file is opened as it is and never rewritten, so changes made to it are
    // kept.
    if (!QFileInfo::exists(path)) {
        std::unique_ptr<KPProject> sample =
            KPSampleProject::create(*m_rulerView, m_prefs.get(), KPSampleProject::defaultStart());
        // If the sample cannot be written, nothing is opened.
        if (!writeProject(*sample, path))
            return;
    }
    openFile(path);
}

// Copies the action and link styles from the preferences into the project before writing, so the
// file carries them. A failed write is logged and returns false.
bool KPController::writeProject(KPProject &project, const QString &path)
{
    project.setStyles(m_prefs->arrayForKey(key("actions Styles")),
                      m_prefs->arrayForKey(key("links Styles")));
    const FileResult written = KPProjectFile::write(project, path);
    if (!written) {
        qWarning("%s", qPrintable(written.errorString()));
        return false;
    }
    return true;
}

// ---- the global project

void KPController::buildGlobalProject()
{
    // Built once; later calls return at once.
    if (m_fusion)
        return;
    // It holds other projects' objects and is never saved: no snapshots.
    KPProjectServices services = KPProjectServices::defaults();
    services.snapshotWriter.reset();
    m_fusion = new KPProject(tr("All"), services, this);
    m_fusion->setColor(KPColor{1.0, 0.5, 0.0, 1.0});
    if (m_rulerView) {
        m_fusion->setBeginDate(m_rulerView->rulerViewBeginDate());
        m_fusion->setEndDate(m_rulerView->rulerViewEndDate());
    }
    m_fusion->setLocked(true);
    // Marked saved so the global project never counts as needing saving.
    m_fusion->projectHasBeenSaved();
    // Prepending makes the global project row 0 and shifts every open project down by one.
    // closeAll relies on this by starting at index 1.
    m_projectsList.prepend(m_fusion);
    for (KPProject *project : std::as_const(m_projectsList)) {
        if (project != m_fusion)
            reloadFusion(project);
    }
    reloadProjectList();
    if (m_mainWindow)
        m_mainWindow->projectList()->selectRow(0);
    switchProject(0);
}

// Takes a project's resource root, tasks and dependencies out of the global project, matching them
// by pointer. It does nothing without a global project, for a null project or for the global
// project itself.
void KPController::removeFromFusion(KPProject *project)
{
    if (!m_fusion || !project || project == m_fusion)
        return;
    KPRessourceList &childs = m_fusion->ressources().rootChilds();
    childs.removeAll(project->ressources().root());
    // By identity, in one pass over each list: the global project may hold
    // many thousand tasks.
    QSet<const KPTask *> tasks;
    // With a set, each test costs constant time. For example, removing 200 tasks from 5000 costs
    // about 5200 lookups instead of about a million comparisons.
    for (const KPTaskPtr &task : project->projectTasks())
        tasks.insert(task.get());
    KPTaskList keptTasks;
    for (const KPTaskPtr &task : m_fusion->projectTasks()) {
        if (!tasks.contains(task.get()))
            keptTasks.append(task);
    }
    m_fusion->setProjectTasks(keptTasks);
    QSet<const KPDependency *> links;
    for (const KPDependencyPtr &link : project->projectDependencies())
        links.insert(link.get());
    KPDependencyList keptLinks;
    for (const KPDependencyPtr &link : m_fusion->projectDependencies()) {
        if (!links.contains(link.get()))
            keptLinks.append(link);
    }
    m_fusion->setProjectDependencies(keptLinks);
}

// Replaces a project's share of the global project. Removing it first keeps its tasks from
// appearing twice, since this runs after every change. The project's resource root, tasks and
// dependencies are then appended.
void KPController::reloadFusion(KPProject *project)
{
    if (!m_fusion || !project || project == m_fusion)
        return;
    removeFromFusion(project);
    if (const KPRessourceRecordPtr root = project->ressources().root())
        m_fusion->ressources().rootChilds().append(root);
    m_fusion->setProjectTasks(m_fusion->projectTasks() + project->projectTasks());
    m_fusion->setProjectDependencies(m_fusion->projectDependencies() +
                                     project->projectDependencies());
    const CalendarDate begin = project->projectBeginDate();
    const CalendarDate end = project->projectEndDate();
    // The global dates only widen and never shrink, even when a project is later removed. For
    // example, a global span of 1 March to 30 June and a project of 15 February to 10 May give 15
    // February to 30 June.
    if (begin.isValid() &&
        (!m_fusion->projectBeginDate().isValid() || begin < m_fusion->projectBeginDate()))
        m_fusion->setBeginDate(begin);
    if (end.isValid() &&
        (!m_fusion->projectEndDate().isValid() || end > m_fusion->projectEndDate()))
        m_fusion->setEndDate(end);
    // Its dates are the only thing it changes of its own.
    m_fusion->projectHasBeenSaved();
}

// ---- closing and saving

bool KPController::closeProject(bool cancellable)
{
    // Closes the shown project but never the global one. Returns true only when the user cancels.
    // It returns false otherwise, including when no closable project is shown.
    KPProject *project = m_openedProject;
    if (!project || project == m_fusion)
        return false;
    if (project->mustBeSaved()) {
        // The answers are 0 to save, 1 not to save and 2 to cancel. Closing the box without a
        // button counts as Cancel when Cancel is offered, else as Don't save.
        int answer = 0;
        if (saveQuestion) {
            answer = saveQuestion(project->projectName(), cancellable);
        } else {
            QMessageBox box(QMessageBox::Warning,
                            tr("\"%1\" project must be saved").arg(project->projectName()),
                            tr("would you like to save them"), QMessageBox::NoButton,
                            m_mainWindow.get());
            box.setText(tr("\"%1\" project must be saved").arg(project->projectName()));
            box.setInformativeText(tr("would you like to save them"));
            QPushButton *saveButton = box.addButton(tr("Save"), QMessageBox::AcceptRole);
            QPushButton *dontSave = box.addButton(tr("Don't save"), QMessageBox::DestructiveRole);
            QPushButton *cancel =
                cancellable ? box.addButton(tr("Cancel"), QMessageBox::RejectRole) : nullptr;
            box.setDefaultButton(saveButton);
            box.exec();
            answer = box.clickedButton() == saveButton ? 0
                     : box.clickedButton() == dontSave ? 1
                                                       : (cancel ? 2 : 1);
        }
        if (answer == 2)
            return true;
        // save() turns to Save As when the project has no path.
        if (answer == 0)
            save();
    }
    removeFromFusion(project);
    m_projectsList.removeAll(project);
    if (m_openedProject == project)
        setOpenedProject(nullptr);
    // deleteLater postpones the deletion, so code still running for this project ends first. The
    // project is already out of the list and out of the global project.
    project->deleteLater();
    Q_EMIT projectsListChanged();
    reloadProjectList();
    // An index of -1 falls back to the first remaining row, which is the global project when it
    // exists.
    switchProject(-1);
    noProjectOpenDo();
    return false;
}

// Closes the shown project and, unless the user cancels, drops its path from the stored
// open-projects list. The path is read first because the project is scheduled for deletion once
// closed.
void KPController::close()
{
    KPProject *project = m_openedProject;
    if (!project)
        return;
    const QString path = project->saveName();
    if (closeProject(true))
        return;
    if (!path.isEmpty()) {
        m_projectPathsList.removeAll(path);
        m_prefs->setObject(key("KPOpenProjects"), m_projectPathsList);
        m_prefs->synchronize();
    }
}

// Repeatedly switches to the first row after the global project and closes it, until only the
// global project is left. Returns 1 if the user cancels, leaving the remaining projects open, and
// 0 otherwise.
int KPController::closeAll()
{
    const int first = m_fusion ? 1 : 0;
    while (m_projectsList.size() > first) {
        if (m_mainWindow)
            m_mainWindow->projectList()->selectRow(first);
        switchProject(first);
        if (closeProject(true))
            return 1;
    }
    return 0;
}

// Writes the shown project to its save name, or goes to Save As when it has none. Only a
// successful write marks the project saved.
void KPController::save()
{
    KPProject *project = m_openedProject;
    if (!project || project == m_fusion)
        return;
    if (project->saveName().isEmpty()) {
        saveAs();
        return;
    }
    if (writeProject(*project, project->saveName()))
        project->projectHasBeenSaved();
}

// Asks for a path, starting in the projects folder under the project's name. A cancelled dialog
// changes nothing. The extension is added when missing, so "plan" becomes "plan.kpp". The result
// becomes the save name and the project is saved.
void KPController::saveAs()
{
    KPProject *project = m_openedProject;
    if (!project || project == m_fusion)
        return;
    QString path = QFileDialog::getSaveFileName(
        m_mainWindow.get(), tr("Save As"),
        QDir(m_prefs->stringForKey(key("projects path"))).filePath(project->projectName()),
        tr("Keplan Project files (*.kpp)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".kpp")))
        path += QStringLiteral(".kpp");
    project->setSaveName(path);
    project->resetTemp();
    save();
    reloadProjectList();
}

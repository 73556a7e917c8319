// The controller's open projects: opening files, the global project,
// closing and saving (the basic commands; the full file commands build on
// these).

#include "app/kpcontroller.h"

#include "app/kpmainwindow.h"
#include "app/kpprojectlist.h"
#include "app/kpsampleproject.h"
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

namespace {

QString key(const char *text)
{
    return QString::fromLatin1(text);
}

QString canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

} // namespace

KPProject *KPController::openFile(const QString &path)
{
    const QString wanted = canonical(path);
    for (int i = 0; i < m_openProjects->count(); ++i) {
        KPProject *project = m_openProjects->at(i);
        if (project != fusion() && !project->saveName().isEmpty() &&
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
    KPProject *project = read.release();
    project->setSaveName(path);
    project->projectHasBeenSaved();
    takeProject(project);

    m_projectPathsList.append(path);
    m_prefs->setObject(key("KPOpenProjects"), m_projectPathsList);
    m_prefs->synchronize();

    KPRessourceIcons::restoreIcons(project->ressources().ressourcesTree(), &m_icons);
    reloadProjectList();
    showLastProject();

    // The first undo snapshot; the project is as it was read.
    project->projectHasBeenModified();
    project->projectHasBeenSaved();

    // A blank currency symbol takes the user's; the project then needs saving.
    const QString symbol = project->currencySymbol();
    if (!symbol.isNull() && (symbol.isEmpty() || symbol == u" ")) {
        updateCurrentFormatter();
        project->setCurrencySymbol(m_prefs->stringForKey(key("currency symbol")));
        project->projectHasBeenModified();
        reloadProjectList();
    }
    m_openProjects->reloadFusion(project);
    mergeStylesForProject(project->styles());
    return project;
}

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
    return std::move(result.project);
}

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
            if (auto *box = dialog.findChild<QDialogButtonBox *>())
                box->button(QDialogButtonBox::Ok)->setEnabled(!text.isEmpty());
        });
        dialog.open();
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

void KPController::takeProject(KPProject *project)
{
    project->setFormatter(std::make_shared<KPCurrencyFormatter>(m_currentFormatter));
    m_openProjects->add(project);
}

void KPController::showLastProject()
{
    const int last = int(m_openProjects->count()) - 1;
    if (m_mainWindow)
        m_mainWindow->projectList()->selectRow(last);
    switchProject(last);
    noProjectOpenDo();
}

KPProject *KPController::addProject(KPProject *project)
{
    if (!project)
        return nullptr;
    takeProject(project);
    reloadProjectList();
    showLastProject();
    m_openProjects->reloadFusion(project);
    mergeStylesForProject(project->styles());
    return project;
}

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
        m_openProjects->reloadFusion(project);
        mergeStylesForProject(project->styles());
        any = true;
    }
    if (!any)
        return;
    reloadProjectList();
    showLastProject();
}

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
    if (!QFileInfo::exists(path)) {
        std::unique_ptr<KPProject> sample =
            KPSampleProject::create(*m_rulerView, m_prefs.get(), KPSampleProject::defaultStart());
        if (!writeProject(*sample, path))
            return;
    }
    openFile(path);
}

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
    if (fusion())
        return;
    m_openProjects->buildGlobalProject(
        KPProjectServices::defaults(),
        m_rulerView ? m_rulerView->rulerViewBeginDate() : CalendarDate(),
        m_rulerView ? m_rulerView->rulerViewEndDate() : CalendarDate());
    reloadProjectList();
    if (m_mainWindow)
        m_mainWindow->projectList()->selectRow(0);
    switchProject(0);
}

// ---- closing and saving

bool KPController::closeProject(bool cancellable)
{
    KPProject *project = m_openedProject;
    if (!project || project == fusion())
        return false;
    if (project->mustBeSaved()) {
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
        if (answer == 0)
            save();
    }
    if (m_openedProject == project)
        setOpenedProject(nullptr);
    m_openProjects->remove(project);
    reloadProjectList();
    switchProject(-1);
    noProjectOpenDo();
    return false;
}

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

int KPController::closeAll()
{
    const int first = fusion() ? 1 : 0;
    while (m_openProjects->count() > first) {
        if (m_mainWindow)
            m_mainWindow->projectList()->selectRow(first);
        switchProject(first);
        if (closeProject(true))
            return 1;
    }
    return 0;
}

void KPController::save()
{
    KPProject *project = m_openedProject;
    if (!project || project == fusion())
        return;
    if (project->saveName().isEmpty()) {
        saveAs();
        return;
    }
    if (writeProject(*project, project->saveName()))
        project->projectHasBeenSaved();
}

void KPController::saveAs()
{
    KPProject *project = m_openedProject;
    if (!project || project == fusion())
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

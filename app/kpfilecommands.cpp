#include "app/kpfilecommands.h"

#include "app/kpopenprojects.h"
#include "app/kpsampleproject.h"
#include "model/kpproject.h"
#include "model/kpprojectfile.h"
#include "model/kpressourceicons.h"
#include "platform/kpcurrencyformatter.h"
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
#include <QTimer>

namespace {

constexpr int kAutoSaveInterval = 300 * 1000;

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

KPFileCommands::KPFileCommands(Preferences *prefs, KPOpenProjects *projects,
                               const KPIconProvider *icons, const KPCurrencyFormatter *formatter,
                               QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_projects(projects)
    , m_icons(icons)
    , m_formatter(formatter)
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
    m_prefs->setObject(key("KPOpenProjects"), m_projectPathsList);
    m_prefs->synchronize();
}

void KPFileCommands::takeProject(KPProject *project, const QString &path)
{
    project->setSaveName(path);
    project->projectHasBeenSaved();
    project->setFormatter(std::make_shared<KPCurrencyFormatter>(*m_formatter));
    m_projects->add(project);
    KPRessourceIcons::restoreIcons(project->ressources().ressourcesTree(), m_icons);
    // The first undo snapshot; the project is as it was read.
    project->projectHasBeenModified();
    project->projectHasBeenSaved();
}

KPProject *KPFileCommands::openFile(const QString &path)
{
    const QString wanted = canonical(path);
    for (int i = 0; i < m_projects->count(); ++i) {
        KPProject *project = m_projects->at(i);
        if (project != m_projects->fusion() && !project->saveName().isEmpty() &&
            canonical(project->saveName()) == wanted) {
            Q_EMIT showRequested(i);
            return project;
        }
    }

    std::unique_ptr<KPProject> read = readProjectFile(path);
    if (!read)
        return nullptr;
    KPProject *project = read.release();
    takeProject(project, path);
    m_projectPathsList.append(path);
    rememberOpenPaths();

    // A blank currency symbol takes the user's; the project then needs saving.
    const QString symbol = project->currencySymbol();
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
    const QStringList paths =
        openPanel ? openPanel()
                  : QFileDialog::getOpenFileNames(m_window.data(), tr("Open"),
                                                  m_prefs->stringForKey(key("projects path")),
                                                  tr("Keplan Project files (*.kpp)"));
    bool any = false;
    for (const QString &path : paths) {
        std::unique_ptr<KPProject> read = readProjectFile(path);
        if (!read)
            continue;
        KPProject *project = read.release();
        takeProject(project, path);
        m_projects->reloadFusion(project);
        Q_EMIT stylesFound(project->styles());
        any = true;
    }
    if (any)
        Q_EMIT projectsOpened();
}

void KPFileCommands::openFilesAtStart(const QStringList &paths, bool firstStart)
{
    for (const QString &path : paths) {
        if (!openFile(path))
            qWarning("%s", qPrintable(tr("Could not open %1").arg(path)));
    }
    if (!paths.isEmpty() || !firstStart || !m_calendar)
        return;
    // The first start opens the sample plan, kept as an ordinary file in the
    // projects folder.
    const QString folder = m_prefs->stringForKey(key("projects path"));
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

std::unique_ptr<KPProject> KPFileCommands::readProjectFile(const QString &path)
{
    KPProjectFile::ReadOptions options;
    options.services = KPProjectServices::defaults();
    options.preferences = m_prefs;
    if (m_calendar)
        options.workingDays = m_calendar->workingDays();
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

bool KPFileCommands::askPassword(const KPProject &project)
{
    if (project.projectPassword().isEmpty())
        return true;
    std::optional<QString> typed;
    if (passwordPrompt) {
        typed = passwordPrompt(project.projectName());
    } else {
        QInputDialog dialog(m_window.data());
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
                        m_window.data());
        box.exec();
    }
    return false;
}

bool KPFileCommands::writeProject(KPProject &project, const QString &path)
{
    project.setStyles(m_prefs->arrayForKey(key("actions Styles")),
                      m_prefs->arrayForKey(key("links Styles")));
    const KPResult<void> written = KPProjectFile::write(project, path);
    if (!written) {
        qWarning("%s", qPrintable(written.error()));
        return false;
    }
    return true;
}

// ---- closing and saving

bool KPFileCommands::closeProject(bool cancellable)
{
    KPProject *project = m_project;
    if (!project || project == m_projects->fusion())
        return false;
    if (project->mustBeSaved()) {
        int answer = 0;
        if (saveQuestion) {
            answer = saveQuestion(project->projectName(), cancellable);
        } else {
            QMessageBox box(QMessageBox::Warning,
                            tr("\"%1\" project must be saved").arg(project->projectName()),
                            tr("would you like to save them"), QMessageBox::NoButton,
                            m_window.data());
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
    const int first = m_projects->fusion() ? 1 : 0;
    while (m_projects->count() > first) {
        Q_EMIT showRequested(first);
        if (closeProject(true))
            return 1;
    }
    return 0;
}

void KPFileCommands::save()
{
    KPProject *project = m_project;
    if (!project || project == m_projects->fusion())
        return;
    if (project->saveName().isEmpty()) {
        saveAs();
        return;
    }
    if (writeProject(*project, project->saveName()))
        project->projectHasBeenSaved();
}

void KPFileCommands::saveAs()
{
    KPProject *project = m_project;
    if (!project || project == m_projects->fusion())
        return;
    QString path = QFileDialog::getSaveFileName(
        m_window.data(), tr("Save As"),
        QDir(m_prefs->stringForKey(key("projects path"))).filePath(project->projectName()),
        tr("Keplan Project files (*.kpp)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".kpp")))
        path += QStringLiteral(".kpp");
    project->setSaveName(path);
    project->resetTemp();
    save();
    Q_EMIT projectListChanged();
}

// ---- automatic saving

void KPFileCommands::followAutoSavePreference()
{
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
    m_timerForAutoSave->setInterval(kAutoSaveInterval);
    connect(m_timerForAutoSave, &QTimer::timeout, this, &KPFileCommands::autoSave);
    m_timerForAutoSave->start();
}

void KPFileCommands::stopAutoSaveTimer()
{
    if (!m_timerForAutoSave)
        return;
    m_timerForAutoSave->stop();
    m_timerForAutoSave->deleteLater();
    m_timerForAutoSave = nullptr;
}

void KPFileCommands::autoSave()
{
    if (autoSaveHandler)
        autoSaveHandler();
}

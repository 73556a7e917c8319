/*
 * Runs File > Import and File > Export. An import asks for one file of the chosen kind, reads it
 * with importProjectFile and hands the new project out through projectImported. The legacy kinds
 * instead go through importclass, whose converted files are opened by the file commands. An export
 * asks for a destination through the file commands' save panel and writes either the project set
 * with setProject or the resource library, using the options the chosen kind needs. Every failure
 * becomes an alert shown through the file commands.
 */
#include "app/kpexchangecommands.h"

#include "app/kpfilecommands.h"
#include "exchange/exportfile.h"
#include "exchange/gui/icaltask.h"
#include "exchange/importprojectfile.h"
#include "exchange/legacyimport.h"
#include "model/kpproject.h"
#include "model/kpressourcestree.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString folderOrHome(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    // Falls back to the home folder when the platform gives no such location or the location is
    // not an existing folder.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

} // namespace

KPExchangeCommands::KPExchangeCommands(KPFileCommands *files, Preferences *prefs,
                                       KPRessourcesTree *library, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_prefs(prefs)
    , m_library(library)
{
}

QString KPExchangeCommands::desktopFolder()
{
    return folderOrHome(QStandardPaths::DesktopLocation);
}

QString KPExchangeCommands::documentsFolder()
{
    return folderOrHome(QStandardPaths::DocumentsLocation);
}

// ---- imports

void KPExchangeCommands::importFile(Import kind)
{
    KPPanelRequest request;
    request.title = tr("Import");
    switch (kind) {
    // The two Microsoft Project formats start in the projects folder; the legacy formats start in
    // the home folder.
    case Import::Mspdi:
        request.types = {QStringLiteral("xml")};
        request.folder = m_files->projectsFolder();
        break;
    case Import::Mpx:
        request.types = {QStringLiteral("mpx")};
        request.folder = m_files->projectsFolder();
        break;
    case Import::LegacyKpm:
        request.types = {QStringLiteral("kpm")};
        request.folder = QDir::homePath();
        break;
    case Import::LegacyHpf:
        request.types = {QStringLiteral("hpf")};
        request.folder = QDir::homePath();
        break;
    }
    // An empty list means the panel was cancelled; when several files are chosen, only the first
    // is used.
    const QStringList chosen = m_files->askFilesPanel(request);
    if (chosen.isEmpty())
        return;
    // The first file only.
    const QString path = chosen.first();
    // The legacy kinds produce no project here: importLegacy converts the file and opens what it
    // wrote.
    if (kind == Import::LegacyKpm || kind == Import::LegacyHpf) {
        importLegacy(path);
        return;
    }
    KPImportContext context;
    context.preferences = m_prefs;
    context.calendar = m_calendar;
    // Imported amounts take the user's currency symbol preference.
    context.currencySymbol = m_prefs->stringForKey(QStringLiteral("currency symbol"));
    KPResult<KPImportedProject> imported = importProjectFile(path, context);
    if (!imported.ok()) {
        reportImportFailure(path, imported.error());
        return;
    }
    const std::optional<KPImportMessage> message = importSuccessMessage(imported.value());
    KPProject *project = imported.value().project.release();
    // The released project goes out through the signal. The success message, computed from the
    // result before the release, is shown only for the Microsoft Project XML kind.
    Q_EMIT projectImported(project, kind == Import::Mspdi);
    if (kind == Import::Mspdi && message)
        m_files->showAlert({message->title, message->message, {tr("OK")}});
}

void KPExchangeCommands::importLegacy(const QString &path)
{
    KPImportContext context;
    context.preferences = m_prefs;
    context.calendar = m_calendar;
    importclass importer(context);
    importclass::Result result = importer.import(path);
    // An empty result counts as a failure here only when the importer reports none; when it
    // reports an error, that error is alerted after the loop instead.
    if (result.projects.empty() && result.ok()) {
        reportImportFailure(path, tr("The file holds no project."));
        return;
    }
    // Those written open, even when a later one could not be written.
    for (const importclass::Converted &converted : result.projects) {
        // Each converted project's warnings are alerted one by one, and a project with an empty
        // path is not opened.
        for (const QString &warning : converted.warnings)
            m_files->showAlert({tr("Alert"), warning, {tr("OK")}});
        if (!converted.path.isEmpty())
            m_files->openFile(converted.path);
    }
    if (!result.ok())
        reportImportFailure(path, result.error);
}

void KPExchangeCommands::reportImportFailure(const QString &path, const QString &reason)
{
    m_files->showAlert(
        {tr("Alert"),
         tr("“%1” could not be imported.").arg(QFileInfo(path).fileName()) + u"\n" + reason,
         {tr("OK")}});
}

// ---- exports

void KPExchangeCommands::exportFile(Export kind)
{
    KPProject *project = m_project;
    // Only the resource export works without a project, because it writes the library.
    if (!project && kind != Export::Ressources)
        return;
    KPPanelRequest request;
    KPExportOptions options;
    switch (kind) {
    case Export::IcalAllTasks:
    case Export::IcalRessource:
        request = {tr("Export to iCal"),
                   desktopFolder(),
                   project->projectName(),
                   {QStringLiteral("ics")},
                   false};
        if (kind == Export::IcalRessource) {
            // A missing hook counts as no row chosen. An empty name ends the export before any
            // panel is shown; otherwise the resource's name becomes the proposed file name.
            options.ressourceName = selectedRessourceName ? selectedRessourceName() : QString();
            if (options.ressourceName.isEmpty())
                return;
            request.proposedName = options.ressourceName;
        }
        break;
    case Export::Text:
        request = {
            tr("Export to text file"), documentsFolder(), {}, {QStringLiteral("txt")}, false};
        options.dateFormat = m_prefs->stringForKey(QStringLiteral("user default date format"));
        break;
    case Export::OwnXml:
    case Export::Mspdi:
        request = {tr("Export to XML file"), documentsFolder(), {}, {QStringLiteral("xml")}, false};
        // Both XML kinds share one panel, and ownXml chooses the writer's format. The calendar's
        // active and closed days are passed only when a calendar was set.
        options.ownXml = kind == Export::OwnXml;
        if (m_calendar) {
            options.mspdi.activeDays = m_calendar->activeDays();
            options.mspdi.closedDays = m_calendar->closedDays();
        }
        break;
    case Export::Ressources:
        request = {
            tr("Export resources"), m_files->projectsFolder(), {}, {QStringLiteral("kpr")}, false};
        break;
    }
    const QString path = m_files->askSavePanel(request);
    if (path.isEmpty())
        return;
    // The resource export writes m_library; every other kind writes the project with the options
    // filled in above.
    const KPResult<void> written = kind == Export::Ressources
                                       ? exportRessources(*m_library, path)
                                       : exportProjectFile(*project, path, options);
    if (!written)
        reportExportFailure(written.error());
}

void KPExchangeCommands::exportTaskToCalendar()
{
    KPProject *project = m_project;
    if (!project)
        return;
    const KPSelectedObject selected = project->selectedObject();
    const auto *task = std::get_if<KPTaskPtr>(&selected);
    // Both a task alternative and a non-null task pointer are required.
    if (!task || !*task)
        return;
    const KPResult<void> sent = KPIcalTask::exportTaskToIcal(**task);
    if (!sent)
        reportExportFailure(sent.error());
}

void KPExchangeCommands::reportExportFailure(const QString &reason)
{
    m_files->showAlert({tr("Unable to export"),
                        tr("The file could not be created.") + u"\n" + reason,
                        {tr("OK, too bad")}});
}

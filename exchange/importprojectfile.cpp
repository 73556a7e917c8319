/*
 * Picks an importer by the file name's ending, ignoring case, and turns the counts of an import
 * into a one-line summary or, for .xml imports only, an alert.
 */
#include "exchange/importprojectfile.h"

#include "exchange/mpximporter.h"
#include "exchange/mspdiimporter.h"
#include "model/kpproject.h"

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("KPController", text);
}

} // namespace

KPResult<KPImportedProject> importProjectFile(const QString &path, const KPImportContext &context)
{
    // Matched on the whole ending, so "plan.XML" qualifies, while a name merely ending in "xml"
    // without the dot falls through to the failure.
    if (path.endsWith(u".xml", Qt::CaseInsensitive))
        return MspdiImporter(context).importFile(path);
    if (path.endsWith(u".mpx", Qt::CaseInsensitive))
        return MpxImporter(context).importFile(path);
    return KPFailure{tr("\"%1\" is neither a Microsoft Project XML file (.xml) nor an MPX "
                        "file (.mpx).")
                         .arg(path)};
}

QString importSummary(const KPImportedProject &imported)
{
    QString line = tr("%1 tasks, %2 resources and %3 links imported")
                       .arg(imported.tasksImported)
                       .arg(imported.ressourcesImported)
                       .arg(imported.linksImported);
    // The skipped-rows clause appears only when at least one row was left out, giving for example
    // "12 tasks, 3 resources and 5 links imported; 2 summary rows ... left out".
    if (imported.summaryRowsSkipped > 0)
        line += u"; " + tr("%1 summary rows (project summary, summary tasks, blank resource) "
                           "left out")
                            .arg(imported.summaryRowsSkipped);
    return line;
}

std::optional<KPImportMessage> importSuccessMessage(const KPImportedProject &imported)
{
    // No alert for MPX imports, or when the result holds no project, because the message reads the
    // project's name.
    if (imported.format != KPImportFormat::MSProjectXML || !imported.project)
        return std::nullopt;
    KPImportMessage alert;
    alert.title = tr("Project succesfully imported !");
    alert.message =
        QStringLiteral("%1 : %2\n").arg(tr("Project name"), imported.project->projectName()) +
        QStringLiteral("- %1 %2\n").arg(imported.tasksImported).arg(tr("tasks imported")) +
        QStringLiteral("- %1 %2\n").arg(imported.ressourcesImported).arg(tr("resources imported")) +
        u'\n' + tr("Tasks' groups are not imported !") + u'\n' +
        tr("If the application seems to be stuck, wait a little !");
    return alert;
}

/*
 * Routes a project export to a writer chosen by the file's lower-cased suffix, and sends the
 * resources library to its own writer. For .ics, an optional resource name is first resolved to a
 * record, so a name that matches nothing fails before any file is touched. For .txt, the default
 * date format fills in when none is given. For .xml, ownXml picks between the program's own
 * document and the MSPDI writer.
 */
#include "exchange/exportfile.h"

#include "exchange/exportmodel.h"
#include "exchange/ownxmlexport.h"
#include "exchange/textexport.h"
#include "model/kpdefaults.h"
#include "model/kpproject.h"
#include "model/kpressourceslibrary.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

KPResult<void> exportIcal(const KPProject &project, const QString &path,
                          const KPExportOptions &options)
{
    // Stays null when no name is given, and a null record makes the calendar writer take every
    // task.
    KPRessourceRecordPtr record;
    if (!options.ressourceName.isEmpty()) {
        record = KPExportModel::ressourceNamed(project, options.ressourceName);
        if (!record)
            return KPResult<void>::failure(
                QCoreApplication::translate("KPController",
                                            "The project has no resource named \"%1\".")
                    .arg(options.ressourceName));
    }
    return KPIcalExport::writeFile(project, record, path, options.ical);
}

} // namespace

KPResult<void> exportProjectFile(const KPProject &project, const QString &path,
                                 const KPExportOptions &options)
{
    // suffix() takes the text after the last dot, so "plan.backup.ICS" gives "ics". A name with no
    // dot gives an empty suffix and ends in the failure below.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"ics")
        return exportIcal(project, path, options);
    if (suffix == u"txt") {
        const QString format =
            options.dateFormat.isEmpty() ? KPDefaults::defaultDateFormat() : options.dateFormat;
        return KPTextExport::writeFile(project, path, format);
    }
    if (suffix == u"xml") {
        return options.ownXml ? KPOwnXmlExport::writeFile(project, path)
                              : KPMspdiExport::writeFile(project, path, options.mspdi);
    }
    return KPResult<void>::failure(
        QCoreApplication::translate(
            "KPController", "Cannot export to \"%1\": the name must end in .ics, .txt or .xml.")
            .arg(path));
}

KPResult<void> exportRessources(const KPRessourcesTree &library, const QString &path)
{
    return KPRessourcesLibrary::write(library, path);
}

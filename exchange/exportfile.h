#pragma once

#include "exchange/icalexport.h"
#include "exchange/mspdiexport.h"
#include "model/kpressourcestree.h"
#include "platform/fileservices.h"

#include <QString>

class KPProject;

struct KPExportOptions
{
    // ".ics": only the tasks lying on the resource of this name (empty: all).
    QString ressourceName;
    // ".xml": the program's own document rather than Microsoft Project XML.
    bool ownXml = false;
    // ".txt": the user's date format ("user default date format"); empty:
    // the default for the current language.
    QString dateFormat;
    KPIcalOptions ical;
    KPMspdiExportOptions mspdi;
};

// Writes the project to `path` in the format its extension names (either
// case): ".ics" iCalendar, ".txt" the indented text summary, ".xml"
// Microsoft Project XML or, with ownXml, the program's own document. Every
// file is written atomically; the result says why nothing was written.
KPResult<void> exportProjectFile(const KPProject &project, const QString &path,
                                 const KPExportOptions &options = {});

// The resources library file: the library's tree as an unkeyed archive,
// written atomically.
KPResult<void> exportRessources(const KPRessourcesTree &library, const QString &path);

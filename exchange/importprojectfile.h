#pragma once

#include "exchange/importcontext.h"
#include "platform/kpresult.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

// Imports a project from a file of another program, by its extension:
// ".xml" Microsoft Project XML, ".mpx" MPX (either case). Any other file,
// an unreadable one or one that is not of its format gives an error and no
// project.
KPResult<KPImportedProject> importProjectFile(const QString &path, const KPImportContext &context);

// What the application tells the user after a successful import.
struct KPImportMessage
{
    QString title;
    QString message;
};

// One line saying what an import took and what it left out, for reports
// outside the window (the command line).
QString importSummary(const KPImportedProject &imported);

// The alert after a Microsoft Project XML import: the project name and the
// numbers of tasks and resources imported. An MPX import shows none.
std::optional<KPImportMessage> importSuccessMessage(const KPImportedProject &imported);

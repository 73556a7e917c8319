#pragma once

#include "platform/fileservices.h"

#include <QString>

class KPProject;

// The indented text summary of a project: its name, dates and comment, then
// each task with its begin date, its length in days, its notes and its
// resources. Dates use the user's date format ("user default date format").
namespace KPTextExport {

QString text(const KPProject &project, const QString &dateFormat);

// Written atomically, in UTF-8.
KPResult<void> writeFile(const KPProject &project, const QString &path, const QString &dateFormat);

} // namespace KPTextExport

#pragma once

#include "platform/fileservices.h"

#include <QByteArray>

class KPProject;

// The program's own XML document of a project, on one line: the project's
// name, comment and dates, its resources, tasks, links and alerts. Tasks and
// resources are numbered by their positions in the task list and in the flat
// resource list; one that is missing there is written as 2147483647.
namespace KPOwnXmlExport {

QByteArray document(const KPProject &project);

// Written atomically, in UTF-8.
KPResult<void> writeFile(const KPProject &project, const QString &path);

} // namespace KPOwnXmlExport

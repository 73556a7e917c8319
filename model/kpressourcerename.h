#pragma once

#include "model/kpressourcerecord.h"

#include <QString>

class KPProject;

// Renaming a record of a project's resources tree, by the inspector or in
// place in the resource rows.
namespace KPRessourceRename {

enum class Check
{
    Accepted,
    Unchanged,    // the record already has that name
    NotRenamable, // the root (it bears the project's name) or the nobody row
    EmptyName,    // "Alert" / "Name"
    NobodyName,   // "nobody" in any case: the old name stays
    NameTaken,    // another record of the tree has it: "Alert" / "Name"
    NotInProject, // the record is not in the tree, or the project is locked
};

// The name a typed text gives: blanks at either end dropped.
QString cleanName(const QString &text);

Check checkRename(const KPProject &project, const KPRessourceRecordPtr &record,
                  const QString &name);

// Renames when the check accepts, as one change of the project (one
// snapshot); returns the check.
Check rename(KPProject &project, const KPRessourceRecordPtr &record, const QString &name);

} // namespace KPRessourceRename

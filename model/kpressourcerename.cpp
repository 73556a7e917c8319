/*
 * Checks and applies renames in a project's resources tree: one walk finds the record and notes
 * whether another record bears the cleaned name, then the rules run in a fixed order and the first
 * that fails decides the result.
 */
#include "model/kpressourcerename.h"

#include "model/kpproject.h"
#include "model/kpressourcewalk.h"

namespace KPRessourceRename {

QString cleanName(const QString &text)
{
    return text.trimmed();
}

Check checkRename(const KPProject &project, const KPRessourceRecordPtr &record, const QString &text)
{
    using KPRessourceWalk::Step;
    const KPRessourceList &tree = project.ressources().ressourcesTree();
    // A null record or a locked project reads as NotInProject, the same as a record outside the
    // tree.
    if (!record || project.isLocked())
        return Check::NotInProject;
    bool found = false;
    bool taken = false;
    const QString name = cleanName(text);
    KPRessourceWalk::walk(tree, [&](const auto &visit) {
        if (visit.record == record)
            found = true;
        else if (visit.record->name() == name)
            taken = true;
        return Step::Continue;
    });
    if (!found)
        return Check::NotInProject;
    // Top-level records, the project's nobody record and any record named "Nobody" keep their
    // names.
    if (tree.contains(record) || record == project.nobody() || record->name() == u"Nobody")
        return Check::NotRenamable;
    if (name.isEmpty())
        return Check::EmptyName;
    if (name.compare(u"nobody", Qt::CaseInsensitive) == 0)
        return Check::NobodyName;
    // Compared after cleaning: " Bob " typed on a record named "Bob" is Unchanged, not NameTaken.
    if (name == record->name())
        return Check::Unchanged;
    if (taken)
        return Check::NameTaken;
    return Check::Accepted;
}

Check rename(KPProject &project, const KPRessourceRecordPtr &record, const QString &name)
{
    const Check check = checkRename(project, record, name);
    if (check != Check::Accepted)
        return check;
    record->setName(cleanName(name));
    project.projectHasBeenModified();
    return check;
}

} // namespace KPRessourceRename

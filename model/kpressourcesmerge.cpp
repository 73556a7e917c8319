/*
 * Adds the project's resources that the library lacks by name into a group on the library root
 * named after the project. For example, project "Alpha" gives the group "Alpha Ressources".
 * Library names are indexed once. The group is searched among the root's members only when the
 * first record needs it, and is created only if absent, so a project with nothing new leaves the
 * library unchanged.
 */
#include "model/kpressourcesmerge.h"

#include "model/kpproject.h"

#include <QSet>

namespace {

const QString &nobodyName()
{
    static const QString name = QStringLiteral("Nobody");
    return name;
}

} // namespace

QString KPRessourcesMerge::groupName(const QString &projectName)
{
    return projectName + QStringLiteral(" Ressources");
}

int KPRessourcesMerge::mergeRessourcesFromProject(KPRessourcesTree &library, KPProject &project)
{
    if (!library.root())
        return 0;
    // One pass over the library instead of a scan per resource.
    QSet<QString> known;
    for (const KPRessourceRecordPtr &entry : library.sons())
        known.insert(entry->name());

    const KPRessourceRecordPtr nobody = project.nobody();
    const QString wanted = groupName(project.projectName());
    KPRessourceRecordPtr group;
    int added = 0;
    const KPRessourceList sons = project.ressources().sons();
    for (const KPRessourceRecordPtr &record : sons) {
        const QString name = record->name();
        if (record == nobody || name == nobodyName() || known.contains(name))
            continue;
        if (!group) {
            for (const KPRessourceRecordPtr &child : library.rootChilds()) {
                if (child->isGroup() && child->name() == wanted) {
                    group = child;
                    break;
                }
            }
        }
        if (!group) {
            group = library.createNewGroup();
            group->setName(wanted);
            library.rootChilds().append(group);
        }
        group->childs()->append(record);
        // Recording the name keeps a second project resource of the same name out.
        known.insert(name);
        ++added;
    }
    return added;
}

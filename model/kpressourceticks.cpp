/*
 * Keeps the library's "activated" ticks in step with the open project, and turns ticks into
 * project changes. updateActivated indexes the project's resource names once, then sets each
 * library resource by name and each group from its members, deepest group first. setActivated
 * gathers the resources at or below the ticked record and adds or removes them in the project with
 * snapshots suspended, so that they form one change. It then recomputes all ticks.
 */
#include "model/kpressourceticks.h"

#include "model/kpproject.h"
#include "model/kpressourcestree.h"

namespace KPRessourceTicks {

namespace {

using KPRessourceWalk::Step;

void store(const KPRessourceRecordPtr &record, int value)
{
    // Only real changes: a record's revision moves with every set.
    if (!record->contains(activatedKey) || record->value(activatedKey).toInt() != value)
        record->setValue(activatedKey, value);
}

} // namespace

QSet<QString> ressourceNames(const KPRessourceList &list)
{
    QSet<QString> names;
    KPRessourceWalk::walk(list, [&](const auto &visit) {
        if (!visit.record->isGroup())
            names.insert(visit.record->name());
        return Step::Continue;
    });
    return names;
}

void updateActivated(KPRessourcesTree &library, const KPProject *project)
{
    const QSet<QString> names =
        project ? ressourceNames(project->ressources().ressourcesTree()) : QSet<QString>();
    // Resources from the index; groups afterwards, deepest first (a group
    // comes before its members in walk order).
    KPRessourceList groups;
    KPRessourceWalk::walk(library.ressourcesTree(), [&](const auto &visit) {
        if (visit.record->isGroup())
            groups.append(visit.record);
        else
            store(visit.record, names.contains(visit.record->name()) ? 1 : 0);
        return Step::Continue;
    });
    for (auto group = groups.crbegin(); group != groups.crend(); ++group) {
        std::optional<int> combined;
        for (const KPRessourceRecordPtr &child : *(*group)->childs()) {
            if (!child)
                continue;
            const int s = KPRessourcesTree::state(child, activatedKey);
            // The first member sets the value and any differing member gives -1. With no non-null
            // members the value stays unset and is stored as 0, so an empty group reads 0, whereas
            // KPRessourcesTree::updateStates would keep its old value.
            combined = !combined || *combined == s ? s : -1;
        }
        store(*group, combined.value_or(0));
    }
}

bool setActivated(KPRessourcesTree &library, KPProject &project, const KPRessourceRecordPtr &record,
                  bool on)
{
    if (!record || project.isLocked())
        return false;
    KPRessourceList ressources;
    KPRessourceWalk::walkFrom(record, [&](const auto &visit) {
        if (!visit.record->isGroup())
            ressources.append(visit.record);
        return Step::Continue;
    });
    bool changed = false;
    project.suspendSnapshots();
    for (const KPRessourceRecordPtr &ressource : std::as_const(ressources)) {
        if (on) {
            // Matching is by name over the whole project tree, so a project resource of that name
            // in any group counts and the record is not added twice.
            if (KPRessourcesTree::isAlreadySet(ressource->name(),
                                               project.ressources().ressourcesTree()))
                continue;
            project.addRessourceToProject(ressource);
            changed = true;
        } else {
            // Calling the delete before the or keeps every resource removed, even after one change
            // has already been made.
            changed = project.delRessourceByName(ressource->name()) || changed;
        }
    }
    project.resumeSnapshots();
    updateActivated(library, &project);
    return changed;
}

} // namespace KPRessourceTicks

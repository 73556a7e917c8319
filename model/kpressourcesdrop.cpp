/*
 * Plans and applies drops of records onto a project's resources tree. canDrop and drop both find
 * the receiving group, then feed every dropped record through one Plan. The check-only pass keeps
 * a set of names it has already counted, while the applying pass changes the tree as it goes, so
 * each record is judged against the tree the records before it left. drop sorts the receiving
 * group's members once at the end and marks the project modified once.
 */
#include "model/kpressourcesdrop.h"

#include "model/kpproject.h"
#include "model/kpressourcesorder.h"
#include "model/kpressourcestree.h"

#include <QSet>

namespace KPRessourcesDrop {

namespace {

using KPRessourceWalk::Step;

bool inTree(const KPRessourceList &tree, const KPRessourceRecordPtr &record)
{
    // Matches by identity, not by name; stopping at the match is what makes the walk report the
    // record as found.
    return KPRessourceWalk::walk(tree, [&](const auto &visit) {
        return visit.record == record ? Step::Stop : Step::Continue;
    });
}

KPRessourceRecordPtr fatherOf(const KPRessourceList &tree, const KPRessourceRecordPtr &record)
{
    KPRessourceRecordPtr father;
    KPRessourceWalk::walk(tree, [&](const auto &visit) {
        if (visit.record != record)
            return Step::Continue;
        father = visit.parent;
        return Step::Stop;
    });
    // Null when the walk never reaches the record.
    return father;
}

// What a drop does, record by record, checked against the tree as it will
// be after the records before it.
class Plan
{
public:
    Plan(KPProject &project, Source source, const KPRessourceRecordPtr &group)
        : m_project(project)
        , m_source(source)
        , m_group(group)
    {
    }

    // Applies (or only checks) the drop of one record; whether it changes
    // the tree.
    bool take(const KPRessourceRecordPtr &record, bool apply)
    {
        if (!record)
            return false;
        KPRessourceList &tree = m_project.ressources().ressourcesTree();
        if (m_source == Source::Library) {
            // A library group is not added itself: each resource at any depth below it is offered
            // on its own, and the group counts as taken when at least one of them is.
            if (record->isGroup()) {
                bool any = false;
                KPRessourceWalk::walkFrom(record, [&](const auto &visit) {
                    if (!visit.record->isGroup())
                        any = takeLibraryRessource(visit.record, tree, apply) || any;
                    return Step::Continue;
                });
                return any;
            }
            return takeLibraryRessource(record, tree, apply);
        }
        // A row of the project: never the root, never into itself.
        if (tree.contains(record) || !inTree(tree, record) ||
            KPRessourcesTree::isThisItem(record, m_group) || fatherOf(tree, record) == m_group)
            return false;
        // A check stops here; applying first removes the record from wherever it sits in the tree,
        // then inserts it into the group.
        if (apply) {
            KPRessourcesTree::deleteRecursiveItem(tree, record);
            insert(record);
        }
        return true;
    }

private:
    bool takeLibraryRessource(const KPRessourceRecordPtr &record, KPRessourceList &tree, bool apply)
    {
        if (inTree(tree, record) || KPRessourcesTree::isAlreadySet(record->name(), tree))
            return false;
        // Checking a group of several resources of one name: the first counts.
        if (!apply) {
            // Name set used by a check, where nothing is inserted: of two library resources both
            // named "Ann", the first counts and the second does not.
            if (m_planned.contains(record->name()))
                return false;
            m_planned.insert(record->name());
            return true;
        }
        insert(record);
        return true;
    }

    void insert(const KPRessourceRecordPtr &record)
    {
        // m_group is a group here, since both callers return before building a Plan otherwise, so
        // childs() is not null.
        KPRessourceList &childs = *m_group->childs();
        KPRessourcesTree::insertNewElement(record, childs,
                                           KPRessourcesOrder::getIndexToInsert(record, m_group));
    }

    KPProject &m_project;
    Source m_source;
    KPRessourceRecordPtr m_group;
    QSet<QString> m_planned;
};

} // namespace

KPRessourceRecordPtr receivingGroup(KPProject &project, const KPRessourceRecordPtr &target)
{
    const KPRessourceList &tree = project.ressources().ressourcesTree();
    if (!target)
        return project.ressources().root();
    if (!inTree(tree, target))
        return {};
    if (target->isGroup())
        return target;
    return fatherOf(tree, target);
}

bool canDrop(KPProject &project, const KPRessourceList &records, Source source,
             const KPRessourceRecordPtr &target)
{
    if (project.isLocked())
        return false;
    const KPRessourceRecordPtr group = receivingGroup(project, target);
    // receivingGroup hands back the root unchecked when there is no target, so it is checked here
    // as well.
    if (!group || !group->isGroup())
        return false;
    Plan plan(project, source, group);
    bool any = false;
    for (const KPRessourceRecordPtr &record : records)
        any = plan.take(record, false) || any;
    return any;
}

bool drop(KPProject &project, const KPRessourceList &records, Source source,
          const KPRessourceRecordPtr &target)
{
    if (project.isLocked())
        return false;
    const KPRessourceRecordPtr group = receivingGroup(project, target);
    if (!group || !group->isGroup())
        return false;
    Plan plan(project, source, group);
    bool changed = false;
    for (const KPRessourceRecordPtr &record : records)
        changed = plan.take(record, true) || changed;
    if (!changed)
        return false;
    // Sorting once after all inserts fixes the final order whatever index each insert used.
    KPRessourcesOrder::sortRessourcesList(*group->childs());
    project.projectHasBeenModified();
    return true;
}

} // namespace KPRessourcesDrop

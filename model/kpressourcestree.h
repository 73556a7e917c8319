#pragma once

#include "model/kpressourcerecord.h"
#include "model/kpressourcewalk.h"

#include <QCoreApplication>
#include <QString>

class KPIconProvider;

// Resources and groups as a tree: a top-level list holding exactly one root
// group, whose "Childs" hold everything else. Each project has one (the root
// bears the project's name) and so has the application's resources library
// (root " "). Records are shared by identity with tasks, links and other
// trees; the tree only arranges them.
class KPRessourcesTree
{
    Q_DECLARE_TR_FUNCTIONS(KPRessourcesTree)

public:
    // The library's tree: root " ".
    KPRessourcesTree();
    // initWithName: a root group of that name with no members.
    explicit KPRessourcesTree(const QString &name);
    // A tree around a top-level list read from a file; an empty list gets a
    // root named " ".
    static KPRessourcesTree fromTopLevelList(const KPRessourceList &list);

    KPRessourceList &ressourcesTree() { return m_ressourcesTree; }
    const KPRessourceList &ressourcesTree() const { return m_ressourcesTree; }
    KPRessourceRecordPtr root() const { return m_ressourcesTree.value(0); }
    // The root group's members.
    KPRessourceList &rootChilds();
    void setName(const QString &name);

    // Fills "Icon" of new resources; none leaves only "iconFile".
    void setIconProvider(const KPIconProvider *provider) { m_iconProvider = provider; }
    const KPIconProvider *iconProvider() const { return m_iconProvider; }

    // New records with a name not yet used anywhere in the tree, not yet
    // inserted: "New resource %d" (with "Cost" 0, "iconFile" 8 and its
    // "Icon"), "New category %d" and "New group %d" (with empty "Childs").
    KPRessourceRecordPtr createNewRessource() const;
    KPRessourceRecordPtr createNewGroup() const;
    KPRessourceRecordPtr createNewGroup2() const;

    // Inserts at that index (clamped to the list). Refused (false) when the
    // list is the record's own member list or lies below it, which would make
    // the tree loop.
    static bool insertNewElement(const KPRessourceRecordPtr &record, KPRessourceList &parent,
                                 qsizetype index);
    // Removes the record from wherever it sits below the list; false when it
    // was not there.
    static bool deleteRecursiveItem(KPRessourceList &list, const KPRessourceRecordPtr &item);

    // Searches are depth-first in list order, a record before its members.
    static bool isAlreadySet(const QString &name, const KPRessourceList &list);
    static KPRessourceRecordPtr getItemByName(const KPRessourceRecordPtr &record,
                                              const QString &name);
    // The member list holding the record of that name; the top-level list
    // itself for the localised "Resources"; null when none.
    KPRessourceList *getFatherOfElem(KPRessourceList &list, const QString &name);
    static KPRessourceRecordPtr getItemFatherOfElem(const KPRessourceRecordPtr &group,
                                                    const KPRessourceRecordPtr &record);
    // a is b, or a contains b at any depth (by identity).
    static bool isThisItem(const KPRessourceRecordPtr &a, const KPRessourceRecordPtr &b);

    // Every resource (not the groups) in depth-first order, rebuilt now.
    const KPRessourceList &sons();
    // Appends the resources at or below the list to the flat list.
    void fillSons(const KPRessourceList &list);

    // Tri-state ticks of library records ("activated", "ressourceToAdd"):
    // 1, 0, or -1 for a group whose members disagree. Setting a record sets
    // all its members too; updateStates brings every group up to date from
    // its members, bottom-up (an empty group keeps its own value).
    static void setState(const KPRessourceRecordPtr &record, const QString &key, int state);
    void updateStates(const QString &key);
    static int state(const KPRessourceRecordPtr &record, const QString &key);

    // Deepest nesting accepted when walking records; deeper members are
    // ignored (only a damaged file could hold such a tree).
    static constexpr int maxDepth = KPRessourceWalk::maxDepth;

private:
    KPRessourceRecordPtr createUniquelyNamed(const QString &format, bool group) const;

    KPRessourceList m_ressourcesTree;
    KPRessourceList m_sons;
    const KPIconProvider *m_iconProvider = nullptr;
};

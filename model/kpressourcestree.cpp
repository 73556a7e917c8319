/*
 * Keeps resources and groups as a tree under one root group, and offers the searches, edits and
 * tick states used on it. Every traversal goes through KPRessourceWalk, so searches are
 * depth-first with a record before its members, and they are bounded in depth. New records get
 * names not yet used anywhere in the tree but are not inserted; callers place them with
 * insertNewElement. sons() rebuilds one member list on each call, so a reference from an earlier
 * call changes with the next.
 */
#include "model/kpressourcestree.h"

#include "model/kpressourceicons.h"
#include "model/kpressourcewalk.h"
#include "platform/kpcheck.h"

#include <algorithm>

namespace {

const QString kName = QStringLiteral("Name");

using KPRessourceWalk::Step;

bool hasName(const KPRessourceRecordPtr &record, const QString &name)
{
    // A record without a "Name" entry never matches, whatever name() gives for it.
    return record->contains(kName) && record->name() == name;
}

KPRessourceRecordPtr findByName(const KPRessourceRecordPtr &record, const QString &name)
{
    KPRessourceRecordPtr found;
    // The first match in walk order wins when names repeat; null when none matches.
    KPRessourceWalk::walkFrom(record, [&](const auto &visit) {
        if (!hasName(visit.record, name))
            return Step::Continue;
        found = visit.record;
        return Step::Stop;
    });
    return found;
}

// Whether the list is the member list of the record or of a group below it.
bool ownsList(const KPRessourceRecordPtr &record, const KPRessourceList *list)
{
    // Compares list addresses, so only the list objects owned by the record or by groups below it
    // count, not equal copies.
    return KPRessourceWalk::walkFrom(record, [&](const auto &visit) {
        return visit.record->childs() == list ? Step::Stop : Step::Continue;
    });
}

} // namespace

KPRessourcesTree::KPRessourcesTree()
    : KPRessourcesTree(QStringLiteral(" "))
{
}

KPRessourcesTree::KPRessourcesTree(const QString &name)
{
    m_ressourcesTree.append(KPRessourceRecord::createGroup(name));
}

KPRessourcesTree KPRessourcesTree::fromTopLevelList(const KPRessourceList &list)
{
    KPRessourcesTree tree;
    // An empty list would leave root() null, so the default tree is kept instead.
    if (!list.isEmpty())
        tree.m_ressourcesTree = list;
    return tree;
}

KPRessourceList &KPRessourcesTree::rootChilds()
{
    // When the top-level list is empty, a root named " " is put in front; a non-group root gets an
    // empty member list before childs() is dereferenced.
    KPRessourceRecordPtr top = root();
    if (!top) {
        top = KPRessourceRecord::createGroup(QStringLiteral(" "));
        m_ressourcesTree.prepend(top);
    }
    if (!top->isGroup())
        top->setChilds({});
    return *top->childs();
}

void KPRessourcesTree::setName(const QString &name)
{
    if (KPRessourceRecordPtr top = root())
        top->setName(name);
}

KPRessourceRecordPtr KPRessourcesTree::createUniquelyNamed(const QString &format, bool group) const
{
    QString name;
    // Tries 0, 1, 2 and so on in turn. With "New group 0" and "New group 1" taken anywhere in the
    // tree, the result is "New group 2". A format without "%d" yields itself at once, since the
    // name then equals the format.
    for (qint64 n = 0;; ++n) {
        // replace works in place, hence the fresh copy of format on each try.
        name = QString(format).replace(QStringLiteral("%d"), QString::number(n));
        if (!isAlreadySet(name, m_ressourcesTree) || name == format)
            break;
    }
    return group ? KPRessourceRecord::createGroup(name) : KPRessourceRecord::createResource(name);
}

KPRessourceRecordPtr KPRessourcesTree::createNewRessource() const
{
    KPRessourceRecordPtr record = createUniquelyNamed(tr("New resource %d"), false);
    // "iconFile" holds an icon index; "Icon" is set only when a provider is attached and yields a
    // non-null image.
    record->setValue(QStringLiteral("Cost"), 0);
    record->setValue(QStringLiteral("iconFile"), KPRessourceIcons::newRessourceIndex);
    if (m_iconProvider) {
        const KPImage image = m_iconProvider->iconForIndex(KPRessourceIcons::newRessourceIndex);
        if (!image.isNull())
            record->setValue(QStringLiteral("Icon"), QVariant::fromValue(image));
    }
    return record;
}

KPRessourceRecordPtr KPRessourcesTree::createNewGroup() const
{
    return createUniquelyNamed(tr("New category %d"), true);
}

KPRessourceRecordPtr KPRessourcesTree::createNewGroup2() const
{
    return createUniquelyNamed(tr("New group %d"), true);
}

bool KPRessourcesTree::insertNewElement(const KPRessourceRecordPtr &record, KPRessourceList &parent,
                                        qsizetype index)
{
    // A null record is refused too. An out-of-range index is clamped: -3 inserts at the front, and
    // 99 in a list of 4 appends at 4.
    if (!record || ownsList(record, &parent))
        return false;
    parent.insert(std::clamp<qsizetype>(index, 0, parent.size()), record);
    return true;
}

bool KPRessourcesTree::deleteRecursiveItem(KPRessourceList &list, const KPRessourceRecordPtr &item)
{
    KP_CHECK(item, return false);
    // Only the first occurrence in walk order is removed, and the walk stops because the list
    // changed under it; a record shared in two places stays in the second.
    return KPRessourceWalk::walk(list, [&](const auto &visit) {
        if (visit.record != item)
            return Step::Continue;
        visit.list.removeAt(visit.index);
        return Step::Stop;
    });
}

bool KPRessourcesTree::isAlreadySet(const QString &name, const KPRessourceList &list)
{
    return KPRessourceWalk::walk(list, [&](const auto &visit) {
        return hasName(visit.record, name) ? Step::Stop : Step::Continue;
    });
}

KPRessourceRecordPtr KPRessourcesTree::getItemByName(const KPRessourceRecordPtr &record,
                                                     const QString &name)
{
    return findByName(record, name);
}

KPRessourceList *KPRessourcesTree::getFatherOfElem(KPRessourceList &list, const QString &name)
{
    // The localised "Resources" is answered before any search, so a record with that name is never
    // found by this call.
    if (name == tr("Resources"))
        return &m_ressourcesTree;
    KPRessourceList *holding = nullptr;
    KPRessourceWalk::walk(list, [&](const auto &visit) {
        if (!hasName(visit.record, name))
            return Step::Continue;
        holding = &visit.list;
        return Step::Stop;
    });
    return holding;
}

KPRessourceRecordPtr KPRessourcesTree::getItemFatherOfElem(const KPRessourceRecordPtr &group,
                                                           const KPRessourceRecordPtr &record)
{
    KPRessourceRecordPtr father;
    if (!group)
        return father;
    // A group's own members are looked at before the groups among them.
    KPRessourceWalk::walkFrom(group, [&](const auto &visit) {
        const KPRessourceList *childs = visit.record->childs();
        if (!childs || !childs->contains(record))
            return Step::Continue;
        father = visit.record;
        return Step::Stop;
    });
    return father;
}

bool KPRessourcesTree::isThisItem(const KPRessourceRecordPtr &a, const KPRessourceRecordPtr &b)
{
    if (!a || !b)
        return false;
    return KPRessourceWalk::walkFrom(
        a, [&](const auto &visit) { return visit.record == b ? Step::Stop : Step::Continue; });
}

const KPRessourceList &KPRessourcesTree::sons()
{
    // Cleared first so that repeated calls do not accumulate; fillSons called alone appends
    // without clearing.
    m_sons.clear();
    fillSons(m_ressourcesTree);
    return m_sons;
}

void KPRessourcesTree::fillSons(const KPRessourceList &list)
{
    KPRessourceWalk::walk(list, [&](const auto &visit) {
        if (!visit.record->isGroup())
            m_sons.append(visit.record);
        return Step::Continue;
    });
}

int KPRessourcesTree::state(const KPRessourceRecordPtr &record, const QString &key)
{
    if (!record)
        return 0;
    const int value = record->value(key).toInt();
    // Any negative stored value reads -1 and any positive one reads 1, so 5 gives 1; a null record
    // gives 0.
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

void KPRessourcesTree::setState(const KPRessourceRecordPtr &record, const QString &key, int state)
{
    KP_CHECK(record, return );
    // The state is normalised the same way, then written to the record and to every record below
    // it, groups included.
    const int value = state < 0 ? -1 : (state > 0 ? 1 : 0);
    KPRessourceWalk::walkFrom(record, [&](const auto &visit) {
        visit.record->setValue(key, value);
        return Step::Continue;
    });
}

void KPRessourcesTree::updateStates(const QString &key)
{
    // Groups in walk order come before their members; taken backwards, every
    // group is brought up to date after the groups below it.
    KPRessourceList groups;
    KPRessourceWalk::walk(m_ressourcesTree, [&](const auto &visit) {
        if (visit.record->isGroup())
            groups.append(visit.record);
        return Step::Continue;
    });
    for (auto group = groups.crbegin(); group != groups.crend(); ++group) {
        bool any = false;
        int combined = 0;
        for (const KPRessourceRecordPtr &child : *(*group)->childs()) {
            if (!child)
                continue;
            const int s = state(child, key);
            // The first member's state sets the value, and any later member that differs makes it
            // -1: members 1, 1, 0 give -1, and 1, 1 give 1. Any member at -1 makes the group -1.
            if (!any) {
                combined = s;
                any = true;
            } else if (s != combined) {
                combined = -1;
            }
        }
        // Null members are ignored, so a group holding only nulls also keeps its value.
        if (any)
            (*group)->setValue(key, combined);
    }
}

#include "model/kpressourcestree.h"

#include "model/kpressourceicons.h"

#include <algorithm>

namespace {

const QString kName = QStringLiteral("Name");

bool containsName(const KPRessourceList &list, const QString &name, int depth)
{
    if (depth > KPRessourcesTree::maxDepth)
        return false;
    for (const KPRessourceRecordPtr &record : list) {
        if (!record)
            continue;
        if (record->contains(kName) && record->name() == name)
            return true;
        if (const KPRessourceList *childs = record->childs();
            childs && containsName(*childs, name, depth + 1))
            return true;
    }
    return false;
}

KPRessourceRecordPtr findByName(const KPRessourceRecordPtr &record, const QString &name, int depth)
{
    if (!record || depth > KPRessourcesTree::maxDepth)
        return {};
    if (record->contains(kName) && record->name() == name)
        return record;
    if (const KPRessourceList *childs = record->childs()) {
        for (const KPRessourceRecordPtr &child : *childs) {
            if (KPRessourceRecordPtr found = findByName(child, name, depth + 1))
                return found;
        }
    }
    return {};
}

KPRessourceList *findListHolding(KPRessourceList &list, const QString &name, int depth)
{
    if (depth > KPRessourcesTree::maxDepth)
        return nullptr;
    for (const KPRessourceRecordPtr &record : list) {
        if (!record)
            continue;
        if (record->contains(kName) && record->name() == name)
            return &list;
        if (KPRessourceList *childs = record->childs()) {
            if (KPRessourceList *found = findListHolding(*childs, name, depth + 1))
                return found;
        }
    }
    return nullptr;
}

KPRessourceRecordPtr findFather(const KPRessourceRecordPtr &group,
                                const KPRessourceRecordPtr &record, int depth)
{
    if (!group || depth > KPRessourcesTree::maxDepth)
        return {};
    const KPRessourceList *childs = group->childs();
    if (!childs)
        return {};
    for (const KPRessourceRecordPtr &child : *childs) {
        if (child == record)
            return group;
    }
    for (const KPRessourceRecordPtr &child : *childs) {
        if (KPRessourceRecordPtr found = findFather(child, record, depth + 1))
            return found;
    }
    return {};
}

bool isParent(const KPRessourceRecordPtr &a, const KPRessourceRecordPtr &b, int depth)
{
    if (!a || !b || depth > KPRessourcesTree::maxDepth)
        return false;
    if (a == b)
        return true;
    if (const KPRessourceList *childs = a->childs()) {
        for (const KPRessourceRecordPtr &child : *childs) {
            if (isParent(child, b, depth + 1))
                return true;
        }
    }
    return false;
}

// Whether the list is the member list of the record or of a group below it.
bool ownsList(const KPRessourceRecordPtr &record, const KPRessourceList *list, int depth)
{
    if (!record || depth > KPRessourcesTree::maxDepth)
        return false;
    const KPRessourceList *childs = record->childs();
    if (!childs)
        return false;
    if (childs == list)
        return true;
    for (const KPRessourceRecordPtr &child : *childs) {
        if (ownsList(child, list, depth + 1))
            return true;
    }
    return false;
}

bool removeRecursive(KPRessourceList &list, const KPRessourceRecordPtr &item, int depth)
{
    if (depth > KPRessourcesTree::maxDepth)
        return false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const KPRessourceRecordPtr &record = list.at(i);
        if (record == item) {
            list.removeAt(i);
            return true;
        }
        if (record) {
            if (KPRessourceList *childs = record->childs();
                childs && removeRecursive(*childs, item, depth + 1))
                return true;
        }
    }
    return false;
}

void collectResources(const KPRessourceList &list, KPRessourceList &out, int depth)
{
    if (depth > KPRessourcesTree::maxDepth)
        return;
    for (const KPRessourceRecordPtr &record : list) {
        if (!record)
            continue;
        if (const KPRessourceList *childs = record->childs())
            collectResources(*childs, out, depth + 1);
        else
            out.append(record);
    }
}

void setStateRecursive(const KPRessourceRecordPtr &record, const QString &key, int state, int depth)
{
    if (!record || depth > KPRessourcesTree::maxDepth)
        return;
    record->setValue(key, state);
    if (const KPRessourceList *childs = record->childs()) {
        for (const KPRessourceRecordPtr &child : *childs)
            setStateRecursive(child, key, state, depth + 1);
    }
}

// Brings the group up to date from its members and answers its state.
int updateStateRecursive(const KPRessourceRecordPtr &record, const QString &key, int depth)
{
    const int own = KPRessourcesTree::state(record, key);
    const KPRessourceList *childs = record->childs();
    if (!childs || childs->isEmpty() || depth > KPRessourcesTree::maxDepth)
        return own;
    bool any = false;
    int combined = 0;
    for (const KPRessourceRecordPtr &child : *childs) {
        if (!child)
            continue;
        const int s = updateStateRecursive(child, key, depth + 1);
        if (!any) {
            combined = s;
            any = true;
        } else if (s != combined) {
            combined = -1;
        }
    }
    if (!any)
        return own;
    record->setValue(key, combined);
    return combined;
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
    if (!list.isEmpty())
        tree.m_ressourcesTree = list;
    return tree;
}

KPRessourceList &KPRessourcesTree::rootChilds()
{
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
    for (qint64 n = 0;; ++n) {
        name = QString(format).replace(QStringLiteral("%d"), QString::number(n));
        if (!isAlreadySet(name, m_ressourcesTree) || name == format)
            break;
    }
    return group ? KPRessourceRecord::createGroup(name) : KPRessourceRecord::createResource(name);
}

KPRessourceRecordPtr KPRessourcesTree::createNewRessource() const
{
    KPRessourceRecordPtr record = createUniquelyNamed(tr("New resource %d"), false);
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
    if (!record || ownsList(record, &parent, 0))
        return false;
    parent.insert(std::clamp<qsizetype>(index, 0, parent.size()), record);
    return true;
}

bool KPRessourcesTree::deleteRecursiveItem(KPRessourceList &list, const KPRessourceRecordPtr &item)
{
    return item && removeRecursive(list, item, 0);
}

bool KPRessourcesTree::isAlreadySet(const QString &name, const KPRessourceList &list)
{
    return containsName(list, name, 0);
}

KPRessourceRecordPtr KPRessourcesTree::getItemByName(const KPRessourceRecordPtr &record,
                                                     const QString &name)
{
    return findByName(record, name, 0);
}

KPRessourceList *KPRessourcesTree::getFatherOfElem(KPRessourceList &list, const QString &name)
{
    if (name == tr("Resources"))
        return &m_ressourcesTree;
    return findListHolding(list, name, 0);
}

KPRessourceRecordPtr KPRessourcesTree::getItemFatherOfElem(const KPRessourceRecordPtr &group,
                                                           const KPRessourceRecordPtr &record)
{
    return findFather(group, record, 0);
}

bool KPRessourcesTree::isThisItem(const KPRessourceRecordPtr &a, const KPRessourceRecordPtr &b)
{
    return isParent(a, b, 0);
}

const KPRessourceList &KPRessourcesTree::sons()
{
    m_sons.clear();
    fillSons(m_ressourcesTree);
    return m_sons;
}

void KPRessourcesTree::fillSons(const KPRessourceList &list)
{
    collectResources(list, m_sons, 0);
}

int KPRessourcesTree::state(const KPRessourceRecordPtr &record, const QString &key)
{
    if (!record)
        return 0;
    const int value = record->value(key).toInt();
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

void KPRessourcesTree::setState(const KPRessourceRecordPtr &record, const QString &key, int state)
{
    setStateRecursive(record, key, state < 0 ? -1 : (state > 0 ? 1 : 0), 0);
}

void KPRessourcesTree::updateStates(const QString &key)
{
    for (const KPRessourceRecordPtr &record : m_ressourcesTree) {
        if (record)
            updateStateRecursive(record, key, 0);
    }
}

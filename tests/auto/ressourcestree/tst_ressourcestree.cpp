/*
 * Tests KPRessourcesTree and KPRessourceIcons on hand-built record graphs: a tree's single root
 * group, generated unique names, depth-first searches and parent lookups, deletion and insertion,
 * the flat list of resources, tri-state group values and the restoring of icons. Helpers create
 * named resources and groups, and CountingIcons stands in for an icon provider by returning an
 * image whose bytes spell the requested index. Records are held by pointer, so one record can sit
 * in two trees, and lookups that compare identity are tested apart from those that compare names.
 * One test builds a group that holds itself to check that walks stop at the depth limit.
 */
#include "model/kpressourceicons.h"
#include "model/kpressourcestree.h"

#include <QScopeGuard>
#include <QTest>

namespace {

// Fake icons: the index written in the bytes.
class CountingIcons : public KPIconProvider
{
public:
    // Returns an empty image for an index outside 0 to count-1, and otherwise a 32 by 32 image
    // whose bytes are the decimal index, so index 8 gives "8".
    KPImage iconForIndex(int index) const override
    {
        ++calls;
        if (index < 0 || index >= KPRessourceIcons::count)
            return {};
        return KPImage{QByteArray::number(index), 32, 32};
    }
    // Counts every request, refused ones included; it is mutable because iconForIndex is const.
    mutable int calls = 0;
};

KPRessourceRecordPtr resource(const QString &name)
{
    return KPRessourceRecord::createResource(name);
}

KPRessourceRecordPtr group(const QString &name, const KPRessourceList &members = {})
{
    KPRessourceRecordPtr g = KPRessourceRecord::createGroup(name);
    g->setChilds(members);
    return g;
}

QStringList names(const KPRessourceList &list)
{
    QStringList out;
    for (const auto &r : list)
        out << r->name();
    return out;
}

} // namespace

class tst_RessourcesTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newTreeHasOneRootGroup()
    {
        // A tree built without a name gets a root group named by a single space, with no members.
        KPRessourcesTree library;
        QCOMPARE(library.ressourcesTree().size(), 1);
        QCOMPARE(library.root()->name(), QStringLiteral(" "));
        QVERIFY(library.root()->isGroup());
        QVERIFY(library.rootChilds().isEmpty());

        KPRessourcesTree project(QStringLiteral("Bridge"));
        QCOMPARE(project.root()->name(), QStringLiteral("Bridge"));
        // Renaming the tree renames its root record.
        project.setName(QStringLiteral("Tunnel"));
        QCOMPARE(project.root()->name(), QStringLiteral("Tunnel"));
    }

    void uniqueNamesFillTheFirstGap()
    {
        KPRessourcesTree tree(QStringLiteral("P"));
        // The first free number in an empty tree is 0; the new resource costs 0 and uses icon
        // index 8.
        KPRessourceRecordPtr first = tree.createNewRessource();
        QCOMPARE(first->name(), QStringLiteral("New resource 0"));
        QVERIFY(!first->isGroup());
        QCOMPARE(first->value(QStringLiteral("Cost")).toDouble(), 0.0);
        QCOMPARE(first->value(QStringLiteral("iconFile")).toInt(), 8);
        QVERIFY(!first->contains(QStringLiteral("Icon"))); // no provider, no image
        // Not inserted by the creator.
        QVERIFY(tree.rootChilds().isEmpty());

        // 0 at the top, 2 deep inside a group: the next is 1, then 3.
        tree.rootChilds().append(first);
        tree.rootChilds().append(
            group(QStringLiteral("Team"),
                  {group(QStringLiteral("Sub"), {resource(QStringLiteral("New resource 2"))})}));
        KPRessourceRecordPtr one = tree.createNewRessource();
        QCOMPARE(one->name(), QStringLiteral("New resource 1"));
        tree.rootChilds().append(one);
        // The record created just before was appended, so 0, 1 and 2 are all taken and 3 is the
        // next free number.
        QCOMPARE(tree.createNewRessource()->name(), QStringLiteral("New resource 3"));
    }

    void groupCreators()
    {
        KPRessourcesTree tree(QStringLiteral("P"));
        tree.rootChilds().append(group(QStringLiteral("New category 0")));
        // With New category 0 present, the next category takes 1; a fresh category holds only its
        // Name value.
        const KPRessourceRecordPtr category = tree.createNewGroup();
        QCOMPARE(category->name(), QStringLiteral("New category 1"));
        QVERIFY(category->isGroup());
        QVERIFY(category->childs()->isEmpty());
        QCOMPARE(category->values().keys(), QStringList{QStringLiteral("Name")});
        // Group names use their own counter, so New group 0 is free even though categories exist.
        QCOMPARE(tree.createNewGroup2()->name(), QStringLiteral("New group 0"));
        // The root's own name counts too.
        KPRessourcesTree named(QStringLiteral("New group 0"));
        QCOMPARE(named.createNewGroup2()->name(), QStringLiteral("New group 1"));
    }

    void newResourceGetsItsIconFromTheProvider()
    {
        CountingIcons icons;
        KPRessourcesTree tree;
        tree.setIconProvider(&icons);
        const KPRessourceRecordPtr r = tree.createNewRessource();
        // With a provider set, the default icon index 8 is turned into an image, here with the
        // bytes "8".
        QCOMPARE(r->value(QStringLiteral("Icon")).value<KPImage>().data, QByteArray("8"));
    }

    void searchesAreDepthFirstInListOrder()
    {
        // root ─ A(group) ─ X(group) ─ "dup"#1
        //                 └ "dup"#2
        //      └ "dup"#3
        KPRessourceRecordPtr deep = resource(QStringLiteral("dup"));
        KPRessourceRecordPtr shallowInA = resource(QStringLiteral("dup"));
        KPRessourceRecordPtr top = resource(QStringLiteral("dup"));
        KPRessourceRecordPtr x = group(QStringLiteral("X"), {deep});
        KPRessourceRecordPtr a = group(QStringLiteral("A"), {x, shallowInA});
        KPRessourcesTree tree(QStringLiteral("Root"));
        tree.rootChilds() = {a, top};

        // A record before its members, members before the next sibling.
        QCOMPARE(KPRessourcesTree::getItemByName(tree.root(), QStringLiteral("dup")), deep);
        // The search starts with the record it is given, so the root answers for its own name; a
        // null start finds nothing.
        QCOMPARE(KPRessourcesTree::getItemByName(tree.root(), QStringLiteral("Root")), tree.root());
        QVERIFY(!KPRessourcesTree::getItemByName(tree.root(), QStringLiteral("none")));
        QVERIFY(!KPRessourcesTree::getItemByName(nullptr, QStringLiteral("dup")));

        // isAlreadySet looks at groups as well as resources and compares names with case: X exists
        // and x does not.
        QVERIFY(KPRessourcesTree::isAlreadySet(QStringLiteral("dup"), tree.ressourcesTree()));
        QVERIFY(KPRessourcesTree::isAlreadySet(QStringLiteral("X"), tree.ressourcesTree()));
        QVERIFY(!KPRessourcesTree::isAlreadySet(QStringLiteral("x"), tree.ressourcesTree()));
        // A record without a name is not named "".
        tree.rootChilds().append(KPRessourceRecord::createResource());
        QVERIFY(!KPRessourcesTree::isAlreadySet(QString(), tree.ressourcesTree()));
        QVERIFY(!KPRessourcesTree::isAlreadySet(QStringLiteral(""), tree.ressourcesTree()));

        // The list holding the first match, in the same order.
        QCOMPARE(tree.getFatherOfElem(tree.ressourcesTree(), QStringLiteral("dup")), x->childs());
        QCOMPARE(tree.getFatherOfElem(tree.ressourcesTree(), QStringLiteral("A")),
                 &tree.rootChilds());
        // A lookup for "Resources", a name no record here carries, answers with the top-level
        // list.
        QCOMPARE(tree.getFatherOfElem(tree.ressourcesTree(), QStringLiteral("Resources")),
                 &tree.ressourcesTree());
        QVERIFY(!tree.getFatherOfElem(tree.ressourcesTree(), QStringLiteral("none")));

        // getItemFatherOfElem returns the group that directly holds the given record, which is the
        // root for a top-level group.
        QCOMPARE(KPRessourcesTree::getItemFatherOfElem(tree.root(), shallowInA), a);
        QCOMPARE(KPRessourcesTree::getItemFatherOfElem(tree.root(), deep), x);
        QCOMPARE(KPRessourcesTree::getItemFatherOfElem(tree.root(), a), tree.root());
        // By identity: an equal-named stranger has no father here.
        QVERIFY(
            !KPRessourcesTree::getItemFatherOfElem(tree.root(), resource(QStringLiteral("dup"))));
        // The search looks only below its start record, so a plain resource holds nothing.
        QVERIFY(!KPRessourcesTree::getItemFatherOfElem(top, deep));
    }

    void isThisItemAParentOf()
    {
        KPRessourceRecordPtr leaf = resource(QStringLiteral("leaf"));
        KPRessourceRecordPtr other = resource(QStringLiteral("other"));
        KPRessourceRecordPtr inner = group(QStringLiteral("inner"), {leaf});
        KPRessourceRecordPtr outer = group(QStringLiteral("outer"), {inner});
        // isThisItem(a, b) holds when b is a itself or lies anywhere below a, at any depth, and
        // fails for unrelated records and for null.
        QVERIFY(KPRessourcesTree::isThisItem(leaf, leaf));
        QVERIFY(KPRessourcesTree::isThisItem(outer, leaf));
        QVERIFY(KPRessourcesTree::isThisItem(inner, leaf));
        QVERIFY(!KPRessourcesTree::isThisItem(leaf, inner));
        QVERIFY(!KPRessourcesTree::isThisItem(leaf, other));
        QVERIFY(!KPRessourcesTree::isThisItem(inner, other));
        QVERIFY(!KPRessourcesTree::isThisItem(outer, nullptr));
    }

    void deleteRemovesExactlyThatRecord()
    {
        KPRessourceRecordPtr twin1 = resource(QStringLiteral("twin"));
        KPRessourceRecordPtr twin2 = resource(QStringLiteral("twin"));
        KPRessourceRecordPtr g = group(QStringLiteral("G"), {twin1});
        KPRessourcesTree tree(QStringLiteral("R"));
        tree.rootChilds() = {g, twin2};

        // Deletion compares identity: a new record named twin matches neither twin, and the count
        // stays 2.
        QVERIFY(!KPRessourcesTree::deleteRecursiveItem(tree.ressourcesTree(),
                                                       resource(QStringLiteral("twin"))));
        QCOMPARE(tree.sons().size(), 2);
        // twin2 sits at the top and twin1 inside G, and each is removed from wherever it is found.
        QVERIFY(KPRessourcesTree::deleteRecursiveItem(tree.ressourcesTree(), twin2));
        QCOMPARE(tree.sons(), KPRessourceList{twin1});
        QVERIFY(KPRessourcesTree::deleteRecursiveItem(tree.ressourcesTree(), twin1));
        QVERIFY(g->childs()->isEmpty());
        // Removing a whole group takes its members with it.
        g->childs()->append(twin1);
        QVERIFY(KPRessourcesTree::deleteRecursiveItem(tree.ressourcesTree(), g));
        QVERIFY(tree.rootChilds().isEmpty());
    }

    void sonsAreResourcesOnly()
    {
        KPRessourceRecordPtr r1 = resource(QStringLiteral("r1"));
        KPRessourceRecordPtr r2 = resource(QStringLiteral("r2"));
        KPRessourceRecordPtr r3 = resource(QStringLiteral("r3"));
        KPRessourcesTree tree(QStringLiteral("R"));
        tree.rootChilds() = {group(QStringLiteral("empty")),
                             group(QStringLiteral("g"), {r1, group(QStringLiteral("h"), {r2})}),
                             r3};
        // Groups are skipped whether empty or not, and resources come out depth-first in list
        // order: r1, then r2 from inside h, then r3.
        QCOMPARE(names(tree.sons()), (QStringList{"r1", "r2", "r3"}));
        // Rebuilt on every call, not accumulated.
        tree.fillSons({r3});
        // sons() again lists all three, so it rebuilds from the whole tree rather than returning
        // what fillSons was last given.
        QCOMPARE(tree.sons().size(), 3);
    }

    void insertRefusesLoops()
    {
        KPRessourceRecordPtr inner = group(QStringLiteral("inner"));
        KPRessourceRecordPtr outer = group(QStringLiteral("outer"), {inner});
        KPRessourcesTree tree(QStringLiteral("R"));
        tree.rootChilds() = {outer};

        // A group cannot go into its own member list or into a list held by one of its
        // descendants, and the refused call leaves the list empty.
        QVERIFY(!KPRessourcesTree::insertNewElement(outer, *outer->childs(), 0));
        QVERIFY(!KPRessourcesTree::insertNewElement(outer, *inner->childs(), 0));
        QVERIFY(inner->childs()->isEmpty());

        KPRessourceRecordPtr a = resource(QStringLiteral("a"));
        KPRessourceRecordPtr b = resource(QStringLiteral("b"));
        // Index 0 prepends and an index past the end appends: a gives [a], b gives [b,a], and end
        // at 99 gives [b,a,end]; an index of -5 is taken as the front.
        QVERIFY(KPRessourcesTree::insertNewElement(a, *inner->childs(), 0));
        QVERIFY(KPRessourcesTree::insertNewElement(b, *inner->childs(), 0));
        QVERIFY(KPRessourcesTree::insertNewElement(resource(QStringLiteral("end")),
                                                   *inner->childs(), 99));
        QCOMPARE(names(*inner->childs()), (QStringList{"b", "a", "end"}));
        QVERIFY(
            KPRessourcesTree::insertNewElement(group(QStringLiteral("g2")), *outer->childs(), -5));
        QCOMPARE(outer->childs()->first()->name(), QStringLiteral("g2"));
    }

    // Only a damaged graph holds a group inside itself; every walk stops at
    // the depth limit and still answers from what lies above it.
    void groupHoldingItselfEndsEveryWalk()
    {
        KPRessourceRecordPtr a = resource(QStringLiteral("a"));
        KPRessourceRecordPtr loop = group(QStringLiteral("loop"), {a});
        // Appending loop to its own members creates the cycle.
        loop->childs()->append(loop);
        KPRessourcesTree tree(QStringLiteral("R"));
        tree.rootChilds() = {loop};
        // Empties loop's members on every exit, failed checks included, so the self-reference ends
        // with the test.
        const auto breakLoop = qScopeGuard([&] { loop->childs()->clear(); });

        QVERIFY(KPRessourcesTree::isAlreadySet(QStringLiteral("a"), tree.ressourcesTree()));
        QVERIFY(!KPRessourcesTree::isAlreadySet(QStringLiteral("b"), tree.ressourcesTree()));
        QVERIFY(!KPRessourcesTree::getItemByName(tree.root(), QStringLiteral("b")));
        QCOMPARE(KPRessourcesTree::getItemFatherOfElem(tree.root(), a), loop);
        QVERIFY(!KPRessourcesTree::isThisItem(loop, resource(QStringLiteral("b"))));
        QVERIFY(!tree.getFatherOfElem(tree.ressourcesTree(), QStringLiteral("b")));
        QVERIFY(tree.sons().contains(a));
        // Each pass through loop can list a again, so sons may hold a repeatedly but never more
        // than maxDepth entries.
        QVERIFY(tree.sons().size() <= KPRessourcesTree::maxDepth);
        // Setting loop's state reaches a below it, and updateStates finishes despite the cycle.
        KPRessourcesTree::setState(loop, QStringLiteral("activated"), 1);
        tree.updateStates(QStringLiteral("activated"));
        QCOMPARE(KPRessourcesTree::state(a, QStringLiteral("activated")), 1);
        // a is held only once in loop's list, so a second delete finds nothing.
        QVERIFY(KPRessourcesTree::deleteRecursiveItem(tree.ressourcesTree(), a));
        QVERIFY(!KPRessourcesTree::deleteRecursiveItem(tree.ressourcesTree(), a));
    }

    void sharedRecordsAreOneObject()
    {
        // A library resource put into a project is the same record in both.
        KPRessourcesTree library;
        KPRessourceRecordPtr r = library.createNewRessource();
        library.rootChilds().append(r);
        KPRessourcesTree project(QStringLiteral("P"));
        project.rootChilds().append(r);
        r->setName(QStringLiteral("Renamed"));
        // The project sees the rename because it holds the same record, not a copy.
        QCOMPARE(project.sons().first()->name(), QStringLiteral("Renamed"));
        QVERIFY(
            KPRessourcesTree::isAlreadySet(QStringLiteral("Renamed"), library.ressourcesTree()));
    }

    // The same rules are checked for both keys.
    void triStatesFollowMembers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("activated") << "activated";
        QTest::newRow("ressourceToAdd") << "ressourceToAdd";
    }

    void triStatesFollowMembers()
    {
        QFETCH(QString, key);
        KPRessourceRecordPtr on = resource(QStringLiteral("on"));
        KPRessourceRecordPtr off = resource(QStringLiteral("off"));
        KPRessourceRecordPtr deepOn = resource(QStringLiteral("deepOn"));
        KPRessourceRecordPtr inner = group(QStringLiteral("inner"), {deepOn});
        KPRessourceRecordPtr g = group(QStringLiteral("g"), {on, off});
        KPRessourceRecordPtr empty = group(QStringLiteral("empty"));
        KPRessourcesTree tree;
        tree.rootChilds() = {g, inner, empty};

        on->setValue(key, 1);
        off->setValue(key, 0);
        deepOn->setValue(key, 1);
        tree.updateStates(key);
        // A group reads 1 when all its members read 1, 0 when all read 0, and -1 otherwise. Here g
        // holds 1 and 0 so it reads -1, inner holds 1 so it reads 1, and the root, holding -1, 1
        // and the empty group's 0, reads -1.
        QCOMPARE(KPRessourcesTree::state(g, key), -1);
        QCOMPARE(KPRessourcesTree::state(inner, key), 1);
        QCOMPARE(KPRessourcesTree::state(tree.root(), key), -1);
        // A group with no members keeps the value stored on it; here none is set, and that reads
        // as 0.
        QCOMPARE(KPRessourcesTree::state(empty, key), 0);

        off->setValue(key, 1);
        tree.updateStates(key);
        QCOMPARE(KPRessourcesTree::state(g, key), 1);
        // The root follows bottom-up; the empty group keeps its own (0) value.
        QCOMPARE(KPRessourcesTree::state(tree.root(), key), -1);
        empty->setValue(key, 1);
        tree.updateStates(key);
        // With empty set to 1, all the root's members read 1, so the root does too.
        QCOMPARE(KPRessourcesTree::state(tree.root(), key), 1);

        // A partly ticked member makes its group partly ticked.
        KPRessourceRecordPtr outer = group(QStringLiteral("outer"), {g});
        tree.rootChilds() = {outer};
        off->setValue(key, 0);
        tree.updateStates(key);
        // outer holds only g, which reads -1 again because off is back to 0.
        QCOMPARE(KPRessourcesTree::state(outer, key), -1);

        // Ticking a group ticks every member.
        KPRessourcesTree::setState(outer, key, 1);
        // setState writes the value into every member below the group.
        QCOMPARE(off->value(key).toInt(), 1);
        tree.updateStates(key);
        QCOMPARE(KPRessourcesTree::state(tree.root(), key), 1);
        // Members without the key count as 0.
        g->childs()->append(resource(QStringLiteral("fresh")));
        tree.updateStates(key);
        // fresh has no value for the key, counts as 0, and turns g back to -1.
        QCOMPARE(KPRessourcesTree::state(g, key), -1);
    }

    void iconList()
    {
        const QStringList icons = KPRessourceIcons::availableIcons();
        // Names run from icon_01.tif to icon_170.tif: index i carries number i+1, padded to two
        // digits below 10, so index 8 is icon_09 and index 99 is icon_100; the nobody icon takes
        // the last index.
        QCOMPARE(icons.size(), 170);
        QCOMPARE(icons.at(0), QStringLiteral("icon_01.tif"));
        QCOMPARE(icons.at(8), QStringLiteral("icon_09.tif"));
        QCOMPARE(icons.at(9), QStringLiteral("icon_10.tif"));
        QCOMPARE(icons.at(99), QStringLiteral("icon_100.tif"));
        QCOMPARE(icons.at(169), QStringLiteral("icon_170.tif"));
        QCOMPARE(KPRessourceIcons::nobodyIndex, 169);
    }

    void iconsRestoredFromIndex()
    {
        CountingIcons icons;
        KPRessourceRecordPtr withIcon = resource(QStringLiteral("a"));
        withIcon->setValue(QStringLiteral("iconFile"), 3);
        withIcon->setValue(QStringLiteral("Icon"), QVariant::fromValue(KPImage{"own", 1, 1}));
        KPRessourceRecordPtr emptyIcon = resource(QStringLiteral("b"));
        emptyIcon->setValue(QStringLiteral("iconFile"), 5);
        emptyIcon->setValue(QStringLiteral("Icon"), QVariant::fromValue(KPImage{}));
        KPRessourceRecordPtr noIndex = resource(QStringLiteral("c"));
        KPRessourceRecordPtr badIndex = resource(QStringLiteral("d"));
        badIndex->setValue(QStringLiteral("iconFile"), 900);
        KPRessourceRecordPtr g =
            group(QStringLiteral("g"), {withIcon, emptyIcon, noIndex, badIndex});

        // Without forcing, a record keeps a non-empty icon and an empty one is rebuilt from
        // iconFile (5 gives "5"); a missing index or one out of range, such as 900, adds no icon,
        // and the group gets none.
        KPRessourceIcons::restoreIcons({g}, &icons);
        QCOMPARE(withIcon->value(QStringLiteral("Icon")).value<KPImage>().data, QByteArray("own"));
        QCOMPARE(emptyIcon->value(QStringLiteral("Icon")).value<KPImage>().data, QByteArray("5"));
        QVERIFY(!noIndex->contains(QStringLiteral("Icon")));
        QVERIFY(!badIndex->contains(QStringLiteral("Icon")));
        QVERIFY(!g->contains(QStringLiteral("Icon")));

        // Forcing replaces even the record's own image with the one built from its index, 3.
        KPRessourceIcons::restoreIcons({g}, &icons, true);
        QCOMPARE(withIcon->value(QStringLiteral("Icon")).value<KPImage>().data, QByteArray("3"));
        KPRessourceIcons::restoreIcons({g}, nullptr, true); // no provider: nothing happens
    }
};

// No widgets are involved, so the non-GUI test main is enough.
QTEST_GUILESS_MAIN(tst_RessourcesTree)
#include "tst_ressourcestree.moc"

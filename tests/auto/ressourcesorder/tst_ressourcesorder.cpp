/*
 * Checks where records land and in what order inside resource groups, what dropping records onto a
 * project's tree does, and how library ticks follow a project's contents. Trees are written as
 * compact text, parsed into record lists by parseList and turned back into text by dump, so each
 * data row gives its input and its expected tree as strings. The drop test builds a fresh project
 * for each row, asks canDrop and then drop with the same arguments, and compares the resulting
 * text and the count of projectModified signals. The tick test runs updateActivated and
 * setActivated against one library and one project in sequence, and each step depends on the state
 * the step before it left.
 */
#include "model/kpproject.h"
#include "model/kpressourcesdrop.h"
#include "model/kpressourcesorder.h"
#include "model/kpressourcestree.h"
#include "model/kpressourceticks.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Trees written as text: "Team[Ann,Sub[Sam]],Bob" is a group Team holding
// Ann and the group Sub, then the resource Bob.
KPRessourceList parseList(const QString &text, qsizetype &pos)
{
    // Reads records until a closing bracket or the end of the text, and leaves the closing bracket
    // for the caller that opened the group to skip. Tracing "Team[Ann],Bob": the name Team stops
    // at '[', the recursive call reads Ann and stops at ']', that bracket is skipped, then the
    // comma, then Bob is read.
    KPRessourceList list;
    while (pos < text.size() && text.at(pos) != u']') {
        QString name;
        // Collects every character up to the next bracket or comma, spaces included, so " [Lib]"
        // yields a group whose name is a single space.
        while (pos < text.size() && !QStringView(u"[],").contains(text.at(pos)))
            name += text.at(pos++);
        if (pos < text.size() && text.at(pos) == u'[') {
            ++pos;
            KPRessourceRecordPtr group = KPRessourceRecord::createGroup(name);
            group->setChilds(parseList(text, pos));
            // The recursive call returned with pos on the group's ']', or at the end of the text
            // if the group was never closed.
            ++pos; // ']'
            list.append(group);
        } else if (!name.isEmpty()) {
            list.append(KPRessourceRecord::createResource(name));
        }
        if (pos < text.size() && text.at(pos) == u',')
            ++pos;
    }
    return list;
}

// An unmatched ']' at the top level ends the parse there, and the rest of the text is dropped.
KPRessourceList parse(const QString &text)
{
    qsizetype pos = 0;
    return parseList(text, pos);
}

// Inverse of parse: every group is written with brackets even when it has no members, so an empty
// group prints as "c[]" and a resource as its bare name.
QString dump(const KPRessourceList &list)
{
    QStringList names;
    for (const KPRessourceRecordPtr &r : list) {
        names << (r->isGroup() ? r->name() + u'[' + dump(*r->childs()) + u']' : r->name());
    }
    return names.join(u',');
}

// Searches each top-level record in turn through getItemByName and returns the first hit, or an
// empty pointer when no record has the name.
KPRessourceRecordPtr find(const KPRessourceList &list, const QString &name)
{
    for (const KPRessourceRecordPtr &top : list) {
        if (KPRessourceRecordPtr found = KPRessourcesTree::getItemByName(top, name))
            return found;
    }
    return {};
}

// Renders each visited record as name=activated state, separated by spaces; trimming turns the
// library root, named by a space, into an empty name, hence the leading "=-1" in the expected
// strings.
QString ticks(const KPRessourcesTree &library)
{
    QStringList out;
    KPRessourceWalk::walk(library.ressourcesTree(), [&](const auto &visit) {
        out << visit.record->name().trimmed() + u'=' +
                   QString::number(
                       KPRessourcesTree::state(visit.record, KPRessourceTicks::activatedKey));
        return KPRessourceWalk::Step::Continue;
    });
    return out.join(u' ');
}

} // namespace

class tst_RessourcesOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows give the group's members, the record to add and the expected index. Groups go before
    // resources, and each kind is ordered by name without regard to case: in "b[],d[],a,c" the
    // group c[] lands at 1 between b and d, and the resource B lands at 3, after both groups and
    // after a. In "m,g[],n" the resource a is expected at 2, after the out-of-place group rather
    // than before m.
    void indexToInsert_data()
    {
        QTest::addColumn<QString>("childs");
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("index");

        QTest::newRow("group among groups") << "b[],d[],a,c"
                                            << "c[]" << 1;
        QTest::newRow("group first, other case") << "b[],d[],a"
                                                 << "A[]" << 0;
        QTest::newRow("group after the groups") << "b[],d[],a"
                                                << "x[]" << 2;
        QTest::newRow("group before resources only") << "m,n"
                                                     << "g[]" << 0;
        QTest::newRow("resource after groups, by name") << "b[],d[],a,c"
                                                        << "B" << 3;
        QTest::newRow("resource first of the resources") << "g[],m,n"
                                                         << "a" << 1;
        QTest::newRow("resource last") << "m,n"
                                       << "Z" << 2;
        QTest::newRow("resource past a stray group") << "m,g[],n"
                                                     << "a" << 2;
        QTest::newRow("empty group") << ""
                                     << "x" << 0;
    }

    void indexToInsert()
    {
        QFETCH(QString, childs);
        QFETCH(QString, record);
        QFETCH(int, index);
        const KPRessourceRecordPtr group = KPRessourceRecord::createGroup(QStringLiteral("G"));
        group->setChilds(parse(childs));
        // Each record string holds exactly one record, so the first parsed element is the one to
        // add.
        const KPRessourceRecordPtr added = parse(record).first();
        QCOMPARE(KPRessourcesOrder::getIndexToInsert(added, group), index);
        // A resource receiving the record has no members: position 0.
        QCOMPARE(KPRessourcesOrder::getIndexToInsert(
                     added, KPRessourceRecord::createResource(QStringLiteral("r"))),
                 0);
    }

    void sortRessourcesList_data()
    {
        QTest::addColumn<QString>("childs");
        QTest::addColumn<QString>("sorted");
        // In "x,X,w" the names x and X compare equal without case and keep their input order while
        // w moves ahead; a group's members are not sorted, so z[b,a] stays as written.
        QTest::newRow("groups first, each by name without case") << "b,A[],c[],a,B[]"
                                                                 << "A[],B[],c[],a,b";
        QTest::newRow("equal names keep their order") << "x,X,w"
                                                      << "w,x,X";
        QTest::newRow("members stay as they are") << "z[b,a],y[]"
                                                  << "y[],z[b,a]";
    }

    void sortRessourcesList()
    {
        QFETCH(QString, childs);
        QFETCH(QString, sorted);
        KPRessourceList list = parse(childs);
        KPRessourcesOrder::sortRessourcesList(list);
        QCOMPARE(dump(list), sorted);
    }

    void drop_data()
    {
        QTest::addColumn<bool>("fromLibrary");
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("after");

        // Expected text for every row where the drop must be refused; drop() treats any row that
        // expects this text as a row with no change.
        const QString unchanged = QStringLiteral("P[Team[Ann,Sub[Sam],Zoe],Bob]");
        // Only the receiving list is sorted: Team's members become Sub[Sam],Ann,Carl,Zoe with the
        // group first, while the later drop into the root leaves Team's unsorted members as they
        // were.
        QTest::newRow("library resource into a group, members sorted")
            << true << "Carl"
            << "Team"
            << "P[Team[Sub[Sam],Ann,Carl,Zoe],Bob]";
        QTest::newRow("on a resource: into its group") << true << "Eve"
                                                       << "Ann"
                                                       << "P[Team[Sub[Sam],Ann,Eve,Zoe],Bob]";
        QTest::newRow("on no row: into the root") << true << "Carl"
                                                  << ""
                                                  << "P[Team[Ann,Sub[Sam],Zoe],Bob,Carl]";
        QTest::newRow("a name the project has") << true << "Bob"
                                                << "Team" << unchanged;
        // Dropping the library group Lib onto Sub adds its members Carl and Dora, but not Bob,
        // whose name the project already has, and not the group Lib itself; Sub's members are then
        // sorted into Carl,Dora,Sam.
        QTest::newRow("library group brings its new resources")
            << true << "Lib"
            << "Sub"
            << "P[Team[Ann,Sub[Carl,Dora,Sam],Zoe],Bob]";
        // A move within the project takes Bob out of the root and puts him into Sub.
        QTest::newRow("row moves between groups") << false << "Bob"
                                                  << "Sub"
                                                  << "P[Team[Ann,Sub[Bob,Sam],Zoe]]";
        QTest::newRow("group moves to the root, groups first") << false << "Sub"
                                                               << ""
                                                               << "P[Sub[Sam],Team[Ann,Zoe],Bob]";
        QTest::newRow("group into its own member") << false << "Team"
                                                   << "Sub" << unchanged;
        QTest::newRow("group into itself") << false << "Team"
                                           << "Team" << unchanged;
        QTest::newRow("group on one of its resources") << false << "Team"
                                                       << "Ann" << unchanged;
        QTest::newRow("the root") << false << "P"
                                  << "Team" << unchanged;
        QTest::newRow("row on its own group") << false << "Ann"
                                              << "Team" << unchanged;
        // Carl is not in the project tree, so drop() falls back to the library's record and offers
        // it as a project row, which must be refused.
        QTest::newRow("row of another tree") << false << "Carl"
                                             << "Team" << unchanged;
    }

    void drop()
    {
        QFETCH(bool, fromLibrary);
        QFETCH(QString, dropped);
        QFETCH(QString, target);
        QFETCH(QString, after);

        KPProject project(QStringLiteral("P"));
        // A reference, so assigning the parsed list replaces the project's own tree and later
        // dumps show the drop's effect.
        KPRessourceList &tree = project.ressources().ressourcesTree();
        tree = parse(QStringLiteral("P[Team[Ann,Sub[Sam],Zoe],Bob]"));
        const KPRessourceList library = parse(QStringLiteral(" [Lib[Carl,Bob,Dora],Eve]"));
        project.projectHasBeenSaved();
        QSignalSpy changes(&project, &KPProject::projectModified);

        // Project rows are looked up in the project tree; when the name is absent there, the
        // library's record is used instead, and the "row of another tree" row relies on that.
        KPRessourceRecordPtr record = find(fromLibrary ? library : tree, dropped);
        if (!record)
            record = find(library, dropped);
        // An empty target stands for no row and is passed as a null record.
        const KPRessourceRecordPtr onto = target.isEmpty() ? nullptr : find(tree, target);
        const auto source =
            fromLibrary ? KPRessourcesDrop::Source::Library : KPRessourcesDrop::Source::Project;
        // A row changes the tree exactly when its expected text differs from the starting tree,
        // and canDrop, drop and the signal count must all agree with that.
        const bool changed = after != u"P[Team[Ann,Sub[Sam],Zoe],Bob]";
        QCOMPARE(KPRessourcesDrop::canDrop(project, {record}, source, onto), changed);
        QCOMPARE(KPRessourcesDrop::drop(project, {record}, source, onto), changed);
        QCOMPARE(dump(tree), after);
        QCOMPARE(changes.size(), changed ? 1 : 0);
        // A dropped library resource is inserted as the same shared record, which is checked by
        // pointer equality; dropped groups are skipped here because the group record itself is
        // never inserted.
        if (fromLibrary && changed && !record->isGroup())
            QVERIFY(find(tree, dropped) == record); // the library's record itself
    }

    void ticksFollowTheProject()
    {
        KPRessourcesTree library;
        library.ressourcesTree() = parse(QStringLiteral(" [Devs[Ann,Bob],Carl,Empty[]]"));
        const KPRessourceList &lib = library.ressourcesTree();
        KPProject project(QStringLiteral("P"));
        // The project uses the library's Ann and has a group named Carl.
        project.ressources().rootChilds() = {KPRessourceRecord::createGroup(QStringLiteral("Carl")),
                                             find(lib, QStringLiteral("Ann"))};
        project.projectHasBeenSaved();
        QSignalSpy changes(&project, &KPProject::projectModified);

        // Ann is ticked because the project holds that very record and Bob is not, so Devs is
        // partly ticked (-1) and so is the root. The resource Carl stays 0 even though the project
        // has a group with that name, and the empty group reads 0.
        KPRessourceTicks::updateActivated(library, &project);
        QCOMPARE(ticks(library), QStringLiteral("=-1 Devs=-1 Ann=1 Bob=0 Carl=0 Empty=0"));

        // A group tick adds the members the project lacks, in one change.
        QVERIFY(KPRessourceTicks::setActivated(library, project, find(lib, QStringLiteral("Devs")),
                                               true));
        QCOMPARE(changes.size(), 1);
        // Ann was already present, so only Bob is added after her, in the root next to the group
        // Carl.
        QCOMPARE(dump(project.ressources().ressourcesTree()), QStringLiteral("P[Carl[],Ann,Bob]"));
        QCOMPARE(ticks(library), QStringLiteral("=-1 Devs=1 Ann=1 Bob=1 Carl=0 Empty=0"));

        // Unticking a resource never removes the project's group of its name.
        QVERIFY(!KPRessourceTicks::setActivated(library, project, find(lib, QStringLiteral("Carl")),
                                                false));
        // The count did not move, so the refused untick emitted no signal.
        QCOMPARE(changes.size(), 1);
        // delRessourceByName answers false for Carl, the name of the remaining group, and the
        // group stays, as the later dump shows.
        QVERIFY(!project.delRessourceByName(QStringLiteral("Carl")));

        QVERIFY(KPRessourceTicks::setActivated(library, project, find(lib, QStringLiteral("Devs")),
                                               false));
        // Unticking Devs removes both Ann and Bob in a single change and leaves only the group;
        // every tick, the root's included, then reads 0.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(dump(project.ressources().ressourcesTree()), QStringLiteral("P[Carl[]]"));
        QCOMPARE(ticks(library), QStringLiteral("=0 Devs=0 Ann=0 Bob=0 Carl=0 Empty=0"));

        // With no project given, every record reads 0.
        KPRessourceTicks::updateActivated(library, nullptr);
        QCOMPARE(ticks(library), QStringLiteral("=0 Devs=0 Ann=0 Bob=0 Carl=0 Empty=0"));
    }
};

// These tests use no widgets, so a non-GUI application object is enough.
QTEST_GUILESS_MAIN(tst_RessourcesOrder)
#include "tst_ressourcesorder.moc"

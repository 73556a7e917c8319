// The display-free pieces of the file commands: the library merge, the
// recent files list, the extension rule and the undo ring of a second copy.

#include "model/kpproject.h"
#include "model/kpprojectcopies.h"
#include "model/kpressourcesmerge.h"
#include "platform/kpfilenames.h"
#include "platform/kprecentfiles.h"
#include "platform/preferences.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a heap project whose resource tree root holds one plain resource record per given name,
// in order; a repeated name becomes a second, separate record, which the duplicate row of the
// merge test relies on.
std::unique_ptr<KPProject> projectWith(const QString &name, const QStringList &resources)
{
    auto project = std::make_unique<KPProject>(name, KPProjectServices());
    for (const QString &resource : resources)
        project->ressources().rootChilds().append(KPRessourceRecord::createResource(resource));
    return project;
}

// Same idea for a bare library tree: one resource per name directly under the root, with no group
// around them.
KPRessourcesTree libraryWith(const QStringList &names)
{
    KPRessourcesTree library;
    for (const QString &name : names)
        library.rootChilds().append(KPRessourceRecord::createResource(name));
    return library;
}

// Child names of a group in order. A null group or one with no child list gives an empty list, so
// "no group was made" and "an empty group was made" compare alike against an expected empty list.
QStringList namesIn(const KPRessourceRecordPtr &group)
{
    QStringList names;
    if (group && group->childs()) {
        for (const KPRessourceRecordPtr &record : *group->childs())
            names.append(record->name());
    }
    return names;
}

// Linear search of the top level only, for the first group record with exactly that name; returns
// a null pointer when none matches, which namesIn then turns into an empty list.
KPRessourceRecordPtr groupNamed(KPRessourcesTree &library, const QString &name)
{
    for (const KPRessourceRecordPtr &child : library.rootChilds()) {
        if (child->isGroup() && child->name() == name)
            return child;
    }
    return {};
}

} // namespace

class tst_FileCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mergeAddsMissingResources_data();
    void mergeAddsMissingResources();
    void mergeTwiceAddsNothing();
    void nobodyEntryDoesNotStopLaterProjects();
    void recentFilesOrderCapAndStore();
    void extensionRule_data();
    void extensionRule();
    void copyOfOpenFileKeepsItsOwnRing();
};

// Each row gives the names already in the library, the names in the project, and the names
// expected in the project's new "<name> Ressources" group, in that order. The "Nobody" rows check
// that the name is never merged from the project and that a library entry of that name is passed
// over rather than ending the scan.
void tst_FileCore::mergeAddsMissingResources_data()
{
    QTest::addColumn<QStringList>("library");
    QTest::addColumn<QStringList>("project");
    QTest::addColumn<QStringList>("added");

    QTest::newRow("new names") << QStringList{"Ann"} << QStringList{"Bob", "Cid"}
                               << QStringList{"Bob", "Cid"};
    QTest::newRow("known names") << QStringList{"Ann", "Bob"} << QStringList{"Bob", "Ann"}
                                 << QStringList{};
    QTest::newRow("nobody never merged")
        << QStringList{} << QStringList{"Nobody", "Dan"} << QStringList{"Dan"};
    QTest::newRow("library nobody is skipped, not an end")
        << QStringList{"Nobody", "Ann"} << QStringList{"Ann", "Eve"} << QStringList{"Eve"};
    QTest::newRow("duplicate within the project once")
        << QStringList{} << QStringList{"Fay", "Fay"} << QStringList{"Fay"};
}

void tst_FileCore::mergeAddsMissingResources()
{
    QFETCH(QStringList, library);
    QFETCH(QStringList, project);
    QFETCH(QStringList, added);

    KPRessourcesTree tree = libraryWith(library);
    auto plan = projectWith(QStringLiteral("Plan"), project);
    // Called in every row before the merge, so each row runs with the project's nobody entry
    // present.
    plan->createNobody();
    // The returned count must equal the number of names added; for "known names" that is 0.
    QCOMPARE(KPRessourcesMerge::mergeRessourcesFromProject(tree, *plan), added.size());
    QCOMPARE(namesIn(groupNamed(tree, QStringLiteral("Plan Ressources"))), added);
    if (!added.isEmpty()) {
        // The very records, shared with the project.
        const KPRessourceRecordPtr first =
            groupNamed(tree, QStringLiteral("Plan Ressources"))->childs()->first();
        // The library's group holds the very record pointers from the project's resources, not
        // copies with equal names.
        QVERIFY(plan->ressources().sons().contains(first));
    }
}

// A second merge of the same project returns 0 and adds no top-level entry; a different project
// under the same name adds only its new resource, to the existing "Site Ressources" group rather
// than to a second group.
void tst_FileCore::mergeTwiceAddsNothing()
{
    KPRessourcesTree tree = libraryWith({});
    auto plan = projectWith(QStringLiteral("Site"), {QStringLiteral("Crane")});
    QCOMPARE(KPRessourcesMerge::mergeRessourcesFromProject(tree, *plan), 1);
    // Top-level count after the first merge; both later merges are checked against it to show that
    // no new group appears.
    const int before = int(tree.rootChilds().size());
    QCOMPARE(KPRessourcesMerge::mergeRessourcesFromProject(tree, *plan), 0);
    QCOMPARE(int(tree.rootChilds().size()), before);

    // Another copy with a new resource joins the existing group.
    auto again = projectWith(QStringLiteral("Site"), {QStringLiteral("Crane"), "Truck"});
    QCOMPARE(KPRessourcesMerge::mergeRessourcesFromProject(tree, *again), 1);
    QCOMPARE(int(tree.rootChilds().size()), before);
    QCOMPARE(namesIn(groupNamed(tree, QStringLiteral("Site Ressources"))),
             (QStringList{"Crane", "Truck"}));
}

void tst_FileCore::nobodyEntryDoesNotStopLaterProjects()
{
    KPRessourcesTree tree = libraryWith({});
    // The first project brings its nobody row; it must not reach the
    // library, nor keep the next project's resources out.
    auto first = projectWith(QStringLiteral("One"), {QStringLiteral("Ann")});
    first->createNobody();
    KPRessourcesMerge::mergeRessourcesFromProject(tree, *first);
    // Puts a "Nobody" record at the head of the library's top level, ahead of the group from the
    // first merge; the second merge must still add Bob, so meeting that name does not stop the
    // merge.
    tree.rootChilds().prepend(KPRessourceRecord::createResource(QStringLiteral("Nobody")));
    auto second = projectWith(QStringLiteral("Two"), {QStringLiteral("Bob")});
    QCOMPARE(KPRessourcesMerge::mergeRessourcesFromProject(tree, *second), 1);
    QCOMPARE(namesIn(groupNamed(tree, QStringLiteral("Two Ressources"))), QStringList{"Bob"});
}

// Recent files are kept newest first and capped at kMaxEntries; re-adding a path moves it to the
// front without a second copy, and every change is stored in Preferences as soon as it is made.
void tst_FileCore::recentFilesOrderCapAndStore()
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("prefs.ini"));
    {
        Preferences prefs(store);
        KPRecentFiles recent(&prefs);
        recent.add(dir.filePath("a.kpp"));
        // A second reader over the same Preferences sees the path right after add, without waiting
        // for recent to be destroyed.
        QCOMPARE(KPRecentFiles(&prefs).paths(), QStringList{dir.filePath("a.kpp")});
        // Adding a.kpp and then p0 to p11 makes thirteen paths, more than the cap, so the oldest,
        // a.kpp, drops out; re-adding p5 puts it in front of p11 while keeping a single copy.
        for (int i = 0; i < 12; ++i)
            recent.add(dir.filePath(QStringLiteral("p%1.kpp").arg(i)));
        recent.add(dir.filePath("p5.kpp"));
        const QStringList paths = recent.paths();
        QCOMPARE(paths.size(), KPRecentFiles::kMaxEntries);
        QCOMPARE(paths.first(), dir.filePath("p5.kpp"));
        QCOMPARE(paths.at(1), dir.filePath("p11.kpp"));
        QCOMPARE(paths.count(dir.filePath("p5.kpp")), 1);
        QVERIFY(!paths.contains(dir.filePath("a.kpp")));
    }
    // Written at once: a fresh store reads the same list, and only the
    // files still there are offered.
    Preferences reread(store);
    KPRecentFiles recent(&reread);
    QCOMPARE(recent.paths().size(), KPRecentFiles::kMaxEntries);
    // None of these paths was ever created in dir, so existingPaths drops every one of them
    // although paths still lists them.
    QVERIFY(recent.existingPaths().isEmpty());
    // Clearing is stored too: a fresh reader over the same store gets an empty list.
    recent.clear();
    QVERIFY(KPRecentFiles(&reread).paths().isEmpty());
}

// The extension is added unless the path already ends in a dot and that extension, compared
// without regard to case; any other extension stays and gets ".kpp" after it, and a trailing dot
// gives a double dot.
void tst_FileCore::extensionRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << "plan"
                             << "plan.kpp";
    QTest::newRow("present") << "plan.kpp"
                             << "plan.kpp";
    QTest::newRow("other case") << "plan.KPP"
                                << "plan.KPP";
    QTest::newRow("other extension") << "plan.txt"
                                     << "plan.txt.kpp";
    QTest::newRow("dot only") << "plan."
                              << "plan..kpp";
}

void tst_FileCore::extensionRule()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(KPFileNames::withExtension(path, QStringLiteral("kpp")), expected);
}

// Two projects saved under the same path start with the same snapshot key. useOwnUndoRing gives
// the copy a key of its own and leaves the first project's key alone; continueUndoRing lets a
// project read back from disk take over the copy's key and be seen as having its own ring.
void tst_FileCore::copyOfOpenFileKeepsItsOwnRing()
{
    KPProject first(QStringLiteral("Plan"), KPProjectServices());
    KPProject copy(QStringLiteral("Plan"), KPProjectServices());
    first.setSaveName(QStringLiteral("/plans/plan.kpp"));
    copy.setSaveName(QStringLiteral("/plans/plan.kpp"));
    QCOMPARE(copy.snapshotKey(), first.snapshotKey());
    const QString pathKey = first.snapshotKey();
    KPProjectCopies::useOwnUndoRing(copy);
    QVERIFY(copy.snapshotKey() != pathKey);
    QCOMPARE(first.snapshotKey(), pathKey);

    // Undo hands the ring on: the project read back keeps the copy's key.
    KPProject readBack(QStringLiteral("Plan"), KPProjectServices());
    readBack.setSaveName(QStringLiteral("/plans/plan.kpp"));
    const QString copyKey = copy.snapshotKey();
    readBack.continueUndoRing(copy);
    QCOMPARE(readBack.snapshotKey(), copyKey);
    QVERIFY(KPProjectCopies::hasOwnUndoRing(readBack));
}

// No display is needed: the whole test runs on a core application.
QTEST_GUILESS_MAIN(tst_FileCore)
#include "tst_filecore.moc"

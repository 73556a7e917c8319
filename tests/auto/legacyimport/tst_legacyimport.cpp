/*
 * Tests the importer of old project files by building archives in memory with the legacy fixture,
 * then calling convert() on the bytes or import() on a written file. The fixture's workProject()
 * packs many edge cases into one project: an out-of-range completion, a missing resource, a
 * missing link target and a version that cannot store a lock. Each test then checks names, dates,
 * resources, ordering and links of the resulting KPProject. Other tests cover the selector-driven
 * ordering of keys, dropping the nobody row, naming and never overwriting output files, protected
 * projects, file-name cleaning and rejected inputs.
 */
#include "legacyfixture.h"

#include "exchange/legacyimport.h"
#include "model/kpprojectfile.h"
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace legacy;

namespace {

// Fixed zone, so day() gives the same instant on every machine running the tests.
const QTimeZone kParis("Europe/Paris");

CalendarDate day(int y, int m, int d)
{
    // Midnight; end dates are compared at 23:59 through withTime().
    return CalendarDate::fromParts(y, m, d, 0, 0, 0, kParis);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Resources 1 carl, 2 "NOBODY", 3 alice, 4 Bob (not used by the project).
ArchiveValue resources(const Archive &a, const QString &selector)
{
    // Resource 3 is version 12 so it can carry the "robot" type; the others are version 10 and
    // have no type.
    return a.ordered({{1, a.resource(10, QStringLiteral("carl"), 120.5)},
                      {2, a.resource(10, QStringLiteral("NOBODY"), 0)},
                      {3, a.resource(12, QStringLiteral("alice"), 300, QStringLiteral("robot"))},
                      {4, a.resource(10, QStringLiteral("Bob"), 80)}},
                     selector);
}

// A project over those resources: tasks 10 (carl), 20 (alice, version 10,
// asking to be locked), 30 (no resource), 40 (resource 9, which the file
// does not have); links 10→20 (with a delay), 20→30, 10→99 (missing task).
Project workProject(const Archive &a)
{
    Project p;
    p.name = QStringLiteral("Work");
    // Resource 4 is left out, so the import must not create it.
    p.resources = {1, 2, 3};
    p.begin = day(2024, 3, 4);
    p.deadline = day(2024, 5, 31);
    // Fields follow Task's order: version, name, resource id, begin, seconds, notes, completion,
    // locked; omitted trailing fields keep their defaults.
    p.tasks = {
        {10, a.task({11, QStringLiteral("Dig"), 1, day(2024, 3, 8), 3 * 86400.0,
                     QStringLiteral("deep"), 40, true})},
        {20, a.task({10, QStringLiteral("Pour"), 3, day(2024, 3, 20), 86400.0, {}, 0, true})},
        {30, a.task({11, QStringLiteral("Wait"), 0, day(2024, 3, 4), 0.5 * 86400.0, {}, 150})},
        {40, a.task({11, QStringLiteral("Lost"), 9, day(2024, 3, 12), 2 * 86400.0})},
    };
    // The first link has a one-day delay; the third points at task 99, which the project does not
    // have.
    p.dependencies = {a.dependence(10, 20, 86400), a.dependence(20, 30), a.dependence(10, 99)};
    return p;
}

KPRessourceRecordPtr rootNamed(KPProject &p, const QString &name)
{
    // Returns the first root record with that name, or nullptr when none matches.
    for (const KPRessourceRecordPtr &r : p.ressources().rootChilds())
        if (r->name() == name)
            return r;
    return nullptr;
}

} // namespace

class tst_LegacyImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convertsProjects_data();
    void convertsProjects();
    void keyOrders_data();
    void keyOrders();
    void nobodyRemovedWhenUnused();
    void twoProjectsTwoFilesNeverOverwriting();
    void protectedProjectWarns();
    void safeFileName_data();
    void safeFileName();
    void unreadableFiles_data();
    void unreadableFiles();
};

void tst_LegacyImport::convertsProjects_data()
{
    QTest::addColumn<bool>("keyed");
    QTest::newRow("sequential archive") << false;
    QTest::newRow("keyed archive") << true;
}

void tst_LegacyImport::convertsProjects()
{
    QFETCH(bool, keyed);
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.plist")));
    // Style 9 is expected on the imported links below.
    prefs.setInteger(QStringLiteral("default links Style"), 9);
    KPImportContext context;
    context.preferences = &prefs;
    context.services = KPProjectServices();

    // Aggregate initialisation sets the keyed flag, so each data row builds the whole file in its
    // own layout.
    const Archive a{keyed};
    const QByteArray bytes =
        a.file({a.project(workProject(a))}, resources(a, QStringLiteral("compare:")));
    QVERIFY(!bytes.isEmpty());
    importclass importer(context);
    // The path is only recorded as the save name; nothing is read from it.
    importclass::Result result = importer.convert(bytes, QStringLiteral("/old/work.kpm"));
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.projects.size(), size_t(1));
    KPProject &p = *result.projects[0].project;
    QVERIFY(result.projects[0].warnings.isEmpty());

    QCOMPARE(p.projectName(), QStringLiteral("Work"));
    QCOMPARE(p.saveName(), QStringLiteral("/old/work.kpm"));
    QCOMPARE(p.projectComment(), QString());
    QCOMPARE(p.projectBeginDate(), day(2024, 3, 4));
    // The deadline becomes the project end at 23:59 of that day.
    QCOMPARE(p.projectEndDate(), day(2024, 5, 31).withTime(23, 59, 0));
    QCOMPARE(p.projectColor(), (KPColor{1, 0.5, 0, 1}));

    // Resources: the implied ones but the nobody row, named and costed,
    // after the nobody row that two tasks need.
    QStringList names;
    for (const KPRessourceRecordPtr &r : p.ressources().rootChilds())
        names.append(r->name());
    // The file's resource 2 ("NOBODY") and the unlisted "Bob" have no rows of their own.
    QCOMPARE(names, (QStringList{"Nobody", "carl", "alice"}));
    QCOMPARE(rootNamed(p, QStringLiteral("carl"))->cost(), 120.5);
    // The version 12 type reaches the record as its icon value.
    QCOMPARE(rootNamed(p, QStringLiteral("alice"))->value(QStringLiteral("iconFile")).toInt(), 8);

    // Tasks in key order: later begin dates first.
    QCOMPARE(p.projectTasks().size(), 4);
    // Begin dates 20, 12, 8 and 4 March give the order Pour, Lost, Dig, Wait, whatever order the
    // archive used.
    const KPTaskPtr pour = p.projectTasks()[0];
    const KPTaskPtr lost = p.projectTasks()[1];
    const KPTaskPtr dig = p.projectTasks()[2];
    const KPTaskPtr wait = p.projectTasks()[3];
    QCOMPARE(pour->taskName(), QStringLiteral("Pour"));
    QCOMPARE(lost->taskName(), QStringLiteral("Lost"));
    QCOMPARE(dig->taskName(), QStringLiteral("Dig"));
    QCOMPARE(wait->taskName(), QStringLiteral("Wait"));
    // Three days from Friday 8 March: duration 2, ending on Tuesday.
    QCOMPARE(dig->duration(), 2);
    QCOMPARE(dig->taskBeginDate(), day(2024, 3, 8));
    QCOMPARE(dig->taskEndDate(), day(2024, 3, 12).withTime(23, 59, 0));
    QCOMPARE(dig->taskNotes(), QStringLiteral("deep"));
    QCOMPARE(dig->taskCompletion(), 40);
    QVERIFY(dig->isLocked());
    QVERIFY(dig->isDisplayed());
    QCOMPARE(dig->taskColor(), (KPColor{0.25, 0.5, 0.75, 1}));
    QCOMPARE(dig->taskRessources(), KPRessourceList{rootNamed(p, QStringLiteral("carl"))});
    // The imported task sits at position 0.
    QCOMPARE(dig->taskPositions(), QList<int>{0});
    // Version 10 stored no lock.
    QVERIFY(!pour->isLocked());
    QCOMPARE(pour->taskRessources(), KPRessourceList{rootNamed(p, QStringLiteral("alice"))});
    // Half a day lasts one day; completion within 0..100.
    QCOMPARE(wait->duration(), 0);
    QCOMPARE(wait->taskCompletion(), 100);
    QCOMPARE(wait->taskRessources(), KPRessourceList{p.nobody()});
    // A resource id the file does not have: the nobody row too.
    QCOMPARE(lost->taskRessources(), KPRessourceList{p.nobody()});

    // Links on the first rows, with the preference's style, the one to a
    // missing task skipped.
    QCOMPARE(p.projectDependencies().size(), 2);
    const KPDependencyPtr first = p.projectDependencies()[0];
    QCOMPARE(first->dependencyPrecedingTask(), dig);
    QCOMPARE(first->dependencyFollowingTask(), pour);
    QCOMPARE(first->precedingTaskRessource(), dig->taskRessources().first());
    QCOMPARE(first->followingTaskRessource(), pour->taskRessources().first());
    QCOMPARE(first->style(), 9);
    // The second link, 20→30, ends on Wait, whose resource id 0 became the nobody row.
    QCOMPARE(p.projectDependencies()[1]->followingTaskRessource(), p.nobody());
    QCOMPARE(importer.skippedLinks(), 1);

    // The new type went into the preference's list.
    QCOMPARE(prefs.arrayForKey(QStringLiteral("types")),
             (QVariantList{"human", "vehicle", "material", "classroom", "robot"}));
}

void tst_LegacyImport::keyOrders_data()
{
    QTest::addColumn<QString>("taskSelector");
    QTest::addColumn<QString>("resourceSelector");
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QStringList>("resources");
    // With these selectors tasks follow later begin dates first, and resources sort by name, so
    // alice comes before carl.
    QTest::newRow("the two known methods")
        << "compare:"
        << "caseInsensitiveCompareName:" << QStringList{"Pour", "Lost", "Dig", "Wait"}
        << QStringList{"Nobody", "alice", "carl"};
    // Tasks keep the keys' order 10, 20, 30, 40; resources come out as in convertsProjects.
    QTest::newRow("unknown methods keep the archive's order")
        << "sortByName:"
        << "compare:" << QStringList{"Dig", "Pour", "Wait", "Lost"}
        << QStringList{"Nobody", "carl", "alice"};
}

void tst_LegacyImport::keyOrders()
{
    QFETCH(QString, taskSelector);
    QFETCH(QString, resourceSelector);
    QFETCH(QStringList, tasks);
    QFETCH(QStringList, resources);
    const Archive a;
    Project work = workProject(a);
    work.taskSelector = taskSelector;
    importclass importer(KPImportContext{nullptr, nullptr, KPProjectServices()});
    importclass::Result result =
        importer.convert(a.file({a.project(work)}, ::resources(a, resourceSelector)), {});
    QVERIFY2(result.ok(), qPrintable(result.error));
    KPProject &p = *result.projects[0].project;
    QStringList taskNames, resourceNames;
    for (const KPTaskPtr &t : p.projectTasks())
        taskNames.append(t->taskName());
    for (const KPRessourceRecordPtr &r : p.ressources().rootChilds())
        resourceNames.append(r->name());
    QCOMPARE(taskNames, tasks);
    QCOMPARE(resourceNames, resources);
}

void tst_LegacyImport::nobodyRemovedWhenUnused()
{
    const Archive a;
    Project p;
    p.name = QStringLiteral("Lean");
    p.resources = {1, 2};
    p.begin = day(2024, 1, 1);
    p.deadline = day(2024, 2, 1);
    // The single task uses resource 1, so resource 2, though listed, is used by nothing.
    p.tasks = {{1, a.task({11, QStringLiteral("Only"), 1, day(2024, 1, 2)})}};
    importclass importer(KPImportContext{nullptr, nullptr, KPProjectServices()});
    importclass::Result result =
        importer.convert(a.file({a.project(p)}, resources(a, QStringLiteral("compare:"))), {});
    QVERIFY(result.ok());
    KPProject &lean = *result.projects[0].project;
    // No task lacks a resource, so no nobody row is kept.
    QVERIFY(!lean.nobodyExists());
    QCOMPARE(lean.ressources().rootChilds().size(), 1);
    QCOMPARE(lean.ressources().rootChilds()[0]->name(), QStringLiteral("carl"));
}

void tst_LegacyImport::twoProjectsTwoFilesNeverOverwriting()
{
    QTemporaryDir dir;
    const Archive a;
    Project alpha = workProject(a);
    alpha.name = QStringLiteral("Alpha");
    Project beta = workProject(a);
    // Separators and a parent-folder prefix must be cleaned out of the file name, giving
    // "Beta-Gamma".
    beta.name = QStringLiteral("../Beta/Gamma");
    const QString old = dir.filePath(QStringLiteral("old.kpm"));
    QVERIFY(writeFile(old, a.file({a.project(alpha), a.project(beta)},
                                  resources(a, QStringLiteral("compare:")))));
    // This existing file pushes Alpha to a numbered name on the first round.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Alpha.kpp")), "keep me"));

    importclass importer(KPImportContext{nullptr, nullptr, KPProjectServices()});
    // Importing the same file twice must number both projects further rather than replace the
    // first round's files.
    for (int round = 0; round < 2; ++round) {
        importclass::Result result = importer.import(old);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.projects.size(), size_t(2));
        QCOMPARE(result.projects[0].path, dir.filePath(round == 0 ? QStringLiteral("Alpha 2.kpp")
                                                                  : QStringLiteral("Alpha 3.kpp")));
        QCOMPARE(result.projects[1].path,
                 dir.filePath(round == 0 ? QStringLiteral("Beta-Gamma.kpp")
                                         : QStringLiteral("Beta-Gamma 2.kpp")));
        for (const importclass::Converted &c : result.projects) {
            const KPProjectFile::ReadResult read = KPProjectFile::read(c.path);
            QVERIFY2(read.ok(), qPrintable(read.error));
            QCOMPARE(read.project->projectName(), c.project->projectName());
            QCOMPARE(read.project->projectTasks().size(), 4);
            // Every written file keeps the old file's path as its save name.
            QCOMPARE(read.project->saveName(), old);
        }
    }
    QCOMPARE(readAll(dir.filePath(QStringLiteral("Alpha.kpp"))), QByteArray("keep me"));
    // Six files: old.kpm, "keep me", and two per round.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 6);
}

void tst_LegacyImport::protectedProjectWarns()
{
    const Archive a;
    Project p = workProject(a);
    // Securing the project writes a nonzero hash; the importer keeps no password and gives one
    // warning that names the project.
    p.secured = true;
    importclass importer(KPImportContext{nullptr, nullptr, KPProjectServices()});
    importclass::Result result =
        importer.convert(a.file({a.project(p)}, resources(a, QStringLiteral("compare:"))), {});
    QVERIFY(result.ok());
    QCOMPARE(result.projects[0].warnings.size(), 1);
    QVERIFY(result.projects[0].warnings[0].contains(u"Work"));
    QVERIFY(result.projects[0].project->projectPassword().isEmpty());
}

void tst_LegacyImport::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Moon base"
                           << "Moon base";
    QTest::newRow("slashes") << "a/b\\c"
                             << "a-b-c";
    QTest::newRow("leading dots") << "..hidden"
                                  << "hidden";
    QTest::newRow("parent folder") << "../x"
                                   << "x";
    QTest::newRow("option-like") << "-rf"
                                 << "rf";
    QTest::newRow("empty") << ""
                           << "Untitled";
    // Spaces and dots alone leave nothing, so the default name is used.
    QTest::newRow("only dots") << " . .. "
                               << "Untitled";
    QTest::newRow("control characters") << "a\nb\tc"
                                        << "a-b-c";
    // 300 characters are cut to 100.
    QTest::newRow("long") << QString(300, u'é') << QString(100, u'é');
}

void tst_LegacyImport::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(importclass::safeFileName(name), expected);
}

void tst_LegacyImport::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const Archive a;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("not an archive");
    // The replacement has the same length (two spaces), so the bytes keep their shape but lose the
    // "projects array" key.
    QTest::newRow("a dictionary without projects")
        << a.file({}, ArchiveValue()).replace("projects array", "project  array");
    // A string stands where a project object is expected.
    QTest::newRow("a project that is a string")
        << a.file({legacy::text(QStringLiteral("x"))}, ArchiveValue());
}

void tst_LegacyImport::unreadableFiles()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.kpm"));
    QVERIFY(writeFile(old, bytes));
    importclass importer(KPImportContext{nullptr, nullptr, KPProjectServices()});
    const importclass::Result result = importer.import(old);
    QVERIFY(!result.ok());
    QVERIFY(result.projects.empty());
    // A rejected file writes no output beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.kpm")});
}

// The tests draw nothing, so no GUI application is needed.
QTEST_GUILESS_MAIN(tst_LegacyImport)
#include "tst_legacyimport.moc"

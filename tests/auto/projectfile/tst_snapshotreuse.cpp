// Undo snapshots reuse the archived objects of what did not change. A kept
// object that missed a change is data silently lost from the undo history, so
// every snapshot here is held against a fresh archive of the same project.

#include "projectfixture.h"

#include "model/kpprojectfile.h"
#include "model/kpprojectsnapshotwriter.h"
#include "platform/keyedarchiver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace fixture;

namespace {

// The objects whose revision the setters move: a task and a link between
// two tasks, an alert, a resource and a group.
struct Subjects
{
    KPRessourceRecordPtr ann = person(QStringLiteral("Ann"), 300);
    KPRessourceRecordPtr bob = person(QStringLiteral("Bob"), 200);
    KPRessourceRecordPtr team = KPRessourceRecord::createGroup(QStringLiteral("Team"));
    KPTaskPtr task = KPTask::create(QStringLiteral("Survey"));
    KPTaskPtr other = KPTask::create(QStringLiteral("Build"));
    // Members are built in declaration order, so task, other, ann and bob already exist when the
    // link between them is created.
    KPDependencyPtr link = KPDependency::create(task, other, ann, bob);
    KPAlertPtr alert = KPAlert::create(day(2024, 4, 2, 14, 30));

    // Gives each setter something to act on. With Ann in the team and on the task, one attached
    // file at index 0 and one rect, the remove, reset and sub-row rows change real state rather
    // than doing nothing.
    Subjects()
    {
        team->setChilds({ann});
        task->setRessources({ann}, {1});
        task->setAttachedFiles({QStringLiteral("/tmp/a.pdf")});
        task->addRect(KPRect{1, 2, 3, 4});
    }
    // One sum covers all five tracked objects, so a row passes if any of their revisions grew. Bob
    // and other are left out, so a change that moved only their revisions would not count.
    quint64 revisions() const
    {
        return task->revision() + link->revision() + alert->revision() + ann->revision() +
               team->revision();
    }
};

using Change = std::function<void(Subjects &)>;
using Edit = std::function<void(RichProject &)>;

// One user-visible edit of the rich project.
struct Step
{
    // Passed to QVERIFY2 as the failure message, so a failing check names the edit that caused it.
    const char *name;
    Edit edit;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file yields an empty array; decoding that is expected to fail, so the step's
    // name is reported through the read.ok() check rather than here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Registering the std::function aliases lets QTest carry them as data columns; addColumn<Change>
// and addColumn<Edit> depend on this.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Edit)

class TestSnapshotReuse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyStoredSetterMovesTheRevision_data();
    void everyStoredSetterMovesTheRevision();
    void snapshotsAfterEachEditEqualAFreshArchive();
    void anEditRebuildsOnlyWhatItTouches_data();
    void anEditRebuildsOnlyWhatItTouches();
};

// Each row is one setter that must raise a revision. The date d is captured by value into the
// lambdas that need it.
void TestSnapshotReuse::everyStoredSetterMovesTheRevision_data()
{
    QTest::addColumn<Change>("change");
    const CalendarDate d = day(2024, 5, 6);
    // Shorthand so every row is a name and a single Change.
    const auto row = [](const char *name, Change change) { QTest::newRow(name) << change; };
    // Tasks.
    row("setBeginDate", [d](Subjects &s) { s.task->setBeginDate(d, false); });
    row("setEndDate", [d](Subjects &s) { s.task->setEndDate(d); });
    row("storeBeginDate", [d](Subjects &s) { s.task->storeBeginDate(d); });
    row("storeEndDate", [d](Subjects &s) { s.task->storeEndDate(d); });
    row("setDuration", [](Subjects &s) { s.task->setDuration(9); });
    row("setName", [](Subjects &s) { s.task->setName(QStringLiteral("Survey again")); });
    row("changeNameOnTask", [](Subjects &s) { s.task->changeNameOnTask(QStringLiteral("S")); });
    row("setNotes", [](Subjects &s) { s.task->setNotes(QStringLiteral("coffee")); });
    row("setColor", [](Subjects &s) { s.task->setColor(KPColor{1, 0, 0, 1}); });
    row("setTaskNameAttributes", [](Subjects &s) {
        s.task->setTaskNameAttributes(KPTextAttributes{KPFont{QStringLiteral("Times"), 12}, {}});
    });
    row("setType", [](Subjects &s) { s.task->setType(KPTask::MilestoneType); });
    row("setLocked", [](Subjects &s) { s.task->setLocked(true); });
    row("setCompletion", [](Subjects &s) { s.task->setCompletion(50); });
    row("task setPartOfCriticalPath", [](Subjects &s) { s.task->setPartOfCriticalPath(true); });
    row("setTaskStyle", [](Subjects &s) { s.task->setTaskStyle(31); });
    row("setDisplayPriority", [](Subjects &s) { s.task->setDisplayPriority(2); });
    row("addRessource", [](Subjects &s) { s.task->addRessource(s.bob, 2); });
    row("removeRessource", [](Subjects &s) { s.task->removeRessource(s.ann); });
    row("moveRemoveRessource", [](Subjects &s) { s.task->moveRemoveRessource(s.ann, s.bob); });
    row("setSubRow", [](Subjects &s) { s.task->setSubRow(3, s.ann); });
    // setSubRow first gives the reset something to undo. This row then checks the sum itself,
    // because the outer test would also pass on setSubRow's rise alone.
    row("reInitPositionsForRessource", [](Subjects &s) {
        s.task->setSubRow(4, s.ann);
        const quint64 before = s.revisions();
        s.task->reInitPositionsForRessource(s.ann);
        QVERIFY(s.revisions() > before);
    });
    row("setRessources", [](Subjects &s) { s.task->setRessources({s.bob}, {1}); });
    row("addRect", [](Subjects &s) { s.task->addRect(KPRect{5, 6, 7, 8}); });
    row("setRects", [](Subjects &s) { s.task->setRects({}); });
    row("resetRects", [](Subjects &s) { s.task->resetRects(); });
    row("setAttachedFiles", [](Subjects &s) { s.task->setAttachedFiles({}); });
    row("addFileToTask", [](Subjects &s) { s.task->addFileToTask(QStringLiteral("/tmp/b")); });
    row("removeFileFromTask", [](Subjects &s) { s.task->removeFileFromTask(0); });
    // Links.
    row("setDependencyPrecedingTask",
        [](Subjects &s) { s.link->setDependencyPrecedingTask(s.other); });
    row("setDependencyFollowingTask",
        [](Subjects &s) { s.link->setDependencyFollowingTask(s.task); });
    row("setDependencyPrecedingTaskRessource",
        [](Subjects &s) { s.link->setDependencyPrecedingTaskRessource(s.bob); });
    row("setDependencyFollowingTaskRessource",
        [](Subjects &s) { s.link->setDependencyFollowingTaskRessource(s.ann); });
    row("link setSelected", [](Subjects &s) { s.link->setSelected(true); });
    row("link setPartOfCriticalPath", [](Subjects &s) { s.link->setPartOfCriticalPath(true); });
    row("setStyle", [](Subjects &s) { s.link->setStyle(44); });
    row("setStyleFast", [](Subjects &s) { s.link->setStyleFast(45); });
    row("replaceRessource", [](Subjects &s) { s.link->replaceRessource(s.ann, s.bob, s.task); });
    // Alerts.
    row("setAlertName", [](Subjects &s) { s.alert->setAlertName(QStringLiteral("Review")); });
    row("setAlertComment", [](Subjects &s) { s.alert->setAlertComment(QStringLiteral("Bo")); });
    row("setStartHour", [d](Subjects &s) { s.alert->setStartHour(d); });
    row("setEndHour", [d](Subjects &s) { s.alert->setEndHour(d); });
    // Records.
    row("record setName", [](Subjects &s) { s.ann->setName(QStringLiteral("Anne")); });
    row("setValue", [](Subjects &s) { s.ann->setValue(QStringLiteral("Cost"), 310); });
    row("removeValue", [](Subjects &s) { s.ann->removeValue(QStringLiteral("Cost")); });
    row("setChilds", [](Subjects &s) { s.team->setChilds({s.ann, s.bob}); });
    row("removeChilds", [](Subjects &s) { s.team->removeChilds(); });
}

// A fresh Subjects per row keeps one setter's changes from hiding or causing another row's result.
void TestSnapshotReuse::everyStoredSetterMovesTheRevision()
{
    QFETCH(Change, change);
    Subjects subjects;
    const quint64 before = subjects.revisions();
    change(subjects);
    QVERIFY(subjects.revisions() > before);
}

// The steps run one after another on a single project, so each snapshot also carries every earlier
// edit. Each snapshot is decoded, compared field by field, and compared byte for byte with a full
// encode of the live project.
void TestSnapshotReuse::snapshotsAfterEachEditEqualAFreshArchive()
{
    // Through the application's writer: its snapshots are built on this
    // thread from the kept objects and written on the worker.
    QTemporaryDir dir;
    KPProjectServices services;
    // The writer and folder go into the services before makeRichProject, so the project is created
    // with snapshotting wired to a temporary folder that is removed when the test ends.
    services.snapshotWriter = std::make_shared<KPProjectSnapshotWriter>();
    services.snapshotFolder = dir.path();
    RichProject rich = makeRichProject(services);
    KPProject &p = *rich.project;
    // Snapshots are resumed only after the rich project is built, so the steps below are what get
    // recorded.
    p.resumeSnapshots();

    // Order matters: "link removed" takes the second link of the list as it stands after "link
    // added", and "nobody row removed" relies on the link added with r.nobody.
    const Step steps[] = {
        {"task moved",
         [](RichProject &r) {
             r.build->setBeginDate(day(2024, 4, 22), false);
             r.build->setEndDate(day(2024, 5, 17));
         }},
        {"task renamed", [](RichProject &r) { r.process->setName(QStringLiteral("Permits+")); }},
        {"task recoloured",
         [](RichProject &r) {
             r.milestone->setColor(KPColor{0, 1, 0, 1});
         }},
        {"completion", [](RichProject &r) { r.build->setCompletion(55); }},
        {"lock", [](RichProject &r) { r.build->setLocked(true); }},
        {"notes", [](RichProject &r) { r.survey->setNotes(QStringLiteral("No coffee")); }},
        {"resources changed",
         [](RichProject &r) {
             r.build->addRessource(r.van, 2);
             r.survey->removeRessource(r.van);
         }},
        {"layout moved a sub-row and the bars",
         [](RichProject &r) {
             r.build->setSubRow(3, r.bob);
             r.survey->setRects({NSRectObject(KPRect{12, 20, 175, 18})});
         }},
        {"link added",
         [](RichProject &r) {
             r.project->addDependencyToProject(
                 KPDependency::create(r.build, r.milestone, r.van, r.nobody));
         }},
        {"link restyled",
         [](RichProject &r) { r.project->projectDependencies().first()->setStyleFast(45); }},
        {"link removed",
         [](RichProject &r) {
             // Requires at least two links; the fixture's links plus the one added two steps
             // earlier meet this.
             r.project->deleteDependency(r.project->projectDependencies().at(1));
         }},
        {"record renamed", [](RichProject &r) { r.ann->setName(QStringLiteral("Anne")); }},
        {"record cost changed",
         [](RichProject &r) { r.bob->setValue(QStringLiteral("Cost"), 275.0); }},
        // Groups change their members through their list, without a setter.
        {"member added to a group's list",
         [](RichProject &r) { r.team->childs()->append(person(QStringLiteral("Cy"), 90)); }},
        {"member taken from a group's list",
         [](RichProject &r) { r.team->childs()->removeLast(); }},
        {"task deleted", [](RichProject &r) { r.project->deleteTask(r.process); }},
        {"alert changed",
         [](RichProject &r) {
             // Both calls go to the first alert, so the snapshot must catch two changes on one
             // reused object.
             r.project->projectAlerts().first()->setAlertName(QStringLiteral("Board review"));
             r.project->projectAlerts().first()->setStartHour(day(2024, 4, 3, 9, 0));
         }},
        {"alert removed",
         [](RichProject &r) { r.project->removeAlert(r.project->projectAlerts().last()); }},
        {"project fields changed",
         [](RichProject &r) {
             // Project-level fields, not any task, link, alert or record, must also reach the
             // snapshot.
             r.project->setName(QStringLiteral("Moon base II"));
             r.project->setComment(QStringLiteral("Phase two"));
             r.project->setProjectCost(99.5);
             r.project->setCurrencySymbol(QStringLiteral("$"));
             r.project->addFileToProject(QStringLiteral("/tmp/more.pdf"));
         }},
        {"task added",
         [](RichProject &r) {
             // A new task has no earlier archived object, so it must be built fresh while its
             // neighbours are reused.
             KPTaskPtr t = KPTask::create(QStringLiteral("Paint"));
             t->storeBeginDate(day(2024, 5, 13));
             t->storeEndDate(day(2024, 5, 14, 23, 59));
             t->setRessources({r.van}, {1});
             r.project->addTaskToProject(t);
         }},
        {"nobody row removed",
         [](RichProject &r) {
             // The milestone and the link that still use nobody are moved to the van first, so
             // that nobody is no longer referenced when tryToRemoveNobody is called.
             r.milestone->moveRemoveRessource(r.nobody, r.van);
             r.project->updateDependencies(r.milestone, r.nobody, r.van);
             r.project->tryToRemoveNobody();
         }},
        {"critical path dropped",
         [](RichProject &r) {
             // Clears the flag on the task and on every link, reaching objects that no earlier
             // step touched.
             r.survey->setPartOfCriticalPath(false);
             for (const KPDependencyPtr &d : r.project->projectDependencies())
                 d->setPartOfCriticalPath(false);
         }},
    };
    for (const Step &step : steps) {
        step.edit(rich);
        // Each change ends with this call; waitForSnapshots then blocks until the worker has
        // written the file, so readAll sees this step's snapshot and not an older one.
        p.projectHasBeenModified(); // as the controller ends every change
        p.waitForSnapshots();
        const QByteArray snapshot = readAll(p.snapshotPath(p.current()));
        const KPProjectFile::ReadResult read = KPProjectFile::decode(snapshot);
        QVERIFY2(read.ok(), step.name);
        // compareProjects reports through QTest checks that return only from that helper, so the
        // next line stops the loop and names the step.
        compareProjects(p, *read.project);
        QVERIFY2(!QTest::currentTestFailed(), step.name);
        // Byte equality with a full encode shows that reused objects match what a rebuild would
        // write.
        QVERIFY2(snapshot == KPProjectFile::encode(p).value(), step.name);
    }
}

// Each row pairs one edit with the number of archived objects the second encode must rebuild.
void TestSnapshotReuse::anEditRebuildsOnlyWhatItTouches_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("rebuilt");
    // With no edit, the second encode rebuilds nothing and reuses everything the first encode
    // built.
    QTest::newRow("nothing") << Edit([](RichProject &) {}) << 0;
    // The task and the two links that point at it.
    QTest::newRow("task changed") << Edit([](RichProject &r) { r.build->setCompletion(10); }) << 3;
    // A style change on a link touches no task or record, so only that link is rebuilt.
    QTest::newRow("link restyled")
        << Edit([](RichProject &r) { r.project->projectDependencies().last()->setStyleFast(3); })
        << 1;
    QTest::newRow("alert renamed") << Edit([](RichProject &r) {
        r.project->projectAlerts().last()->setAlertName(QStringLiteral("Feast"));
    }) << 1;
    // Bob, his group and the root group; his task and its two links.
    QTest::newRow("record renamed")
        << Edit([](RichProject &r) { r.bob->setName(QStringLiteral("Robert")); }) << 6;
}

// Encodes twice through one cache: once to fill it, then after the edit, counting rebuilt and
// reused objects.
void TestSnapshotReuse::anEditRebuildsOnlyWhatItTouches()
{
    QFETCH(Edit, edit);
    QFETCH(int, rebuilt);
    RichProject rich = makeRichProject();
    KPProjectArchiving::EncodeCache cache;
    // The cache starts empty, so this pass reuses nothing and first.rebuilt is the full object
    // count.
    KPProjectArchiving::encode(*rich.project, cache);
    const KPProjectArchiving::EncodeCache::Counts first = cache.lastCounts();
    QCOMPARE(first.reused, 0);

    edit(rich);
    const ArchiveValue graph = KPProjectArchiving::encode(*rich.project, cache);
    QCOMPARE(cache.lastCounts().rebuilt, rebuilt);
    // Assumes the edit adds or removes no objects. If the first pass built N objects and "task
    // changed" rebuilds 3, the second pass must reuse N - 3.
    QCOMPARE(cache.lastCounts().reused, first.rebuilt - rebuilt);
    // The graph built from cached and rebuilt parts must archive to the same bytes as a full file
    // encode of the edited project.
    QCOMPARE(KeyedArchiver::archive(graph).value(), KPProjectFile::encode(*rich.project).value());
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSnapshotReuse)
#include "tst_snapshotreuse.moc"

// Undo snapshots reuse the archived objects of what did not change; the
// revisions tell them apart. A setter that forgets to move its object's
// revision leaves a stale object in the undo history.

#include "projectfixture.h"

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
    KPDependencyPtr link = KPDependency::create(task, other, ann, bob);
    KPAlertPtr alert = KPAlert::create(day(2024, 4, 2, 14, 30));

    Subjects()
    {
        team->setChilds({ann});
        task->setRessources({ann}, {1});
        task->setAttachedFiles({QStringLiteral("/tmp/a.pdf")});
        task->addRect(KPRect{1, 2, 3, 4});
    }
    quint64 revisions() const
    {
        return task->revision() + link->revision() + alert->revision() + ann->revision() +
               team->revision();
    }
};

using Change = std::function<void(Subjects &)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestSnapshotReuse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyStoredSetterMovesTheRevision_data();
    void everyStoredSetterMovesTheRevision();
};

void TestSnapshotReuse::everyStoredSetterMovesTheRevision_data()
{
    QTest::addColumn<Change>("change");
    const CalendarDate d = day(2024, 5, 6);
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

void TestSnapshotReuse::everyStoredSetterMovesTheRevision()
{
    QFETCH(Change, change);
    Subjects subjects;
    const quint64 before = subjects.revisions();
    change(subjects);
    QVERIFY(subjects.revisions() > before);
}

QTEST_GUILESS_MAIN(TestSnapshotReuse)
#include "tst_snapshotreuse.moc"

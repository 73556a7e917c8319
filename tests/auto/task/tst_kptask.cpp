/*
 * Tests the chart model: tasks, the dependencies between them, alerts, and their tie to a project.
 * It checks defaults read from preferences, begin and end dates widened to whole days, duration
 * bounds and cost, and the parallel resource and sub-row lists. It also covers tooltips and
 * descriptions, sorting by begin date, and which project a change marks. `FakeScheduler` is put in
 * a project's services to record, in order, each date hook the task calls and to accept or refuse
 * a new begin date. All dates are built in the Paris zone and the default locale is fixed to US
 * English, so the expected strings do not depend on the machine.
 */
#include "model/kpalert.h"
#include "model/kpdependency.h"
#include "model/kpproject.h"
#include "model/kpscheduler.h"
#include "model/kptask.h"
#include "platform/preferences.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Needed so `KPPoint` can be a column type in the data-driven hit test.
Q_DECLARE_METATYPE(KPPoint)

namespace {

// One fixed zone for every date, so ISO strings and the "+0200" offset in June hold on any
// machine.
const QTimeZone kParis("Europe/Paris");

// Builds a date with seconds always zero; hour and minute default to midnight.
CalendarDate day(int y, int m, int d, int h = 0, int min = 0)
{
    return CalendarDate::fromParts(y, m, d, h, min, 0, kParis);
}

// The "Cost" value set here is what `taskCost` adds up.
KPRessourceRecordPtr resource(const QString &name, double cost = 0.0)
{
    KPRessourceRecordPtr r = KPRessourceRecord::createResource(name);
    r->setValue(QStringLiteral("Cost"), cost);
    return r;
}

// Records what the model hands over to the date rules.
class FakeScheduler : public KPScheduler
{
public:
    // What `validateBeginDateForTask` answers, so a test can refuse a new begin date.
    bool accept = true;
    // One line per hook call, in call order, compared as a whole by the scheduler test.
    QStringList calls;

    bool validateBeginDateForTask(KPProject &, KPTask &, const CalendarDate &date) override
    {
        calls << QStringLiteral("validate %1").arg(date.toIsoString());
        return accept;
    }
    void taskBeginDateChanged(KPProject &, KPTask &task, const CalendarDate &oldBegin) override
    {
        // An invalid old begin date, as on the first assignment, is written as "none".
        calls << QStringLiteral("begin %1 -> %2")
                     .arg(oldBegin.isValid() ? oldBegin.toIsoString() : QStringLiteral("none"),
                          task.taskBeginDate().toIsoString());
    }
    void taskEndDateChanged(KPProject &, KPTask &task, const CalendarDate &) override
    {
        calls << QStringLiteral("end %1").arg(task.taskEndDate().toIsoString());
    }
    // Recorded like the other hooks; none of the date changes in the scheduler test makes this
    // call.
    void delCriticalPath(KPProject &) override { calls << QStringLiteral("critical path"); }
};

} // namespace

class tst_KPTask : public QObject
{
    Q_OBJECT

private:
    // Holds the preferences file written by `creationDefaults`.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The default locale is fixed so any text built through it is the same everywhere.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void creationDefaults()
    {
        Preferences prefs(m_dir.filePath(QStringLiteral("prefs.plist")));
        // The three stored values differ from each other and from the defaults, so each one the
        // task or link shows can be traced back to its key.
        prefs.setColor(QStringLiteral("task color"), KPColor{1.0, 1.0, 0.0, 1.0});
        prefs.setInteger(QStringLiteral("default actions Style"), 4711);
        prefs.setInteger(QStringLiteral("default links Style"), 42);

        const KPTaskPtr task = KPTask::create(QStringLiteral("Design"), &prefs);
        QCOMPARE(task->taskName(), QStringLiteral("Design"));
        QVERIFY(task->taskNotes().isEmpty());
        QVERIFY(task->taskRessources().isEmpty());
        QVERIFY(task->taskPositions().isEmpty());
        QVERIFY(task->taskRects().isEmpty());
        QVERIFY(task->taskAttachedFiles().isEmpty());
        QCOMPARE(task->taskColor(), std::optional<KPColor>(KPColor{1.0, 1.0, 0.0, 1.0}));
        QCOMPARE(task->taskStyle(), 4711);
        QCOMPARE(task->taskCompletion(), 0);
        QCOMPARE(task->margin(), 0);
        QCOMPARE(task->type(), KPTask::TaskType);
        // Duration 0 means a one-day task, as the duration and cost rows confirm.
        QCOMPARE(task->duration(), 0);
        QVERIFY(!task->taskBeginDate().isValid());
        QVERIFY(!task->taskEndDate().isValid());
        QVERIFY(!task->isSelected() && !task->isLocked() && !task->isDisplayed());
        QVERIFY(!task->isPartOfCriticalPath() && !task->isMakingDependency());
        QCOMPARE(task->taskNameAttributes().font.pointSize, 10.0);
        QCOMPARE(task->taskNameAttributes().font.family, KPTask::systemFontFamily());
        QCOMPARE(task->taskNameAttributes().alignment, KPTextAlignment::Center);
        QCOMPARE(task->project(), nullptr);

        // A link may join a task to itself without resources; its style comes from "default links
        // Style".
        const KPDependencyPtr link = KPDependency::create(task, task, nullptr, nullptr, &prefs);
        QCOMPARE(link->style(), 42);
        QVERIFY(!link->isSelected() && !link->isPartOfCriticalPath());

        // Without preferences: no colour (the chart then uses "task color"), style 0.
        const KPTaskPtr plain = KPTask::create(QStringLiteral("Plain"));
        QCOMPARE(plain->taskColor(), std::nullopt);
        QCOMPARE(plain->taskStyle(), 0);
    }

    void dates()
    {
        const KPTaskPtr task = KPTask::create(QStringLiteral("One day"));
        // The begin date keeps only the day, midnight. The end date moves to 23:59 of its own day,
        // even when given a time before the begin time. The zone is kept.
        task->setBeginDate(day(2007, 6, 11, 14, 30), false);
        task->setEndDate(day(2007, 6, 11, 8, 0));
        QCOMPARE(task->taskBeginDate().toIsoString(), QStringLiteral("2007-06-11T00:00:00"));
        QCOMPARE(task->taskEndDate().toIsoString(), QStringLiteral("2007-06-11T23:59:00"));
        QCOMPARE(task->taskBeginDate().timeZone(), kParis);

        // A milestone on 10 March ends on 9 March at 23:59:00.
        const KPTaskPtr milestone = KPTask::create(QStringLiteral("Go"));
        milestone->setType(KPTask::MilestoneType);
        milestone->setBeginDate(day(2008, 3, 10), false);
        // An end set one day before the begin is kept as is for a milestone: 9 March at 23:59,
        // with duration 0.
        milestone->setEndDate(milestone->taskBeginDate().addDays(-1));
        QCOMPARE(milestone->taskEndDate().toIsoString(), QStringLiteral("2008-03-09T23:59:00"));
        QCOMPARE(milestone->duration(), 0);

        // An absent date changes nothing.
        task->setEndDate(CalendarDate());
        QVERIFY(task->taskEndDate().isValid());
    }

    // Durations are clamped to the range 0 to 36500. The input is 64-bit, so 5 000 000 000, which
    // an int cannot hold, still clamps to 36500 and does not wrap.
    void durationBounds_data()
    {
        QTest::addColumn<qint64>("given");
        QTest::addColumn<int>("kept");
        QTest::newRow("one-day task") << qint64(0) << 0;
        QTest::newRow("a week") << qint64(4) << 4;
        QTest::newRow("negative from an importer") << qint64(-1) << 0;
        QTest::newRow("the largest") << qint64(36500) << 36500;
        QTest::newRow("beyond") << qint64(36501) << 36500;
        QTest::newRow("huge") << qint64(5'000'000'000) << 36500;
    }
    void durationBounds()
    {
        QFETCH(qint64, given);
        QFETCH(int, kept);
        KPTask task;
        task.setDuration(given);
        QCOMPARE(task.duration(), kept);
    }

    // Cost is the sum of resource costs times (duration + 1) days. For example (100 + 50) × 5 =
    // 750, 100 × 1 = 100, and (0.1 + 0.2) × 3 = 0.9 as a float, which QCOMPARE matches with fuzzy
    // comparison.
    void cost_data()
    {
        QTest::addColumn<QList<double>>("costs");
        QTest::addColumn<int>("duration");
        QTest::addColumn<float>("expected");
        QTest::newRow("two resources, five days") << QList<double>{100, 50} << 4 << 750.0f;
        QTest::newRow("one day") << QList<double>{100} << 0 << 100.0f;
        QTest::newRow("no resource") << QList<double>{} << 9 << 0.0f;
        QTest::newRow("cents") << QList<double>{0.1, 0.2} << 2 << 0.9f;
    }
    void cost()
    {
        QFETCH(QList<double>, costs);
        QFETCH(int, duration);
        QFETCH(float, expected);
        KPTask task;
        for (double c : costs)
            task.addRessource(resource(QStringLiteral("r"), c), 0);
        task.setDuration(duration);
        QCOMPARE(task.taskCost(), expected);
    }

    // `taskRessources` and `taskPositions` are parallel lists: one sub-row per resource, at the
    // same index. A null resource is refused and adds neither entry.
    void ressourceRows()
    {
        const KPRessourceRecordPtr ann = resource(QStringLiteral("Ann"));
        const KPRessourceRecordPtr bob = resource(QStringLiteral("Bob"));
        const KPRessourceRecordPtr cid = resource(QStringLiteral("Cid"));
        const KPRessourceRecordPtr stranger = resource(QStringLiteral("Ann")); // same name
        KPTask task;
        task.addRessource(ann, 0);
        task.addRessource(bob, 2);
        task.addRessource(nullptr, 3); // refused
        QCOMPARE(task.taskRessources(), (KPRessourceList{ann, bob}));
        QCOMPARE(task.taskPositions(), (QList<int>{0, 2}));
        QCOMPARE(task.subRow(bob), 2);
        // Lookups compare pointers, so a different record with the same name counts as absent and
        // gets sub-row 0.
        QCOMPARE(task.subRow(stranger), 0); // by identity, not by name
        QVERIFY(task.isRessourceUsedHere(ann));
        QVERIFY(!task.isRessourceUsedHere(stranger));

        task.setSubRow(5, ann);
        // `setSubRow` for a resource not on the task changes nothing; the positions stay 5 and 2.
        task.setSubRow(7, stranger); // not on it: nothing
        QCOMPARE(task.taskPositions(), (QList<int>{5, 2}));
        task.reInitPositionsForRessource(ann);
        QCOMPARE(task.subRow(ann), 1);

        // Rectangles follow the resources' order; a missing one is none.
        task.addRect(KPRect{1, 2, 3, 4});
        QCOMPARE(task.rectForRessource(ann)->rect(), (KPRect{1, 2, 3, 4}));
        QCOMPARE(task.rectForRessource(bob), std::nullopt);
        QCOMPARE(task.rectForRessource(stranger), std::nullopt);
        task.resetRects();
        QCOMPARE(task.rectForRessource(ann), std::nullopt);

        // Ann is removed and Cid is added last with Ann's sub-row 1, while Bob keeps 2.
        task.moveRemoveRessource(ann, cid);
        QCOMPARE(task.taskRessources(), (KPRessourceList{bob, cid}));
        QCOMPARE(task.taskPositions(), (QList<int>{2, 1}));
        task.removeRessource(bob);
        QCOMPARE(task.taskRessources(), (KPRessourceList{cid}));
        QCOMPARE(task.taskPositions(), (QList<int>{1}));

        // A reader's short sub-row list is padded, so the lists stay parallel.
        task.setRessources({ann, bob, cid}, {3});
        QCOMPARE(task.taskPositions(), (QList<int>{3, 0, 0}));
        QCOMPARE(task.subRow(cid), 0);
    }

    void attachedFiles()
    {
        KPTask task;
        task.addFileToTask(QStringLiteral("/a"));
        task.addFileToTask(QStringLiteral("/b"));
        // An index outside the list is a caller's fault: logged, nothing removed.
        const QRegularExpression outside(QStringLiteral("^check failed: index >= 0"));
        QTest::ignoreMessage(QtWarningMsg, outside);
        task.removeFileFromTask(5);
        QTest::ignoreMessage(QtWarningMsg, outside);
        task.removeFileFromTask(-1);
        // Index 0 is in range and removes "/a".
        task.removeFileFromTask(0);
        QCOMPARE(task.taskAttachedFiles(), QStringList{QStringLiteral("/b")});
    }

    void toolTip_data()
    {
        // Mode 0 shows the task name alone; every other mode tried, 1 and 4, adds one "- name"
        // line per resource.
        QTest::addColumn<int>("viewMode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("by resource: name alone") << 0 << QStringLiteral("Build");
        QTest::newRow("tasks alone: with names") << 1 << QStringLiteral("Build\n- Ann\n- Bob");
        QTest::newRow("other modes too") << 4 << QStringLiteral("Build\n- Ann\n- Bob");
    }
    void toolTip()
    {
        QFETCH(int, viewMode);
        QFETCH(QString, expected);
        KPTask task(QStringLiteral("Build"));
        task.addRessource(resource(QStringLiteral("Ann")), 1);
        // A resource with an empty name gets no line of its own.
        task.addRessource(resource(QString()), 1); // nameless: left out
        task.addRessource(resource(QStringLiteral("Bob")), 1);
        QCOMPARE(task.stringForToolTip(viewMode), expected);
    }

    void description()
    {
        KPTask task(QStringLiteral("Build"));
        task.setBeginDate(day(2007, 6, 11), false);
        task.setEndDate(day(2007, 6, 15));
        task.setDuration(4);
        // Both dates are written with their Paris offset, +0200 in June, followed by the stored
        // duration.
        QCOMPARE(task.description(),
                 QStringLiteral("Task begin date: 2007-06-11 00:00:00 +0200 end date: "
                                "2007-06-15 23:59:00 +0200 duration: 4"));
    }

    void taskViewOrder()
    {
        // Uses the same day-only begin dates as the dates test, so the three tasks on 11 June all
        // begin at midnight.
        auto make = [](const QString &name, const CalendarDate &begin, int type) {
            const KPTaskPtr t = KPTask::create(name);
            t->setBeginDate(begin, false);
            t->setType(type);
            return t;
        };
        const KPTaskList tasks{
            make(QStringLiteral("late task"), day(2007, 6, 12), KPTask::TaskType),
            make(QStringLiteral("task"), day(2007, 6, 11, 9), KPTask::TaskType),
            make(QStringLiteral("milestone"), day(2007, 6, 11), KPTask::MilestoneType),
            make(QStringLiteral("process"), day(2007, 6, 11, 17), KPTask::ProcessType),
            make(QStringLiteral("undated"), CalendarDate(), KPTask::TaskType),
            make(QStringLiteral("early"), day(2007, 6, 1), KPTask::ProcessType)};
        QStringList names;
        for (const KPTaskPtr &t : KPTask::sortedByBeginDate(tasks))
            names << t->taskName();
        // The undated task comes first, then tasks by begin date. The three on 11 June come out as
        // process, task, milestone, not in the order they were listed.
        QCOMPARE(names, (QStringList{QStringLiteral("undated"), QStringLiteral("early"),
                                     QStringLiteral("process"), QStringLiteral("task"),
                                     QStringLiteral("milestone"), QStringLiteral("late task")}));
    }

    // A task marks the project whose list holds it, never another one.
    void marksItsOwnProject()
    {
        KPProjectServices services; // no snapshots written
        const KPTaskPtr loose = KPTask::create(QStringLiteral("Loose"));
        loose->setName(QStringLiteral("Still loose")); // no project: marks nothing

        // Held by pointer so the owner can be destroyed partway through the test.
        auto owner = std::make_unique<KPProject>(QStringLiteral("Owner"), services);
        KPProject global(QStringLiteral("Global"), services);
        KPProject other(QStringLiteral("Open in the window"), services);
        const KPTaskPtr task = KPTask::create(QStringLiteral("T"));
        owner->addTaskToProject(task);
        global.addTaskToProject(task); // the merged view takes it too
        // A task belongs to the first project that added it, even after another project's list
        // takes it too.
        QCOMPARE(task->project(), owner.get());
        QCOMPARE(owner->current(), 0);
        // Adding a task leaves `current()` at 0; a project that was never touched reads -1.
        QCOMPARE(global.current(), 0);

        // A rename counts one change, on the owning project only.
        task->setName(QStringLiteral("Renamed"));
        QCOMPARE(owner->current(), 1);
        QCOMPARE(global.current(), 0);
        QCOMPARE(other.current(), -1);

        const KPDependencyPtr link =
            KPDependency::create(task, KPTask::create(QStringLiteral("U")), nullptr, nullptr);
        link->setStyle(3); // not in a list yet
        // Adding the link counts a change, and so does `setStyle`, while `setStyleFast` changes
        // the style without counting.
        owner->addDependencyToProject(link);
        QCOMPARE(owner->current(), 2);
        link->setStyle(5);
        QCOMPARE(owner->current(), 3);
        link->setStyleFast(6);
        QCOMPARE(owner->current(), 3);
        QCOMPARE(link->style(), 6);

        // The owner goes away: the task forgets it and marks nothing.
        owner.reset();
        QCOMPARE(task->project(), nullptr);
        QCOMPARE(link->project(), nullptr);
        // With the owner gone, these changes count nowhere; the global project stays at 0.
        task->setName(QStringLiteral("After"));
        link->setStyle(1);
        QCOMPARE(global.current(), 0);
    }

    void datesGoThroughTheScheduler()
    {
        auto scheduler = std::make_shared<FakeScheduler>();
        KPProjectServices services;
        services.scheduler = scheduler;
        KPProject project(QStringLiteral("P"), services);
        const KPTaskPtr task = KPTask::create(QStringLiteral("T"));
        project.addTaskToProject(task);
        const int current = project.current();

        // Passing false skips validation, yet the begin hook still reports the move from "none".
        task->setBeginDate(day(2007, 6, 11, 9), false);
        scheduler->accept = false;
        // Passing true asks the scheduler first. When it refuses, the begin hook is not called and
        // the date stays 11 June.
        task->setBeginDate(day(2007, 6, 20), true); // refused: unchanged
        scheduler->accept = true;
        task->setBeginDate(day(2007, 6, 12), true);
        // The end hook sees the end already widened to 23:59.
        task->setEndDate(day(2007, 6, 14));
        QCOMPARE(scheduler->calls,
                 (QStringList{QStringLiteral("begin none -> 2007-06-11T00:00:00"),
                              QStringLiteral("validate 2007-06-20T00:00:00"),
                              QStringLiteral("validate 2007-06-12T00:00:00"),
                              QStringLiteral("begin 2007-06-11T00:00:00 -> 2007-06-12T00:00:00"),
                              QStringLiteral("end 2007-06-14T23:59:00")}));
        // The date setters neither mark nor snapshot.
        QCOMPARE(project.current(), current);

        // A task in no project just stores its dates.
        KPTask loose;
        // With no project there is no scheduler to ask, so the date is stored even with validation
        // asked for.
        loose.setBeginDate(day(2007, 6, 20), true);
        QCOMPARE(loose.taskBeginDate(), day(2007, 6, 20));
    }

    void linkRessources()
    {
        const KPTaskPtr a = KPTask::create(QStringLiteral("A"));
        const KPTaskPtr b = KPTask::create(QStringLiteral("B"));
        const KPRessourceRecordPtr ann = resource(QStringLiteral("Ann"));
        const KPRessourceRecordPtr bob = resource(QStringLiteral("Bob"));
        const KPRessourceRecordPtr cid = resource(QStringLiteral("Cid"));
        const KPDependencyPtr link = KPDependency::create(a, b, ann, bob);
        // `isConformTo` is true only for a task paired with the resource on that task's own end of
        // the link.
        QVERIFY(link->isConformTo(a, ann));
        QVERIFY(link->isConformTo(b, bob));
        QVERIFY(!link->isConformTo(a, bob));
        QVERIFY(!link->isConformTo(b, ann));

        // Only the end belonging to the given task can change: b's end changes, a's does not.
        link->replaceRessource(bob, cid, a); // bob is b's end, not a's
        QCOMPARE(link->followingTaskRessource(), bob);
        link->replaceRessource(bob, cid, b);
        QCOMPARE(link->followingTaskRessource(), cid);
        QCOMPARE(link->precedingTaskRessource(), ann);

        // A link from a task to itself on one row moves both ends.
        const KPDependencyPtr self = KPDependency::create(a, a, ann, ann);
        // When both ends are the same task and resource, one call replaces both.
        self->replaceRessource(ann, cid, a);
        QCOMPARE(self->precedingTaskRessource(), cid);
        QCOMPARE(self->followingTaskRessource(), cid);
    }

    void validatePoint_data()
    {
        QTest::addColumn<KPPoint>("start");
        QTest::addColumn<KPPoint>("end");
        QTest::addColumn<KPPoint>("click");
        QTest::addColumn<bool>("hit");
        // With a link from (10, 20) to (110, 20), the rows below mark the edges of the hit area. A
        // y of 20 or 21 hits while 19 and 24 miss. An x of 13 and of 106 miss while 15.5 hits, so
        // a few points at each end do not count.
        const KPPoint s{10, 20};
        const KPPoint e{110, 20};
        QTest::newRow("on a horizontal link") << s << e << KPPoint{60, 21} << true;
        QTest::newRow("on its line") << s << e << KPPoint{60, 20} << true;
        QTest::newRow("above the 4-point box") << s << e << KPPoint{60, 19} << false;
        QTest::newRow("below the box") << s << e << KPPoint{60, 24} << false;
        QTest::newRow("near the start") << s << e << KPPoint{13, 20} << false;
        QTest::newRow("just past 5 points") << s << e << KPPoint{15.5f, 20} << true;
        QTest::newRow("near the end") << s << e << KPPoint{106, 21} << false;
        // Swapping start and end gives the same result.
        QTest::newRow("drawn right to left") << e << s << KPPoint{60, 21} << true;
        // A vertical link never counts as hit, even on its own line, and neither does a
        // zero-length link.
        QTest::newRow("vertical link: never")
            << KPPoint{50, 0} << KPPoint{50, 100} << KPPoint{50, 50} << false;
        QTest::newRow("diagonal, on it")
            << KPPoint{0, 0} << KPPoint{100, 100} << KPPoint{50, 50} << true;
        QTest::newRow("diagonal, off it")
            << KPPoint{0, 0} << KPPoint{100, 100} << KPPoint{60, 40} << false;
        QTest::newRow("zero length") << KPPoint{5, 5} << KPPoint{5, 5} << KPPoint{5, 5} << false;
    }
    void validatePoint()
    {
        QFETCH(KPPoint, start);
        QFETCH(KPPoint, end);
        QFETCH(KPPoint, click);
        QFETCH(bool, hit);
        // Only the two points matter to the hit test, so tasks and resources are null.
        KPDependency link(nullptr, nullptr, nullptr, nullptr);
        link.setStartPoint(start);
        link.setEndPoint(end);
        QCOMPARE(link.validatePoint(click), hit);
    }

    void alert_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("toolTip");
        // The date and hours follow the format passed in and the fixed locale. A comment line is
        // added only when the comment is not empty.
        QTest::newRow("without comment: three lines")
            << QString() << QStringLiteral("New alert\n- 06/11/2007\n- 14:30 >> 15:30");
        QTest::newRow("with a comment")
            << QStringLiteral("Call Ann")
            << QStringLiteral("New alert\n- 06/11/2007\n- 14:30 >> 15:30\n- Call Ann");
    }
    void alert()
    {
        QFETCH(QString, comment);
        QFETCH(QString, toolTip);
        const KPAlertPtr a = KPAlert::create(day(2007, 6, 11, 14, 30));
        // A new alert is named "New alert", ends one hour after its start, and its date equals its
        // start hour.
        QCOMPARE(a->alertName(), QStringLiteral("New alert"));
        QCOMPARE(a->alertEndHour().toIsoString(), QStringLiteral("2007-06-11T15:30:00"));
        QCOMPARE(a->alertDate(), a->alertStartHour());
        QVERIFY(!a->isSelected());
        a->setAlertComment(comment);
        QCOMPARE(a->stringForToolTip(QStringLiteral("%m/%d/%Y")), toolTip);
    }
};

// The model needs no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(tst_KPTask)
#include "tst_kptask.moc"

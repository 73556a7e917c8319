// The critical path, PERT levels and positions, earliest and latest begin
// dates and the margins, on small plans whose answers can be read off a
// calendar.

#include "model/kpproject.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpscheduling.h"

#include <QDate>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QTimeZone kParis("Europe/Paris");

CalendarDate at(QDate date, int hour = 0, int minute = 0)
{
    return CalendarDate::fromParts(date.year(), date.month(), date.day(), hour, minute, 0, kParis);
}

QDate june(int day)
{
    return QDate(2024, 6, day);
}

// A project of June 2024 (from Monday 3), Monday to Friday, with the given
// closed days; no date rules run while it is built.
struct Plan
{
    explicit Plan(QDate end, Preferences *prefs = nullptr)
        : calendar(prefs, at(june(1)))
    {
        project = std::make_unique<KPProject>(QStringLiteral("Plan"), KPProjectServices());
        project->setBeginDate(at(june(3)));
        project->setEndDate(at(end));
    }

    KPTaskPtr task(const QString &name, QDate begin, int duration, int type = KPTask::TaskType)
    {
        const KPTaskPtr t = KPTask::create(name);
        t->setType(type);
        t->setBeginDate(at(begin), false);
        t->setDuration(duration);
        t->setEndDate(type == KPTask::MilestoneType
                          ? at(begin).addDays(-1)
                          : calendar.endDateWithBeginDate(t->taskBeginDate(), duration));
        project->addTaskToProject(t);
        return t;
    }

    KPDependencyPtr link(const KPTaskPtr &from, const KPTaskPtr &to)
    {
        const KPDependencyPtr l = KPDependency::create(from, to, nullptr, nullptr);
        project->addDependencyToProject(l);
        return l;
    }

    KPCalendar calendar;
    std::unique_ptr<KPProject> project;
};

} // namespace

class tst_CriticalPath : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // P ends on Friday 7; F, ending with the project, begins on `begin`.
    // The link is critical when F begins on the first working day after P.
    void tightLinkIsCritical_data()
    {
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QList<QDate>>("closed");
        QTest::addColumn<bool>("critical");

        QTest::newRow("Monday") << june(10) << QList<QDate>{} << true;
        QTest::newRow("Tuesday") << june(11) << QList<QDate>{} << false;
        QTest::newRow("Tuesday, Monday closed") << june(11) << QList<QDate>{june(10)} << true;
        QTest::newRow("Monday, that Friday closed") << june(10) << QList<QDate>{june(7)} << false;
        QTest::newRow("Sunday") << june(9) << QList<QDate>{} << true;
    }

    void tightLinkIsCritical()
    {
        QFETCH(QDate, begin);
        QFETCH(QList<QDate>, closed);
        QFETCH(bool, critical);

        Preferences prefs(m_dir.filePath(QStringLiteral("tight.plist")));
        QList<CalendarDate> closedDays;
        for (const QDate &d : closed)
            closedDays.append(CalendarDate::fromParts(2000, d.month(), d.day(), 12, 0, 0));
        prefs.setDateArray(QStringLiteral("USA no working days list"), closedDays);
        Plan plan(june(14), &prefs);
        const KPTaskPtr p = plan.task(QStringLiteral("P"), june(3), 4);
        const KPTaskPtr f = plan.task(QStringLiteral("F"), begin, 0);
        f->setEndDate(at(june(14)));
        const KPDependencyPtr link = plan.link(p, f);

        KPScheduling::printCriticalPath(*plan.project, plan.calendar);
        QVERIFY(f->isPartOfCriticalPath());
        QCOMPARE(p->isPartOfCriticalPath(), critical);
        QCOMPARE(link->isPartOfCriticalPath(), critical);
    }

    // The path runs backwards from the tasks that finish the project; when
    // they all finish early there is none.
    void pathFromTheProjectEnd_data()
    {
        QTest::addColumn<QDate>("projectEnd");
        QTest::addColumn<QString>("marked");

        QTest::newRow("project ends with C") << june(12) << "ABC";
        QTest::newRow("project ends before C") << june(11) << "ABC";
        QTest::newRow("tasks all end early") << june(28) << "";
    }

    void pathFromTheProjectEnd()
    {
        QFETCH(QDate, projectEnd);
        QFETCH(QString, marked);

        // A -> B -> C without slack; D ends early, beside them.
        Plan plan(projectEnd);
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 1);
        const KPTaskPtr b = plan.task(QStringLiteral("B"), june(5), 2);
        const KPTaskPtr c = plan.task(QStringLiteral("C"), june(10), 2);
        const KPTaskPtr d = plan.task(QStringLiteral("D"), june(3), 0);
        plan.link(a, b);
        plan.link(b, c);
        plan.link(d, c);

        KPScheduling::printCriticalPath(*plan.project, plan.calendar);
        QString found;
        for (const KPTaskPtr &t : plan.project->projectTasks()) {
            if (t->isPartOfCriticalPath())
                found += t->taskName();
        }
        QCOMPARE(found, marked);
        for (const KPDependencyPtr &l : plan.project->projectDependencies())
            QCOMPARE(l->isPartOfCriticalPath(),
                     !marked.isEmpty() && l->dependencyPrecedingTask() != d);
    }

    // Marks already there are kept and grow the path; a link already marked
    // is not followed again.
    void existingMarksKept()
    {
        Plan plan(june(28));
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 0);
        const KPTaskPtr b = plan.task(QStringLiteral("B"), june(4), 0);
        const KPTaskPtr c = plan.task(QStringLiteral("C"), june(5), 0);
        plan.link(a, b);
        const KPDependencyPtr bc = plan.link(b, c);
        b->setPartOfCriticalPath(true);
        c->setPartOfCriticalPath(true);
        bc->setPartOfCriticalPath(true);

        KPScheduling::printCriticalPath(*plan.project, plan.calendar);
        QVERIFY(a->isPartOfCriticalPath());
        QVERIFY(bc->isPartOfCriticalPath());
        QSignalSpy redraws(plan.project.get(), &KPProject::chartNeedsRedraw);
        KPScheduling::delCriticalPath(*plan.project);
        QVERIFY(!a->isPartOfCriticalPath() && !b->isPartOfCriticalPath());
        QVERIFY(!bc->isPartOfCriticalPath());
        QCOMPARE(redraws.size(), 1);
    }

    // Levels are the longest chain of links leading to a task; positions
    // count plain tasks per level in task-list order.
    void levelsAndPositions()
    {
        Plan plan(june(28));
        const KPTaskPtr t1 = plan.task(QStringLiteral("T1"), june(3), 0);
        const KPTaskPtr t2 = plan.task(QStringLiteral("T2"), june(3), 0);
        const KPTaskPtr m = plan.task(QStringLiteral("M"), june(3), 0, KPTask::MilestoneType);
        const KPTaskPtr p = plan.task(QStringLiteral("P"), june(3), 0, KPTask::ProcessType);
        const KPTaskPtr b = plan.task(QStringLiteral("B"), june(4), 0);
        const KPTaskPtr c = plan.task(QStringLiteral("C"), june(5), 0);
        const KPTaskPtr e = plan.task(QStringLiteral("E"), june(6), 0);
        const KPTaskPtr f = plan.task(QStringLiteral("F"), june(6), 0);
        // E has predecessors on levels 0 (T2) and 2 (C); F follows B.
        plan.link(t1, b);
        plan.link(b, c);
        plan.link(t2, e);
        plan.link(c, e);
        plan.link(b, f);
        p->setPertPosition(7);

        KPScheduling::calcPertValues(*plan.project, plan.calendar);
        const QList<std::tuple<KPTaskPtr, int, int>> expected{{t1, 0, 0}, {t2, 0, 1}, {m, 0, 0},
                                                              {p, 0, 0},  {b, 1, 0},  {c, 2, 0},
                                                              {e, 3, 0},  {f, 2, 1}};
        for (const auto &[task, level, position] : expected) {
            QCOMPARE(task->pertLevel(), level);
            QCOMPARE(task->pertPosition(), position);
        }
    }

    // Earliest begin: the project's begin, or the day after the predecessors
    // end at their earliest. Latest: the last begin that still ends by the
    // project's end, or the day before the successor's latest begin.
    void earliestAndLatest_data()
    {
        QTest::addColumn<QDate>("projectEnd");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<CalendarDate>("earliestA");
        QTest::addColumn<CalendarDate>("latestA");
        QTest::addColumn<CalendarDate>("earliestB");
        QTest::addColumn<CalendarDate>("latestB");

        // A lasts five days, B two.
        QTest::newRow("unlinked") << june(28) << false << at(june(3)) << at(june(24), 23, 59)
                                  << at(june(3)) << at(june(27), 23, 59);
        QTest::newRow("unlinked, project ends on a Saturday")
            << QDate(2024, 6, 29) << false << at(june(3)) << at(june(24), 23, 59) << at(june(3))
            << at(june(27), 23, 59);
        QTest::newRow("A -> B") << june(28) << true << at(june(3)) << at(june(20), 23, 59)
                                << at(june(8)) << at(june(27), 23, 59);
    }

    void earliestAndLatest()
    {
        QFETCH(QDate, projectEnd);
        QFETCH(bool, linked);
        QFETCH(CalendarDate, earliestA);
        QFETCH(CalendarDate, latestA);
        QFETCH(CalendarDate, earliestB);
        QFETCH(CalendarDate, latestB);

        Plan plan(projectEnd);
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(10), 4);
        const KPTaskPtr b = plan.task(QStringLiteral("B"), june(17), 1);
        if (linked)
            plan.link(a, b);

        KPScheduling::calcEarAndLatDates(*plan.project, plan.calendar);
        QCOMPARE(a->earliestDate(), earliestA);
        QCOMPARE(a->latestDate(), latestA);
        QCOMPARE(b->earliestDate(), earliestB);
        QCOMPARE(b->latestDate(), latestB);
    }

    // The margin in working days: to the project's end, or to the nearest
    // successor's begin, less one (none left is 0).
    void margins_data()
    {
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDate>("successorBegin"); // null: no successor
        QTest::addColumn<QDate>("projectEnd");
        QTest::addColumn<int>("margin");

        QTest::newRow("ends with the project") << june(28) << QDate() << june(28) << 0;
        QTest::newRow("ends after the project") << QDate(2024, 7, 1) << QDate() << june(28) << 0;
        QTest::newRow("three working days before the end") << june(25) << QDate() << june(28) << 2;
        QTest::newRow("successor the next working day") << june(4) << june(5) << june(28) << 0;
        QTest::newRow("one free working day") << june(4) << june(6) << june(28) << 1;
        QTest::newRow("Friday, successor on Monday") << june(7) << june(10) << june(28) << 0;
        QTest::newRow("Friday, successor on Tuesday") << june(7) << june(11) << june(28) << 1;
        QTest::newRow("successor further than the end") << june(24) << june(28) << june(26) << 1;
    }

    void margins()
    {
        QFETCH(QDate, end);
        QFETCH(QDate, successorBegin);
        QFETCH(QDate, projectEnd);
        QFETCH(int, margin);

        Plan plan(projectEnd);
        const KPTaskPtr t = plan.task(QStringLiteral("T"), june(3), 0);
        t->setEndDate(at(end));
        const KPTaskPtr m = plan.task(QStringLiteral("M"), june(3), 0, KPTask::MilestoneType);
        m->setEndDate(at(end));
        for (const KPTaskPtr &task : {t, m}) {
            if (successorBegin.isValid())
                plan.link(task, plan.task(QStringLiteral("S"), successorBegin, 0));
        }

        KPScheduling::calcMargins(*plan.project, plan.calendar);
        QCOMPARE(t->margin(), margin);
        QCOMPARE(m->margin(), margin);
        QCOMPARE(KPScheduling::taskMargin(*plan.project, *t, plan.calendar), margin);
    }

    // The one call the command line makes: every value at once.
    void scheduleProject()
    {
        Plan plan(june(12));
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 4);
        const KPTaskPtr b = plan.task(QStringLiteral("B"), june(10), 2);
        const KPTaskPtr c = plan.task(QStringLiteral("C"), june(3), 0);
        plan.link(a, b);
        plan.project->projectHasBeenSaved();

        KPScheduling::scheduleProject(*plan.project, plan.calendar);
        QVERIFY(a->isPartOfCriticalPath() && b->isPartOfCriticalPath());
        QVERIFY(!c->isPartOfCriticalPath());
        QCOMPARE(b->pertLevel(), 1);
        QCOMPARE(c->pertPosition(), 1);
        // The calendar day after A's earliest end.
        QCOMPARE(b->earliestDate(), at(june(8)));
        QCOMPARE(c->latestDate(), at(june(12), 23, 59));
        QCOMPARE(c->margin(), 6);
        QCOMPARE(a->margin(), 0);
        QVERIFY(!plan.project->mustBeSaved());
    }
};

QTEST_GUILESS_MAIN(tst_CriticalPath)
#include "tst_criticalpath.moc"

// Begin dates checked against the links, end dates pushing the successors,
// the ruler following the latest end, critical marks dropped on change.

#include "model/kpproject.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpdependencyscheduler.h"

#include <QDate>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QTimeZone kParis("Europe/Paris");

CalendarDate at(QDate date, int hour = 0, int minute = 0, int second = 0)
{
    return CalendarDate::fromParts(date.year(), date.month(), date.day(), hour, minute, second,
                                   kParis);
}

// June 2024, Monday to Friday working, no closed day.
QDate june(int day)
{
    return QDate(2024, 6, day);
}

// A project from Monday 3 to Friday 28 June 2024 whose dates follow the links.
struct Plan
{
    KPCalendar calendar{nullptr, at(june(1))};
    std::shared_ptr<KPDependencyScheduler> scheduler =
        std::make_shared<KPDependencyScheduler>(&calendar);
    std::unique_ptr<KPProject> project;

    Plan()
    {
        KPProjectServices services;
        services.scheduler = scheduler;
        project = std::make_unique<KPProject>(QStringLiteral("Plan"), services);
        project->setBeginDate(at(june(3)));
        project->setEndDate(at(june(28)));
    }

    // Dates set before the task joins the project: nothing is checked or pushed.
    KPTaskPtr task(const QString &name, QDate begin, int duration, bool locked = false)
    {
        const KPTaskPtr t = KPTask::create(name);
        t->setBeginDate(at(begin), false);
        t->setDuration(duration);
        t->setEndDate(calendar.endDateWithBeginDate(t->taskBeginDate(), duration));
        t->setLocked(locked);
        project->addTaskToProject(t);
        return t;
    }

    KPDependencyPtr link(const KPTaskPtr &from, const KPTaskPtr &to)
    {
        const KPDependencyPtr l = KPDependency::create(from, to, nullptr, nullptr);
        project->addDependencyToProject(l);
        return l;
    }

    // Sets a task's end to the given day, as the chart does after a move.
    static void end(const KPTaskPtr &task, QDate day) { task->setEndDate(at(day, 9, 30)); }
};

} // namespace

class tst_DateRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A successor that begins on or before the day its predecessor now ends
    // begins the day after, keeps its working days, and is left alone while
    // it begins later.
    void successorFollowsEnd_data()
    {
        QTest::addColumn<QDate>("successorBegin");
        QTest::addColumn<int>("successorDuration");
        QTest::addColumn<QDate>("predecessorEnd");
        QTest::addColumn<QDate>("expectedBegin");
        QTest::addColumn<QDate>("expectedEnd");

        QTest::newRow("began on the Friday the predecessor ends: Saturday, ends Monday")
            << june(14) << 0 << june(14) << june(15) << june(17);
        QTest::newRow("two days of slack, end one day later: stays")
            << june(12) << 1 << june(11) << june(12) << june(13);
        QTest::newRow("two days of slack, end reaching its begin: moves")
            << june(12) << 1 << june(12) << june(13) << june(14);
        QTest::newRow("three working days over a weekend")
            << june(13) << 2 << june(17) << june(18) << june(20);
        QTest::newRow("end moved earlier: nothing moves back")
            << june(12) << 1 << june(5) << june(12) << june(13);
    }

    void successorFollowsEnd()
    {
        QFETCH(QDate, successorBegin);
        QFETCH(int, successorDuration);
        QFETCH(QDate, predecessorEnd);
        QFETCH(QDate, expectedBegin);
        QFETCH(QDate, expectedEnd);

        Plan plan;
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 0);
        const KPTaskPtr b = plan.task(QStringLiteral("B"), successorBegin, successorDuration);
        plan.link(a, b);

        Plan::end(a, predecessorEnd);
        QCOMPARE(a->taskEndDate(), at(predecessorEnd, 23, 59));
        QCOMPARE(b->taskBeginDate(), at(expectedBegin));
        QCOMPARE(b->taskEndDate(), at(expectedEnd, 23, 59));
        QCOMPARE(b->duration(), successorDuration);
    }

    // A pushed milestone still ends the day before it begins (not on its
    // first working day), and pushes what follows from there.
    void pushedMilestoneEndsTheDayBefore()
    {
        Plan plan;
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 0);
        const KPTaskPtr m = plan.task(QStringLiteral("M"), june(12), 0);
        m->setType(KPTask::MilestoneType);
        m->setEndDate(at(june(11)));
        const KPTaskPtr c = plan.task(QStringLiteral("C"), june(12), 1);
        plan.link(a, m);
        plan.link(m, c);

        Plan::end(a, june(14)); // a Friday
        QCOMPARE(m->taskBeginDate(), at(june(15)));
        QCOMPARE(m->taskEndDate(), at(june(14), 23, 59));
        QCOMPARE(m->duration(), 0);
        // C began on or before the milestone's end: the Saturday, then two
        // working days.
        QCOMPARE(c->taskBeginDate(), at(june(15)));
        QCOMPARE(c->taskEndDate(), at(june(18), 23, 59));
    }

    // A -> B -> C: a locked B stays, and so does C behind it.
    void lockedTaskStopsThePush_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QDate>("bBegin");
        QTest::addColumn<QDate>("cBegin");

        QTest::newRow("B locked") << true << june(5) << june(7);
        // Pushed to Saturday 8, two working days to Tuesday 11; C after it.
        QTest::newRow("B unlocked") << false << june(8) << june(12);
    }

    void lockedTaskStopsThePush()
    {
        QFETCH(bool, locked);
        QFETCH(QDate, bBegin);
        QFETCH(QDate, cBegin);

        Plan plan;
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 1);
        const KPTaskPtr b = plan.task(QStringLiteral("B"), june(5), 1, locked);
        const KPTaskPtr c = plan.task(QStringLiteral("C"), june(7), 0);
        plan.link(a, b);
        plan.link(b, c);

        // A lengthened from two days to five: it now ends Friday 7.
        a->setDuration(4);
        a->setEndDate(plan.calendar.endDateWithBeginDate(a->taskBeginDate(), 4));
        QCOMPARE(a->taskEndDate(), at(june(7), 23, 59));
        QCOMPARE(b->taskBeginDate(), at(bBegin));
        QCOMPARE(c->taskBeginDate(), at(cBegin));
    }

    // Depth-first in the order of the links: what the first link's branch
    // pushed is seen by the second.
    void pushesSuccessorsOfSuccessors()
    {
        Plan plan;
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 0);
        const KPTaskPtr b = plan.task(QStringLiteral("B"), june(3), 2);
        const KPTaskPtr c = plan.task(QStringLiteral("C"), june(3), 0);
        const KPTaskPtr d = plan.task(QStringLiteral("D"), june(3), 0);
        plan.link(a, b);
        plan.link(b, d);
        plan.link(a, c);
        plan.link(c, d);

        Plan::end(a, june(3));
        QCOMPARE(b->taskBeginDate(), at(june(4)));
        QCOMPARE(b->taskEndDate(), at(june(6), 23, 59));
        QCOMPARE(c->taskBeginDate(), at(june(4)));
        // After B (the longer branch), not only after C.
        QCOMPARE(d->taskBeginDate(), at(june(7)));
    }

    // A begin date on or before the end of a predecessor, or before the
    // project's begin, is refused when checked; refused dates change nothing.
    void beginDateValidation_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<CalendarDate>("date");
        QTest::addColumn<bool>("valid");

        QTest::newRow("the day the predecessor ends") << "B" << at(june(5)) << false;
        QTest::newRow("that day, after 23:59") << "B" << at(june(5), 23, 59, 30) << false;
        QTest::newRow("the day after") << "B" << at(june(6)) << true;
        QTest::newRow("the day after, at noon") << "B" << at(june(6), 12) << true;
        QTest::newRow("before the project, no predecessor")
            << "C" << at(QDate(2024, 5, 31)) << false;
        QTest::newRow("the project's first day") << "C" << at(june(3)) << true;
    }

    void beginDateValidation()
    {
        QFETCH(QString, task);
        QFETCH(CalendarDate, date);
        QFETCH(bool, valid);

        for (const bool verify : {true, false}) {
            Plan plan;
            const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 2);
            const KPTaskPtr b = plan.task(QStringLiteral("B"), june(10), 0);
            const KPTaskPtr c = plan.task(QStringLiteral("C"), june(10), 0);
            plan.link(a, b);
            const KPTaskPtr moved = task == QLatin1String("B") ? b : c;

            QCOMPARE(KPDependencyScheduler::validateBeginDateFoRTask(*plan.project, *moved, date),
                     valid);
            moved->setBeginDate(date, verify);
            // Unchecked (dialogs, importers), any date is taken.
            QCOMPARE(moved->taskBeginDate(),
                     valid || !verify ? date.withTime(0, 0, 0) : at(june(10)));
        }
    }

    // An end past the ruler's end makes the ruler end the day after it.
    void rulerFollowsLatestEnd_data()
    {
        QTest::addColumn<QDate>("newEnd");
        QTest::addColumn<CalendarDate>("rulerEnd");

        // The ruler shows up to Friday 14 (it ends Saturday 15 at 23:59:59);
        // B (one day) follows A.
        QTest::newRow("inside the ruler") << june(12) << at(june(15), 23, 59, 59);
        QTest::newRow("A's end inside, B's end past it") << june(14) << at(june(18), 23, 59, 59);
        QTest::newRow("both past it") << june(20) << at(june(22), 23, 59, 59);
    }

    void rulerFollowsLatestEnd()
    {
        QFETCH(QDate, newEnd);
        QFETCH(CalendarDate, rulerEnd);

        Plan plan;
        plan.calendar.setEndDate(at(june(14)));
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 0);
        const KPTaskPtr b = plan.task(QStringLiteral("B"), june(13), 0);
        plan.link(a, b);
        QSignalSpy resized(&plan.calendar, &KPCalendar::frameResized);

        Plan::end(a, newEnd);
        QCOMPARE(plan.calendar.rulerViewEndDate(), rulerEnd);
        QCOMPARE(resized.isEmpty(), rulerEnd == at(june(15), 23, 59, 59));
    }

    // D is pushed twice (after B, then later after C), its ends on two days
    // in a row past the ruler. Checking the ruler after each task would leave
    // it ending on D's own last day; it ends the day after.
    void rulerAfterTaskPushedTwice()
    {
        Plan plan;
        plan.calendar.setEndDate(at(june(3)));
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 0);
        const KPTaskPtr b = plan.task(QStringLiteral("B"), june(3), 0);
        const KPTaskPtr c = plan.task(QStringLiteral("C"), june(3), 1);
        const KPTaskPtr d = plan.task(QStringLiteral("D"), june(3), 0);
        plan.link(a, b);
        plan.link(a, c);
        plan.link(b, d);
        plan.link(c, d);

        Plan::end(a, june(3));
        QCOMPARE(d->taskEndDate(), at(june(6), 23, 59));
        QCOMPARE(plan.calendar.rulerViewEndDate(), at(june(7), 23, 59, 59));
    }

    // Critical marks are dropped by any change of a task's dates or of the
    // project's end, and only then.
    void criticalPathDroppedOnChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("dropped");

        QTest::newRow("same begin again") << "begin same" << false;
        QTest::newRow("same end again, nothing pushed") << "end same" << false;
        QTest::newRow("begin moved") << "begin" << true;
        QTest::newRow("end moved") << "end" << true;
        QTest::newRow("end kept, a successor pushed") << "push" << true;
        QTest::newRow("project end moved") << "project end" << true;
    }

    void criticalPathDroppedOnChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, dropped);

        Plan plan;
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 1);
        const KPTaskPtr b = plan.task(QStringLiteral("B"), june(5), 0);
        const KPTaskPtr c = plan.task(QStringLiteral("C"), june(20), 0);
        const KPDependencyPtr ab = plan.link(a, b);
        if (change == QLatin1String("push"))
            b->storeBeginDate(at(june(4)));
        for (const KPTaskPtr &t : {a, b, c})
            t->setPartOfCriticalPath(true);
        ab->setPartOfCriticalPath(true);
        QSignalSpy redraws(plan.project.get(), &KPProject::chartNeedsRedraw);

        if (change == QLatin1String("begin same"))
            c->setBeginDate(at(june(20), 8), true);
        else if (change == QLatin1String("end same"))
            Plan::end(c, june(20));
        else if (change == QLatin1String("begin"))
            c->setBeginDate(at(june(21)), true);
        else if (change == QLatin1String("end"))
            Plan::end(c, june(21));
        else if (change == QLatin1String("push"))
            Plan::end(a, june(4));
        else
            plan.project->setEndDate(at(june(27)));

        for (const KPTaskPtr &t : {a, b, c})
            QCOMPARE(t->isPartOfCriticalPath(), !dropped);
        QCOMPARE(ab->isPartOfCriticalPath(), !dropped);
        QCOMPARE(redraws.isEmpty(), !dropped);
    }

    // Links that close a loop (made while dates were out of order, or read
    // from a file) are not followed: the push ends, other links still push.
    void loopsEnd_data()
    {
        QTest::addColumn<bool>("selfLink");

        QTest::newRow("A -> B -> A") << false;
        QTest::newRow("A -> A") << true;
    }

    void loopsEnd()
    {
        QFETCH(bool, selfLink);

        Plan plan;
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 0);
        const KPTaskPtr b = plan.task(QStringLiteral("B"), june(4), 0);
        const KPTaskPtr c = plan.task(QStringLiteral("C"), june(4), 0);
        KPDependencyList links{KPDependency::create(a, c, nullptr, nullptr)};
        if (selfLink) {
            links.append(KPDependency::create(a, a, nullptr, nullptr));
        } else {
            links.append(KPDependency::create(a, b, nullptr, nullptr));
            links.append(KPDependency::create(b, a, nullptr, nullptr));
        }
        plan.project->setProjectDependencies(links);

        Plan::end(a, june(5));
        QCOMPARE(a->taskEndDate(), at(june(5), 23, 59));
        QCOMPARE(b->taskBeginDate(), at(june(4)));
        QCOMPARE(c->taskBeginDate(), at(june(6)));
    }

    // The chart never makes a link from a task to itself, and the project
    // refuses one.
    void selfLinkRefused()
    {
        Plan plan;
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 0);
        QVERIFY(
            !plan.project->addDependencyToProject(KPDependency::create(a, a, nullptr, nullptr)));
        QVERIFY(plan.project->projectDependencies().isEmpty());
    }

    // A push runs without recursion: a long chain moves as a whole.
    void longChainMoves()
    {
        Plan plan;
        KPTaskList tasks;
        KPDependencyList links;
        CalendarDate begin = at(june(3));
        for (int i = 0; i < 20000; ++i) {
            const KPTaskPtr t = KPTask::create(QString::number(i));
            t->storeBeginDate(begin);
            t->storeEndDate(begin.withTime(23, 59, 0));
            begin = begin.addDays(1);
            if (!tasks.isEmpty())
                links.append(KPDependency::create(tasks.last(), t, nullptr, nullptr));
            tasks.append(t);
        }
        plan.project->setProjectTasks(tasks);
        plan.project->setProjectDependencies(links);

        Plan::end(tasks.first(), june(4));
        QCOMPARE(tasks[1]->taskBeginDate(), at(june(5)));
        for (const KPDependencyPtr &link : std::as_const(links))
            QVERIFY(link->dependencyPrecedingTask()->taskEndDate() <
                    link->dependencyFollowingTask()->taskBeginDate());
        QVERIFY(tasks.last()->taskBeginDate() > at(june(3)).addDays(20000));
    }

    // Called on its own, the push moves the overlapping successors.
    void shiftTasksBeginDatask()
    {
        Plan plan;
        const KPTaskPtr a = plan.task(QStringLiteral("A"), june(3), 2);
        const KPTaskPtr b = plan.task(QStringLiteral("B"), june(4), 0);
        plan.link(a, b);
        plan.scheduler->shiftTasksBeginDatask(*plan.project, *a);
        QCOMPARE(b->taskBeginDate(), at(june(6)));
        QCOMPARE(b->taskEndDate(), at(june(6), 23, 59));
    }
};

QTEST_GUILESS_MAIN(tst_DateRules)
#include "tst_daterules.moc"

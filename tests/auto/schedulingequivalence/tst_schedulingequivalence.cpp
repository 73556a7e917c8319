// The scheduling code against the step-by-step reference: the same answers
// on thousands of generated projects, and the calendar shortcuts underneath
// against the calendar and the date type.

#include "projectgenerator.h"
#include "referencescheduling.h"

#include "platform/preferences.h"
#include "scheduling/kpdependencyscheduler.h"
#include "scheduling/kpfastcalendar.h"
#include "scheduling/kppert.h"
#include "scheduling/kpzoneclock.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Every random generator below is seeded from this value, so a failing run repeats exactly.
constexpr quint32 kSeed = 20240611;
constexpr int kProjects = 3000;
// 23:59:00 in seconds, the end-of-day time the dates are built with.
constexpr int kEndOfDay = 23 * 3600 + 59 * 60;

using LinkPairs = QList<QPair<int, int>>;

// The zones the clock test walks; the other tests use Paris, Havana, Tokyo or the generated
// shape's zone.
const QList<QByteArray> kZones = {
    "Europe/Paris",        "America/Havana", "America/Santiago",  "UTC",
    "Australia/Lord_Howe", "Pacific/Apia",   "America/Sao_Paulo", "Asia/Kolkata"};

} // namespace

class tst_SchedulingEquivalence : public QObject
{
    Q_OBJECT

private:
    // Holds the preference files; each slot uses its own file name inside it, so one slot's closed
    // days never reach another.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Every Preferences path lies in this directory, so the run stops here if it could not be
    // made.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Wall-clock times to instants, through the zone's transitions, as the
    // date type builds them; and days where an hour is missing or doubled.
    void zoneClockMatchesDates()
    {
        // One generator serves all zones, so each zone's samples depend on the zones before it in
        // the list.
        QRandomGenerator rng(kSeed);
        for (const QByteArray &id : kZones) {
            const QTimeZone zone(id);
            QVERIFY2(zone.isValid(), id.constData());
            KPZoneClock clock(zone);
            const qint64 from = KPWorkingDays::dayNumber(1900, 1, 1);
            const qint64 to = KPWorkingDays::dayNumber(2150, 1, 1);
            auto check = [&](qint64 day, int time) {
                const CalendarDate expected = dateAt(zone, day, time);
                return clock.instant(day, time) == expected.toSecsSinceEpoch() &&
                       clock.date(day, time) == expected;
            };
            for (int i = 0; i < 4000; ++i) {
                const qint64 day = from + qint64(rng.bounded(quint32(to - from)));
                // A third of the samples fall at midnight, a third at 23:59, and the rest at any
                // second.
                const int time =
                    i % 3 == 0 ? 0 : (i % 3 == 1 ? kEndOfDay : int(rng.bounded(86400)));
                QVERIFY2(check(day, time),
                         QByteArray(id + ' ' + QByteArray::number(day)).constData());
            }
            // Every day of a few years around now, at the two times the
            // scheduling uses, and whether those days keep them.
            const qint64 near = KPWorkingDays::dayNumber(2019, 1, 1);
            for (const int time : {0, kEndOfDay}) {
                // runStart is the first day of the current stretch in which every day keeps the
                // time.
                qint64 runStart = near;
                for (qint64 day = near; day < near + 5 * 366; ++day) {
                    QVERIFY2(check(day, time),
                             QByteArray(id + ' ' + QByteArray::number(day)).constData());
                    const CalendarDate d = dateAt(zone, day, time);
                    const bool keeps =
                        d.localDayNumber() == day && KPFastCalendar::timeOfDay(d) == time;
                    // A day whose date lands on another day or time breaks every stretch holding
                    // it, so isRegular must be false there, and the next stretch starts after it.
                    if (!keeps) {
                        QVERIFY2(!clock.isRegular(runStart, day, time), id.constData());
                        QVERIFY2(!clock.isRegular(day, day, time), id.constData());
                        runStart = day + 1;
                    } else if (day % 37 == 0) {
                        QVERIFY2(clock.isRegular(runStart, day, time), id.constData());
                    }
                }
            }
        }
    }

    // The calendar's questions with the closed days read once and the
    // working days counted from a table: the calendar's own answers.
    void fastCalendarMatchesCalendar()
    {
        Preferences prefs(m_dir.filePath(QStringLiteral("calendar.plist")));
        QRandomGenerator rng(kSeed + 1);
        const QTimeZone paris("Europe/Paris");
        const QTimeZone havana("America/Havana");
        for (int round = 0; round < 40; ++round) {
            GeneratedProject shape;
            // Every fourth round leaves about 30% of weekdays working, the others about 70%.
            for (bool &active : shape.mask)
                active = rng.generateDouble() < (round % 4 == 0 ? 0.3 : 0.7);
            const int closed = int(rng.bounded(8));
            for (int i = 0; i < closed; ++i)
                shape.closed.append({int(rng.bounded(12)) + 1, int(rng.bounded(31)) + 1});
            // 29 February, which only leap years have, is added every fifth round.
            if (round % 5 == 0)
                shape.closed.append({2, 29});
            writeClosedDays(shape, &prefs);
            // Built after the closed days are written and before the mask is set, so the calendar
            // reads this round's set.
            KPCalendar calendar(&prefs);
            calendar.setActiveDays(shape.mask);
            KPFastCalendar fast(calendar);
            for (int i = 0; i < 200; ++i) {
                const QTimeZone &zone = i % 4 == 0 ? havana : paris;
                const qint64 day =
                    KPWorkingDays::dayNumber(2000 + int(rng.bounded(30)), 1, 1) + rng.bounded(366);
                // Odd samples are at midnight, even ones at any second.
                const int time = i % 2 ? 0 : int(rng.bounded(86400));
                const CalendarDate a = dateAt(zone, day, time);
                // b lies from 20 days before a to 69 after, at 23:59. One sample in ten puts it in
                // Paris even when a is in Havana, so spans run both ways and across zones.
                const CalendarDate b =
                    dateAt(i % 10 == 0 ? paris : zone, day + int(rng.bounded(90)) - 20, kEndOfDay);
                // One sample in 50 asks for 40000 working days, which crosses many years of closed
                // days; the others ask for 0 to 59.
                const int duration = i % 50 == 0 ? 40000 : int(rng.bounded(60));
                QCOMPARE(fast.workingDaysNumberBetween(a, b),
                         calendar.workingDaysNumberBetween(a, b));
                QCOMPARE(fast.workingDaysNumberBetween(b, a),
                         calendar.workingDaysNumberBetween(b, a));
                QCOMPARE(fast.endDateWithBeginDate(a, duration),
                         calendar.endDateWithBeginDate(a, duration));
                QCOMPARE(fast.beginDateWithEndDate(b, duration),
                         calendar.beginDateWithEndDate(b, duration));
                // Shifts from -39 to 40 days: 40 minus a draw from 0 to 79.
                const qint64 shift = 40 - qint64(rng.bounded(80));
                QCOMPARE(fast.addDays(a, shift), a.addDays(shift));
                QCOMPARE(fast.withTime(b, 0, 0, 0), b.withTime(0, 0, 0));
            }
        }
    }

    // Thousands of projects: random links (some closing loops, some from a
    // task to itself), lengths, kinds, locked tasks, critical marks left
    // from before, tasks outside the task list, project ends before and
    // after the tasks, working weeks and closed days, zones whose clocks
    // skip or repeat midnight. Each is scheduled, has an end date set (which
    // propagates), a begin date checked, and is scheduled again.
    void randomProjects()
    {
        Preferences prefs(m_dir.filePath(QStringLiteral("projects.plist")));
        const GeneratorOptions options;
        int withLoops = 0;
        int moved = 0;
        for (int i = 0; i < kProjects; ++i) {
            // Each project gets its own generator, seeded by its index, so project i can be
            // reproduced without running the ones before it.
            QRandomGenerator rng(kSeed + 100 + quint32(i));
            const GeneratedProject shape = randomProject(rng, options);
            // Skipped when the shape has none, since buildSide then does not read them.
            if (!shape.closed.isEmpty())
                writeClosedDays(shape, &prefs);
            withLoops += shape.hasLoop;

            // sides[0] is always the fast side and sides[1] the reference; every other side is
            // compared with sides[0].
            std::vector<std::pair<Side, SideKind>> sides;
            sides.emplace_back(buildSide(shape, &prefs, SideKind::Fast), SideKind::Fast);
            sides.emplace_back(buildSide(shape, &prefs, SideKind::Reference), SideKind::Reference);
            // Without loops the passes end by themselves: the bounded
            // literal passes give the same.
            if (!shape.hasLoop && i % 2 == 0)
                sides.emplace_back(buildSide(shape, &prefs, SideKind::LiteralPasses),
                                   SideKind::LiteralPasses);
            // Returns the first difference from the fast side, with the project index, side index
            // and step, or an empty string when all sides agree; the full project goes to the log.
            auto same = [&](const QString &step) {
                for (size_t k = 1; k < sides.size(); ++k) {
                    const QString difference = compareSides(sides[0].first, sides[k].first);
                    if (!difference.isEmpty()) {
                        // The whole project, for reproducing (too long for the message).
                        qWarning().noquote() << describeProject(shape);
                        return QStringLiteral("project %1, side %2, %3: %4")
                            .arg(i)
                            .arg(k)
                            .arg(step, difference);
                    }
                }
                return QString();
            };
            // A generic lambda, so each step is written once and applied to every side in order.
            auto each = [&](auto &&action) {
                for (auto &[side, kind] : sides)
                    action(side, kind);
            };
            const QTimeZone zone(shape.zone);
            const int n = int(shape.tasks.size());

            each([](Side &side, SideKind kind) { scheduleSide(side, kind); });
            QString difference = same(QStringLiteral("scheduled"));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));

            // An end date set: the successors follow.
            const int pushed = int(rng.bounded(n));
            // One end in twenty is given in Tokyo rather than the project's zone, so its local day
            // can differ from the project's.
            const QTimeZone &endZone = rng.bounded(20) == 0 ? QTimeZone("Asia/Tokyo") : zone;
            // The new end falls from 3 days before the task's generated end to 20 after, at any
            // second.
            const CalendarDate end =
                dateAt(endZone, shape.tasks[size_t(pushed)].endDay + int(rng.bounded(24)) - 3,
                       int(rng.bounded(86400)));
            // Watches the task after the pushed one in generation order, wrapping to task 0;
            // whether it moved feeds the coverage check at the end.
            const CalendarDate before =
                sides[0].first.tasks[size_t(pushed + 1) % size_t(n)]->taskBeginDate();
            // setEndDate goes through each side's scheduler, which pushes the followers.
            each([&](Side &side, SideKind) { side.tasks[size_t(pushed)]->setEndDate(end); });
            moved +=
                before != sides[0].first.tasks[size_t(pushed + 1) % size_t(n)]->taskBeginDate();
            difference =
                same(QStringLiteral("end of T%1 set to %2").arg(pushed).arg(end.toIsoString()));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));

            // A begin date checked against the links and the project's begin.
            const int checked = int(rng.bounded(n));
            // Within 6 days of the task's generated begin, at midnight three times in four,
            // otherwise at any second.
            const CalendarDate begin =
                dateAt(zone, shape.tasks[size_t(checked)].beginDay + int(rng.bounded(13)) - 6,
                       rng.bounded(4) == 0 ? int(rng.bounded(86400)) : 0);
            // Both validations see the same task index and date, each on its own project, after
            // the push above.
            QCOMPARE(KPDependencyScheduler::validateBeginDateFoRTask(
                         *sides[0].first.project, *sides[0].first.tasks[size_t(checked)], begin),
                     KPReference::validateBeginDateFoRTask(
                         *sides[1].first.project, *sides[1].first.tasks[size_t(checked)], begin));
            each([&](Side &side, SideKind) {
                // Set on every side whatever the validation said; the comparison after it checks
                // how each side handles the begin change.
                side.tasks[size_t(checked)]->setBeginDate(begin, true);
            });
            difference = same(
                QStringLiteral("begin of T%1 set to %2").arg(checked).arg(begin.toIsoString()));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));

            // Rescheduled after both edits, so marks and dates left by them feed the second run.
            each([](Side &side, SideKind kind) { scheduleSide(side, kind); });
            difference = same(QStringLiteral("scheduled again"));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
        // The generator made what the comparison is meant to cover.
        QVERIFY(withLoops > kProjects / 10);
        QVERIFY(moved > kProjects / 20);
    }

    // A long chain pushed from its first task: every task moves once.
    void chainPush()
    {
        // 400 tasks from the default first day, with no preferences, so there are no closed days.
        const GeneratedProject shape = chainProject(400);
        Side fast = buildSide(shape, nullptr, SideKind::Fast);
        Side reference = buildSide(shape, nullptr, SideKind::Reference);
        const QTimeZone zone(shape.zone);
        // Moves the first task's end 3 days later, at 23:59, which pushes every task after it.
        const CalendarDate end = dateAt(zone, shape.tasks[0].endDay + 3, kEndOfDay);
        fast.tasks[0]->setEndDate(end);
        reference.tasks[0]->setEndDate(end);
        const QString difference = compareSides(fast, reference);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // The last task now ends after its generated end, so the push reached the end of the
        // chain.
        QVERIFY(fast.tasks.back()->taskEndDate() > dateAt(zone, shape.tasks.back().endDay, 0));
        // After the nested push, the ruler was widened to the day after the last task's end, at
        // 23:59:59.
        QCOMPARE(fast.calendar->rulerViewEndDate(),
                 fast.tasks.back()->taskEndDate().addDays(1).withTime(23, 59, 59));
    }

    // On a loop the step-by-step passes never settle: bounded, they stop
    // after N + 1 passes with whatever they reached. The scheduling code
    // leaves the loop's links out instead.
    void boundedPassesOnLoops_data()
    {
        QTest::addColumn<LinkPairs>("links");
        QTest::addColumn<QList<int>>("boundedLevels");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QList<int>>("earliestDays");

        // Tasks 0, 1, 2 of two days each, from Monday 3 June 2024.
        QTest::newRow("two tasks in a loop") << LinkPairs{{0, 1}, {1, 0}} << QList<int>{8, 7, 0}
                                             << QList<int>{0, 0, 0} << QList<int>{0, 0, 0};
        // Task 2 hangs off the loop. Bounded, it climbs to 8 in the fourth pass after task 1
        // reaches 7; with the loop dropped it sits at level 1 and begins on day 2, after task 1.
        QTest::newRow("loop, then a task after it")
            << LinkPairs{{0, 1}, {1, 0}, {1, 2}} << QList<int>{8, 7, 8} << QList<int>{0, 0, 1}
            << QList<int>{0, 0, 2};
        // Task 0 links to itself: each of the four passes raises level 0 by one and level 1 to one
        // above it, ending at 4 and 5. Dropping the self-link as a loop leaves levels 0 and 1,
        // with task 1 beginning on day 2.
        QTest::newRow("task to itself") << LinkPairs{{0, 0}, {0, 1}} << QList<int>{4, 5, 0}
                                        << QList<int>{0, 1, 0} << QList<int>{0, 2, 0};
    }

    void boundedPassesOnLoops()
    {
        QFETCH(LinkPairs, links);
        QFETCH(QList<int>, boundedLevels);
        QFETCH(QList<int>, levels);
        QFETCH(QList<int>, earliestDays);

        GeneratedProject shape;
        // Monday 3 June 2024 as a local day number; every task begins there and ends the next day.
        const qint64 monday = KPWorkingDays::dayNumber(2024, 6, 3);
        for (int i = 0; i < 3; ++i) {
            GeneratedTask t;
            t.beginDay = monday;
            t.duration = 1;
            t.endDay = monday + 1;
            shape.tasks.push_back(t);
        }
        for (const auto &[from, to] : links)
            shape.links.push_back({from, to, false});
        // The project runs from that Monday to day 25 and the ruler to day 30, and the project's
        // end bounds the latest dates.
        shape.beginDay = monday;
        shape.endDay = monday + 25;
        shape.rulerEndDay = monday + 30;

        Side literal = buildSide(shape, nullptr, SideKind::LiteralPasses);
        int levelPasses = 0;
        int forwardPasses = 0;
        int backwardPasses = 0;
        // Called directly with Loops::Follow to read the pass counts, which scheduleSide does not
        // return.
        KPReference::calcPertValues(*literal.project, *literal.calendar, KPReference::Loops::Follow,
                                    &levelPasses);
        KPReference::calcEarAndLatDates(*literal.project, *literal.calendar,
                                        KPReference::Loops::Follow, &forwardPasses,
                                        &backwardPasses);
        // Every row has a loop, so all three loops run to the cap of N + 1 = 4 passes for 3 tasks.
        QCOMPARE(levelPasses, 4);
        QCOMPARE(forwardPasses, 4);
        QCOMPARE(backwardPasses, 4);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(literal.tasks[size_t(i)]->pertLevel(), boundedLevels[i]);

        // The fast side leaves loop links out, so tasks held only by the loop stay at level 0 and
        // the project's begin.
        Side fast = buildSide(shape, nullptr, SideKind::Fast);
        scheduleSide(fast, SideKind::Fast);
        const QTimeZone zone(shape.zone);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(fast.tasks[size_t(i)]->pertLevel(), levels[i]);
            QCOMPARE(fast.tasks[size_t(i)]->earliestDate(),
                     dateAt(zone, monday + earliestDays[i], 0));
        }
        // The reference with Loops::Skip must agree with the fast side on every compared value.
        Side reference = buildSide(shape, nullptr, SideKind::Reference);
        scheduleSide(reference, SideKind::Reference);
        const QString difference = compareSides(fast, reference);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

// Runs without a GUI: the tests use only the model, the calendars and dates.
QTEST_GUILESS_MAIN(tst_SchedulingEquivalence)
#include "tst_schedulingequivalence.moc"

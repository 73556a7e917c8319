/*
 * Tests KPGanttLayout on projects built with GanttFixture: sub-row assignment, bar and milestone
 * geometry, row tops and hit rows, summaries for collapsed groups, display priority, style id
 * resets, link paths and hit tests, the one-day view and partial relayout. Several tests hold the
 * layout against ReferenceLayout, which recomputes everything slowly from the model, over seeded
 * random projects. Compact strings such as "0:5-7" or "1,2,1" describe tasks and expected values;
 * the parse helpers turn them into lists. Each test builds its own fixture, so no state is shared
 * between tests or data rows.
 */
#include "ganttfixture.h"
#include "referencelayout.h"

#include "model/kpstylecolor.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

// A day of March 2007 in UTC, the month all test data lives in.
CalendarDate march(int d, int h = 0, int min = 0)
{
    return GanttFixture::day(2007, 3, d, h, min);
}

// "kind:first-last" or "kind:day" items separated by commas, days of March 2007.
struct BarDays
{
    // Passed to addTask as the task's type.
    int type = 0;
    int first = 1;
    // Equals first when the item names a single day.
    int last = 1;
};

// "0:5-7,4:5" gives {0, 5, 7} and {4, 5, 5}. Empty items are skipped, so "" gives an empty list. A
// missing part reads as an empty string and so as 0.
QList<BarDays> parseBars(const QString &text)
{
    QList<BarDays> bars;
    for (const QString &item : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList kindAndDays = item.split(u':');
        const QStringList days = kindAndDays.value(1).split(u'-');
        BarDays bar;
        bar.type = kindAndDays.value(0).toInt();
        bar.first = days.value(0).toInt();
        bar.last = days.size() > 1 ? days.value(1).toInt() : bar.first;
        bars.append(bar);
    }
    return bars;
}

// "1,2,1" gives {1, 2, 1}; "" gives an empty list, which is how the "no task" row expects no
// sub-rows.
QList<int> parseInts(const QString &text)
{
    QList<int> values;
    for (const QString &item : text.split(u',', Qt::SkipEmptyParts))
        values.append(item.toInt());
    return values;
}

// Absolute tolerance, for geometry that passes through float division such as end-of-day
// fractions.
bool near(float a, float b, float tolerance = 0.01f)
{
    return std::fabs(a - b) <= tolerance;
}

// Readable rectangle for failure messages and for the text that compares two layouts.
QByteArray describe(const KPRect &r)
{
    return QByteArray("(") + QByteArray::number(r.x) + ", " + QByteArray::number(r.y) + ", " +
           QByteArray::number(r.width) + ", " + QByteArray::number(r.height) + ")";
}

// A plan for the partial layout passes: random tasks over four resources,
// one of them in a collapsed group, and named tasks that the changes move.
struct PassPlan
{
    // Four resources, with Cid under Team and Dan under Hidden, which is collapsed in rows. The
    // fixed seed makes the random part the same on every run, so failures repeat.
    PassPlan()
    {
        const auto team = f.addGroup(QStringLiteral("Team"));
        const auto hidden = f.addGroup(QStringLiteral("Hidden"));
        ann = f.addResource(QStringLiteral("Ann"));
        bob = f.addResource(QStringLiteral("Bob"));
        cid = f.addResource(QStringLiteral("Cid"), team);
        dan = f.addResource(QStringLiteral("Dan"), hidden);
        const KPRessourceList people{ann, bob, cid, dan};
        QRandomGenerator random(14);
        KPTaskList some;
        for (int i = 0; i < 40; ++i) {
            // First days from 2 to 27 and spans of up to 3 extra days keep every random task
            // inside March.
            const int first = random.bounded(2, 28);
            // Ann's row holds only the named tasks.
            const KPRessourceList on{people[1 + random.bounded(3)]};
            // About one in six random tasks is a milestone.
            some.append(f.addTask(
                QStringLiteral("t%1").arg(i), march(first), march(first + random.bounded(0, 4)), on,
                random.bounded(6) == 0 ? KPTask::MilestoneType : KPTask::TaskType));
        }
        // a and b on Ann do not overlap (5–8 and 12–14), so Ann's row starts with one sub-row.
        // PushToASecondSubRow breaks that.
        a = f.addTask(QStringLiteral("a"), march(5), march(8), {ann});
        b = f.addTask(QStringLiteral("b"), march(12), march(14), {ann, cid});
        c = f.addTask(QStringLiteral("c"), march(3), march(6), {bob});
        m = f.addMilestone(QStringLiteral("m"), march(10), {bob});
        // h is only on Dan, whose row is hidden by the collapsed group.
        h = f.addTask(QStringLiteral("h"), march(4), march(9), {dan});
        // Styles 5 and 6 are the curve and right-angle link styles added below; the third link
        // keeps link()'s default style 0.
        f.link(a, b, {}, {}, 5);
        f.link(c, m, {}, {}, 6);
        f.link(a, c);
        for (int i = 0; i < 15; ++i)
            f.link(some[random.bounded(40)], some[random.bounded(40)], {}, {}, 5 + i % 3);
        // Ruler from 2 to 31 March at 14 pixels per day.
        f.setRange(march(2), march(31), 14.0f);
        rows = f.rows({hidden.get()});
        options.rowSpacing = 1.0f;

        KPActionStyle action;
        action.id = 3;
        action.border = 2;
        styles.addActionStyle(action);
        KPLinkStyle curve;
        curve.id = 5;
        // In pathGeometry, direction 1 gives a curve and direction 2 gives right angles.
        curve.direction = 1;
        curve.arrow = true;
        styles.addLinkStyle(curve);
        KPLinkStyle angles;
        angles.id = 6;
        angles.direction = 2;
        angles.dashed = true;
        angles.arrow = true;
        styles.addLinkStyle(angles);
    }

    // Every pass gets the same rows, options, styles and colour, so the only difference between
    // passes is the change made to the model.
    KPGanttLayout::Pass relayout(KPGanttLayout &layout)
    {
        return layout.relayout(*f.project, rows, *f.calendar, options, styles, KPColor{1, 1, 0, 1});
    }

    // What a pass leaves in the model.
    QStringList model() const
    {
        QStringList lines;
        for (const KPTaskPtr &task : f.project->projectTasks()) {
            QString line = task->taskName() + u' ' + task->taskEndDate().toIsoString() +
                           QStringLiteral(" shown %1 style %2 colour %3")
                               .arg(task->isDisplayed())
                               .arg(task->taskStyle())
                               .arg(task->taskColor().has_value());
            for (const NSRectObject &rect : task->taskRects())
                line += u' ' + QString::fromLatin1(describe(rect.rect()));
            for (const KPRessourceRecordPtr &record : task->taskRessources())
                line += QStringLiteral(" sub-row %1").arg(task->subRow(record));
            lines.append(line);
        }
        for (const KPDependencyPtr &link : f.project->projectDependencies())
            lines.append(QStringLiteral("link %1,%2 %3,%4 style %5")
                             .arg(link->startPoint().x)
                             .arg(link->startPoint().y)
                             .arg(link->endPoint().x)
                             .arg(link->endPoint().y)
                             .arg(link->style()));
        return lines;
    }

    GanttFixture f;
    KPRessourceRecordPtr ann, bob, cid, dan;
    KPTaskPtr a, b, c, m, h;
    KPGanttRowList rows;
    KPGanttLayout::Options options;
    KPGanttStyles styles;
};

// Everything a layout answers, as text, to compare two of them.
QStringList describeLayout(const KPGanttLayout &layout, const KPProject &project)
{
    QStringList lines;
    // Runs to rowCount inclusive. The top past the last row is the total height, as rowTops
    // checks.
    for (int row = 0; row <= layout.rowCount(); ++row)
        lines.append(QStringLiteral("row %1 top %2 sub-rows %3")
                         .arg(row)
                         .arg(layout.rowTop(row))
                         .arg(layout.subRowCount(row)));
    for (const KPGanttLayout::Item &item : layout.items()) {
        lines.append(QStringLiteral("item %1 %2 %3 row %4 ")
                         .arg(int(item.kind))
                         .arg(item.task ? item.task->taskName() : QString())
                         .arg(item.ressource ? item.ressource->name() : QString())
                         .arg(item.row) +
                     QString::fromLatin1(describe(item.rect)));
    }
    for (int row = 0; row < layout.rowCount(); ++row) {
        QStringList order;
        for (int index : layout.itemsOfRow(row))
            order.append(QString::number(index));
        lines.append(QStringLiteral("row %1 draws ").arg(row) + order.join(u','));
    }
    for (int index : layout.summaries())
        lines.append(QStringLiteral("summary %1 of %2")
                         .arg(index)
                         .arg(layout.items()[index].task->tasksCount()));
    for (const KPGanttLayout::Link &link : layout.links()) {
        lines.append(QStringLiteral("link %1>%2 width %3 hit %4 segments %5 arrow %6 ")
                         .arg(link.dependency->dependencyPrecedingTask()->taskName(),
                              link.dependency->dependencyFollowingTask()->taskName())
                         .arg(link.lineWidth)
                         .arg(link.hitWidth)
                         .arg(link.path.segments().size())
                         .arg(link.arrow.size()) +
                     QString::fromLatin1(describe(link.bounds)));
    }
    for (const KPTaskPtr &task : project.projectTasks()) {
        QString line =
            task->taskName() + QStringLiteral(" displayed %1").arg(layout.isDisplayed(task.get()));
        for (const KPRessourceRecordPtr &record : task->taskRessources())
            line += QStringLiteral(" %1").arg(layout.subRow(task.get(), record.get()));
        lines.append(line);
    }
    return lines;
}

} // namespace

// Each data-driven test has a _data slot that fills its columns, and QTest runs the test once per
// row.
class tst_GanttLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void subRows_data();
    void subRows();
    void groupRowIsOneSubRow();
    void barGeometry_data();
    void barGeometry();
    void collapsedGroupSummaries();
    void rectanglesStayAtTheirResource();
    void rowTops_data();
    void rowTops();
    void sameAsReferenceOnRandomProjects();
    void sameSubRowsAsReferenceOnLongLists();
    void displayPriority();
    void chartWithoutResources();
    void endDatesNormalisedBeforeLayout();
    void styleIdsReset_data();
    void styleIdsReset();
    void linkGeometry();
    void arrowHeadOfRightAngles_data();
    void arrowHeadOfRightAngles();
    void pathGeometry();
    void nearestPointOnCurve();
    void oneDayView();
    void rowsBetween();
    void partialPassEqualsWholePass_data();
    void partialPassEqualsWholePass();
};

void tst_GanttLayout::subRows_data()
{
    // Tasks in parseBars form, in project order.
    QTest::addColumn<QString>("tasks");
    // The sub-row of each task, in the same order.
    QTest::addColumn<QString>("expected");
    // Number of sub-rows the resource needs; it is 1 even with no task.
    QTest::addColumn<int>("count");

    // 1–10 and 5–12 overlap, so 5–12 moves to level 2. 11–15 is then compared only with 1–10 on
    // level 1, which ends at 23:59 on the 10th, so it stays on level 1.
    QTest::newRow("A B C") << "0:1-10,0:5-12,0:11-15"
                           << "1,2,1" << 2;
    QTest::newRow("no task") << ""
                             << "" << 1;
    // Two kind-4 items collide only when they begin at the same time.
    QTest::newRow("milestones same day") << "4:5,4:5"
                                         << "1,2" << 2;
    QTest::newRow("milestones different days") << "4:5,4:6"
                                               << "1,1" << 1;
    QTest::newRow("milestone inside a task") << "0:1-10,4:5"
                                             << "1,2" << 2;
    // The milestone begins at 00:00 on the 5th and ends at 23:59 on the 4th. The task's begin is
    // not before that end, so the pair does not collide.
    QTest::newRow("milestone on a task's first day") << "0:5-10,4:5"
                                                     << "1,1" << 1;
    // Here the task's end (23:59 on the 4th) is not after the milestone's begin (00:00 on the
    // 5th), so there is no collision.
    QTest::newRow("milestone the day after a task") << "0:1-4,4:5"
                                                    << "1,1" << 1;
    QTest::newRow("earlier milestone pushes a task") << "4:5,0:1-10"
                                                     << "1,2" << 2;
    QTest::newRow("consecutive one-day tasks") << "0:5,0:6"
                                               << "1,1" << 1;
    QTest::newRow("same one-day task twice") << "0:5,0:5"
                                             << "1,2" << 2;
    // A pair collides only when the earlier of the two in the list is kind 0 or 4, so a kind-1
    // task pushes nothing.
    QTest::newRow("earlier process pushes nothing") << "1:1-10,0:5-6"
                                                    << "1,1" << 1;
    QTest::newRow("task pushes a later process") << "0:1-10,1:5-6"
                                                 << "1,2" << 2;
    QTest::newRow("three deep") << "0:1-10,0:2-9,0:3-8"
                                << "1,2,3" << 3;
    // 2–5 goes to level 2. 4–8 is then free of 1–3 on level 1 and stays there, so two levels
    // suffice.
    QTest::newRow("gap refilled") << "0:1-3,0:2-5,0:4-8"
                                  << "1,2,1" << 2;
    // All three after the first move to level 2. There 3–4 overlaps 2–3 and moves to level 3,
    // while 4–5 stays on 2.
    QTest::newRow("pushed task keeps its level") << "0:1-10,0:2-3,0:4-5,0:3-4"
                                                 << "1,2,2,3" << 3;
}

void tst_GanttLayout::subRows()
{
    QFETCH(QString, tasks);
    QFETCH(QString, expected);
    QFETCH(int, count);

    GanttFixture f;
    const auto r = f.addResource(QStringLiteral("Ann"));
    QList<KPSubRowTask> inputs;
    KPTaskList made;
    for (const BarDays &bar : parseBars(tasks)) {
        made.append(
            f.addTask(QStringLiteral("t"), march(bar.first), march(bar.last), {r}, bar.type));
        // Inputs are the stored begin and end in seconds, after addTask has normalised them, so
        // the pure function sees the same dates as the layout.
        inputs.append({made.last()->taskBeginDate().toSecsSinceEpoch(),
                       made.last()->taskEndDate().toSecsSinceEpoch(), bar.type});
    }

    int pureCount = 0;
    // First the pure assignment, then the same answer through a whole layout, then through what
    // apply writes into the tasks.
    QCOMPARE(KPGanttLayout::assignSubRows(inputs, &pureCount), parseInts(expected));
    QCOMPARE(pureCount, count);

    f.setRange(march(1), march(31), 20.0f);
    const KPGanttRowList rows = f.rows();
    const KPGanttLayout layout = f.layout(rows);
    QCOMPARE(layout.subRowCount(0), count);
    // With default options a row is 20 points per sub-row.
    QCOMPARE(layout.rowHeight(0), 20.0f * count);
    // Empty styles and no colour; only the sub-rows written into the tasks are checked here.
    layout.apply(*f.project, {}, std::nullopt);
    QList<int> written;
    for (const KPTaskPtr &task : std::as_const(made))
        written.append(task->subRow(r));
    QCOMPARE(written, parseInts(expected));
}

// A group's row always counts as one sub-row, whatever overlaps its tasks have. Its member's row
// still splits overlapping tasks.
void tst_GanttLayout::groupRowIsOneSubRow()
{
    GanttFixture f;
    const auto group = f.addGroup(QStringLiteral("Team"));
    const auto ann = f.addResource(QStringLiteral("Ann"), group);
    // Overlapping tasks on the group's record itself and on its member.
    f.addTask(QStringLiteral("a"), march(1), march(10), {group, ann});
    f.addTask(QStringLiteral("b"), march(2), march(9), {group, ann});
    f.setRange(march(1), march(31), 20.0f);
    const KPGanttRowList rows = f.rows();
    QCOMPARE(rows.size(), 2);
    const KPGanttLayout layout = f.layout(rows);
    QCOMPARE(layout.subRowCount(0), 1);
    QCOMPARE(layout.rowHeight(0), 20.0f);
    QCOMPARE(layout.subRowCount(1), 2);
    // The group row is 20 high and the default spacing adds nothing, so the next row starts at 20.
    QCOMPARE(layout.rowTop(1), 20.0f);
    // Both bars on the group row lie on its one sub-row.
    const KPTaskPtr b = f.project->projectTasks().at(1);
    QCOMPARE(layout.rectFor(b.get(), group.get())->y, 1.0f);
    // Bar y is row top + 1 + (sub-row - 1) × 20: 20 + 1 + 20 for b on Ann's second sub-row.
    QCOMPARE(layout.rectFor(b.get(), ann.get())->y, 20.0f + 1.0f + 20.0f);
}

void tst_GanttLayout::barGeometry_data()
{
    QTest::addColumn<int>("rulerFirst"); // day of March shown first
    QTest::addColumn<float>("ppd");
    QTest::addColumn<QString>("tasks"); // the last one is measured
    QTest::addColumn<bool>("laidOut");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");

    // The ruler's begin is the day before the first day it is given.
    const float endOfDay = 86340.0f / 86400.0f;
    // The ruler begins on 1 March, so a bar beginning on the 5th sits 4 days × 10 = 40 points in.
    // It is 19 high, one less than the row, and starts 1 point below the row top.
    QTest::newRow("bar") << 2 << 10.0f << "0:5-7" << true << 40.0f << 1.0f
                         << (2.0f + endOfDay) * 10.0f << 19.0f;
    QTest::newRow("bar on the second sub-row") << 2 << 10.0f << "0:1-10,0:5-7" << true << 40.0f
                                               << 21.0f << (2.0f + endOfDay) * 10.0f << 19.0f;
    // The ruler begins on the 10th. A bar beginning before it is drawn back from its end by the
    // whole days it covers: the 8th to the 12th at 23:59 rounds down to 5 days, so 100 points.
    QTest::newRow("bar starting two days before the ruler")
        << 11 << 20.0f << "0:8-12" << true << (2.0f + endOfDay) * 20.0f - 100.0f << 1.0f << 100.0f
        << 19.0f;
    QTest::newRow("milestone") << 2 << 30.0f << "4:5" << true << 130.0f << 6.0f << 10.0f << 10.0f;
    QTest::newRow("milestone on the second sub-row")
        << 2 << 30.0f << "4:5,4:5" << true << 130.0f << 26.0f << 10.0f << 10.0f;
    // A milestone before the ruler gets no rectangle, so its geometry columns are unused.
    QTest::newRow("milestone before the ruler")
        << 11 << 30.0f << "4:5" << false << 0.0f << 0.0f << 0.0f << 0.0f;
}

void tst_GanttLayout::barGeometry()
{
    QFETCH(int, rulerFirst);
    QFETCH(float, ppd);
    QFETCH(QString, tasks);
    QFETCH(bool, laidOut);

    GanttFixture f;
    const auto r = f.addResource(QStringLiteral("Ann"));
    KPTaskPtr last;
    for (const BarDays &bar : parseBars(tasks))
        last = f.addTask(QStringLiteral("t"), march(bar.first), march(bar.last), {r}, bar.type);
    f.setRange(march(rulerFirst), march(31), ppd);
    const KPGanttLayout layout = f.layout(f.rows());
    const std::optional<KPRect> rect = layout.rectFor(last.get(), r.get());
    QCOMPARE(rect.has_value(), laidOut);
    // Geometry columns are fetched only for rows where a rectangle is expected.
    if (!laidOut)
        return;
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, width);
    QFETCH(float, height);
    QVERIFY2(near(rect->x, x) && near(rect->y, y) && near(rect->width, width) &&
                 near(rect->height, height),
             describe(*rect).constData());
}

// Team is collapsed, so Sub and Bob have no rows and the outline is Team, Other. The hidden tasks
// t1 (on Ann) and t2 (on Bob) become one summary on Team's row.
void tst_GanttLayout::collapsedGroupSummaries()
{
    GanttFixture f;
    const auto team = f.addGroup(QStringLiteral("Team"));
    const auto ann = f.addResource(QStringLiteral("Ann"), team);
    const auto sub = f.addGroup(QStringLiteral("Sub"), team);
    const auto bob = f.addResource(QStringLiteral("Bob"), sub);
    const auto other = f.addResource(QStringLiteral("Other"));
    const auto t1 = f.addTask(QStringLiteral("t1"), march(1), march(5), {ann});
    const auto t2 = f.addTask(QStringLiteral("t2"), march(4), march(9), {bob, other});
    const auto t3 = f.addTask(QStringLiteral("t3"), march(6), march(6), {other});
    f.setRange(march(1), march(31), 10.0f);

    // Team collapsed: Sub and its member are hidden too.
    const KPGanttRowList rows = f.rows({team.get()});
    QCOMPARE(rows.size(), 2);
    const KPGanttLayout layout = f.layout(rows);
    QCOMPARE(layout.summaries().size(), 1);
    const KPGanttLayout::Item &summary = layout.items().at(layout.summaries().first());
    QCOMPARE(summary.kind, KPGanttLayout::ItemKind::Summary);
    QCOMPARE(summary.row, 0);
    QCOMPARE(summary.task->tasksCount(), 2);
    QCOMPARE(summary.task->taskBeginDate(), t1->taskBeginDate());
    // The summary spans from the earliest hidden begin (t1, on the 1st) to the latest hidden end
    // (t2, on the 9th).
    QCOMPARE(summary.task->taskEndDate(), t2->taskEndDate());
    QVERIFY(summary.task->taskName().isEmpty());
    const float x0 = f.calendar->positionForDate(t1->taskBeginDate());
    QCOMPARE(summary.rect.x, x0);
    QCOMPARE(summary.rect.width, f.calendar->positionForDate(t2->taskEndDate()) - x0);
    // Placed like a bar on the row's first sub-row: 1 point down and 19 high.
    QCOMPARE(summary.rect.y, 1.0f);
    QCOMPARE(summary.rect.height, 19.0f);
    // Summaries come after every task.
    QCOMPARE(layout.summaries().first(), int(layout.items().size()) - 1);

    // Tasks with a hidden row are not displayed; t2 still has its bar on Other.
    layout.apply(*f.project, {}, std::nullopt);
    QVERIFY(!t1->isDisplayed());
    QVERIFY(!t2->isDisplayed());
    // t3 is only on Other, which has a row.
    QVERIFY(t3->isDisplayed());
    QVERIFY(layout.rectFor(t2.get(), other.get()).has_value());
    QVERIFY(!layout.rectFor(t2.get(), bob.get()).has_value());

    // A task counts once for each of its hidden resources.
    t1->addRessource(bob, 0);
    // Bob's row is hidden too, so t1 now counts for Ann and for Bob: 2 + 1 = 3.
    const KPGanttLayout twice = f.layout(rows);
    QCOMPARE(twice.items().at(twice.summaries().first()).task->tasksCount(), 3);

    // Expanded, no summary.
    QVERIFY(f.layout(f.rows()).summaries().isEmpty());
}

// The task is on a hidden and a shown resource. After apply, each stored rectangle must belong to
// its own resource, and the hidden one holds an empty KPRect.
void tst_GanttLayout::rectanglesStayAtTheirResource()
{
    GanttFixture f;
    const auto team = f.addGroup(QStringLiteral("Team"));
    const auto hidden = f.addResource(QStringLiteral("Hidden"), team);
    const auto shown = f.addResource(QStringLiteral("Shown"));
    const auto task = f.addTask(QStringLiteral("t"), march(3), march(4), {hidden, shown});
    f.setRange(march(1), march(31), 10.0f);
    const KPGanttLayout layout = f.layout(f.rows({team.get()}));
    layout.apply(*f.project, {}, std::nullopt);
    // The shown row's rectangle is found by its own resource, not by position.
    QCOMPARE(task->taskRects().size(), 2);
    QCOMPARE(task->rectForRessource(shown)->rect(), *layout.rectFor(task.get(), shown.get()));
    QCOMPARE(task->rectForRessource(hidden)->rect(), KPRect{});
}

void tst_GanttLayout::rowTops_data()
{
    // Number of identical overlapping tasks per resource, and so its sub-row count.
    QTest::addColumn<QString>("counts"); // sub-rows of each row
    QTest::addColumn<float>("R");
    QTest::addColumn<float>("s");
    QTest::addColumn<QString>("tops");
    QTest::addColumn<QString>("positions"); // y values asked for
    QTest::addColumn<QString>("rowsFound");

    // With no rows every position finds -1, one less than the number of rows.
    QTest::newRow("no rows") << "" << 20.0f << 0.0f << "0"
                             << "0,15"
                             << "-1,-1";
    // Tops are running sums of count × 20 + 2: 0, 42, 64, 126. A y equal to a running total still
    // finds the row above it, so 42 finds row 0 and 42.5 finds row 1. Anything past the end finds
    // the last row.
    QTest::newRow("2 1 3, spacing 2") << "2,1,3" << 20.0f << 2.0f << "0,42,64,126"
                                      << "0,42,42.5,64,100,126,1000"
                                      << "0,0,1,1,2,2,2";
    // Tops keep the fractions (20.8, 41.6, 62.4), but the hit test truncates its running total:
    // 20, then 40, then 60. So 20.5 finds row 1, 40.5 finds row 2, and 61, past every total, falls
    // back to the last row.
    QTest::newRow("truncated running totals") << "1,1,1" << 20.5f << 0.3f << "0,20.8,41.6,62.4"
                                              << "20,20.5,40,40.5,61,61.5"
                                              << "0,1,1,2,2,2";
}

void tst_GanttLayout::rowTops()
{
    QFETCH(QString, counts);
    QFETCH(float, R);
    QFETCH(float, s);
    QFETCH(QString, tops);
    QFETCH(QString, positions);
    QFETCH(QString, rowsFound);

    GanttFixture f;
    const QList<int> subRowCounts = parseInts(counts);
    for (int i = 0; i < int(subRowCounts.size()); ++i) {
        const auto r = f.addResource(QStringLiteral("R%1").arg(i));
        // n overlapping tasks give n sub-rows.
        for (int k = 0; k < subRowCounts[i]; ++k)
            f.addTask(QStringLiteral("t"), march(1), march(5), {r});
    }
    f.setRange(march(1), march(31), 10.0f);
    KPGanttLayout::Options options;
    options.rowHeight = R;
    options.rowSpacing = s;
    const KPGanttRowList rows = f.rows();
    // Only the spacing and the row height differ from the defaults.
    const KPGanttLayout layout = f.layout(rows, options);

    const QStringList expectedTops = tops.split(u',');
    QCOMPARE(layout.rowCount(), int(subRowCounts.size()));
    for (int i = 0; i < int(expectedTops.size()); ++i) {
        QVERIFY2(near(layout.rowTop(i), expectedTops[i].toFloat(), 0.001f),
                 qPrintable(QStringLiteral("row %1: %2").arg(i).arg(layout.rowTop(i))));
        // Exact comparison: the layout must sum in the same order as the reference, which adds
        // count × R + s for each row above.
        QCOMPARE(layout.rowTop(i), ReferenceLayout::rowTop(*f.project, rows, i, R, s));
    }
    // The total height is the top past the last row.
    QVERIFY(near(layout.totalHeight(), expectedTops.last().toFloat(), 0.001f));

    const QStringList ys = positions.split(u',');
    const QList<int> expectedRows = parseInts(rowsFound);
    for (int i = 0; i < int(ys.size()); ++i) {
        const float y = ys[i].toFloat();
        QCOMPARE(layout.projectRowForPosition(y), expectedRows[i]);
        // The reference walks the layout's own row heights, so this checks the search and not the
        // heights.
        QCOMPARE(layout.projectRowForPosition(y),
                 ReferenceLayout::projectRowForPosition(layout.rowHeights(), s, y));
    }
}

// Random projects: resources in nested groups (some collapsed), tasks of
// every kind with random spans, several resources each (repeats allowed),
// dates in and before the ruler, ends before begins now and then.
void tst_GanttLayout::sameAsReferenceOnRandomProjects()
{
    // Sixty fixed seeds, so a failure names a seed that repeats it.
    for (quint32 seed = 1; seed <= 60; ++seed) {
        QRandomGenerator random(seed);
        GanttFixture f;
        KPRessourceList records;
        KPRessourceList groups;
        const int groupCount = random.bounded(0, 3);
        for (int g = 0; g < groupCount; ++g)
            groups.append(f.addGroup(QStringLiteral("G%1").arg(g)));
        const int resourceCount = random.bounded(1, 8);
        for (int i = 0; i < resourceCount; ++i) {
            // Each resource goes to the top level with even odds, otherwise to a random group.
            const KPRessourceRecordPtr parent = groups.isEmpty() || random.bounded(2)
                                                    ? KPRessourceRecordPtr()
                                                    : groups[random.bounded(int(groups.size()))];
            records.append(f.addResource(QStringLiteral("R%1").arg(i), parent));
        }
        const int taskCount = random.bounded(0, 70);
        // Kind 0 is drawn half the time, kind 4 a quarter, kinds 1 and 2 an eighth each.
        static const int kinds[] = {0, 0, 0, 0, 1, 4, 4, 2};
        for (int i = 0; i < taskCount; ++i) {
            const int first = random.bounded(1, 29);
            int last = first + random.bounded(0, 9);
            // One task in twenty ends the day before it begins.
            if (random.bounded(20) == 0)
                last = first - 1; // end before begin
            KPRessourceList on;
            // Zero to three resources; the same resource can be drawn twice.
            const int n = random.bounded(0, 4);
            for (int k = 0; k < n; ++k)
                on.append(records[random.bounded(int(records.size()))]);
            f.addTask(QStringLiteral("t%1").arg(i), march(first), march(last), on,
                      kinds[random.bounded(8)]);
        }
        // The ruler starts on the 1st to the 11th, so some tasks begin before it. It is 4 to 39
        // pixels per day.
        f.setRange(march(random.bounded(1, 12)), march(31), float(random.bounded(4, 40)));
        QSet<const KPRessourceRecord *> collapsed;
        for (const auto &g : std::as_const(groups)) {
            // Each group is collapsed with odds of one in three.
            if (random.bounded(3) == 0)
                collapsed.insert(g.get());
        }
        const KPGanttRowList rows = f.rows(collapsed);
        KPGanttLayout::Options options;
        options.rowSpacing = float(random.bounded(0, 3));
        const KPGanttLayout layout = f.layout(rows, options);

        const QByteArray context = "seed " + QByteArray::number(seed);
        // Sub-row counts, then each task's sub-row on each shown resource.
        for (int i = 0; i < int(rows.size()); ++i) {
            // The reference writes sub-rows into the tasks for the row's resource. The check below
            // reads them from the model right after that call, before the next row's call resets
            // them.
            QVERIFY2(layout.subRowCount(i) ==
                         ReferenceLayout::numberOfRowForRessource(*f.project, rows[i]),
                     context.constData());
            // Group rows are skipped because their tasks are not split into sub-rows.
            if (!rows[i].expandable) {
                for (const KPTaskPtr &task : f.project->projectTasks()) {
                    if (task->isRessourceUsedHere(rows[i].ressource))
                        QVERIFY2(layout.subRow(task.get(), rows[i].ressource.get()) ==
                                     task->subRow(rows[i].ressource),
                                 context.constData());
                }
            }
        }
        // Row tops, and every bar against the rule.
        for (int i = 0; i <= int(rows.size()); ++i)
            QVERIFY2(layout.rowTop(i) ==
                         ReferenceLayout::rowTop(*f.project, rows, i, 20.0f, options.rowSpacing),
                     context.constData());
        for (const KPTaskPtr &task : f.project->projectTasks()) {
            // Only tasks of KPTask::TaskType are held against barRect, the reference rule for
            // bars.
            if (task->type() != KPTask::TaskType)
                continue;
            for (const KPRessourceRecordPtr &record : task->taskRessources()) {
                const int row = layout.rowOfRessource(record.get());
                // The resource has no row, for example inside a collapsed group, so there is no
                // bar to compare.
                if (row < 0)
                    continue;
                const KPRect expected = ReferenceLayout::barRect(
                    *f.project, rows, *f.calendar, *task, row, 20.0f, options.rowSpacing);
                QVERIFY2(layout.rectFor(task.get(), record.get()) == expected,
                         QByteArray(context + " " + describe(expected)).constData());
            }
        }
    }
}

// Long lists make the sub-rows answer from their indexes rather than a scan.
void tst_GanttLayout::sameSubRowsAsReferenceOnLongLists()
{
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator random(seed * 7919);
        const int n = random.bounded(1, 500);
        const qint64 span = qint64(random.bounded(5, 400)) * 86400;
        QList<KPSubRowTask> tasks;
        for (int i = 0; i < n; ++i) {
            static const int kinds[] = {0, 0, 0, 1, 4, 4, 3};
            KPSubRowTask t;
            t.type = kinds[random.bounded(7)];
            // Begins fall on whole days, so equal begins and touching days occur often.
            t.begin = (random.bounded(qint64(0), span) / 86400) * 86400;
            if (t.type == 4)
                t.end = t.begin - 60;
            else
                t.end = t.begin + qint64(random.bounded(0, 12)) * 86400 + 86340;
            if (random.bounded(50) == 0)
                t.end = t.begin - qint64(random.bounded(1, 5)) * 86400;
            tasks.append(t);
        }
        int count = 0;
        int referenceCount = 0;
        const QList<int> ours = KPGanttLayout::assignSubRows(tasks, &count);
        const QList<int> reference = ReferenceLayout::subRows(tasks, &referenceCount);
        QVERIFY2(ours == reference, qPrintable(QStringLiteral("seed %1").arg(seed)));
        QCOMPARE(count, referenceCount);
    }
}

// Both hidden and m have display priority 1.
void tst_GanttLayout::displayPriority()
{
    GanttFixture f;
    const auto r = f.addResource(QStringLiteral("Ann"));
    const auto a = f.addTask(QStringLiteral("a"), march(1), march(3), {r});
    const auto hidden = f.addTask(QStringLiteral("hidden"), march(5), march(7), {r});
    const auto m = f.addMilestone(QStringLiteral("m"), march(9), {r});
    hidden->setDisplayPriority(1);
    m->setDisplayPriority(1);
    f.link(a, hidden);
    f.link(a, m);
    f.setRange(march(1), march(31), 20.0f);

    KPGanttLayout layout = f.layout(f.rows());
    // By default a task of priority 1 gets no bar.
    QVERIFY(!layout.rectFor(hidden.get(), r.get()));
    // Milestones take part whatever their priority; the link to it is not
    // drawn while it is hidden by its priority.
    QVERIFY(layout.rectFor(m.get(), r.get()));
    QVERIFY(layout.links().isEmpty());

    // showAllTask lays out every task whatever its priority, and with it both links.
    KPGanttLayout::Options all;
    all.showAllTask = true;
    layout = f.layout(f.rows(), all);
    QVERIFY(layout.rectFor(hidden.get(), r.get()));
    QCOMPARE(layout.links().size(), 2);
}

// a is on Ann, p is a process with no resource, and m is a milestone on Ann.
void tst_GanttLayout::chartWithoutResources()
{
    GanttFixture f;
    const auto r = f.addResource(QStringLiteral("Ann"));
    const auto a = f.addTask(QStringLiteral("a"), march(2), march(4), {r});
    const auto p = f.addTask(QStringLiteral("p"), march(3), march(6), {}, KPTask::ProcessType);
    const auto m = f.addMilestone(QStringLiteral("m"), march(8), {r});
    f.setRange(march(2), march(31), 10.0f);

    // By resource, processes have no place.
    QVERIFY(!f.layout(f.rows()).rectFor(p.get(), nullptr));

    KPGanttLayout::Options options;
    options.drawingMode = KPGanttLayout::WithoutRessources;
    // One row per task in project order: a, p, m.
    const KPGanttLayout layout = f.layout(f.taskRows(), options);
    QCOMPARE(layout.rowCount(), 3);
    // Asked for a's rectangle by Ann or by no resource, the layout gives the same bar. The ruler
    // begins on 1 March, so the 2nd is at 10 points.
    QCOMPARE(*layout.rectFor(a.get(), r.get()),
             (KPRect{10.0f, 1.0f, layout.rectFor(a.get(), {})->width, 19.0f}));
    const KPRect process = *layout.rectFor(p.get(), nullptr);
    // Row 1 begins at 20, and bars sit 1 point below the top. The 3rd is 2 days in, at 20 points.
    QCOMPARE(process.y, 21.0f);
    QCOMPARE(process.x, 20.0f);
    QCOMPARE(layout.items().at(1).kind, KPGanttLayout::ItemKind::Process);
    // Row 2 begins at 40, and the milestone is 6 points down as in barGeometry. The 8th is 7 days
    // in, at 70 points.
    QCOMPARE(*layout.rectFor(m.get(), nullptr), (KPRect{70.0f, 46.0f, 10.0f, 10.0f}));
}

void tst_GanttLayout::endDatesNormalisedBeforeLayout()
{
    GanttFixture f;
    // Monday to Friday, with 12 March 2007 (a Monday) closed.
    f.prefs->setObject(QStringLiteral("active days"), QVariantList{0, 1, 1, 1, 1, 1, 0});
    // Makes the calendar read the new active days.
    f.calendar->reloadActiveDays();
    f.prefs->setDateArray(QStringLiteral("USA no working days list"), {march(12)});
    const auto r = f.addResource(QStringLiteral("Ann"));
    const auto task = f.addTask(QStringLiteral("a"), march(8), march(8), {r});
    task->setDuration(3); // Thu 8 + Fri 9, Tue 13, Wed 14
    const auto hidden = f.addTask(QStringLiteral("hidden"), march(8), march(8), {r});
    hidden->setDuration(3);
    hidden->setDisplayPriority(1);
    const auto m = f.addMilestone(QStringLiteral("m"), march(10), {r});
    // Kept so the milestone's end can be checked unchanged after prepare.
    const CalendarDate milestoneEnd = m->taskEndDate();

    // prepare writes end dates from durations on the working days, before any layout.
    KPGanttLayout::prepare(*f.project, *f.calendar, {});
    // Thursday 8, Friday 9, the weekend and the closed Monday 12 are skipped, then Tuesday 13 and
    // Wednesday 14. So the task ends on the 14th at 23:59.
    QCOMPARE(task->taskEndDate(), march(14, 23, 59));
    QCOMPARE(task->taskEndDate(),
             f.calendar->endDateWithBeginDate(task->taskBeginDate(), 3).withTime(23, 59, 0));
    // The task hidden by its priority keeps the end addTask gave it, despite its duration of 3.
    QCOMPARE(hidden->taskEndDate(), march(8, 23, 59));
    QCOMPARE(m->taskEndDate(), milestoneEnd);

    // compute() reads only: the model is what prepare() left.
    hidden->storeEndDate(march(30, 23, 59));
    // A layout after a model change must leave the stored end alone.
    f.layout(f.rows());
    QCOMPARE(hidden->taskEndDate(), march(30, 23, 59));
}

void tst_GanttLayout::styleIdsReset_data()
{
    // The style lists: 0 missing, 1 empty, 2 holding style 77.
    QTest::addColumn<int>("lists");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("kept");

    // An id found in the list is kept.
    QTest::newRow("found") << 2 << 77 << 77;
    // With a list that holds styles, an unknown or negative id is reset to 0.
    QTest::newRow("not in the list") << 2 << 78 << 0;
    QTest::newRow("negative") << 2 << -3 << 0;
    // Without a list, or with an empty one, ids are kept as they are, even negative ones.
    QTest::newRow("no list keeps the id") << 0 << 78 << 78;
    QTest::newRow("no list keeps a negative id") << 0 << -3 << -3;
    QTest::newRow("empty list keeps the id") << 1 << 78 << 78;
}

void tst_GanttLayout::styleIdsReset()
{
    QFETCH(int, lists);
    QFETCH(int, id);
    QFETCH(int, kept);

    GanttFixture f;
    const auto r = f.addResource(QStringLiteral("Ann"));
    const auto a = f.addTask(QStringLiteral("a"), march(2), march(3), {r});
    const auto b = f.addTask(QStringLiteral("b"), march(6), march(7), {r});
    a->setTaskStyle(id);
    // The task and its dependency share the id under test.
    const auto dependency = f.link(a, b, {}, {}, id);
    f.setRange(march(1), march(31), 20.0f);

    QVariant actions;
    QVariant links;
    if (lists == 1) {
        actions = QVariantList{};
        links = QVariantList{};
    } else if (lists == 2) {
        // Style 77 in preference form: id, border and border colour for the action, id and
        // direction for the link.
        QVariantMap action;
        action.insert(QStringLiteral("id"), 77);
        action.insert(QStringLiteral("border"), 1);
        action.insert(QStringLiteral("border color"), KPStyleColor::toData(KPColor{0, 0, 1, 1}));
        actions = QVariantList{action};
        QVariantMap link;
        link.insert(QStringLiteral("id"), 77);
        link.insert(QStringLiteral("direction"), 1);
        links = QVariantList{link};
    }
    const KPGanttStyles styles = KPGanttStyles::fromPreferenceValues(actions, links);
    const KPGanttLayout layout = f.layout(f.rows(), {}, styles);
    // The link carries a resolved style only when its id was found.
    QCOMPARE(layout.links().first().style.has_value(), kept == 77);
    // apply writes the resolved id, or 0, back into the task and the dependency.
    layout.apply(*f.project, styles, std::nullopt);
    QCOMPARE(a->taskStyle(), kept);
    QCOMPARE(dependency->style(), kept);
    if (kept == 77)
        QCOMPARE(styles.actionStyle(77)->borderColor, (KPColor{0, 0, 1, 1}));
}

void tst_GanttLayout::linkGeometry()
{
    GanttFixture f;
    const auto ann = f.addResource(QStringLiteral("Ann"));
    const auto bob = f.addResource(QStringLiteral("Bob"));
    const auto a = f.addTask(QStringLiteral("a"), march(2), march(4), {ann, bob});
    const auto b = f.addTask(QStringLiteral("b"), march(8), march(9), {bob});
    // a is on both Ann and Bob, but the link explicitly starts at Ann's bar.
    const auto dependency = f.link(a, b, ann, bob);
    dependency->setSelected(true);
    f.setRange(march(2), march(31), 20.0f);
    const KPGanttLayout layout = f.layout(f.rows());
    QCOMPARE(layout.links().size(), 1);
    const KPGanttLayout::Link &link = layout.links().first();
    const KPRect A = *layout.rectFor(a.get(), ann.get());
    const KPRect Z = *layout.rectFor(b.get(), bob.get());
    // The link starts 5 points inside the right end of the first bar, at its middle height.
    QCOMPARE(link.start, (KPPoint{A.x + A.width - 5.0f, A.y + A.height / 2.0f}));
    // It ends 5 points inside the left end of the second bar.
    QCOMPARE(link.end, (KPPoint{Z.x + 5.0f, Z.y + Z.height / 2.0f}));
    // The default look: straight, width 2 when selected, no arrow.
    QVERIFY(!link.style);
    QCOMPARE(link.lineWidth, 2.0f);
    QCOMPARE(link.path.segments().size(), 1);
    QVERIFY(link.arrow.isEmpty());
    layout.apply(*f.project, {}, std::nullopt);
    // apply stores the same end points in the dependency.
    QCOMPARE(dependency->startPoint(), link.start);
    QCOMPARE(dependency->endPoint(), link.end);

    // Styled: the S-curve's control points and the wider hit width.
    KPGanttStyles styles;
    // The geometry does not depend on the style, so the first layout's end points are reused
    // below.
    styles.addLinkStyle(KPLinkStyle{5, 3, true, 1, KPColor{}, true});
    dependency->setStyleFast(5);
    dependency->setSelected(false);
    const KPGanttLayout::Link curve = f.layout(f.rows(), {}, styles).links().first();
    QCOMPARE(curve.lineWidth, 3.0f);
    // The hit width is wider than the line width of 3, so a thin link is easier to pick.
    QCOMPARE(curve.hitWidth, 5.0f);
    const KPPathSegment &segment = curve.path.segments().first();
    QCOMPARE(segment.kind, KPPathSegment::Cubic);
    const float mx = link.start.x + (link.end.x - link.start.x) / 2.0f;
    // The control points lie 25 points either side of the horizontal middle, at the start and end
    // heights, which makes an S between the bars.
    QCOMPARE(segment.control1, (KPPoint{mx + 25.0f, link.start.y}));
    QCOMPARE(segment.control2, (KPPoint{mx - 25.0f, link.end.y}));
    QVERIFY(!curve.arrow.isEmpty());
    // The arrow's middle point is its tip, at the link's end.
    QCOMPARE(curve.arrow.at(curve.arrow.size() / 2), link.end);

    // A direction that draws nothing.
    styles.addLinkStyle(KPLinkStyle{6, 1, false, 7, KPColor{}, true});
    dependency->setStyleFast(6);
    const KPGanttLayout::Link none = f.layout(f.rows(), {}, styles).links().first();
    QVERIFY(none.path.isEmpty());
    QVERIFY(none.arrow.isEmpty());
}

void tst_GanttLayout::arrowHeadOfRightAngles_data()
{
    QTest::addColumn<float>("ppd");
    QTest::addColumn<bool>("arrow");
    // Milestones two days apart: their centres lie 2 x ppd apart.
    QTest::newRow("30 points") << 15.0f << false;
    // At 30 points between the centres a right-angle link gets no arrow head; at 31 it gets one.
    QTest::newRow("31 points") << 15.5f << true;
}

void tst_GanttLayout::arrowHeadOfRightAngles()
{
    QFETCH(float, ppd);
    QFETCH(bool, arrow);
    GanttFixture f;
    const auto ann = f.addResource(QStringLiteral("Ann"));
    const auto bob = f.addResource(QStringLiteral("Bob"));
    const auto a = f.addMilestone(QStringLiteral("a"), march(2), {ann});
    const auto b = f.addMilestone(QStringLiteral("b"), march(4), {bob});
    // Both milestones are placed the same way, so the distance between the link ends is exactly
    // two days of pixels.
    f.link(a, b, {}, {}, 9);
    KPGanttStyles styles;
    styles.addLinkStyle(KPLinkStyle{9, 1, false, 2, KPColor{}, true});
    f.setRange(march(2), march(31), ppd);
    const KPGanttLayout::Link link = f.layout(f.rows(), {}, styles).links().first();
    QCOMPARE(link.end.x - link.start.x, 2.0f * ppd);
    QCOMPARE(!link.arrow.isEmpty(), arrow);
    // Straight and curved links always get theirs.
    styles = KPGanttStyles();
    styles.addLinkStyle(KPLinkStyle{9, 1, false, 0, KPColor{}, true});
    QVERIFY(!f.layout(f.rows(), {}, styles).links().first().arrow.isEmpty());
}

void tst_GanttLayout::pathGeometry()
{
    // Straight: an isosceles triangle with its tip at the end.
    const KPLinkPath line = KPLinkPath::straight({0, 0}, {100, 0});
    const QList<KPPoint> head = line.arrowHead();
    QCOMPARE(head.size(), 3);
    QCOMPARE(head[1], (KPPoint{100, 0}));
    // The arms are 15 points long at 15 degrees from the line, so the base corners sit 15 cos 15°
    // back from the tip and 15 sin 15° either side.
    const float c = 15.0f * std::cos(15.0f * std::numbers::pi_v<float> / 180.0f);
    const float s = 15.0f * std::sin(15.0f * std::numbers::pi_v<float> / 180.0f);
    QVERIFY(near(head[0].x, 100 - c, 0.001f) && near(std::fabs(head[0].y), s, 0.001f));
    QVERIFY(near(head[2].x, 100 - c, 0.001f) && near(head[2].y, -head[0].y, 0.001f));

    // Right angles: three segments through the middle.
    const KPLinkPath angles = KPLinkPath::forDirection(2, {0, 10}, {60, 50});
    QCOMPARE(angles.segments().size(), 3);
    QCOMPARE(angles.segments()[1].from, (KPPoint{30, 10}));
    QCOMPARE(angles.segments()[1].to, (KPPoint{30, 50}));
    // The tail runs 15 points back from the end along the last segment, so it starts at x 45.
    QCOMPARE(angles.tail(15).first(), (KPPoint{45, 50}));

    // A curve's tail is 15 points long along the curve.
    const KPLinkPath curve = KPLinkPath::forDirection(1, {0, 0}, {80, 60});
    const QList<KPPoint> tail = curve.tail(15);
    float length = 0;
    for (int i = 1; i < int(tail.size()); ++i)
        length += std::hypot(tail[i].x - tail[i - 1].x, tail[i].y - tail[i - 1].y);
    QVERIFY(near(length, 15.0f, 0.01f));
    QCOMPARE(tail.last(), (KPPoint{80, 60}));

    // Hit tests: within the line width of a segment.
    QVERIFY(line.intersectsPoint({50, 1.9f}, 2.0f));
    // On a straight line, 2.1 points away is outside a width of 2.
    QVERIFY(!line.intersectsPoint({50, 2.1f}, 2.0f));
    // A point past the end of the segment misses even though it lies on the line's extension.
    QVERIFY(!line.intersectsPoint({103, 0}, 2.0f));
    // A segment of zero length is hit within the width of its single point: (1,1) is √2 ≈ 1.41
    // away.
    QVERIFY(KPLinkPath::lineIntersectsPoint({0, 0}, {0, 0}, {1, 1}, 2.0f));
    // (31,30) is 1 point from the vertical middle segment at x 30, within 1.5; (35,30) is 5 points
    // away.
    QVERIFY(angles.intersectsPoint({31, 30}, 1.5f));
    QVERIFY(!angles.intersectsPoint({35, 30}, 1.5f));
}

void tst_GanttLayout::nearestPointOnCurve()
{
    QRandomGenerator random(4242);
    // Control points and probe points are whole numbers from -200 to 199, from a fixed seed.
    auto r = [&]() { return float(random.bounded(-200, 200)); };
    for (int n = 0; n < 300; ++n) {
        const KPPoint p0{r(), r()}, c1{r(), r()}, c2{r(), r()}, p1{r(), r()}, p{r(), r()};
        double t = -1;
        const KPPoint found = KPLinkPath::nearestPointOnCurve(p0, c1, c2, p1, p, &t);
        QVERIFY(t >= 0.0 && t <= 1.0);
        // No sampled point of the curve is nearer (beyond a small tolerance).
        double best = 1e300;
        // Brute force: 20001 evenly spaced points of the cubic Bézier, in Bernstein form.
        for (int i = 0; i <= 20000; ++i) {
            const double u = i / 20000.0, v = 1 - u;
            const double x =
                v * v * v * p0.x + 3 * v * v * u * c1.x + 3 * v * u * u * c2.x + u * u * u * p1.x;
            const double y =
                v * v * v * p0.y + 3 * v * v * u * c1.y + 3 * v * u * u * c2.y + u * u * u * p1.y;
            best = std::min(best, std::hypot(x - p.x, y - p.y));
        }
        const double ours = std::hypot(found.x - p.x, found.y - p.y);
        QVERIFY2(ours <= best + 0.05, qPrintable(QStringLiteral("%1 > %2").arg(ours).arg(best)));
    }
    // A curve's hit test uses the nearest point.
    QVERIFY(KPLinkPath::curveIntersectsPoint({0, 0}, {30, 0}, {60, 0}, {90, 0}, {45, 2}, 2.5f));
    QVERIFY(!KPLinkPath::curveIntersectsPoint({0, 0}, {30, 0}, {60, 0}, {90, 0}, {45, 3}, 2.5f));
}

void tst_GanttLayout::oneDayView()
{
    GanttFixture f;
    const auto r = f.addResource(QStringLiteral("Ann"));
    // a covers the 5th to the 7th, b and m the 6th, all on Ann.
    const auto a = f.addTask(QStringLiteral("a"), march(5), march(7), {r});
    const auto b = f.addTask(QStringLiteral("b"), march(6), march(6), {r});
    const auto m = f.addMilestone(QStringLiteral("m"), march(6), {r});
    f.setRange(march(1), march(31), 20.0f);

    KPGanttLayout::Options options;
    options.viewPerDays = true;
    options.dayColumnWidth = 200.0f;
    // Sets the day shown and lists the tasks the layout keeps for it. It leaves
    // options.dayToDisplay at the last day asked.
    auto listed = [&](const CalendarDate &day) {
        options.dayToDisplay = day;
        QStringList names;
        const KPGanttLayout layout = f.layout(f.rows(), options);
        for (const KPTaskPtr &task : layout.tasksToDisplay())
            names << task->taskName();
        return names.join(u',');
    };
    QCOMPARE(listed(march(5, 10)), QStringLiteral("a"));
    QCOMPARE(listed(march(7, 10)), QStringLiteral("a"));
    QCOMPARE(listed(march(8, 10)), QString());
    // At exactly midnight of its first day a task is not listed yet.
    QCOMPARE(listed(march(6)), QStringLiteral("a"));
    // By 09:00 on the 6th, b and the milestone on the 6th are listed too, in project order.
    QCOMPARE(listed(march(6, 9)), QStringLiteral("a,b,m"));

    // options still shows 6 March at 09:00, the last day the lambda set.
    const KPGanttLayout layout = f.layout(f.rows(), options);
    // In the one-day view a bar fills the whole 200-point day column.
    QCOMPARE(*layout.rectFor(a.get(), r.get()), (KPRect{0, 1, 200, 19}));
    QCOMPARE(*layout.rectFor(b.get(), r.get()), (KPRect{0, 21, 200, 19}));
    // A 10-wide milestone at 95 is centred in the 200-point column.
    QCOMPARE(layout.rectFor(m.get(), r.get())->x, 95.0f);
    QVERIFY(layout.links().isEmpty());
}

void tst_GanttLayout::rowsBetween()
{
    GanttFixture f;
    // Five resources without tasks, each one 20-point sub-row, with tops at 0, 20, 40, 60 and 80.
    for (int i = 0; i < 5; ++i)
        f.addResource(QStringLiteral("R%1").arg(i));
    f.setRange(march(1), march(31), 10.0f);
    const KPGanttLayout layout = f.layout(f.rows());
    QCOMPARE(layout.rowsBetween(0, 20), (std::pair<int, int>{0, 0}));
    // Touching the boundary at 20 takes in both rows on either side.
    QCOMPARE(layout.rowsBetween(19.5f, 20.5f), (std::pair<int, int>{0, 1}));
    QCOMPARE(layout.rowsBetween(35, 85), (std::pair<int, int>{1, 4}));
    // A range past the last row gives an empty pair, with second below first.
    QCOMPARE(layout.rowsBetween(200, 300).second < layout.rowsBetween(200, 300).first, true);
    // With no task there is no item, so the hit test answers -1.
    QCOMPARE(layout.itemAt({5, 5}), -1);
}

// A pass after a change lays out only what the change touches, and ends
// where the whole pass ends: the same layout, the same model.
enum class PassChange
{
    // Each change below is made to the model between two relayout calls on the same layout.
    Move,
    Resize,
    PushToASecondSubRow,
    Reassign,
    AddTask,
    DeleteTask,
    AddLink,
    DeleteLink,
    RestyleLink,
    MoveInCollapsedGroup,
    MilestoneBeforeTheRuler,
};

void tst_GanttLayout::partialPassEqualsWholePass_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("move") << int(PassChange::Move);
    QTest::newRow("resize") << int(PassChange::Resize);
    QTest::newRow("push to a second sub-row") << int(PassChange::PushToASecondSubRow);
    QTest::newRow("reassign") << int(PassChange::Reassign);
    QTest::newRow("add task") << int(PassChange::AddTask);
    QTest::newRow("delete task") << int(PassChange::DeleteTask);
    QTest::newRow("add link") << int(PassChange::AddLink);
    QTest::newRow("delete link") << int(PassChange::DeleteLink);
    QTest::newRow("restyle link") << int(PassChange::RestyleLink);
    QTest::newRow("move in a collapsed group") << int(PassChange::MoveInCollapsedGroup);
    QTest::newRow("milestone before the ruler") << int(PassChange::MilestoneBeforeTheRuler);
}

void tst_GanttLayout::partialPassEqualsWholePass()
{
    QFETCH(int, change);
    PassPlan plan;
    KPGanttLayout layout;
    // A new layout always gets a full pass; a second pass with nothing changed does nothing.
    QCOMPARE(plan.relayout(layout), KPGanttLayout::Pass::Full);
    QCOMPARE(plan.relayout(layout), KPGanttLayout::Pass::Unchanged);
    // Ann's row height before the change, for the push check after it.
    const int annRowHeight = int(layout.rowHeight(layout.rowOfRessource(plan.ann.get())));

    KPProject &project = *plan.f.project;
    switch (PassChange(change)) {
    case PassChange::Move:
        plan.a->storeBeginDate(march(6));
        plan.a->storeEndDate(march(9, 23, 59));
        break;
    case PassChange::Resize:
        // Only the duration changes. The two models agree only if the pass also moves b's end date
        // as prepare would.
        plan.b->setDuration(5);
        break;
    case PassChange::PushToASecondSubRow:
        // b now begins on the 6th and still ends on the 14th, so it overlaps a on Ann and needs a
        // second sub-row.
        plan.b->storeBeginDate(march(6));
        break;
    case PassChange::Reassign:
        plan.c->moveRemoveRessource(plan.bob, plan.cid);
        break;
    case PassChange::AddTask: {
        const auto added = plan.f.addTask(QStringLiteral("new"), march(7), march(9), {plan.bob});
        plan.f.link(plan.a, added);
        break;
    }
    case PassChange::DeleteTask: {
        KPTaskList tasks = project.projectTasks();
        tasks.removeOne(plan.a);
        project.setProjectTasks(tasks);
        break;
    }
    case PassChange::AddLink:
        // c on Bob to b on Cid, in the right-angle style.
        plan.f.link(plan.c, plan.b, {}, plan.cid, 6);
        break;
    case PassChange::DeleteLink: {
        KPDependencyList links = project.projectDependencies();
        // Removes the first link, a to b in style 5.
        links.removeFirst();
        project.setProjectDependencies(links);
        break;
    }
    case PassChange::RestyleLink:
        // The style is changed on the dependency itself, without a call to setProjectDependencies.
        project.projectDependencies().first()->setStyleFast(6);
        break;
    case PassChange::MoveInCollapsedGroup:
        // h is on Dan, whose row is hidden, so the change shows only through the collapsed group's
        // summary.
        plan.h->storeBeginDate(march(1));
        break;
    case PassChange::MilestoneBeforeTheRuler:
        plan.m->storeBeginDate(march(1));
        // The milestone's end follows addTask's rule: 23:59 on the day before its date.
        plan.m->storeEndDate(march(1).addDays(-1).withTime(23, 59, 0));
        break;
    }
    QCOMPARE(plan.relayout(layout), KPGanttLayout::Pass::Partial);
    if (PassChange(change) == PassChange::PushToASecondSubRow)
        QCOMPARE(int(layout.rowHeight(layout.rowOfRessource(plan.ann.get()))), 2 * annRowHeight);

    // Taken after the partial pass and before the whole layout below writes into the model.
    const QStringList model = plan.model();
    const KPGanttLayout whole =
        KPGanttLayout::compute(project, plan.rows, *plan.f.calendar, plan.options, plan.styles);
    // A fresh whole layout of the changed model must answer exactly as the partial pass does.
    QCOMPARE(describeLayout(layout, project), describeLayout(whole, project));
    // compute only reads, so prepare and apply are run by hand to see what a whole pass writes.
    // The model must come out as the partial pass left it.
    KPGanttLayout::prepare(project, *plan.f.calendar, plan.options);
    whole.apply(project, plan.styles, KPColor{1, 1, 0, 1});
    QCOMPARE(model, plan.model());
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_GanttLayout)
#include "tst_ganttlayout.moc"

/*
 * Drives a Gantt chart view with simulated mouse, keyboard and context-menu events, and checks how
 * the attached interaction object edits the project: hit testing, moving and resizing bars, moving
 * bars to another resource row, drawing links, creating tasks by dragging, selection, renaming and
 * menus. Each test builds a fresh Chart fixture that owns preferences in a temporary directory, a
 * calendar, a project with one group of five resources, and the view. Tasks are added through the
 * fixture, so their dates follow the calendar's working-day rules. Assertions compare dates,
 * durations, resources and selection, and count projectModified and interaction signals to check
 * that one gesture makes one modification.
 */
#include "gantt/kpganttinteraction.h"
#include "gantt/kpprojectview.h"
#include "model/kpproject.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpdependencyscheduler.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Midnight UTC on the given month and day of 2007; the fixture's calendar and project both span
// March 1 to April 30 of that year.
CalendarDate day(int m, int d)
{
    return CalendarDate::fromParts(2007, m, d, 0, 0, 0, QTimeZone::utc());
}

// A project on resource rows under one group, its chart at `ppd` points a
// day, the editing attached and the scheduler's date rules in force.
// March 2007: the 19th is a Monday.
class Chart
{
public:
    // The order of construction follows the dependencies: the calendar is built on the
    // preferences, the scheduler on the calendar, the project on the scheduler, and the view on
    // calendar, preferences and project. The interaction is attached only after the view is shown.
    explicit Chart(float ppd = 30.0f, bool weekends = false)
    {
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.plist")));
        // With `weekends` true, the first and last of the seven flags are 0, which the tests use
        // to leave Saturday and Sunday unworked. Otherwise every day of the week is a working day.
        prefs->setObject(QStringLiteral("active days"), weekends
                                                            ? QVariantList{0, 1, 1, 1, 1, 1, 0}
                                                            : QVariantList{1, 1, 1, 1, 1, 1, 1});
        // An empty holiday list, so no extra days drop out of the working-day counts.
        prefs->setDateArray(QStringLiteral("USA no working days list"), {});
        calendar = std::make_unique<KPCalendar>(prefs.get(), day(3, 20));
        calendar->setBeginDate(day(3, 1));
        calendar->setEndDate(day(4, 30));
        // At the default of 30, one day is 30 points wide; the tests' point offsets and day
        // fractions assume this scale.
        calendar->setPixelsPerDay(ppd);
        KPProjectServices services;
        services.scheduler = std::make_shared<KPDependencyScheduler>(calendar.get());
        project = std::make_unique<KPProject>(QStringLiteral("Plan"), services);
        project->setBeginDate(day(3, 1));
        project->setEndDate(day(4, 30));
        group = KPRessourceRecord::createGroup(QStringLiteral("Team"));
        // The resources are children of the group and are also kept in `people`, so tests index
        // them 0 to 4 (Ann to Eve).
        project->ressources().rootChilds().append(group);
        for (const char *name : {"Ann", "Bob", "Cid", "Dan", "Eve"}) {
            auto r = KPRessourceRecord::createResource(QString::fromLatin1(name));
            group->childs()->append(r);
            people.append(r);
        }
        view = std::make_unique<KPProjectView>(calendar.get(), prefs.get());
        view->setProject(project.get());
        // Row 0 is the group and rows 1 to 5 are the people in order; rowY() indexes this list.
        KPGanttRowList rows{KPGanttRow{group, nullptr, true}};
        for (const auto &r : std::as_const(people))
            rows.append(KPGanttRow{r, nullptr, false});
        view->setRows(rows);
        view->resizeProject();
        view->show();
        // Not deleted by Chart; the tests reach it through `editing`.
        editing = new KPGanttInteraction(view.get());
        view->ensureLayout();
    }

    // Adds a task on one resource that begins at midnight of `first` and spans `days` calendar
    // days, with dates stored directly rather than through a gesture.
    KPTaskPtr addTask(const QString &name, const CalendarDate &first, int days, int person,
                      int type = KPTask::TaskType)
    {
        auto task = KPTask::create(name);
        task->setType(type);
        task->addRessource(people.at(person), 1);
        project->addTaskToProject(task);
        task->storeBeginDate(first);
        if (type == KPTask::MilestoneType) {
            // A milestone ends at 23:59 on the day before it begins and has no duration, which
            // milestoneKeepsItsConvention expects to survive moves.
            task->storeEndDate(first.addDays(-1).withTime(23, 59, 0));
            task->setDuration(0);
        } else {
            // Duration is the working-day count up to 23:59 of the last day, minus one. With
            // weekends off, a task from Wednesday 21 over 3 days counts 3 and gets duration 2; the
            // end is then recomputed from the calendar.
            task->setDuration(calendar->workingDaysNumberBetween(
                                  first, first.addDays(days - 1).withTime(23, 59, 0)) -
                              1);
            task->storeEndDate(calendar->endDateWithBeginDate(first, task->duration()));
        }
        // Refresh and lay out at once, so that rect() finds the new bar without further events.
        view->refreshView();
        view->ensureLayout();
        return task;
    }

    // The task's bar on its first resource's row; a zero rectangle if the layout has no bar for
    // it.
    KPRect rect(const KPTaskPtr &task)
    {
        view->ensureLayout();
        const auto r =
            view->ganttLayout().rectFor(task.get(), task->taskRessources().value(0).get());
        return r.value_or(KPRect{});
    }
    QPoint centre(const KPTaskPtr &task)
    {
        const KPRect r = rect(task);
        // Rounded to whole points because QTest events take integer positions.
        return QPointF(r.x + r.width / 2, r.y + r.height / 2).toPoint();
    }
    // The top of the row plus 10 points, the middle of a 20-point row; row 1 is Ann.
    int rowY(int row) { return int(view->projectRessourcesGetPositionOfRow(row)) + 10; }
    float ppd() const { return calendar->pixelsPerDay(); }

    // Press, one move per step, release.
    void drag(const QPoint &from, const QList<QPoint> &steps,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Modifiers go only with the press and the release. With no steps, the release happens at
        // the press point, which makes the drag a click.
        QTest::mousePress(view.get(), Qt::LeftButton, modifiers, from);
        QPoint last = from;
        for (const QPoint &p : steps) {
            QTest::mouseMove(view.get(), p);
            last = p;
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, modifiers, last);
    }

    // Declared first so it is destroyed last, after the preferences that live in it.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<KPCalendar> calendar;
    std::unique_ptr<KPProject> project;
    KPRessourceRecordPtr group;
    KPRessourceList people;
    // Declared after the calendar, preferences and project, so it is destroyed before them.
    std::unique_ptr<KPProjectView> view;
    KPGanttInteraction *editing = nullptr;
};

} // namespace

// Qt Test runs each private slot as a test, feeding the rows of a matching _data slot one at a
// time.
class TestGanttEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hitTestPrefersLinks();
    void edgeRule_data();
    void edgeRule();
    void narrowBarOnlyResizes();
    void horizontalDrag_data();
    void horizontalDrag();
    void milestoneKeepsItsConvention();
    void refusedLeftMoveChangesNothing();
    void verticalDrag_data();
    void verticalDrag();
    void linkDrag_data();
    void linkDrag();
    void shiftClickTexts();
    void createTaskByDragging();
    void arrowKeys();
    void selectionStaysWithItsProject_data();
    void selectionStaysWithItsProject();
    void renameInPlace();
    void onePerGesture();
    void moveSeveral();
    void contextMenus();
};

// didClickedOnSomething returns a variant. The test expects a dependency at the link's drawn start
// inside A's bar, task A two points inside the bar's corner, and monostate 40 points left of the
// bar.
void TestGanttEditing::hitTestPrefersLinks()
{
    Chart chart;
    auto a = chart.addTask(QStringLiteral("A"), day(3, 19), 2, 0);
    auto b = chart.addTask(QStringLiteral("B"), day(3, 22), 2, 1);
    auto link = KPDependency::create(a, b, chart.people.at(0), chart.people.at(1));
    QVERIFY(chart.project->addDependencyToProject(link));
    chart.view->refreshView();
    chart.view->ensureLayout();
    // refreshView and ensureLayout above are needed for the new link to appear in the layout
    // before its geometry is read.
    QVERIFY(!chart.view->ganttLayout().links().isEmpty());
    const KPGanttLayout::Link &drawn = chart.view->ganttLayout().links().first();
    // The link starts inside A's bar: there the link wins.
    const KPPoint start = drawn.start;
    const auto hit = chart.editing->didClickedOnSomething(QPointF(start.x, start.y));
    QVERIFY(std::holds_alternative<KPDependencyPtr>(hit));
    const auto onBar =
        chart.editing->didClickedOnSomething(QPointF(chart.rect(a).x + 2, chart.rect(a).y + 2));
    QVERIFY(std::holds_alternative<KPTaskPtr>(onBar));
    QCOMPARE(std::get<KPTaskPtr>(onBar), a);
    QVERIFY(std::holds_alternative<std::monostate>(
        chart.editing->didClickedOnSomething(QPointF(chart.rect(a).x - 40, chart.rect(a).y + 2))));
}

// The press lands `offset` points right of the bar's left edge. Offset 4 expects the begin to move
// 2 days earlier while the end stays; offset 6 expects both to move 1 day; offset 5 expects no
// change.
void TestGanttEditing::edgeRule_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("beginShift");
    QTest::addColumn<int>("endShift");
    // Dragged 1.5 days to the left from the press.
    QTest::newRow("4 inside resizes") << 4 << -2 << 0;
    QTest::newRow("6 inside moves") << 6 << -1 << -1;
    QTest::newRow("exactly 5 inside does neither") << 5 << 0 << 0;
}

void TestGanttEditing::edgeRule()
{
    QFETCH(int, offset);
    QFETCH(int, beginShift);
    QFETCH(int, endShift);
    Chart chart;
    auto task = chart.addTask(QStringLiteral("T"), day(3, 20), 1, 0);
    const KPRect r = chart.rect(task);
    // A day's width, less the end's last minute.
    QVERIFY(qAbs(r.width - 30.0f) < 0.1f);
    const CalendarDate begin = task->taskBeginDate();
    const CalendarDate end = task->taskEndDate();
    const QPoint press(int(r.x) + offset, int(r.y + r.height / 2));
    // 45 points at 30 points a day is 1.5 days.
    chart.drag(press, {press - QPoint(45, 0)});
    QCOMPARE(task->taskBeginDate(), begin.addDays(beginShift));
    QCOMPARE(task->taskEndDate(), end.addDays(endShift));
    // At exactly 5 points, the press must not select the task either.
    if (offset == 5) {
        QVERIFY(!task->isSelected());
        QVERIFY(chart.editing->selectedTasks().isEmpty());
    }
}

// At 8 points a day, a one-day bar is under 10 points wide. Dragging its centre 20 points left is
// expected to extend the begin and leave the end, which raises the duration above 0.
void TestGanttEditing::narrowBarOnlyResizes()
{
    Chart chart(8.0f);
    auto task = chart.addTask(QStringLiteral("T"), day(3, 20), 1, 0);
    const KPRect r = chart.rect(task);
    QVERIFY(r.width < 10.0f);
    const QPoint press(int(r.x + r.width / 2), int(r.y + r.height / 2));
    const CalendarDate end = task->taskEndDate();
    chart.drag(press, {press - QPoint(20, 0)});
    // The left end followed; a move would have shifted the end too.
    QVERIFY(task->taskBeginDate() < day(3, 20));
    QCOMPARE(task->taskEndDate(), end);
    QVERIFY(task->duration() > 0);
}

// 0.9 of a day expects no shift, and 2.5 days expects 2 in either direction, so the fractional day
// is dropped both ways.
void TestGanttEditing::horizontalDrag_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<int>("beginShift");
    QTest::newRow("less than a day") << 0.9 << 0;
    QTest::newRow("2.5 days right") << 2.5 << 2;
    QTest::newRow("2.5 days left") << -2.5 << -2;
}

void TestGanttEditing::horizontalDrag()
{
    QFETCH(double, days);
    QFETCH(int, beginShift);
    // Weekends off: Wednesday to Friday is three working days.
    Chart chart(30.0f, true);
    // Wednesday 21 to Friday 23, three working days, so duration 2.
    auto task = chart.addTask(QStringLiteral("T"), day(3, 21), 3, 0);
    QCOMPARE(task->duration(), 2);
    QSignalSpy modified(chart.project.get(), &KPProject::projectModified);
    const QPoint press = chart.centre(task);
    // 2.5 days is 75 points and 0.9 is 27 points at 30 points a day.
    chart.drag(press, {press + QPoint(int(days * chart.ppd()), 0)});
    // +2 lands on Friday 23, so the end must skip the weekend to keep three working days; -2 lands
    // on Monday 19.
    QCOMPARE(task->taskBeginDate(), day(3, 21).addDays(beginShift));
    QCOMPARE(task->duration(), 2);
    QCOMPARE(chart.calendar->workingDaysNumberBetween(task->taskBeginDate(), task->taskEndDate()),
             3);
    // A completed move modifies the project once; a drag that shifts nothing emits nothing.
    QCOMPARE(modified.count(), beginShift == 0 ? 0 : 1);
}

void TestGanttEditing::milestoneKeepsItsConvention()
{
    Chart chart;
    auto milestone = chart.addTask(QStringLiteral("M"), day(3, 21), 1, 0, KPTask::MilestoneType);
    // 2.5 days (75 points) right and then 3.5 days (105 points) left, each expected to shift by
    // the whole days only.
    for (int shift : {2, -3}) {
        const CalendarDate begin = milestone->taskBeginDate();
        const QPoint press = chart.centre(milestone);
        chart.drag(press,
                   {press + QPoint(int((shift + (shift > 0 ? 0.5 : -0.5)) * chart.ppd()), 0)});
        QCOMPARE(milestone->taskBeginDate(), begin.addDays(shift));
        // Whatever the shift, the end stays at 23:59 on the day before the new begin.
        QCOMPARE(milestone->taskEndDate(), begin.addDays(shift - 1).withTime(23, 59, 0));
    }
}

void TestGanttEditing::refusedLeftMoveChangesNothing()
{
    Chart chart;
    // A covers Monday 19 and Tuesday 20, and B begins right after on Wednesday 21 behind a link
    // from A, so B has no room to move left.
    auto first = chart.addTask(QStringLiteral("A"), day(3, 19), 2, 0);
    auto second = chart.addTask(QStringLiteral("B"), day(3, 21), 2, 1);
    QVERIFY(chart.project->addDependencyToProject(
        KPDependency::create(first, second, chart.people.at(0), chart.people.at(1))));
    const CalendarDate begin = second->taskBeginDate();
    const CalendarDate end = second->taskEndDate();
    QSignalSpy modified(chart.project.get(), &KPProject::projectModified);
    const QPoint press = chart.centre(second);
    // 1.5 days, 45 points, left.
    chart.drag(press, {press - QPoint(int(1.5 * chart.ppd()), 0)});
    QCOMPARE(second->taskBeginDate(), begin);
    QCOMPARE(second->taskEndDate(), end);
    QCOMPARE(modified.count(), 0);

    // The left arrow is refused the same way.
    QCOMPARE(chart.editing->selectedTasks(), KPTaskList{second});
    QTest::keyClick(chart.view.get(), Qt::Key_Left);
    QCOMPARE(second->taskBeginDate(), begin);
    QCOMPARE(second->taskEndDate(), end);
}

void TestGanttEditing::verticalDrag_data()
{
    // A targetRow of -1 means "move by dy points from the press"; any other value means "the
    // middle of that row".
    QTest::addColumn<int>("targetRow");
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("alsoOnBob");
    QTest::addColumn<QString>("expected");
    // Rows: 0 the group, 1 Ann, 2 Bob... each 20 points high.
    QTest::newRow("10 points keeps the resource") << -1 << 10 << false << "Ann";
    QTest::newRow("onto Bob's row") << 2 << 0 << false << "Bob";
    // The group row is not a resource, so the task is expected to stay on Ann.
    QTest::newRow("onto the group's row") << 0 << 0 << false << "Ann";
    // Bob is already the task's second resource, so the move is expected to be refused.
    QTest::newRow("onto a resource already used") << 2 << 0 << true << "Ann";
}

void TestGanttEditing::verticalDrag()
{
    QFETCH(int, targetRow);
    QFETCH(int, dy);
    QFETCH(bool, alsoOnBob);
    QFETCH(QString, expected);
    Chart chart;
    auto task = chart.addTask(QStringLiteral("T"), day(3, 20), 3, 0);
    if (alsoOnBob) {
        // Appended after Ann, so the first resource, the one compared below, is still Ann.
        task->addRessource(chart.people.at(1), 1);
        chart.view->refreshView();
    }
    const QPoint press = chart.centre(task);
    const QPoint to =
        targetRow < 0 ? press + QPoint(0, dy) : QPoint(press.x(), chart.rowY(targetRow));
    chart.drag(press, {to});
    QCOMPARE(task->taskRessources().value(0)->name(), expected);
    // A vertical drag must not change the dates.
    QCOMPARE(task->taskBeginDate(), day(3, 20));
}

void TestGanttEditing::linkDrag_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("linked");
    // The source ends Tuesday 20, so a target that begins that same Tuesday is refused while one
    // beginning Wednesday 21 is linked. Self, milestone and process targets are refused too.
    QTest::newRow("begins the Tuesday it ends") << "Tue" << false;
    QTest::newRow("begins the Wednesday after") << "Wed" << true;
    QTest::newRow("empty space") << "" << false;
    QTest::newRow("itself") << "S" << false;
    QTest::newRow("milestone") << "M" << false;
    QTest::newRow("process") << "P" << false;
}

void TestGanttEditing::linkDrag()
{
    QFETCH(QString, target);
    QFETCH(bool, linked);
    Chart chart;
    // Monday 19 to Tuesday 20.
    auto source = chart.addTask(QStringLiteral("S"), day(3, 19), 2, 0);
    // Each task sits on its own resource row (Ann to Eve in the order listed), so centring on one
    // does not hit another.
    QHash<QString, KPTaskPtr> targets{
        {QStringLiteral("S"), source},
        {QStringLiteral("Tue"), chart.addTask(QStringLiteral("Tue"), day(3, 20), 2, 1)},
        {QStringLiteral("Wed"), chart.addTask(QStringLiteral("Wed"), day(3, 21), 2, 2)},
        {QStringLiteral("M"),
         chart.addTask(QStringLiteral("M"), day(3, 22), 1, 3, KPTask::MilestoneType)},
        {QStringLiteral("P"),
         chart.addTask(QStringLiteral("P"), day(3, 22), 2, 4, KPTask::ProcessType)}};
    QSignalSpy said(chart.editing, &KPGanttInteraction::selectionInfoRequested);
    QSignalSpy modified(chart.project.get(), &KPProject::projectModified);
    // With no target, the release is 300 points (10 days) right of the source on Ann's row, where
    // no task lies.
    const QPoint to = target.isEmpty() ? QPoint(int(chart.rect(source).x + 300), chart.rowY(1))
                                       : chart.centre(targets.value(target));
    const QPoint from = chart.centre(source);
    // Alt on press starts a link instead of a move. The flag is expected to be set during the
    // moves and cleared on release, whether or not a link was made.
    QTest::mousePress(chart.view.get(), Qt::LeftButton, Qt::AltModifier, from);
    QTest::mouseMove(chart.view.get(), (from + to) / 2);
    QTest::mouseMove(chart.view.get(), to);
    QVERIFY(source->isMakingDependency());
    QTest::mouseRelease(chart.view.get(), Qt::LeftButton, Qt::AltModifier, to);
    QVERIFY(!source->isMakingDependency());
    QCOMPARE(chart.project->projectDependencies().size(), linked ? 1 : 0);
    QCOMPARE(modified.count(), linked ? 1 : 0);
    // A link gesture never asks for selection info.
    QCOMPARE(said.count(), 0);
    if (linked) {
        const KPDependencyPtr d = chart.project->projectDependencies().first();
        QCOMPARE(d->dependencyPrecedingTask(), source);
        QCOMPARE(d->dependencyFollowingTask(), targets.value(target));
        // The link records the rows of both ends; Wed sits on Cid's row.
        QCOMPARE(d->followingTaskRessource(), chart.people.at(2));
    }
}

void TestGanttEditing::shiftClickTexts()
{
    Chart chart;
    KPTaskList tasks;
    for (int i = 0; i < 5; ++i)
        tasks.append(chart.addTask(QStringLiteral("T%1").arg(i), day(3, 20), i + 1, i));
    QSignalSpy said(chart.editing, &KPGanttInteraction::selectionInfoRequested);
    for (const KPTaskPtr &task : std::as_const(tasks))
        QTest::mouseClick(chart.view.get(), Qt::LeftButton, Qt::ShiftModifier, chart.centre(task));
    // Each shift-click emits selectionInfoRequested once. Up to four tasks, the text lists names
    // with day counts, each followed by ", "; the fifth switches to a count line.
    QCOMPARE(said.count(), 5);
    QCOMPARE(said.at(3).at(0).toString(),
             QStringLiteral("T0 (1 day), T1 (2 days), T2 (3 days), T3 (4 days), "));
    QCOMPARE(said.at(4).at(0).toString(), QStringLiteral("\n5 tasks selected"));
    // The selection keeps the order of the clicks.
    QCOMPARE(chart.editing->selectedTasks(), tasks);
    // Shift-clicking a selected task takes it out again.
    QTest::mouseClick(chart.view.get(), Qt::LeftButton, Qt::ShiftModifier,
                      chart.centre(tasks.at(0)));
    QVERIFY(!tasks.at(0)->isSelected());
    QCOMPARE(chart.editing->selectedTasks().size(), 4);
}

void TestGanttEditing::createTaskByDragging()
{
    // Weekends off, so Saturday 24 and Sunday 25 are not working days.
    Chart chart(30.0f, true);
    QSignalSpy modified(chart.project.get(), &KPProject::projectModified);
    // Late on Friday 23, on Ann's empty row.
    const float friday = chart.calendar->positionForDate(day(3, 23));
    // 27 points into Friday, 3 points before Saturday starts.
    const QPoint press(int(friday + 27), chart.rowY(1));
    // A click alone creates nothing.
    QTest::mouseClick(chart.view.get(), Qt::LeftButton, Qt::NoModifier, press);
    QVERIFY(chart.project->projectTasks().isEmpty());

    QTest::mousePress(chart.view.get(), Qt::LeftButton, Qt::NoModifier, press);
    // Friday within 5 points, then Saturday and Sunday: nothing yet.
    for (int dx : {2, 10, 40}) {
        QTest::mouseMove(chart.view.get(), press + QPoint(dx, 0));
        QVERIFY(chart.project->projectTasks().isEmpty());
    }
    // Monday.
    QTest::mouseMove(chart.view.get(), press + QPoint(70, 0));
    QCOMPARE(chart.project->projectTasks().size(), 1);
    QTest::mouseRelease(chart.view.get(), Qt::LeftButton, Qt::NoModifier, press + QPoint(70, 0));
    const KPTaskPtr task = chart.project->projectTasks().first();
    QCOMPARE(task->taskName(), QStringLiteral("new action"));
    // Friday and Monday are two working days, so the duration is 1 and the end is Monday 23:59.
    QCOMPARE(task->taskBeginDate(), day(3, 23));
    QCOMPARE(task->taskEndDate(), day(3, 26).withTime(23, 59, 0));
    QCOMPARE(task->duration(), 1);
    QCOMPARE(task->taskRessources(), KPRessourceList{chart.people.at(0)});
    QCOMPARE(modified.count(), 1);

    // Below the last row there is no row to put a task on.
    const float below = chart.view->totalHeight() + 15.0f;
    QVERIFY(below < chart.view->height());
    const QPoint underRows(int(chart.calendar->positionForDate(day(3, 27)) + 10), int(below));
    chart.drag(underRows, {underRows + QPoint(40, 0), underRows + QPoint(70, 0)});
    QCOMPARE(chart.project->projectTasks().size(), 1);

    // Not in a locked project.
    chart.project->setLocked(true);
    // On Bob's row and later in the week, away from the task just created.
    const QPoint elsewhere(int(chart.calendar->positionForDate(day(3, 28)) + 10), chart.rowY(2));
    chart.drag(elsewhere, {elsewhere + QPoint(40, 0)});
    QCOMPARE(chart.project->projectTasks().size(), 1);
}

void TestGanttEditing::arrowKeys()
{
    Chart chart;
    auto a = chart.addTask(QStringLiteral("A"), day(3, 20), 2, 0);
    auto b = chart.addTask(QStringLiteral("B"), day(3, 26), 2, 1);
    // A plain click then a shift-click selects both tasks.
    QTest::mouseClick(chart.view.get(), Qt::LeftButton, Qt::NoModifier, chart.centre(a));
    QTest::mouseClick(chart.view.get(), Qt::LeftButton, Qt::ShiftModifier, chart.centre(b));
    QCOMPARE(chart.editing->selectedTasks(), (KPTaskList{a, b}));
    QSignalSpy modified(chart.project.get(), &KPProject::projectModified);

    // One locked task in the selection is expected to block both arrow directions for every
    // selected task, with no modification.
    b->setLocked(true);
    QTest::keyClick(chart.view.get(), Qt::Key_Left);
    QTest::keyClick(chart.view.get(), Qt::Key_Right);
    QCOMPARE(a->taskBeginDate(), day(3, 20));
    QCOMPARE(b->taskBeginDate(), day(3, 26));
    QCOMPARE(modified.count(), 0);

    b->setLocked(false);
    // One right arrow moves both tasks a day and makes one modification; each key is its own
    // change, so the left arrow brings the count to 2.
    QTest::keyClick(chart.view.get(), Qt::Key_Right);
    QCOMPARE(a->taskBeginDate(), day(3, 21));
    // Two-day task; every day is working here, so the end moves with the begin.
    QCOMPARE(a->taskEndDate(), day(3, 22).withTime(23, 59, 0));
    QCOMPARE(b->taskBeginDate(), day(3, 27));
    QCOMPARE(modified.count(), 1);
    QTest::keyClick(chart.view.get(), Qt::Key_Left);
    QCOMPARE(a->taskBeginDate(), day(3, 20));
    QCOMPARE(a->taskEndDate(), day(3, 21).withTime(23, 59, 0));
    QCOMPARE(modified.count(), 2);

    QSignalSpy deleting(chart.editing, &KPGanttInteraction::deleteRequested);
    // Both keys only ask for deletion through the signal; nothing is removed here.
    QTest::keyClick(chart.view.get(), Qt::Key_Backspace);
    QTest::keyClick(chart.view.get(), Qt::Key_Delete);
    QCOMPARE(deleting.count(), 2);

    // Holding space is expected to show an open hand until release.
    QTest::keyPress(chart.view.get(), Qt::Key_Space);
    QVERIFY(chart.editing->spaceBarDown());
    QCOMPARE(chart.view->cursor().shape(), Qt::OpenHandCursor);
    QTest::keyRelease(chart.view.get(), Qt::Key_Space);
    QVERIFY(!chart.editing->spaceBarDown());
    QCOMPARE(chart.view->cursor().shape(), Qt::ArrowCursor);
}

void TestGanttEditing::selectionStaysWithItsProject_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("another project shown") << "switch";
    QTest::newRow("project closed") << "close";
    QTest::newRow("same project shown anew") << "replace";
}

void TestGanttEditing::selectionStaysWithItsProject()
{
    QFETCH(QString, change);
    Chart chart;
    auto a = chart.addTask(QStringLiteral("A"), day(3, 20), 2, 0);
    auto b = chart.addTask(QStringLiteral("B"), day(3, 26), 2, 1);
    QTest::mouseClick(chart.view.get(), Qt::LeftButton, Qt::ShiftModifier, chart.centre(a));
    QTest::mouseClick(chart.view.get(), Qt::LeftButton, Qt::ShiftModifier, chart.centre(b));
    QCOMPARE(chart.editing->selectedTasks(), (KPTaskList{a, b}));

    // A second project on the same rows.
    KPProjectServices services;
    services.scheduler = std::make_shared<KPDependencyScheduler>(chart.calendar.get());
    KPProject other(QStringLiteral("Other"), services);
    other.setBeginDate(day(3, 1));
    other.setEndDate(day(4, 30));
    other.ressources().rootChilds().append(chart.group);
    auto c = KPTask::create(QStringLiteral("C"));
    c->addRessource(chart.people.at(2), 1);
    other.addTaskToProject(c);
    c->storeBeginDate(day(3, 20));
    c->setDuration(1);
    c->storeEndDate(chart.calendar->endDateWithBeginDate(day(3, 20), 1));
    // Called before any edit, so the mustBeSaved check below reflects only the arrow keys.
    other.projectHasBeenSaved();

    // "switch" shows `other`, "replace" shows the same project again, and "close" shows none.
    // Every case is expected to clear the selection, even when the project stays the same.
    KPProject *shown = change == u"switch"    ? &other
                       : change == u"replace" ? chart.project.get()
                                              : nullptr;
    chart.view->setProject(shown);
    QVERIFY(chart.editing->selectedTasks().isEmpty());
    QVERIFY(!a->isSelected() && !b->isSelected());
    if (!shown)
        return;

    QSignalSpy modifiedShown(shown, &KPProject::projectModified);
    QSignalSpy modifiedFirst(chart.project.get(), &KPProject::projectModified);
    const KPTaskPtr mine = shown == &other ? c : a;
    chart.view->ensureLayout();
    // Only `mine` is selected. Five right arrows move it from the 20th to the 25th and make five
    // modifications of the shown project.
    QTest::mouseClick(chart.view.get(), Qt::LeftButton, Qt::ShiftModifier, chart.centre(mine));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(chart.view.get(), Qt::Key_Right);
    // Only the task of the project shown moved, and that project knows it.
    QCOMPARE(mine->taskBeginDate(), day(3, 25));
    QCOMPARE(modifiedShown.count(), 5);
    QVERIFY(shown->mustBeSaved());
    if (shown == &other) {
        QCOMPARE(a->taskBeginDate(), day(3, 20));
        QCOMPARE(b->taskBeginDate(), day(3, 26));
        QCOMPARE(modifiedFirst.count(), 0);
    } else {
        // In the "replace" case A was reselected alone, so B stays put.
        QCOMPARE(b->taskBeginDate(), day(3, 26));
    }
    // `other` is a local destroyed before `chart`, so the view is given back the fixture's project
    // before the test returns.
    chart.view->setProject(chart.project.get());
}

void TestGanttEditing::renameInPlace()
{
    Chart chart;
    auto task = chart.addTask(QStringLiteral("Old"), day(3, 20), 3, 0);
    QSignalSpy inspector(chart.editing, &KPGanttInteraction::taskInspectorVisibilityRequested);
    // A double-click opens a QLineEdit child on the view with the whole name selected, and asks
    // once for the inspector.
    QTest::mouseDClick(chart.view.get(), Qt::LeftButton, Qt::NoModifier, chart.centre(task));
    auto *field = chart.view->findChild<QLineEdit *>();
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("Old"));
    QCOMPARE(field->selectedText(), QStringLiteral("Old"));
    QCOMPARE(inspector.count(), 1);
    QSignalSpy modified(chart.project.get(), &KPProject::projectModified);
    // The typed text replaces the selected name; Return commits it.
    QTest::keyClicks(field, QStringLiteral("New"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(task->taskName(), QStringLiteral("New"));
    QCOMPARE(modified.count(), 1);
    QVERIFY(!chart.editing->isEditingName());
    // Ending the edit asks for the inspector again, this time with true.
    QCOMPARE(inspector.count(), 2);
    QCOMPARE(inspector.last().at(0).toBool(), true);
}

void TestGanttEditing::onePerGesture()
{
    Chart chart;
    auto task = chart.addTask(QStringLiteral("T"), day(3, 20), 3, 0);
    QSignalSpy modified(chart.project.get(), &KPProject::projectModified);
    const QPoint press = chart.centre(task);
    QList<QPoint> steps;
    // Six steps of 35 points, each just over a day, then 20 points down, one row, onto Bob.
    for (int i = 1; i <= 6; ++i)
        steps.append(press + QPoint(i * 35, 0));
    // Several days to the right, one day at a time, then down onto Bob.
    steps.append(steps.last() + QPoint(0, 20));
    chart.drag(press, steps);
    QVERIFY(task->taskBeginDate() > day(3, 24));
    QCOMPARE(task->taskRessources().value(0), chart.people.at(1));
    // The whole gesture, several days of moving plus the resource change, counts as one
    // modification.
    QCOMPARE(modified.count(), 1);

    // Resizing the right end over several days: one more.
    const KPRect r = chart.rect(task);
    // Two points inside the bar's right end, a resize grip by the edge rule.
    const QPoint end(int(r.x + r.width - 2), int(r.y + r.height / 2));
    // 90 points is three days, taking the duration from 2 to 5 in a single modification.
    chart.drag(end, {end + QPoint(30, 0), end + QPoint(60, 0), end + QPoint(90, 0)});
    QCOMPARE(task->duration(), 5);
    QCOMPARE(modified.count(), 2);
}

void TestGanttEditing::moveSeveral()
{
    Chart chart;
    auto a = chart.addTask(QStringLiteral("A"), day(3, 20), 2, 0);
    auto b = chart.addTask(QStringLiteral("B"), day(3, 26), 3, 1);
    auto c = chart.addTask(QStringLiteral("C"), day(3, 20), 2, 2);
    QTest::mouseClick(chart.view.get(), Qt::LeftButton, Qt::NoModifier, chart.centre(a));
    QTest::mouseClick(chart.view.get(), Qt::LeftButton, Qt::ShiftModifier, chart.centre(b));
    QSignalSpy modified(chart.project.get(), &KPProject::projectModified);
    const QPoint press = chart.centre(b);
    // 80 points is about 2.7 days, so both selected tasks are expected to move 2 days; C,
    // unselected, stays.
    chart.drag(press, {press + QPoint(40, 0), press + QPoint(80, 0)});
    QCOMPARE(a->taskBeginDate(), day(3, 22));
    QCOMPARE(b->taskBeginDate(), day(3, 28));
    // B spans 3 days, duration 2, and keeps it after the move.
    QCOMPARE(b->duration(), 2);
    QCOMPARE(c->taskBeginDate(), day(3, 20));
    QCOMPARE(modified.count(), 1);
    QCOMPARE(chart.editing->selectedTasks(), (KPTaskList{a, b}));

    // A click without a drag on one of them selects it alone.
    QTest::mouseClick(chart.view.get(), Qt::LeftButton, Qt::NoModifier, chart.centre(a));
    QCOMPARE(chart.editing->selectedTasks(), KPTaskList{a});
    QVERIFY(!b->isSelected());
    QCOMPARE(modified.count(), 1);

    // A locked task among them holds them all.
    QTest::mouseClick(chart.view.get(), Qt::LeftButton, Qt::ShiftModifier, chart.centre(c));
    // Locked after it is added to the selection, so the drag on A must be held back by C.
    c->setLocked(true);
    const QPoint onA = chart.centre(a);
    chart.drag(onA, {onA + QPoint(80, 0)});
    QCOMPARE(a->taskBeginDate(), day(3, 22));
    QCOMPARE(c->taskBeginDate(), day(3, 20));
}

void TestGanttEditing::contextMenus()
{
    Chart chart;
    // Two named link styles with ids 7 and 9, read when the link menu is built.
    chart.prefs->setObject(
        QStringLiteral("links Styles"),
        QVariantList{
            QVariantMap{{QStringLiteral("Name"), QStringLiteral("Red")}, {QStringLiteral("id"), 7}},
            QVariantMap{{QStringLiteral("Name"), QStringLiteral("Blue")},
                        {QStringLiteral("id"), 9}}});
    // The test builds each menu itself through menuForSelectedObject.
    chart.editing->setShowsMenus(false);
    auto a = chart.addTask(QStringLiteral("A"), day(3, 19), 2, 0);
    auto b = chart.addTask(QStringLiteral("B"), day(3, 22), 2, 1);
    auto link = KPDependency::create(a, b, chart.people.at(0), chart.people.at(1));
    QVERIFY(chart.project->addDependencyToProject(link));
    // Style 9, Blue, should be the checked entry in the menu.
    link->setStyleFast(9);
    chart.view->refreshView();
    chart.view->ensureLayout();
    QSignalSpy asked(chart.editing, &KPGanttInteraction::contextMenuRequested);

    const KPPoint start = chart.view->ganttLayout().links().first().start;
    const QPoint linkPoint = QPointF(start.x, start.y).toPoint();
    QContextMenuEvent onLink(QContextMenuEvent::Mouse, linkPoint,
                             chart.view->mapToGlobal(linkPoint));
    // The context-menu event on the link's start selects the link and emits contextMenuRequested.
    QApplication::sendEvent(chart.view.get(), &onLink);
    QCOMPARE(asked.count(), 1);
    QVERIFY(link->isSelected());
    std::unique_ptr<QMenu> menu(chart.editing->menuForSelectedObject());
    QVERIFY(menu);
    // "Delete Link", a separator, "Default" third (id 0), then the styles.
    const QList<QAction *> actions = menu->actions();
    // The order is Delete Link, separator, Default, Red, Blue, with only the current style's entry
    // checked.
    QCOMPARE(actions.size(), 5);
    QVERIFY(actions.at(1)->isSeparator());
    QCOMPARE(actions.at(2)->text(), QStringLiteral("Default"));
    QCOMPARE(actions.at(2)->data().toInt(), 0);
    QCOMPARE(actions.at(3)->text(), QStringLiteral("Red"));
    QVERIFY(!actions.at(2)->isChecked());
    QVERIFY(!actions.at(3)->isChecked());
    QVERIFY(actions.at(4)->isChecked());
    QSignalSpy modified(chart.project.get(), &KPProject::projectModified);
    // Choosing Red sets id 7 on the link and modifies the project once.
    actions.at(3)->trigger();
    QCOMPARE(link->style(), 7);
    QCOMPARE(modified.count(), 1);

    QContextMenuEvent onTask(QContextMenuEvent::Mouse, chart.centre(b),
                             chart.view->mapToGlobal(chart.centre(b)));
    // A context menu on B moves the selection from the link to B; the last action of B's menu only
    // emits deleteRequested.
    QApplication::sendEvent(chart.view.get(), &onTask);
    QVERIFY(b->isSelected());
    QVERIFY(!link->isSelected());
    menu.reset(chart.editing->menuForSelectedObject());
    QVERIFY(menu);
    QSignalSpy deleting(chart.editing, &KPGanttInteraction::deleteRequested);
    menu->actions().last()->trigger();
    QCOMPARE(deleting.count(), 1);

    // A locked project has no menu.
    chart.project->setLocked(true);
    QApplication::sendEvent(chart.view.get(), &onTask);
    // The request signal is still counted a second time in the locked project.
    QCOMPARE(asked.count(), 2);
}

// QTEST_MAIN creates the QApplication the widgets need and runs every test slot.
QTEST_MAIN(TestGanttEditing)
#include "tst_ganttediting.moc"

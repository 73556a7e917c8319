/*
 * Qt Test suite that drives the controller and its main window through real widgets and checks
 * what they show. Each test builds an Account, a temporary folder holding its own config,
 * documents and shared folders. The test can write preferences there, and then starts a controller
 * whose modal questions are replaced by fixed answers. The helpers in the anonymous namespace
 * build projects whose resources sit in one group, and tasks placed on those resources. Most tests
 * add such a project to the controller, switch views or periods, and then compare the outline, the
 * chart, the buttons and the menu states. initTestCase points HOME and XDG_CONFIG_HOME at a
 * temporary folder first, so no test reads or writes the real user's settings.
 */
#include "app/kpcontroller.h"
#include "app/kpmainwindow.h"
#include "app/kpmenutags.h"
#include "app/kpprojectinfosview.h"
#include "app/kpprojectlist.h"
#include "app/kpressourcesloadcontroller.h"
#include "app/kpsampleproject.h"
#include "app/kpscaleview.h"
#include "gantt/kpganttview.h"
#include "gantt/kpprojectview.h"
#include "gantt/kpressourcesoutline.h"
#include "gantt/kprulerview.h"
#include "model/kpproject.h"
#include "model/kpprojectfile.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Shorthand for a calendar day; every date in these tests goes through it.
CalendarDate day(int year, int month, int d)
{
    return CalendarDate::fromParts(year, month, d);
}

// A task on resources, from the first day to the last (both included).
KPTaskPtr task(const QString &name, const CalendarDate &first, const CalendarDate &last,
               const KPRessourceList &ressources, int type = KPTask::TaskType)
{
    // The task begins at midnight on the first day, so a whole-day span covers both ends.
    KPTaskPtr t = KPTask::create(name);
    t->setType(type);
    t->storeBeginDate(first.withTime(0, 0, 0));
    // A milestone has no length. Its end is set to 23:59 on the day before its begin, and `last`
    // is not read. For example, a milestone on 7 March begins 7 March 00:00 and ends 6 March
    // 23:59.
    if (type == KPTask::MilestoneType) {
        t->storeEndDate(first.addDays(-1).withTime(23, 59, 0));
    } else {
        t->storeEndDate(last.withTime(23, 59, 0));
        KPCalendar *calendar = KPCalendar::shared();
        // The duration is one less than the working-day count the shared calendar gives for the
        // span. With no shared calendar it falls back to 0.
        t->setDuration(calendar ? calendar->workingDaysNumberBetween(first, last) - 1 : 0);
    }
    // Each resource is put on the task with a quantity of 1.
    for (const KPRessourceRecordPtr &r : ressources)
        t->addRessource(r, 1);
    return t;
}

// A project from `first` to `last`, with its resources in one group.
KPProject *project(const QString &name, const CalendarDate &first, const CalendarDate &last,
                   const QStringList &ressources, KPRessourceList *out = nullptr)
{
    // The default services, with the snapshot writer reset, so test projects are built without
    // one.
    KPProjectServices services = KPProjectServices::defaults();
    services.snapshotWriter.reset();
    auto *p = new KPProject(name, services);
    p->setBeginDate(first);
    p->setEndDate(last);
    // All people go into one group named Team under the root. This is why resource outlines in
    // these tests read: root, group, then the people.
    KPRessourceRecordPtr group = KPRessourceRecord::createGroup(QStringLiteral("Team"));
    for (const QString &n : ressources) {
        KPRessourceRecordPtr r = KPRessourceRecord::createResource(n);
        group->childs()->append(r);
        // `out` receives the records in creation order, so tests can place tasks on them by index.
        if (out)
            out->append(r);
    }
    p->ressources().rootChilds().append(group);
    // Marks the project as saved, so building it does not leave it modified; tests that check
    // mustBeSaved() rely on this.
    p->projectHasBeenSaved();
    return p;
}

} // namespace

// Every test makes its own Account and controller, so tests share no preferences, documents or
// open projects.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private:
    // Temporary home for the whole run; initTestCase points the environment at it.
    QTemporaryDir m_home;

    // One isolated user. The temporary folder, and the config, Documents and share folders inside
    // it, go away when the Account is destroyed, so each test starts empty.
    struct Account
    {
        QTemporaryDir dir;
        KPEnvironment env;
        Account()
        {
            env.configFolder = dir.filePath(QStringLiteral("config"));
            env.documentsFolder = dir.filePath(QStringLiteral("Documents"));
            env.resourcesFolder = dir.filePath(QStringLiteral("share"));
        }
        // The preferences file inside this account's config folder; started() hands the same path
        // to the controller.
        QString prefsPath() const
        {
            return dir.filePath(QStringLiteral("config/com.corvane.KeplanProject.plist"));
        }
        // A later start: no first-time window, no sample.
        void skipFirstLaunch(bool globalProject = false) const
        {
            Preferences prefs(prefsPath());
            prefs.setBool(QStringLiteral("KPFirstLaunchDone"), true);
            prefs.setBool(QStringLiteral("global project"), !globalProject);
            prefs.setBool(QStringLiteral("display from yesterday on start"), false);
            prefs.synchronize();
        }
        // Builds and starts a controller on this account. The save question always answers 1,
        // which closingAModifiedProjectAsks shows lets a close go ahead; alerts answer 0, and
        // quitting is always accepted. The window gets a fixed size so geometry checks do not
        // depend on the screen, and processEvents lets the layout settle before the caller looks
        // at it.
        std::unique_ptr<KPController> started() const
        {
            auto c =
                std::make_unique<KPController>(std::make_unique<Preferences>(prefsPath()), env);
            // No modal question may stop a test.
            c->fileCommands()->saveQuestion = [](const QString &, bool) { return 1; };
            c->fileCommands()->alert = [](const KPAlertText &) { return 0; };
            c->quitAnywayQuestion = [](const QString &) { return true; };
            c->start();
            c->closeFirstTimeWindow();
            c->mainWindow()->resize(1200, 700);
            QCoreApplication::processEvents();
            return c;
        }
    };

    static KPMainWindow *window(KPController &c) { return c.kpMainWindow(); }

    // Writes the sample project, anchored on 3 March 2025, as sample.kpp in `folder`. Returns an
    // empty string when writing fails, which callers test with isEmpty().
    static QString writeSample(KPController &c, const QString &folder)
    {
        const QString path = QDir(folder).filePath(QStringLiteral("sample.kpp"));
        auto sample = KPSampleProject::create(*c.rulerView(), &c.preferences(), day(2025, 3, 3));
        if (!KPProjectFile::write(*sample, path))
            return {};
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // HOME and XDG_CONFIG_HOME are redirected before any controller exists, so library code
        // that looks in the user's folders finds only the temporary home.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    }

    // With no project open, every view button, period button, navigation arrow and the scale gauge
    // are disabled; Open and Help stay usable.
    void windowComesUpWithoutProject()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        KPMainWindow *w = window(*c);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Keplan Project"));
        QVERIFY(!c->openedProject());
        QCOMPARE(w->currentViewFrame()->currentIndex(), int(KPMainWindow::GanttSplitView));
        for (const View view : kAllViews)
            QVERIFY(!w->viewModeButton(view)->isEnabled());
        for (const DisplayPeriod period : kAllPeriods)
            QVERIFY(!w->periodButton(period)->isEnabled());
        QVERIFY(!w->leftButton()->isEnabled() && !w->rightButton()->isEnabled());
        QVERIFY(!w->scaleView()->isEnabled());
        QCOMPARE(w->projectRessources()->numberOfRows(), 0);
        QVERIFY(!c->validateMenuItem(KPMenuTag::Close));
        QVERIFY(!w->menuItem(KPMenuTag::Close)->isEnabled());
        QVERIFY(w->menuItem(KPMenuTag::Open)->isEnabled());
        QVERIFY(w->mainToolbar()->isVisible());
        QVERIFY(w->toolbarItem(QStringLiteral("ShowHelp"))->isEnabled());
        QVERIFY(!w->toolbarItem(QStringLiteral("AddTask"))->isEnabled());
    }

    // Of two paths given at start, the missing one is skipped, and the project read from the other
    // opens unmodified.
    void opensProjectsFromTheCommandLine()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        const QString path = writeSample(*c, account.dir.path());
        QVERIFY(!path.isEmpty());
        c->openFilesAtStart({path, account.dir.filePath(QStringLiteral("missing.kpp"))});

        QCOMPARE(c->projectsList().size(), 1);
        KPProject *p = c->openedProject();
        QVERIFY(p);
        QCOMPARE(p->saveName(), path);
        QVERIFY(!p->mustBeSaved());
        KPMainWindow *w = window(*c);
        QCOMPARE(w->windowTitle(), QStringLiteral("Keplan Project :: Website Relaunch"));
        QCOMPARE(w->projectList()->rowCount(), 1);
        QCOMPARE(c->projectPathsList(), QStringList{path});
        for (const View view : kAllViews)
            QVERIFY(w->viewModeButton(view)->isEnabled());

        // The root, two groups and six resources, as tall as the chart's rows.
        KPRowResizableOutlineView *outline = w->projectRessources();
        QCOMPARE(outline->numberOfRows(), 9);
        KPProjectView *chart = c->projectView();
        chart->ensureLayout();
        bool tallRow = false;
        // Each outline row must start at the same height as the chart row with the same index, and
        // be as tall. tallRow makes sure at least one row is taller than the 20-pixel default, so
        // the comparison covers a grown row and not only default ones.
        for (int i = 0; i < outline->numberOfRows(); ++i) {
            QCOMPARE(outline->rectOfRow(i).top(), chart->projectRessourcesGetPositionOfRow(i));
            QCOMPARE(outline->heightOfRow(i), chart->rowHeight(i));
            tallRow = tallRow || outline->heightOfRow(i) > 20.0f;
        }
        QVERIFY(tallRow);
        QCOMPARE(outline->totalHeight(), chart->totalHeight());
        QCOMPARE(c->totalHeight(), chart->totalHeight());

        // Rows and chart start at the same height and show as much.
        QCoreApplication::processEvents();
        QWidget *rowsArea = outline->viewport();
        QWidget *chartArea = w->ganttView()->viewport();
        // The two panes' tops are compared in window coordinates, because the panes sit in
        // different parents.
        QCOMPARE(rowsArea->mapTo(w, QPoint(0, 0)).y(), chartArea->mapTo(w, QPoint(0, 0)).y());
        QCOMPARE(rowsArea->height(), chartArea->height());
        c->switchDisplay(DisplayPeriod::Week); // no horizontal scrolling in the week
        QCoreApplication::processEvents();
        // The heights must still match after the period change, where no horizontal scroll bar
        // takes room under the chart.
        QCOMPARE(rowsArea->height(), chartArea->height());
        c->switchDisplay(DisplayPeriod::All);

        // The same path again only shows it.
        QCOMPARE(c->openFile(path), p);
        // openFile on a path that is already open returns the same project and adds none.
        QCOMPARE(c->projectsList().size(), 1);
    }

    void fileOpenCommand()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        const QString path = writeSample(*c, account.dir.path());
        // A file with text that is not a project, so reading it fails.
        const QString garbage = account.dir.filePath(QStringLiteral("garbage.kpp"));
        {
            QFile file(garbage);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a project");
        }
        // openPanel stands in for the file dialog; here it returns the bad file first, then the
        // sample.
        c->fileCommands()->openPanel = [&] { return QStringList{garbage, path}; };
        window(*c)->menuItem(KPMenuTag::Open)->trigger();
        // The unreadable file is skipped; the project is shown.
        QCOMPARE(c->projectsList().size(), 1);
        QCOMPARE(c->openedProject()->saveName(), path);
        // File > Open opens a file that is already open once more.
        c->fileCommands()->openPanel = [&] { return QStringList{path}; };
        // Unlike opening at start, File > Open loads an already open path again, giving a second
        // project that becomes the shown one.
        c->open();
        QCOMPARE(c->projectsList().size(), 2);
        QCOMPARE(c->openedProject(), c->projectsList().last());
        // The project list selects the new project's row, index 1.
        QCOMPARE(window(*c)->projectList()->selectedRow(), 1);
        // Choosing a row in the list shows its project.
        Q_EMIT window(*c)->projectList()->projectSelected(0);
        QCOMPARE(c->openedProject(), c->projectsList().first());
        // Nothing chosen: nothing changes.
        c->fileCommands()->openPanel = [] { return QStringList(); };
        c->open();
        QCOMPARE(c->projectsList().size(), 2);
    }

    void firstStartOpensTheSample()
    {
        // No skipFirstLaunch here, so the controller sees a first launch.
        Account account;
        QString samplePath;
        {
            // The inner scope destroys the first controller before the second starts on the same
            // account, so the second reads what the first left behind.
            auto c = account.started();
            QVERIFY(c->firstTimeLaunch());
            c->openFilesAtStart({});
            QVERIFY(c->openedProject());
            samplePath = c->openedProject()->saveName();
            QVERIFY(QFileInfo::exists(samplePath));
            QVERIFY(samplePath.startsWith(account.env.documentsFolder));
            QVERIFY(!c->openedProject()->mustBeSaved());
            const KPProjectInfosView::Counts counts =
                KPProjectInfosView::countsFor(*c->openedProject());
            QCOMPARE(counts.ressources, 6);
            // Where the sample's contents are not pinned exactly, lower bounds are checked instead
            // of counts.
            QVERIFY(counts.tasks >= 25);
            QCOMPARE(counts.milestones, 1);
            QCOMPARE(counts.processes, 1);
            QVERIFY(counts.dependencies > 5);
            QVERIFY(counts.dailyEvents > 0);
        }
        auto later = account.started();
        QVERIFY(!later->firstTimeLaunch());
        // A later start without files reopens the most recent one.
        later->openFilesAtStart({});
        QVERIFY(later->openedProject());
        QCOMPARE(later->openedProject()->saveName(), samplePath);
    }

    // Columns: the view to select, the stacked frame index expected, the drawing mode, whether the
    // outline lists tasks instead of resources, whether the inspector shows, and whether the Gantt
    // display option is enabled.
    void switchesViewModes_data()
    {
        QTest::addColumn<View>("mode");
        QTest::addColumn<int>("frame");
        QTest::addColumn<DrawingMode>("drawing");
        QTest::addColumn<bool>("tasksListed");
        QTest::addColumn<bool>("inspector");
        QTest::addColumn<bool>("ganttOptionItem");
        QTest::newRow("with resources")
            << View::GanttWithRessources << int(KPMainWindow::GanttSplitView)
            << DrawingMode::ByRessource << false << true << false;
        QTest::newRow("without resources")
            << View::GanttWithoutRessources << int(KPMainWindow::GanttSplitView)
            << DrawingMode::WithoutRessources << true << true << true;
        QTest::newRow("report") << View::Report << int(KPMainWindow::ReportView)
                                << DrawingMode::ByRessource << false << false << false;
        QTest::newRow("pert") << View::Pert << int(KPMainWindow::PertView)
                              << DrawingMode::ByRessource << false << false << false;
        QTest::newRow("resource load") << View::RessourceLoad << int(KPMainWindow::GanttSplitView)
                                       << DrawingMode::RessourceLoad << false << false << false;
    }

    // Builds a two-person project with one task each, switches to the row's view, and checks the
    // controller, the chart, the buttons and the outline against the row.
    void switchesViewModes()
    {
        QFETCH(View, mode);
        QFETCH(int, frame);
        QFETCH(DrawingMode, drawing);
        QFETCH(bool, tasksListed);
        QFETCH(bool, inspector);
        QFETCH(bool, ganttOptionItem);
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        KPRessourceList people;
        KPProject *p = project(QStringLiteral("Modes"), day(2025, 3, 3), day(2025, 3, 28),
                               {QStringLiteral("Ann"), QStringLiteral("Bob")}, &people);
        p->addTaskToProject(
            task(QStringLiteral("Plan"), day(2025, 3, 3), day(2025, 3, 7), {people[0]}));
        p->addTaskToProject(
            task(QStringLiteral("Build"), day(2025, 3, 10), day(2025, 3, 14), {people[1]}));
        p->projectHasBeenSaved();
        c->addProject(p);
        KPMainWindow *w = window(*c);

        c->switchToView(mode);
        QCOMPARE(c->currentViewModeSelected(), mode);
        QCOMPARE(c->viewModeSelected(), drawing);
        QCOMPARE(c->projectView()->drawingMode(), drawing);
        QCOMPARE(w->currentViewFrame()->currentIndex(), frame);
        QVERIFY(w->viewModeButton(mode)->isChecked());
        // Exactly one view button is checked: the one selected.
        for (const View other : kAllViews)
            QCOMPARE(w->viewModeButton(other)->isChecked(), other == mode);
        QVERIFY(!w->viewDescription()->text().isEmpty());
        QCOMPARE(w->inspectorPane()->isVisibleTo(w), inspector);
        KPRowResizableOutlineView *outline = w->projectRessources();
        if (tasksListed) {
            // Without resources, the outline lists the two tasks, with Plan first.
            QCOMPARE(outline->numberOfRows(), 2);
            QCOMPARE(outline->taskAtRow(0)->taskName(), QStringLiteral("Plan"));
        } else if (mode == View::RessourceLoad) {
            // The names of the open projects, in rows as high as the chart's.
            QCOMPARE(outline->numberOfRows(), 2);
            // In resource load, rows are 22 pixels high in both the outline and the chart, not the
            // 20 used elsewhere.
            QCOMPARE(outline->heightOfRow(0), 22.0f);
            QCOMPARE(w->projectView()->rowHeight(1), 22.0f);
            QCOMPARE(outline->outlineModel()->names(), c->ressourcesLoad()->allProjetsRessources());
        } else {
            QCOMPARE(outline->numberOfRows(), 4); // root, group, two people
        }
        // validateCommands() refreshes the enabled state of menu items and buttons before they are
        // read.
        w->validateCommands();
        QCOMPARE(w->menuItem(KPMenuTag::GanttDisplayOption)->isEnabled(), ganttOptionItem);
        QCOMPARE(w->ganttDisplayOptionButton()->isEnabled(), ganttOptionItem);
        // The Day period is not offered in resource load.
        QCOMPARE(w->periodButton(DisplayPeriod::Day)->isEnabled(), mode != View::RessourceLoad);
        QCOMPARE(w->projectView()->drawingMode() == DrawingMode::RessourceLoad,
                 mode == View::RessourceLoad);

        // Back to the chart with resources: every row expanded again.
        c->switchToView(View::GanttWithRessources);
        QCOMPARE(outline->numberOfRows(), 4);
    }

    // Columns: the period, the ruler mode it must set, whether the chart scrolls, and whether the
    // left and right arrows work. Only All scrolls and has no arrows.
    void switchesPeriods_data()
    {
        QTest::addColumn<DisplayPeriod>("period");
        QTest::addColumn<RulerMode>("rulerMode");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<bool>("navigation");
        QTest::newRow("all") << DisplayPeriod::All << RulerMode::Continuous << true << false;
        QTest::newRow("year") << DisplayPeriod::Year << RulerMode::OneYear << false << true;
        QTest::newRow("month") << DisplayPeriod::Month << RulerMode::OneMonth << false << true;
        QTest::newRow("week") << DisplayPeriod::Week << RulerMode::OneWeek << false << true;
        QTest::newRow("day") << DisplayPeriod::Day << RulerMode::OneDay << false << true;
    }

    void switchesPeriods()
    {
        QFETCH(DisplayPeriod, period);
        QFETCH(RulerMode, rulerMode);
        QFETCH(bool, scrolls);
        QFETCH(bool, navigation);
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        // A project of about four months, so every period has dates to show.
        c->addProject(project(QStringLiteral("Periods"), day(2025, 3, 3), day(2025, 6, 27),
                              {QStringLiteral("Ann")}));
        KPMainWindow *w = window(*c);
        c->switchDisplay(period);
        QCOMPARE(c->displayPeriod(), period);
        QCOMPARE(w->rulerView()->viewMode(), rulerMode);
        QCOMPARE(c->projectView()->canScroll(), scrolls);
        QCOMPARE(c->projectView()->isDisplayedByDay(), period == DisplayPeriod::Day);
        QCOMPARE(w->leftButton()->isEnabled(), navigation);
        QCOMPARE(w->rightButton()->isEnabled(), navigation);
        QCOMPARE(w->scaleSlider()->isEnabled(), period == DisplayPeriod::All);
        QCOMPARE(w->scaleView()->isEnabled(), period == DisplayPeriod::All);
        for (const DisplayPeriod p : kAllPeriods) {
            QCOMPARE(w->periodButton(p)->isChecked(), p == period);
            // The menu item whose tag tagForPeriod gives must be checked in step with the toolbar
            // button.
            QCOMPARE(w->menuItem(KPMenuTag::tagForPeriod(p))->isChecked(), p == period);
        }
        // The menu's items carry the period in their tag.
        c->switchDisplayperiodFromMenu(KPMenuTag::PeriodBase);
        // The base tag itself stands for All.
        QCOMPARE(c->displayPeriod(), DisplayPeriod::All);
        // A project shown later keeps the period.
        c->switchDisplay(period);
        // A project added later must keep the chosen period, and it is shown in the Gantt view
        // with resources.
        c->addProject(project(QStringLiteral("Second"), day(2025, 3, 3), day(2025, 4, 4), {}));
        QCOMPARE(c->displayPeriod(), period);
        QCOMPARE(c->currentViewModeSelected(), View::GanttWithRessources);
    }

    // Rows give a chart width, a project length in days and the pixels per day expected. For
    // example, 900 over 45 days gives 20, and 900 over 400 days gives 2.25, kept as 2. 900 over
    // 100 days gives 9, raised to 10. Zero or negative days give the top scale, 150, and a zero
    // width gives the bottom one, 2.
    void allPeriodScale_data()
    {
        QTest::addColumn<float>("width");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<float>("scale");
        QTest::newRow("400 days") << 900.0f << qint64(400) << 2.0f;
        QTest::newRow("45 days") << 900.0f << qint64(45) << 20.0f;
        QTest::newRow("70 days, odd raised") << 900.0f << qint64(70) << 12.0f;
        QTest::newRow("100 days, 9 raised") << 900.0f << qint64(100) << 10.0f;
        QTest::newRow("ends on its first day") << 900.0f << qint64(0) << 150.0f;
        QTest::newRow("ends before it begins") << 900.0f << qint64(-12) << 150.0f;
        QTest::newRow("no width yet") << 0.0f << qint64(30) << 2.0f;
    }

    void allPeriodScale()
    {
        QFETCH(float, width);
        QFETCH(qint64, days);
        QFETCH(float, scale);
        // Calls the scale function directly, with no window.
        QCOMPARE(KPTimeNavigator::allPeriodScaleFor(width, days), scale);
    }

    // A one-day project, and one whose end falls two days before its begin.
    void scaleNeverDividesByZero_data()
    {
        QTest::addColumn<int>("lastDay");
        QTest::newRow("one day") << 3;
        QTest::newRow("ends before it begins") << 1;
    }

    void scaleNeverDividesByZero()
    {
        QFETCH(int, lastDay);
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        KPProject *p = project(QStringLiteral("Short"), day(2025, 3, 3), day(2025, 3, 3), {});
        // The setter keeps an end before the begin as it is given.
        p->setEndDate(day(2025, 3, lastDay));
        p->projectHasBeenSaved();
        c->addProject(p);
        // Showing All computes the scale from the project's length; the checks require a finite
        // value no smaller than the bottom of the range.
        c->switchDisplay(DisplayPeriod::All);
        const float ppd = c->rulerScale();
        QVERIFY(std::isfinite(ppd));
        QVERIFY(ppd >= 2.0f);
        QVERIFY(c->rulerView()->frameWidth() >= 0.0f);
    }

    void scaleStaysWithinLimits()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        c->addProject(project(QStringLiteral("Long"), day(2024, 1, 1), day(2026, 12, 31), {}));
        c->switchDisplay(DisplayPeriod::All);
        // The slider sets 149; one step up reaches the top, 150, and further steps stay there.
        // From 3, one step down reaches 2, further steps stay there, and the slider follows.
        c->changeScaleSlider(149);
        QCOMPARE(c->rulerScale(), 149.0f);
        c->increaseScale();
        QCOMPARE(c->rulerScale(), 150.0f);
        c->increaseScale();
        QCOMPARE(c->rulerScale(), 150.0f);
        c->changeScaleSlider(3);
        QCOMPARE(c->rulerScale(), 3.0f);
        c->decreaseScale();
        QCOMPARE(c->rulerScale(), 2.0f);
        c->decreaseScale();
        QCOMPARE(c->rulerScale(), 2.0f);
        QCOMPARE(window(*c)->scaleSlider()->value(), 2);
    }

    void zoomGauge()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        c->addProject(project(QStringLiteral("Long"), day(2024, 1, 1), day(2026, 12, 31), {}));
        c->switchDisplay(DisplayPeriod::All);
        KPScaleView *gauge = window(*c)->scaleView();
        QVERIFY(gauge->isEnabled());
        // Held down, zoom-in repeats up to the largest scale.
        for (int i = 0; i < 100; ++i)
            gauge->zoomIn();
        // One hundred zoom-ins stop at 150. One zoom-out then gives 148, so a gauge step here is
        // 2.
        QCOMPARE(c->rulerScale(), 150.0f);
        gauge->zoomOut();
        QCOMPARE(c->rulerScale(), 148.0f);

        // The panel opens with the ruler's scale and closes when the mouse is
        // released on any slider.
        gauge->toggleDisplayView();
        QVERIFY(gauge->sliderIsDisplayed());
        QCOMPARE(gauge->sliderView()->slider()->value(), 148);
        QVERIFY(gauge->sliderView()->isVisible());
        QSlider *other = window(*c)->rulerSlider();
        // Releasing the mouse on a different slider, the ruler's, must close the gauge's panel;
        // QTRY_VERIFY lets the event loop run until it closes.
        QTest::mouseRelease(other, Qt::LeftButton, {}, other->rect().center());
        QTRY_VERIFY(!gauge->sliderIsDisplayed());

        // Other periods disable it; a disabled gauge ignores clicks.
        c->switchDisplay(DisplayPeriod::Month);
        QVERIFY(!gauge->isEnabled());
        const float before = c->rulerScale();
        // In Month, the disabled gauge must neither change the scale nor open its panel.
        gauge->zoomIn();
        gauge->toggleDisplayView();
        QCOMPARE(c->rulerScale(), before);
        QVERIFY(!gauge->sliderIsDisplayed());
    }

    void weekNavigationStopsAtTheEnd()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        KPRessourceList people;
        // A three-week project from 3 to 21 March.
        KPProject *p = project(QStringLiteral("Weeks"), day(2025, 3, 3), day(2025, 3, 21),
                               {QStringLiteral("Ann")}, &people);
        p->addTaskToProject(
            task(QStringLiteral("Work"), day(2025, 3, 3), day(2025, 3, 21), {people[0]}));
        p->projectHasBeenSaved();
        c->addProject(p);
        c->switchDisplay(DisplayPeriod::Week);
        c->goToDate(day(2025, 3, 3));
        // Ten weeks to the right would go far past the end, so the origin must stop within the
        // last week: no earlier than 15 March, and no later than the project's last minute.
        for (int i = 0; i < 10; ++i)
            c->goRight();
        const CalendarDate origin = c->rulerView()->dateOrigin();
        QVERIFY(origin <= day(2025, 3, 21).withTime(23, 59, 0));
        QVERIFY(origin >= day(2025, 3, 15));
        // Back again: one week at a time.
        c->goLeft();
        // One step back moves the origin exactly 7 days earlier.
        QCOMPARE(origin.daysTo(c->rulerView()->dateOrigin()), qint64(-7));
    }

    void resourceLoadLeavesTheDayPeriod()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        c->addProject(project(QStringLiteral("Load"), day(2025, 3, 3), day(2025, 3, 28), {}));
        c->switchDisplay(DisplayPeriod::Day);
        QCOMPARE(c->displayPeriod(), DisplayPeriod::Day);
        // Resource load turns Day into All, and disables Day, the show-all-tasks button and the
        // inspector.
        c->switchToView(View::RessourceLoad);
        QCOMPARE(c->displayPeriod(), DisplayPeriod::All);
        QVERIFY(!window(*c)->periodButton(DisplayPeriod::Day)->isEnabled());
        QVERIFY(!window(*c)->showAllTaskButton()->isEnabled());
        QVERIFY(!window(*c)->inspectorPane()->isVisibleTo(window(*c)));
    }

    void closingShowsTheFirstRemaining()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        c->addProject(project(QStringLiteral("First"), day(2025, 3, 3), day(2025, 3, 28), {}));
        c->addProject(project(QStringLiteral("Second"), day(2025, 4, 1), day(2025, 4, 30), {}));
        QCOMPARE(c->openedProject()->projectName(), QStringLiteral("Second"));
        // Closing removes the project shown (the last one added) and then shows the first one
        // still open.
        c->close();
        QCOMPARE(c->projectsList().size(), 1);
        QCOMPARE(c->openedProject()->projectName(), QStringLiteral("First"));
        QCOMPARE(window(*c)->windowTitle(), QStringLiteral("Keplan Project :: First"));
        c->close();
        QVERIFY(!c->openedProject());
        QCOMPARE(window(*c)->windowTitle(), QStringLiteral("Keplan Project"));
        // With nothing left open, the view buttons are disabled again.
        for (const View view : kAllViews)
            QVERIFY(!window(*c)->viewModeButton(view)->isEnabled());
    }

    void closingAModifiedProjectAsks()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        KPProject *p = project(QStringLiteral("Edited"), day(2025, 3, 3), day(2025, 3, 28), {});
        c->addProject(p);
        p->setComment(QStringLiteral("changed"));
        QVERIFY(p->mustBeSaved());
        int asked = 0;
        // The save hook answers 2, which the checks below show is taken as cancel: closeAll()
        // returns 1 and the project stays open.
        c->fileCommands()->saveQuestion = [&](const QString &name, bool cancellable) {
            ++asked;
            // QCOMPARE and QVERIFY return from the function they are in when they fail. Inside
            // this void lambda that return compiles, while the hook itself must return an int.
            [&] {
                QCOMPARE(name, QStringLiteral("Edited"));
                QVERIFY(cancellable);
            }();
            return 2;
        };
        // Cancel keeps it open and cancels the quit.
        QCOMPARE(c->closeAll(), 1);
        QCOMPARE(asked, 1);
        QCOMPARE(c->projectsList().size(), 1);
        c->fileCommands()->saveQuestion = [](const QString &, bool) { return 1; };
        // With the answer 1, closing goes ahead, closeAll() returns 0 and the list empties.
        QCOMPARE(c->closeAll(), 0);
        QVERIFY(c->projectsList().isEmpty());
    }

    void globalProject()
    {
        Account account;
        account.skipFirstLaunch(true);
        auto c = account.started();
        // With the global project enabled, the list starts with the locked project "All" only.
        QCOMPARE(c->projectsList().size(), 1);
        KPProject *all = c->fusion();
        QVERIFY(all);
        QCOMPARE(all->projectName(), QStringLiteral("All"));
        QVERIFY(all->isLocked());
        QCOMPARE(c->projectsList().first(), all);

        KPRessourceList a, b;
        KPProject *p1 = project(QStringLiteral("One"), day(2025, 3, 3), day(2025, 3, 28),
                                {QStringLiteral("Ann")}, &a);
        p1->addTaskToProject(task(QStringLiteral("T1"), day(2025, 3, 3), day(2025, 3, 5), a));
        KPProject *p2 = project(QStringLiteral("Two"), day(2025, 2, 3), day(2025, 4, 28),
                                {QStringLiteral("Bob")}, &b);
        p2->addTaskToProject(task(QStringLiteral("T2"), day(2025, 4, 3), day(2025, 4, 5), b));
        c->addProject(p1);
        c->addProject(p2);
        // "All" merges the tasks and the resource groups of every open project.
        QCOMPARE(all->projectTasks().size(), 2);
        QCOMPARE(all->ressources().rootChilds().size(), 2);
        // Its begin is the earliest begin among the projects: Two's 3 February, not One's 3 March.
        QCOMPARE(all->projectBeginDate(), day(2025, 2, 3));
        QVERIFY(!all->mustBeSaved());
        // It follows the projects' changes.
        p1->addTaskToProject(task(QStringLiteral("T3"), day(2025, 3, 10), day(2025, 3, 12), a));
        QCOMPARE(all->projectTasks().size(), 3);
        // Later changes to a project flow into "All": a new task, and an earlier begin.
        p2->setBeginDate(day(2024, 12, 2));
        QCOMPARE(all->projectBeginDate(), day(2024, 12, 2));

        // Row 0 is "All". On it only the two resource-based views are enabled, and Close and New
        // Task are refused.
        c->switchProject(0);
        QVERIFY(c->isGlobalProjectDisplayed());
        KPMainWindow *w = window(*c);
        QVERIFY(w->viewModeButton(View::GanttWithRessources)->isEnabled());
        QVERIFY(!w->viewModeButton(View::GanttWithoutRessources)->isEnabled());
        QVERIFY(!w->viewModeButton(View::Report)->isEnabled());
        QVERIFY(!w->viewModeButton(View::Pert)->isEnabled());
        QVERIFY(w->viewModeButton(View::RessourceLoad)->isEnabled());
        QVERIFY(!c->validateMenuItem(KPMenuTag::Close));
        QVERIFY(!c->validateMenuItem(KPMenuTag::NewTask));
        // Both projects under one root, two levels open: All, One, its group,
        // Two, its group.
        QCOMPARE(w->projectRessources()->numberOfRows(), 5);

        // Closing everything leaves the global project, emptied.
        QCOMPARE(c->closeAll(), 0);
        QCOMPARE(c->projectsList().size(), 1);
        QCOMPARE(c->projectsList().first(), all);
        QVERIFY(all->projectTasks().isEmpty());
        QVERIFY(all->ressources().rootChilds().isEmpty());
    }

    void menuRules()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        // Tags are passed as raw numbers. With no project open, some are refused, while Open, tag
        // 105 and an unlisted tag are accepted.
        QVERIFY(!c->validateMenuItem(0));
        QVERIFY(!c->validateMenuItem(1));
        QVERIFY(c->validateMenuItem(105));
        QVERIFY(c->validateMenuItem(KPMenuTag::Open));
        QVERIFY(c->validateMenuItem(16)); // not listed
        KPProject *p = project(QStringLiteral("Rules"), day(2025, 3, 3), day(2025, 3, 28),
                               {QStringLiteral("Ann")});
        c->addProject(p);
        // Once a project is open, the first two tags pass.
        QVERIFY(c->validateMenuItem(0));
        QVERIFY(c->validateMenuItem(1));
        QVERIFY(c->validateMenuItem(15));
        QVERIFY(c->validateMenuItem(14));  // no row selected
        QVERIFY(!c->validateMenuItem(7));  // no resource row selected
        QVERIFY(!c->validateMenuItem(13)); // nothing selected
        QVERIFY(!c->validateMenuItem(23)); // only without resources
        QVERIFY(c->validateToolbarItem(QStringLiteral("AddGroup")));
        QVERIFY(!c->validateToolbarItem(QStringLiteral("DeleteItem")));

        // A resource row selected: deletable, and no new group under it.
        KPRowResizableOutlineView *outline = window(*c)->projectRessources();
        // Row 2 is Ann: the root is 0 and the group is 1.
        outline->selectRow(2);
        QVERIFY(c->validateMenuItem(7));
        QVERIFY(c->validateMenuItem(13));
        QVERIFY(!c->validateMenuItem(14));
        QVERIFY(c->validateToolbarItem(QStringLiteral("DeleteItem")));
        outline->selectRow(1); // the group
        QVERIFY(c->validateMenuItem(14));

        c->switchToView(View::GanttWithoutRessources);
        QVERIFY(c->validateMenuItem(23));
        QVERIFY(!c->validateToolbarItem(QStringLiteral("AddGroup")));
        c->switchToView(View::Pert);
        // In the PERT view, tag 15 is refused.
        QVERIFY(!c->validateMenuItem(15));

        p->setLocked(true);
        // Locking keeps tag 0 allowed but refuses tag 1 and adding dailies; printing stays
        // allowed.
        QVERIFY(c->validateMenuItem(0));
        QVERIFY(!c->validateMenuItem(1));
        QVERIFY(!c->validateToolbarItem(QStringLiteral("AddDaily")));
        QVERIFY(c->validateToolbarItem(QStringLiteral("Print")));
    }

    // Clicking the chart, on a bar or below every row, must clear the selection in both the
    // outline and the chart, so deleting a resource is no longer allowed.
    void oneSelectionForBothPanes()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        KPRessourceList people;
        KPProject *p = project(QStringLiteral("Panes"), day(2025, 3, 3), day(2025, 3, 28),
                               {QStringLiteral("Ann"), QStringLiteral("Bob")}, &people);
        KPTaskPtr t = task(QStringLiteral("Plan"), day(2025, 3, 4), day(2025, 3, 7), {people[0]});
        p->addTaskToProject(t);
        p->projectHasBeenSaved();
        c->addProject(p);
        KPMainWindow *w = window(*c);
        KPRowResizableOutlineView *outline = w->projectRessources();
        KPProjectView *chart = c->projectView();
        chart->ensureLayout();
        const std::optional<KPRect> bar = chart->ganttLayout().rectFor(t.get(), people[0].get());
        QVERIFY(bar);
        // The centre of Ann's bar for Plan, rounded to a whole point.
        const QPoint onBar = QPointF(bar->x + bar->width / 2, bar->y + bar->height / 2).toPoint();
        // Ten pixels below the chart's last row, where no row lies.
        const QPoint empty(onBar.x(), int(chart->totalHeight()) + 10);

        for (const QPoint &click : {onBar, empty}) {
            // Bob is selected again before each click, so each click starts with a resource
            // selected.
            outline->selectRow(outline->rowForRecord(people[1].get()));
            QVERIFY(c->validateMenuItem(KPMenuTag::DeleteRessource));
            QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, click);
            QCOMPARE(outline->selectedRow(), -1);
            QCOMPARE(chart->selectedRow(), -1);
            QVERIFY(!c->validateMenuItem(KPMenuTag::DeleteRessource));
        }
    }

    void selectionPanelShowsBesideEachClick()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        window(*c)->menuItem(KPMenuTag::SelectionInfo)->setChecked(true);
        // The panel only shows while the selection-info menu item is checked.
        c->displaySelectionInfoPanelAt(QStringLiteral("one"), QPoint(100, 120));
        auto *panel = window(*c)->findChild<QLabel *>(QStringLiteral("selectionInfoPanel"));
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        const QPoint first = panel->pos();
        c->hideSelectionInfoPanel();
        QVERIFY(!panel->isVisible());
        c->displaySelectionInfoPanelAt(QStringLiteral("two"), QPoint(400, 300));
        QCOMPARE(panel->text(), QStringLiteral("two"));
        // The panel follows the click: the second click is 300 to the right and 180 lower, and the
        // panel moves by the same amount.
        QCOMPARE(panel->pos() - first, QPoint(300, 180));
        QCoreApplication::processEvents();
        // A panel placed by the program leaves no stored frame.
        QVERIFY(c->selectionInfoFrame().isNull());

        // Once the user puts it somewhere, it stays there.
        panel->move(30, 40);
        // Once moved by hand, its frame is stored; QTRY_COMPARE lets the event loop run until it
        // is. Later displays then keep that place and ignore where the click was.
        QTRY_COMPARE(c->selectionInfoFrame().topLeft(), QPointF(30, 40));
        c->hideSelectionInfoPanel();
        c->displaySelectionInfoPanelAt(QStringLiteral("three"), QPoint(600, 500));
        QCOMPARE(panel->pos(), QPoint(30, 40));
    }

    void displayOptions()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        c->addProject(project(QStringLiteral("Options"), day(2025, 3, 3), day(2025, 3, 28), {}));
        KPMainWindow *w = window(*c);
        // Each switch flips a setting and must flip what the view, the button or the preferences
        // show with it.
        const bool allTask = c->showAllTask();
        c->switchAllTask();
        QCOMPARE(c->projectView()->showAllTask(), !allTask);
        QCOMPARE(w->showAllTaskButton()->isChecked(), !allTask);

        const bool up = c->closedDaysUp();
        c->switchDisplayClosedDaysUp();
        QCOMPARE(c->projectView()->closedDaysUp(), !up);
        QCOMPARE(c->preferences().boolForKey(QStringLiteral("KPDisplayClosedDaysUp")), !up);

        const bool divider = c->displayDivider();
        c->switchDisplayDivider();
        // If the divider was shown, switching hides it and the handle is 1 pixel; otherwise it is
        // 7. The menu text then offers the opposite action.
        QCOMPARE(w->ganttSplitView()->handleWidth(), divider ? 1 : 7);
        QCOMPARE(w->menuItem(KPMenuTag::Divider)->text(),
                 divider ? QStringLiteral("Display divider") : QStringLiteral("Hide divider"));

        c->switchToView(View::GanttWithoutRessources);
        // The Gantt display option only applies in the view without resources, so it is tested
        // there.
        QVERIFY(!c->ganttDisplayOption());
        c->switchGanttDisplayOption();
        QVERIFY(c->projectView()->displayRessourcesDetails());
        QCOMPARE(w->menuItem(KPMenuTag::GanttDisplayOption)->text(),
                 QStringLiteral("Hide resources name"));

        const bool projectPane = c->projectPaneOpen();
        c->switchProjectPane();
        // The project pane's state is also written to the preferences.
        QCOMPARE(w->projectList()->isVisibleTo(w), !projectPane);
        QCOMPARE(c->preferences().boolForKey(QStringLiteral("KPProjectPaneOpen")), !projectPane);
    }

    void rowsFollowSubRows()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        KPRessourceList people;
        // A (1 to 10 March) and B (5 to 12 March) overlap, so Ann needs two 20-pixel sub-rows, 40
        // in all. C starts after A ends and fits beside it.
        KPProject *p = project(QStringLiteral("Rows"), day(2025, 3, 1), day(2025, 3, 31),
                               {QStringLiteral("Ann"), QStringLiteral("Bob")}, &people);
        // A 1-10, B 5-12, C 11-15 March: two sub-rows on Ann.
        p->addTaskToProject(
            task(QStringLiteral("A"), day(2025, 3, 1), day(2025, 3, 10), {people[0]}));
        p->addTaskToProject(
            task(QStringLiteral("B"), day(2025, 3, 5), day(2025, 3, 12), {people[0]}));
        p->addTaskToProject(
            task(QStringLiteral("C"), day(2025, 3, 11), day(2025, 3, 15), {people[0]}));
        p->projectHasBeenSaved();
        c->addProject(p);
        KPRowResizableOutlineView *outline = window(*c)->projectRessources();
        const int ann = outline->rowForRecord(people[0].get());
        const int bob = outline->rowForRecord(people[1].get());
        QCOMPARE(ann, 2);
        QCOMPARE(outline->heightOfRow(ann), 40.0f);
        QCOMPARE(outline->heightOfRow(bob), 20.0f);
        // Bob starts below the root (20), the group (20) and Ann (40), at 80. Position 79 still
        // falls in Ann's row.
        QCOMPARE(outline->rectOfRow(bob).top(), 20.0 * 2 + 40.0);
        QCOMPARE(c->projectRessourcesGetPositionOfRow(bob), 80.0f);
        QCOMPARE(c->projectRowForPosition(79.0f), ann);

        // Collapsing the group takes its rows away; expanding brings them
        // back with their heights.
        outline->collapse(outline->indexOfRow(1));
        // Collapsing the group leaves only the root and the group.
        QCOMPARE(outline->numberOfRows(), 2);
        outline->expand(outline->indexOfRow(1));
        QCOMPARE(outline->numberOfRows(), 4);
        QCOMPARE(outline->heightOfRow(ann), 40.0f);

        // The rows pane and the chart scroll together.
        c->mainWindow()->resize(900, 260);
        for (int i = 0; i < 30; ++i)
            people[1]->setName(people[1]->name()); // no change of rows
        KPGanttView *gantt = window(*c)->ganttView();
        QCoreApplication::processEvents();
        // Only when the chart can scroll: each pane's scroll bar must then move the other's, in
        // both directions.
        if (gantt->verticalScrollBar()->maximum() > 0) {
            gantt->verticalScrollBar()->setValue(gantt->verticalScrollBar()->maximum());
            QCOMPARE(outline->verticalScrollBar()->value(), gantt->verticalScrollBar()->value());
            outline->verticalScrollBar()->setValue(0);
            QCOMPARE(gantt->verticalScrollBar()->value(), 0);
        }
    }

    void outlineGrid()
    {
        // A standalone outline with no controller, to test its row grid by itself.
        KPRowResizableOutlineView outline;
        outline.resize(300, 400);
        KPProject *p = project(
            QStringLiteral("Grid"), day(2025, 3, 1), day(2025, 3, 31),
            {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        outline.setProject(p);
        outline.expandTopLevelAndChildren();
        // Six rows: the root, the group and four people.
        QCOMPARE(outline.numberOfRows(), 6);
        // Row 2 from 20 to 60: later rows move by 40, earlier ones stay.
        const QList<float> before = outline.rowOrigins();
        outline.setHeightOfRow(2, 60.0f);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(outline.rowOrigins().at(i), before.at(i) + (i > 2 ? 40.0f : 0.0f));
        // Never less than the default height; bad calls change nothing.
        outline.setHeightOfRow(3, 10.0f);
        // A height under the default is raised to 20.
        QCOMPARE(outline.heightOfRow(3), 20.0f);
        // A row past the end, a zero height and a negative height leave the grid as it was.
        outline.setHeightOfRow(9, 40.0f);
        outline.setHeightOfRow(4, 0.0f);
        outline.setHeightOfRow(4, -5.0f);
        QCOMPARE(outline.heightOfRow(4), 20.0f);
        // Hit tests.
        QCOMPARE(outline.rowAtPoint(QPointF(5, 0)), 0);
        // With row 2 running from 40 to 100, points at 41 and 99 fall in it and 100 starts row 3.
        // A point past every row gives -1.
        QCOMPARE(outline.rowAtPoint(QPointF(5, 41)), 2);
        QCOMPARE(outline.rowAtPoint(QPointF(5, 99)), 2);
        QCOMPARE(outline.rowAtPoint(QPointF(5, 100)), 3);
        QCOMPARE(outline.rowAtPoint(QPointF(5, 5000)), -1);
        // The band from 30 to 110 touches rows 1 to 3.
        QCOMPARE(outline.rowsInRect(QRectF(0, 30, 10, 80)), std::make_pair(1, 3));
        // One past the last row, the rectangle starts where the last row ends, at its origin plus
        // the default 20.
        QCOMPARE(outline.rectOfRow(6).top(), double(outline.rowOrigins().last() + 20.0f));
        // Collapsing and expanding rebuilds the grid: new rows at the default.
        outline.collapse(outline.indexOfRow(1));
        QCOMPARE(outline.numberOfRows(), 2);
        outline.expand(outline.indexOfRow(1));
        QCOMPARE(outline.numberOfRows(), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(outline.heightOfRow(i), 20.0f);
        // Without a project, there are no rows and every rectangle is empty.
        outline.setProject(nullptr);
        QCOMPARE(outline.numberOfRows(), 0);
        QCOMPARE(outline.rectOfRow(0), QRectF());
        // The test deletes the project itself, after detaching it from the outline.
        delete p;
    }

    void projectInfos()
    {
        KPRessourceList people;
        KPProject *p =
            project(QStringLiteral("Infos"), day(2025, 3, 1), day(2025, 3, 31),
                    {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, &people);
        p->addTaskToProject(
            task(QStringLiteral("T"), day(2025, 3, 3), day(2025, 3, 4), {people[0]}));
        p->addTaskToProject(
            task(QStringLiteral("U"), day(2025, 3, 5), day(2025, 3, 6), {people[1]}));
        p->addTaskToProject(
            task(QStringLiteral("M"), day(2025, 3, 7), {}, {people[1]}, KPTask::MilestoneType));
        KPProjectInfosView::Counts counts = KPProjectInfosView::countsFor(*p);
        QCOMPARE(counts.ressources, 3);
        // A works on T and B works on U and the milestone, which leaves C as the one free
        // resource.
        QCOMPARE(counts.freeRessources, 1);
        // The milestone counts as a milestone, not as a task.
        QCOMPARE(counts.tasks, 2);
        QCOMPARE(counts.milestones, 1);
        // A task on the nobody row counts neither as a resource nor as one used.
        KPTaskPtr nobodyTask =
            task(QStringLiteral("N"), day(2025, 3, 10), day(2025, 3, 11), {p->createNobody()});
        p->addTaskToProject(nobodyTask);
        counts = KPProjectInfosView::countsFor(*p);
        QCOMPARE(counts.ressources, 3);
        QCOMPARE(counts.freeRessources, 1);
        // A group's members count, the group does not, a record listed twice once.
        const KPRessourceRecordPtr team = KPRessourceRecord::createGroup(QStringLiteral("Team"));
        team->setChilds({KPRessourceRecord::createResource(QStringLiteral("D")), people[0]});
        p->ressources().rootChilds().append(team);
        // Four resources: A, B, C and D. A is listed again under the new group but counted once,
        // and the group itself is not counted.
        QCOMPARE(KPProjectInfosView::countsFor(*p).ressources, 4);

        // The name turns slanted at the first unsaved change.
        p->projectHasBeenSaved();
        KPProjectInfosView view;
        // The view is sized like the window's header.
        view.resize(220, KPMainWindow::kHeaderHeight);
        view.setProject(p);
        const QImage saved = view.grab().toImage();
        p->setComment(QStringLiteral("changed"));
        QVERIFY(p->mustBeSaved());
        // Comparing pictures taken before and after the change shows the drawing changed when the
        // project became modified.
        QVERIFY(view.grab().toImage() != saved);
        delete p;
    }

    void passwordProtectedProject()
    {
        Account account;
        account.skipFirstLaunch();
        auto c = account.started();
        KPProject *p = project(QStringLiteral("Secret"), day(2025, 3, 3), day(2025, 3, 28), {});
        p->setPassword(QStringLiteral("s3cret"));
        const QString path = account.dir.filePath(QStringLiteral("secret.kpp"));
        // The project is written with its password, then deleted, so opening must read it back
        // from the file.
        QVERIFY(KPProjectFile::write(*p, path));
        delete p;

        int wrong = 0;
        c->fileCommands()->wrongPasswordAlert = [&] { ++wrong; };
        c->fileCommands()->passwordPrompt = [](const QString &) {
            return std::optional<QString>(QStringLiteral("nope"));
        };
        // A wrong answer opens nothing and shows the wrong-password alert once.
        QVERIFY(!c->openFile(path));
        QCOMPARE(wrong, 1);
        c->fileCommands()->passwordPrompt = [](const QString &) {
            return std::optional<QString>();
        };
        // An empty answer means the prompt was cancelled: nothing opens, and no alert is shown.
        QVERIFY(!c->openFile(path));
        QCOMPARE(wrong, 1);
        // The prompt gets the project's name; answering the right password for "Secret" opens it.
        c->fileCommands()->passwordPrompt = [](const QString &name) {
            return name == u"Secret" ? std::optional<QString>(QStringLiteral("s3cret"))
                                     : std::optional<QString>();
        };
        QVERIFY(c->openFile(path));
        QCOMPARE(c->openedProject()->projectName(), QStringLiteral("Secret"));
    }
};

// Creates the application and runs each private slot as a test, in the order they are declared.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"

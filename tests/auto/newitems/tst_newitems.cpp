// The new-item sheets, deleting, and undo and redo, on a started controller
// with its main window (offscreen).

#include "app/calendars/kpdatefield.h"
#include "app/kpalertcommands.h"
#include "app/kpcontroller.h"
#include "app/kpeditcommands.h"
#include "app/kpfilecommands.h"
#include "app/kpmainwindow.h"
#include "app/kpmenutags.h"
#include "app/kpnewitemcommands.h"
#include "app/sheets/kpnewalertsheet.h"
#include "app/sheets/kpnewgroupsheet.h"
#include "app/sheets/kpnewmilestonesheet.h"
#include "app/sheets/kpnewprocesssheet.h"
#include "app/sheets/kpnewprojectsheet.h"
#include "app/sheets/kpnewtasksheet.h"
#include "app/sheets/kpressourcechecklist.h"
#include "eventqueue.h"
#include "gantt/kpressourcesoutline.h"
#include "gantt/kptaskmenus.h"
#include "model/kpproject.h"
#include "platform/preferences.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// The date format the fixture stores as the user default, so every date the tests type or compare
// is in this form, e.g. 3 June 2024 reads "2024-06-03".
const QString kFormat = QStringLiteral("%Y-%m-%d");

// Builds a calendar date with no time part, used for project and task bounds.
CalendarDate day(int y, int m, int d)
{
    return CalendarDate::fromParts(y, m, d);
}

// Formats with kFormat, so a date can be compared with the text of a sheet's date field.
QString text(const CalendarDate &date)
{
    return date.format(kFormat);
}

// Everything the project file keeps, in words, to compare states.
QString dump(const KPProject &project)
{
    // Emits one line per fact in a fixed order: the name and bounds, then each task, each link and
    // each alert, then the resource tree indented by depth. Two states compare equal through this
    // text only when all of these facts and their orders match, which is what the deletion and
    // undo checks rely on.
    QStringList lines{project.projectName(), text(project.projectBeginDate()),
                      text(project.projectEndDate())};
    // Each task line also lists its resource names in assignment order, so removing or swapping a
    // resource changes the dump even when the task's own fields are untouched.
    for (const KPTaskPtr &t : project.projectTasks()) {
        QStringList rows;
        for (const KPRessourceRecordPtr &r : t->taskRessources())
            rows.append(r->name());
        // The first arg call fills %1 to %3 at once, and each later arg call fills the lowest
        // placeholder still open, so the duration lands in %4 and the resource names in %7.
        lines.append(QStringLiteral("task %1 %2 %3 %4 type %5 locked %6 on %7")
                         .arg(t->taskName(), t->taskBeginDate().toIsoString(),
                              t->taskEndDate().toIsoString())
                         .arg(t->duration())
                         .arg(t->type())
                         .arg(t->isLocked())
                         .arg(rows.join(u',')));
    }
    for (const KPDependencyPtr &d : project.projectDependencies())
        lines.append(QStringLiteral("link %1 > %2")
                         .arg(d->dependencyPrecedingTask()->taskName(),
                              d->dependencyFollowingTask()->taskName()));
    for (const KPAlertPtr &a : project.projectAlerts())
        lines.append(
            QStringLiteral("alert %1 %2").arg(a->alertName(), a->alertStartHour().toIsoString()));
    // Held in a std::function so the lambda can call itself through the captured name. Each level
    // adds one leading space: Team at depth 0, then " Ann" and " Bob" at depth 1.
    std::function<void(const KPRessourceList &, int)> walk = [&](const KPRessourceList &list,
                                                                 int depth) {
        for (const KPRessourceRecordPtr &r : list) {
            lines.append(QString(depth, u' ') + r->name());
            // A null childs pointer marks a record with no child list. A group returns a list,
            // possibly empty, which is walked one level deeper.
            if (const KPRessourceList *childs = r->childs())
                walk(*childs, depth + 1);
        }
    };
    walk(project.ressources().ressourcesTree(), 0);
    return lines.join(u'\n');
}

// Gives each controller its own configuration, documents and resources folders under a temporary
// directory, so no test reads another test's files.
struct Account
{
    QTemporaryDir dir;
    KPEnvironment env;
    Account()
    {
        // These are only paths here; nothing in this struct creates the folders.
        env.configFolder = dir.filePath(QStringLiteral("config"));
        env.documentsFolder = dir.filePath(QStringLiteral("Documents"));
        env.resourcesFolder = dir.filePath(QStringLiteral("share"));
    }
};

} // namespace

// Every slot builds its own Fixture, so no controller, project or preference carries over from one
// test to the next.
class tst_NewItems : public QObject
{
    Q_OBJECT

private:
    // A started controller showing "Plan": 3 June to 30 August 2024, the
    // group "Team" holding "Ann" and "Bob", one task "Build" on Ann.
    struct Fixture
    {
        // Declared before c, so the controller is destroyed before its temporary folders are
        // removed, because members are destroyed in reverse order.
        Account account;
        std::unique_ptr<KPController> c;
        KPProject *project = nullptr;
        // Kept so the tests can select, delete or look for these exact records after the project
        // is handed to the controller.
        KPRessourceRecordPtr team, ann, bob;
        KPTaskPtr build;
        // Collects, in order, every message that the edit commands or a watched sheet would show
        // as an alert, so tests compare texts instead of meeting a blocking box.
        QStringList alerts;

        // Arguments come in the order end month, end day, begin month, begin day. The defaults
        // give 3 June to 30 August 2024, and monthlyFromThe31st passes 12, 31, 1, 1 for the whole
        // year.
        Fixture(int endMonth = 8, int endDay = 30, int beginMonth = 6, int beginDay = 3)
        {
            c = std::make_unique<KPController>(
                std::make_unique<Preferences>(account.dir.filePath("prefs.plist")), account.env);
            c->start();
            // Date fields then show and parse kFormat, which is what the tests type into them.
            c->preferences().setString(QStringLiteral("user default date format"), kFormat);
            // With confirmation off, deletions go through without calling confirmQuestion. The
            // deletions test turns it back on.
            c->preferences().setBool(QStringLiteral("confirm delete"), false);
            c->buildGlobalProject();
            project = new KPProject(QStringLiteral("Plan"));
            project->setBeginDate(day(2024, beginMonth, beginDay));
            project->setEndDate(day(2024, endMonth, endDay));
            KPRessourcesTree &tree = project->ressources();
            team = tree.createNewGroup2();
            team->setName(QStringLiteral("Team"));
            // Team goes in at index 0 of the root, then Ann at index 0 and Bob at index 1 of
            // Team's children, giving Team > Ann, Bob.
            KPRessourcesTree::insertNewElement(team, tree.rootChilds(), 0);
            ann = tree.createNewRessource();
            ann->setName(QStringLiteral("Ann"));
            KPRessourcesTree::insertNewElement(ann, *team->childs(), 0);
            bob = tree.createNewRessource();
            bob->setName(QStringLiteral("Bob"));
            KPRessourcesTree::insertNewElement(bob, *team->childs(), 1);
            build = KPTask::create(QStringLiteral("Build"));
            build->setBeginDate(day(2024, 6, 10), false);
            build->setEndDate(day(2024, 6, 12));
            // Set alongside the dates, 10 and 12 June being two days apart.
            build->setDuration(2);
            build->addRessource(ann, 0);
            project->addTaskToProject(build);
            c->addProject(project);
            // Installed after addProject and before any edit, so every alert raised by the edit
            // commands lands in alerts.
            c->editCommands()->alertMessage = [this](const QString &m) { alerts.append(m); };
            // Waits until snapshot work started by the setup has finished, so the later checks of
            // current() and of undo begin from a settled state.
            project->waitForSnapshots();
        }
        KPNewItemCommands *items() const { return c->newItemCommands(); }
        KPRowResizableOutlineView *outline() const
        {
            return c->kpMainWindow()->projectRessources();
        }
        // Returns the same sheet so it can be wrapped around the getter. Only sheets passed
        // through here report into alerts.
        template<typename Sheet> Sheet *watch(Sheet *sheet)
        {
            sheet->alertMessage = [this](const QString &m) { alerts.append(m); };
            return sheet;
        }
        // The project the controller currently shows. After creating a project or undoing, this
        // can be a different object from the fixture's project pointer.
        KPProject *shown() const { return c->openedProject(); }
        // Adding the bool counts each exact name match as 1.
        int tasksNamed(const QString &name) const
        {
            int n = 0;
            for (const KPTaskPtr &t : shown()->projectTasks())
                n += t->taskName() == name;
            return n;
        }
        // Reloads and expands before looking up the row, so records added since the last draw and
        // the members of groups have rows. selectRow then makes the record the outline selection
        // that the delete and new-group commands act on.
        void selectRecord(const KPRessourceRecordPtr &record)
        {
            outline()->reloadData();
            outline()->expandTopLevelAndChildren();
            outline()->selectRow(outline()->rowForRecord(record.get()));
        }
    };

private Q_SLOTS:
    void okFollowsName();
    void newProject();
    void alertRemovedAndShown();
    void taskChecks_data();
    void taskChecks();
    void monthlyFromThe31st();
    void processChecks_data();
    void processChecks();
    void milestoneOnTheBeginDay();
    void alertChecks_data();
    void alertChecks();
    void groupPlacedByName();
    void deletions_data();
    void deletions();
    void groupWithMembersKept();
    void nobodyRowNeverDeleted();
    void undoRedoRoundTrips_data();
    void undoRedoRoundTrips();
    void unreadableSnapshotChangesNothing();
    void undoWithEditorAndSelection();
    void taskAndLinkMenus();
};

void tst_NewItems::okFollowsName()
{
    Fixture f;
    f.items()->displayNewTaskWindow();
    f.items()->displayNewGroupWindow();
    const QList<KPItemSheet *> sheets{f.items()->taskSheet(), f.items()->processSheet(),
                                      f.items()->milestoneSheet(), f.items()->alertSheet(),
                                      f.items()->groupSheet()};
    // Each sheet starts with an empty name and OK disabled. One typed character enables OK, and
    // Backspace back to empty disables it again.
    for (KPItemSheet *sheet : sheets) {
        QVERIFY(!sheet->okButton()->isEnabled());
        QTest::keyClicks(sheet->nameField(), QStringLiteral("x"));
        QVERIFY(sheet->okButton()->isEnabled());
        QTest::keyClick(sheet->nameField(), Qt::Key_Backspace);
        QVERIFY(!sheet->okButton()->isEnabled());
    }
}

void tst_NewItems::newProject()
{
    Fixture f;
    // This is the controller's resource library, apart from any project. Carol is added at root
    // index 0, so she is the first top-level item in the new-project sheet's library outline.
    KPRessourcesTree &library = f.c->arrayForRessourcesManager();
    const KPRessourceRecordPtr carol = library.createNewRessource();
    carol->setName(QStringLiteral("Carol"));
    KPRessourcesTree::insertNewElement(carol, library.rootChilds(), 0);
    f.items()->displayNewProjectWindow();
    KPNewProjectSheet *sheet = f.watch(f.items()->projectSheet());
    QVERIFY(sheet->isVisible());
    const CalendarDate today = CalendarDate::now();
    // The begin field defaults to today's date, formatted the user's way.
    QCOMPARE(sheet->beginField()->text(), text(today));
    // Focus can be checked only when the sheet is the active window, and offscreen runs do not
    // ensure that.
    QVERIFY(sheet->nameField()->hasFocus() || !sheet->isActiveWindow());
    sheet->nameField()->setText(QStringLiteral("Office"));
    sheet->beginField()->setText(QStringLiteral("2024-07-02"));
    // An end on 1 July, before the 2 July begin, raises "dual date problem", and the sheet stays
    // open with its fields kept.
    sheet->endField()->setText(QStringLiteral("2024-07-01"));
    sheet->okButton()->click();
    QCOMPARE(f.alerts, QStringList{"dual date problem"});
    QVERIFY(sheet->isVisible());
    // A begin and end on the same day, 2 July, is accepted.
    sheet->endField()->setText(QStringLiteral("2024-07-02"));
    QTreeWidgetItem *item = sheet->libraryOutline()->topLevelItem(0);
    QVERIFY(item);
    // Ticking Carol's library row puts her into the new project.
    item->setCheckState(0, Qt::Checked);
    sheet->okButton()->click();
    // Still one alert, so the second OK raised none.
    QCOMPARE(f.alerts.size(), 1);
    KPProject *made = f.shown();
    QCOMPARE(made->projectName(), QStringLiteral("Office"));
    QCOMPARE(text(made->projectEndDate()), QStringLiteral("2024-07-02"));
    // The library record itself, not a copy.
    QVERIFY(made->ressources().rootChilds().contains(carol));
    // The controller's fusion() project holds the new project's resource root among its root
    // children.
    QVERIFY(f.c->fusion()->ressources().rootChilds().contains(made->ressources().root()));
}

void tst_NewItems::alertRemovedAndShown()
{
    Fixture f;
    // A 9:00 to 11:00 alert on 12 June, inside the fixture's project span.
    KPAlertPtr alert = KPAlert::create(CalendarDate::fromParts(2024, 6, 12, 9, 0, 0));
    alert->setEndHour(CalendarDate::fromParts(2024, 6, 12, 11, 0, 0));
    alert->setAlertName(QStringLiteral("Review"));
    f.shown()->addAlert(alert);
    KPAlertCommands *alerts = f.c->alertCommands();
    alerts->showAlertDetail(alert);
    QVERIFY(alerts->detailWindow()->isVisible());
    // Opening an alert's detail switches the chart to the day period.
    QCOMPARE(f.c->displayPeriod(), DisplayPeriod::Day);
    QVERIFY(alerts->detailWindow()->findChild<QLabel *>() != nullptr);
    // Removing the alert moves current() on by exactly one, the same single step one new-item edit
    // takes in taskChecks.
    const int slot = f.shown()->current();
    alerts->removeGraphicalAlert();
    QVERIFY(f.shown()->projectAlerts().isEmpty());
    QCOMPARE(f.shown()->current(), slot + 1);
    alerts->closeAlertDetails();
    QVERIFY(!alerts->detailWindow()->isVisible());
}

void tst_NewItems::taskChecks_data()
{
    // Type 0 takes a duration and type 1 an end date, since only type 1 enables the end field.
    // Going by the row names, repeat 1 is weekly and 2 is monthly, while repeat 0 makes one task.
    // Count is the count field's value, alert the single expected message or empty, and made the
    // number of tasks expected.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<int>("made");

    QTest::newRow("no name") << ""
                             << "2024-06-03" << 0 << "1"
                             << "" << 0 << 0 << "name problem" << 0;
    QTest::newRow("begin unreadable") << "T"
                                      << "June" << 0 << "1"
                                      << "" << 0 << 0 << "date problem" << 0;
    QTest::newRow("duration 0") << "T"
                                << "2024-06-03" << 0 << "0"
                                << "" << 0 << 0 << "duration problem" << 0;
    QTest::newRow("duration past the longest") << "T"
                                               << "2024-06-03" << 0 << "36502"
                                               << "" << 0 << 0 << "duration problem" << 0;
    // Weekly with a 6-day duration is refused, while the last row shows 3 days accepted.
    QTest::newRow("weekly 6") << "T"
                              << "2024-06-03" << 0 << "6"
                              << "" << 1 << 0 << "duration problem" << 0;
    // Monthly with count 2 refuses a 16-day duration, while 15 days is accepted in the next row
    // and makes exactly two tasks, so count caps the occurrences.
    QTest::newRow("monthly 16") << "T"
                                << "2024-06-03" << 0 << "16"
                                << "" << 2 << 2 << "duration problem" << 0;
    QTest::newRow("monthly 15") << "T"
                                << "2024-06-03" << 0 << "15"
                                << "" << 2 << 2 << "" << 2;
    QTest::newRow("end before begin") << "T"
                                      << "2024-06-10" << 1 << ""
                                      << "2024-06-07" << 0 << 0 << "date problem" << 0;
    QTest::newRow("end unreadable") << "T"
                                    << "2024-06-10" << 1 << ""
                                    << "soon" << 0 << 0 << "date problem" << 0;
    // 31 May is before the project's 3 June begin.
    QTest::newRow("before the project") << "T"
                                        << "2024-05-31" << 0 << "1"
                                        << "" << 0 << 0 << "date problem" << 0;
    // For a task, an end on the begin day is accepted. processChecks refuses the same case for a
    // process.
    QTest::newRow("end date, same day") << "T"
                                        << "2024-06-10" << 1 << ""
                                        << "2024-06-10" << 0 << 0 << "" << 1;
    // Up to the project's end on 30 August: 3 June + 7k, 13 of them.
    QTest::newRow("weekly 3, count 0") << "T"
                                       << "2024-06-03" << 0 << "3"
                                       << "" << 1 << 0 << "" << 13;
}

void tst_NewItems::taskChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, begin);
    QFETCH(int, type);
    QFETCH(QString, duration);
    QFETCH(QString, end);
    QFETCH(int, repeat);
    QFETCH(int, count);
    QFETCH(QString, alert);
    QFETCH(int, made);

    Fixture f;
    f.items()->displayNewTaskWindow();
    KPNewTaskSheet *sheet = f.watch(f.items()->taskSheet());
    QVERIFY(sheet->isVisible());
    // The begin field defaults to the project's begin, 3 June.
    QCOMPARE(sheet->beginField()->text(), QStringLiteral("2024-06-03"));
    QCOMPARE(sheet->styleMenu()->itemText(0), QStringLiteral("Default"));
    QCOMPARE(sheet->ressourcesList()->count(), 2); // Ann and Bob, not the group
    // Item 1 is Bob, the second of the two listed, and every task made is then checked to carry
    // him.
    sheet->ressourcesList()->item(1)->setCheckState(Qt::Checked);
    sheet->nameField()->setText(name);
    // Switching the choice first enables the right field before it is filled.
    sheet->changeChoice(type);
    QCOMPARE(sheet->endField()->isEnabled(), type == 1);
    sheet->beginField()->setText(begin);
    if (type == 0)
        sheet->durationField()->setText(duration);
    else
        sheet->endField()->setText(end);
    sheet->changeRepeat(repeat);
    sheet->countField()->setValue(count);
    // Taken just before accepting, so the checks below measure only this sheet's effect.
    const int slot = f.shown()->current();
    const int before = int(f.shown()->projectTasks().size());

    // As OK does (it is disabled while the name is empty).
    if (sheet->validate())
        sheet->accept();
    // A failing row raises exactly one alert, and a passing row none.
    QCOMPARE(f.alerts, alert.isEmpty() ? QStringList() : QStringList{alert});
    QCOMPARE(int(f.shown()->projectTasks().size()), before + made);
    if (made == 0) {
        // The sheet stays open with what was typed.
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->nameField()->text(), name);
        QCOMPARE(sheet->beginField()->text(), begin);
        return;
    }
    QVERIFY(!sheet->isVisible());
    // However many occurrences: one snapshot.
    QCOMPARE(f.shown()->current(), slot + 1);
    QCOMPARE(f.tasksNamed(name), made);
    // Starts invalid, so the first occurrence skips the 7-day spacing check.
    CalendarDate previous;
    for (const KPTaskPtr &t : f.shown()->projectTasks()) {
        if (t->taskName() != name)
            continue;
        QCOMPARE(t->taskRessources().value(0), f.bob);
        // Every occurrence, the repeated ones included, begins before the project's end.
        QVERIFY(t->taskBeginDate() < f.shown()->projectEndDate());
        if (repeat == 1 && previous.isValid())
            QCOMPARE(previous.daysTo(t->taskBeginDate()), qint64(7));
        previous = t->taskBeginDate();
    }
    // Closing emptied the fields.
    QVERIFY(sheet->nameField()->text().isEmpty());
}

void tst_NewItems::monthlyFromThe31st()
{
    // The project spans 1 January to 31 December 2024, so four monthly occurrences fit.
    Fixture f(12, 31, 1, 1);
    f.items()->displayNewTaskWindow();
    KPNewTaskSheet *sheet = f.watch(f.items()->taskSheet());
    sheet->nameField()->setText(QStringLiteral("Report"));
    sheet->beginField()->setText(QStringLiteral("2024-01-31"));
    sheet->changeRepeat(2);
    sheet->countField()->setValue(4);
    // No resource is ticked, so the tasks fall to the project's nobody record, as checked below.
    sheet->okButton()->click();
    QVERIFY(f.alerts.isEmpty());
    QStringList begins;
    for (const KPTaskPtr &t : f.shown()->projectTasks()) {
        if (t->taskName() == u"Report")
            begins.append(text(t->taskBeginDate()));
        if (t->taskName() == u"Report")
            QVERIFY(t->taskRessources().value(0) == f.shown()->nobody()); // none ticked
    }
    // Shorter months clamp to their last day: 29 February in leap year 2024 and 30 April. March
    // returns to the 31st, so each date comes from the start day and not from the previous
    // occurrence.
    QCOMPARE(begins, (QStringList{"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30"}));
}

void tst_NewItems::processChecks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("alert");
    // For a process an end on the 10 June begin day is refused, unlike for a task.
    QTest::newRow("same day") << 1 << "2024-06-10"
                              << "date problem";
    QTest::newRow("end unreadable") << 1 << "later"
                                    << "date problem";
    // Duration 0 gives "date problem" here, where the task sheet says "duration problem".
    QTest::newRow("duration 0") << 0 << "0"
                                << "date problem";
    QTest::newRow("duration past the longest") << 0 << "36502"
                                               << "duration problem";
    // The earliest end a process accepts in these rows is the day after its begin.
    QTest::newRow("next day") << 1 << "2024-06-11"
                              << "";
    QTest::newRow("duration 3") << 0 << "3"
                                << "";
}

void tst_NewItems::processChecks()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, alert);
    Fixture f;
    f.items()->displayNewProcessWindow();
    KPNewProcessSheet *sheet = f.watch(f.items()->processSheet());
    sheet->nameField()->setText(QStringLiteral("Flow"));
    sheet->beginField()->setText(QStringLiteral("2024-06-10"));
    // Type 0 takes a duration and type 1 an end date, as in the task sheet.
    sheet->switchNewProcessType(type);
    if (type == 0)
        sheet->durationField()->setText(value);
    else
        sheet->endField()->setText(value);
    sheet->okButton()->click();
    QCOMPARE(f.alerts, alert.isEmpty() ? QStringList() : QStringList{alert});
    QCOMPARE(f.tasksNamed(QStringLiteral("Flow")), alert.isEmpty() ? 1 : 0);
    if (!alert.isEmpty())
        return;
    // The new task is checked as the last in the list.
    const KPTaskPtr made = f.shown()->projectTasks().last();
    QCOMPARE(made->type(), KPTask::ProcessType);
    // A process gets no resource, not even the nobody record a milestone gets.
    QVERIFY(made->taskRessources().isEmpty());
    // Made from a duration, it still has its end.
    QVERIFY(made->taskEndDate().isValid());
    QVERIFY(made->taskEndDate() > made->taskBeginDate());
}

void tst_NewItems::milestoneOnTheBeginDay()
{
    Fixture f;
    f.items()->displayNewMilestoneWindow();
    KPNewMilestoneSheet *sheet = f.watch(f.items()->milestoneSheet());
    // The date defaults to the project's begin, 3 June, and 2 June, one day before, is refused.
    QCOMPARE(sheet->dateField()->text(), QStringLiteral("2024-06-03"));
    sheet->dateField()->setText(QStringLiteral("2024-06-02"));
    sheet->nameField()->setText(QStringLiteral("Go"));
    sheet->okButton()->click();
    QCOMPARE(f.alerts, QStringList{"date problem"});
    sheet->dateField()->setText(QStringLiteral("2024-06-03"));
    sheet->okButton()->click();
    QCOMPARE(f.alerts.size(), 1);
    const KPTaskPtr made = f.shown()->projectTasks().last();
    QCOMPARE(made->taskName(), QStringLiteral("Go"));
    QCOMPARE(made->type(), KPTask::MilestoneType);
    // Entered as 3 June, the milestone's stored end reads 2 June, one day earlier.
    QCOMPARE(text(made->taskEndDate()), QStringLiteral("2024-06-02"));
    QCOMPARE(made->taskRessources().value(0), f.shown()->nobody());
    QVERIFY(made->taskColor().has_value());
    // The milestone receives a colour whose red component is 1.0.
    QCOMPARE(made->taskColor()->red, 1.0);
}

void tst_NewItems::alertChecks_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("alert");
    // Reversed hours, an empty or unreadable hour, and a date outside 3 June to 30 August all give
    // "Date / hours".
    QTest::newRow("14:00 to 13:00") << "2024-06-05"
                                    << "14:00"
                                    << "13:00"
                                    << "Date / hours";
    QTest::newRow("no start") << "2024-06-05"
                              << ""
                              << "13:00"
                              << "Date / hours";
    QTest::newRow("hour unreadable") << "2024-06-05"
                                     << "noon"
                                     << "13:00"
                                     << "Date / hours";
    QTest::newRow("before the project") << "2024-06-01"
                                        << "09:00"
                                        << "11:00"
                                        << "Date / hours";
    QTest::newRow("after the project") << "2024-09-02"
                                       << "09:00"
                                       << "11:00"
                                       << "Date / hours";
    // Only an unreadable date gives the separate "date problem" message.
    QTest::newRow("date unreadable") << "Friday"
                                     << "09:00"
                                     << "11:00"
                                     << "date problem";
    QTest::newRow("accepted") << "2024-06-05"
                              << "09:00"
                              << "11:00"
                              << "";
}

void tst_NewItems::alertChecks()
{
    QFETCH(QString, date);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, alert);
    Fixture f;
    // An earlier and a later alert: the new one goes between them.
    for (int d : {4, 20}) {
        // Both alerts are at 10:00, and each is named after its day so the order shows in the
        // names.
        KPAlertPtr a = KPAlert::create(CalendarDate::fromParts(2024, 6, d, 10, 0, 0));
        a->setAlertName(QString::number(d));
        f.shown()->addAlert(a);
    }
    f.items()->displayNewAlertWindow();
    KPNewAlertSheet *sheet = f.watch(f.items()->alertSheet());
    // The start and end hours default to 09:00 and 11:00.
    QCOMPARE(sheet->startField()->text(), QStringLiteral("09:00"));
    QCOMPARE(sheet->endField()->text(), QStringLiteral("11:00"));
    sheet->nameField()->setText(QStringLiteral("Meet"));
    sheet->dateField()->setText(date);
    sheet->startField()->setText(start);
    sheet->endField()->setText(end);
    sheet->okButton()->click();
    QCOMPARE(f.alerts, alert.isEmpty() ? QStringList() : QStringList{alert});
    QStringList names;
    for (const KPAlertPtr &a : f.shown()->projectAlerts())
        names.append(a->alertName());
    // The accepted 5 June alert sits between those of 4 and 20 June, so alerts are kept in date
    // order, not in the order they were added.
    QCOMPARE(names, (alert.isEmpty() ? QStringList{"4", "Meet", "20"} : QStringList{"4", "20"}));
}

void tst_NewItems::groupPlacedByName()
{
    Fixture f;
    const QStringList names{"Zulu", "Alpha"};
    for (const QString &name : names) {
        // With nothing selected, the new group goes into the root.
        f.outline()->deselectAll();
        f.items()->displayNewGroupWindow();
        f.items()->groupSheet()->nameField()->setText(name);
        f.items()->groupSheet()->okButton()->click();
    }
    // Beside a selected resource: into its group, groups first.
    f.selectRecord(f.bob);
    f.items()->displayNewGroupWindow();
    f.items()->groupSheet()->nameField()->setText(QStringLiteral("Sub"));
    f.items()->groupSheet()->okButton()->click();
    QStringList root, team;
    for (const KPRessourceRecordPtr &r : f.shown()->ressources().rootChilds())
        root.append(r->name());
    for (const KPRessourceRecordPtr &r : *f.team->childs())
        team.append(r->name());
    // Root children are placed by name, so Alpha and Zulu fall on either side of Team. Only the
    // first three are checked.
    QCOMPARE(root.mid(0, 3), (QStringList{"Alpha", "Team", "Zulu"}));
    QCOMPARE(team, (QStringList{"Sub", "Ann", "Bob"}));
}

void tst_NewItems::deletions_data()
{
    // confirm is the preference, answer is what the question returns, and gone says whether the
    // items should disappear.
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("gone");
    QTest::newRow("no confirmation") << false << false << true;
    QTest::newRow("confirmed") << true << true << true;
    QTest::newRow("cancelled") << true << false << false;
}

void tst_NewItems::deletions()
{
    QFETCH(bool, confirm);
    QFETCH(bool, answer);
    QFETCH(bool, gone);
    Fixture f;
    f.c->preferences().setBool(QStringLiteral("confirm delete"), confirm);
    QStringList asked;
    // Replaces the question box, recording each question and answering with the row's value.
    f.c->editCommands()->confirmQuestion = [&](const QString &m) {
        asked.append(m);
        return answer;
    };
    const QString before = dump(*f.shown());
    // A selected task is what deleteSomething removes here.
    f.build->setSelected(true);
    f.c->editCommands()->deleteSomething();
    QCOMPARE(f.shown()->projectTasks().contains(f.build), !gone);
    // The task also leaves the controller's fusion() project.
    QCOMPARE(f.c->fusion()->projectTasks().contains(f.build), !gone);
    // A resource row.
    f.build->setSelected(false);
    f.selectRecord(f.bob);
    f.c->editCommands()->deleteSomething();
    const QStringList questions{"Confirm supress task ?", "Confirm supress ressource ?"};
    // With confirmation on, each deletion asks once, task then resource. With it off, nothing is
    // asked.
    QCOMPARE(asked, confirm ? questions : QStringList());
    if (!gone)
        QCOMPARE(dump(*f.shown()), before);
    else
        QVERIFY(!dump(*f.shown()).contains(u"Bob"));
}

void tst_NewItems::groupWithMembersKept()
{
    Fixture f;
    // Team still holds Ann and Bob, so removing it is refused with an alert.
    f.selectRecord(f.team);
    const QString before = dump(*f.shown());
    f.c->editCommands()->deleteProjectRessourcesItem();
    QCOMPARE(f.alerts, QStringList{" can't remove not emty group"});
    QCOMPARE(dump(*f.shown()), before);
}

void tst_NewItems::nobodyRowNeverDeleted()
{
    Fixture f;
    // The nobody record gets a row once a task is on it, which the Loose task provides.
    f.shown()->createNobody();
    const KPTaskPtr loose = KPTask::create(QStringLiteral("Loose"));
    loose->setBeginDate(day(2024, 6, 4), false);
    loose->setEndDate(day(2024, 6, 5));
    loose->addRessource(f.shown()->nobody(), 0);
    f.shown()->addTaskToProject(loose);
    f.selectRecord(f.shown()->nobody());
    QVERIFY(f.c->editCommands()->nobodyRowSelected());
    // With the nobody row selected, both delete menu items and the toolbar delete item are
    // disabled.
    QVERIFY(!f.c->validateMenuItem(KPMenuTag::DeleteRessource));
    QVERIFY(!f.c->validateMenuItem(KPMenuTag::Delete));
    QVERIFY(!f.c->validateToolbarItem(QStringLiteral("DeleteItem")));
    const QString before = dump(*f.shown());
    // Both delete paths are called directly, past the disabled menus, and neither changes the
    // project.
    f.c->editCommands()->deleteSomething();
    f.c->editCommands()->deleteProjectRessourcesItem();
    QCOMPARE(dump(*f.shown()), before);
}

void tst_NewItems::undoRedoRoundTrips_data()
{
    // Each index selects one branch of the switch in undoRedoRoundTrips.
    QTest::addColumn<int>("edit");
    QTest::newRow("task sheet") << 0;
    QTest::newRow("process sheet") << 1;
    QTest::newRow("milestone sheet") << 2;
    QTest::newRow("alert sheet") << 3;
    QTest::newRow("group sheet") << 4;
    QTest::newRow("delete task") << 5;
    QTest::newRow("delete resource") << 6;
    QTest::newRow("rename") << 7;
    QTest::newRow("lock") << 8;
}

void tst_NewItems::undoRedoRoundTrips()
{
    QFETCH(int, edit);
    Fixture f;
    // Starts from a saved state, so mustBeSaved after undo comes from the undo and not from the
    // setup.
    f.shown()->projectHasBeenSaved();
    const QString before = dump(*f.shown());
    KPNewItemCommands *items = f.items();
    switch (edit) {
    case 0:
        // Only the name and weekly repeat are set; the other fields keep their defaults.
        items->displayNewTaskWindow();
        items->taskSheet()->nameField()->setText(QStringLiteral("Weekly"));
        items->taskSheet()->changeRepeat(1);
        items->taskSheet()->okButton()->click();
        break;
    case 1:
        items->displayNewProcessWindow();
        items->processSheet()->nameField()->setText(QStringLiteral("Flow"));
        items->processSheet()->okButton()->click();
        break;
    case 2:
        items->displayNewMilestoneWindow();
        items->milestoneSheet()->nameField()->setText(QStringLiteral("Go"));
        items->milestoneSheet()->okButton()->click();
        break;
    case 3:
        items->displayNewAlertWindow();
        items->alertSheet()->nameField()->setText(QStringLiteral("Meet"));
        items->alertSheet()->okButton()->click();
        break;
    case 4:
        items->displayNewGroupWindow();
        items->groupSheet()->nameField()->setText(QStringLiteral("Crew"));
        items->groupSheet()->okButton()->click();
        break;
    case 5:
        f.build->setSelected(true);
        f.c->editCommands()->deleteSomething();
        break;
    case 6:
        f.selectRecord(f.bob);
        f.c->editCommands()->deleteSomething();
        break;
    case 7:
        // The rename goes through setName alone, while the lock below is followed by an explicit
        // projectHasBeenModified call.
        f.build->setName(QStringLiteral("Built"));
        break;
    case 8:
        f.build->setLocked(true);
        f.shown()->projectHasBeenModified();
        break;
    }
    // Snapshots must be written before the dump and the undo that reads them.
    f.shown()->waitForSnapshots();
    const QString after = dump(*f.shown());
    // Each edit must change the dump, or the round trip below would prove nothing.
    QVERIFY(after != before);
    QVERIFY(f.alerts.isEmpty());

    QVERIFY(f.c->validateMenuItem(KPMenuTag::Undo));
    f.c->editCommands()->undo();
    QCOMPARE(dump(*f.shown()), before);
    // Edits since the last save are not dropped silently.
    QVERIFY(f.shown()->mustBeSaved());
    // After undo the fusion() project has as many tasks as the shown one.
    QVERIFY(f.c->fusion()->projectTasks().size() == f.shown()->projectTasks().size());
    QVERIFY(f.c->validateMenuItem(KPMenuTag::Redo));
    f.c->editCommands()->redo();
    QCOMPARE(dump(*f.shown()), after);
    // Runs queued work before the fixture and its controller are destroyed.
    drainEventQueue();
}

void tst_NewItems::unreadableSnapshotChangesNothing()
{
    Fixture f;
    // A password-protected project, to check that undo still reads its own snapshots.
    f.shown()->setPassword(QStringLiteral("secret"));
    f.build->setName(QStringLiteral("Built"));
    f.shown()->waitForSnapshots();
    // Undo asks no password: the project is the user's own.
    f.c->fileCommands()->passwordPrompt = [](const QString &) -> std::optional<QString> {
        qFatal("password asked");
        return std::nullopt;
    };
    KPProject *edited = f.shown();
    const QString before = dump(*edited);
    // Returns the path of the snapshot that undo would load, present after the rename.
    const std::optional<QString> previous = edited->allowUndo();
    QVERIFY(previous);
    f.c->editCommands()->undo();
    // Undo brings back the name "Build", and redo then returns the renamed state.
    QCOMPARE(f.tasksNamed(QStringLiteral("Build")), 1);
    f.c->editCommands()->redo();
    QCOMPARE(dump(*f.shown()), before);

    // Cut the snapshot a step back in half: nothing changes, the user is told.
    const std::optional<QString> path = f.shown()->allowUndo();
    QVERIFY(path);
    QFile file(*path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Halving the file's size leaves a snapshot that cannot be read.
    QVERIFY(file.resize(file.size() / 2));
    file.close();
    KPProject *shown = f.shown();
    f.c->editCommands()->undo();
    // The shown project is the same object after the failed undo, so it was not replaced.
    QCOMPARE(f.shown(), shown);
    QCOMPARE(dump(*shown), before);
    QCOMPARE(f.alerts, QStringList{"The previous state could not be read."});
}

void tst_NewItems::undoWithEditorAndSelection()
{
    Fixture f;
    f.build->setName(QStringLiteral("Built"));
    f.shown()->waitForSnapshots();
    f.build->setSelected(true);
    // The weak pointer observes the task without keeping it alive, and the reset drops the
    // fixture's own strong reference.
    std::weak_ptr<KPTask> old = f.build;
    f.build.reset();
    f.c->editCommands()->undo();
    // Runs the pending deleteLater deletions, so windows released during undo let go of the old
    // tasks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainEventQueue();
    // The old project and its tasks are gone; the chart holds none of them.
    QVERIFY(old.expired());
    QCOMPARE(f.tasksNamed(QStringLiteral("Build")), 1);
}

void tst_NewItems::taskAndLinkMenus()
{
    Fixture f;
    // Each menu is deleted after reading, and a separator is recorded as "-".
    auto titles = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        delete menu;
        return out;
    };
    KPTaskMenus::TaskActions actions;
    actions.showInspector = [] {};
    // Setting removeFromRessource adds "Remove from this resource", and clearing it to nullptr
    // drops that entry.
    actions.removeFromRessource = [] {};
    QCOMPARE(titles(KPTaskMenus::taskMenu(f.build, {}, {}, nullptr, actions)),
             (QStringList{"Show inspector", "Rename", "Locked", "Remove from this resource", "-",
                          "Delete"}));
    actions.removeFromRessource = nullptr;
    QCOMPARE(titles(KPTaskMenus::taskMenu(f.build, {}, {}, nullptr, actions)),
             (QStringList{"Show inspector", "Rename", "Locked", "-", "Delete"}));
    // The link menu shows "Delete link", a separator, "Default", then each style's "Name" value.
    const QVariantList styles{QVariantMap{{"id", 3}, {"Name", "Red"}}};
    QCOMPARE(titles(KPTaskMenus::linkMenu(nullptr, styles, {})),
             (QStringList{"Delete link", "-", "Default", "Red"}));
}

// Creates the application object and runs every private slot above in order.
QTEST_MAIN(tst_NewItems)
#include "tst_newitems.moc"

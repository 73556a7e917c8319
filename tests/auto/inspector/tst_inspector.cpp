/*
 * Exercises the inspector pane with Qt Test. Each test builds a fresh Fixture: preferences in a
 * temporary folder, a calendar, a dependency scheduler, and a 2024 project holding a team, three
 * tasks of different types and an alert, all bound to one inspector. A test selects a task or a
 * resource row and refreshes, which makes the inspector pick a page. It then types into child
 * widgets found by object name and calls that page's validate method. It checks the model, the
 * messages caught by the context's alert callback, and how many projectModified signals were
 * emitted. Table-driven tests pair a PageDriver, which shows and validates a page, with rows of
 * refused edits; the last test drives a whole controller over a temporary home.
 */
#include "app/calendars/kpdatefield.h"
#include "app/contacts/kpcontactbox.h"
#include "app/inspector/kpalertpage.h"
#include "app/inspector/kpinspector.h"
#include "app/inspector/kpmilestonepage.h"
#include "app/inspector/kpprocesspage.h"
#include "app/inspector/kpprojectpage.h"
#include "app/inspector/kpressourceinfosview.h"
#include "app/inspector/kpressourcepage.h"
#include "app/inspector/kptaskpage.h"
#include "app/kpbrushheaderview.h"
#include "app/kpcontroller.h"
#include "app/kpmainwindow.h"
#include "app/kpsampleproject.h"
#include "gantt/kpganttinteraction.h"
#include "gantt/kpganttview.h"
#include "gantt/kpgeneratedicons.h"
#include "gantt/kpressourcesoutline.h"
#include "model/kpproject.h"
#include "model/kpressourceticks.h"
#include "platform/kpcontacts.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpdependencyscheduler.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

using Page = KPInspector::Page;

namespace {

// 2024: 1 January is a Monday.
CalendarDate day(int month, int d)
{
    // Fixes the year, so day(1, 8) is Monday 8 January 2024 and day(2, 5) is 5 February 2024.
    return CalendarDate::fromParts(2024, month, d);
}

// A project of 2024 with a group "Team" (Alice, Bob), a task "Build" on
// Alice, a process, a milestone and an alert, shown in an inspector whose
// alerts are caught. Weekdays work; dates read "%d/%m/%Y".
struct Fixture
{
    // Order matters here: the calendar takes the preferences pointer, the scheduler takes the
    // calendar pointer, and tasks, resources and the alert need the project to exist first.
    Fixture()
    {
        // The preferences file lives inside the fixture's temporary folder. Because dir is
        // declared before prefs, the folder exists before the file is opened and is removed only
        // after every other member is gone.
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.plist")));
        // Seven day flags; the two zeros are the non-working days, which is what makes an end date
        // skip weekends.
        prefs->setObject(QStringLiteral("active days"), QVariantList{0, 1, 1, 1, 1, 1, 0});
        // An empty holiday list, so only the weekly pattern removes days when end dates are
        // computed.
        prefs->setDateArray(QStringLiteral("USA no working days list"), {});
        // Every date string typed in these tests, such as "08/01/2024", is read in this
        // day/month/year form.
        prefs->setString(QStringLiteral("user default date format"), QStringLiteral("%d/%m/%Y"));
        calendar = std::make_unique<KPCalendar>(prefs.get(), day(3, 1));
        KPProjectServices services;
        // The scheduler keeps a raw calendar pointer. calendar is declared before project, so it
        // is destroyed after the project that uses the scheduler.
        services.scheduler = std::make_shared<KPDependencyScheduler>(calendar.get());
        project = std::make_unique<KPProject>(QStringLiteral("Plan"), services);
        // The project spans the whole of 2024; the refused rows "before the project" and "after
        // the project" type dates just outside this range.
        project->setBeginDate(day(1, 1));
        project->setEndDate(day(12, 31));
        team = KPRessourceRecord::createGroup(QStringLiteral("Team"));
        alice = KPRessourceRecord::createResource(QStringLiteral("Alice"));
        bob = KPRessourceRecord::createResource(QStringLiteral("Bob"));
        *team->childs() = {alice, bob};
        project->ressources().rootChilds().append(team);

        // Build starts on Monday 8 January with duration 4; the calendar counts 4 working days on,
        // so it ends Friday 12 January at 23:59.
        build = addTask(QStringLiteral("Build"), KPTask::TaskType, day(1, 8), 4);
        build->addRessource(alice, 0);
        // Run is a process from Monday 15 January with duration 2, so it ends Wednesday 17
        // January; its duration field later shows "3".
        run = addTask(QStringLiteral("Run"), KPTask::ProcessType, day(1, 15), 2);
        ship = addTask(QStringLiteral("Ship"), KPTask::MilestoneType, day(2, 5), 0);
        // Overrides the computed end so the milestone ends at 23:59 on the day before its begin
        // date, the shape milestoneKeepsEndingTheDayBefore expects to keep.
        ship->storeEndDate(day(2, 4).withTime(23, 59, 0));
        // The alert sits on Monday 4 March 2024 from 9:00 to 11:00; the alert list shows that
        // start hour as "09:00".
        meeting = KPAlert::create(day(3, 4).withTime(9, 0, 0));
        meeting->setEndHour(day(3, 4).withTime(11, 0, 0));
        meeting->setAlertName(QStringLiteral("Meeting"));
        project->addAlert(meeting);

        KPInspectorContext context;
        context.prefs = prefs.get();
        context.calendar = calendar.get();
        context.library = &library;
        // Messages are appended to alerts instead of being shown to the user, so a test can
        // compare the exact list of texts a validate produced.
        context.alert = [this](const QString &message) { alerts.append(message); };
        inspector = std::make_unique<KPInspector>(context);
        inspector->setProject(project.get());
        // The spy is created last, so changes made while building the fixture are not counted by
        // snapshots().
        modified = std::make_unique<QSignalSpy>(project.get(), &KPProject::projectModified);
    }

    // Stores begin, duration and a calendar-computed end at 23:59, then replaces the project's
    // task list with a copy that has the new task appended.
    KPTaskPtr addTask(const QString &name, int type, const CalendarDate &begin, int duration)
    {
        KPTaskPtr task = KPTask::create(name);
        task->setType(type);
        task->storeBeginDate(begin);
        task->setDuration(duration);
        task->storeEndDate(calendar->endDateWithBeginDate(begin, duration).withTime(23, 59, 0));
        project->setProjectTasks(project->projectTasks() + KPTaskList{task});
        return task;
    }

    // Leaves at most this one task selected; a null task leaves nothing selected, which the
    // inspector shows as the project page.
    void select(const KPTaskPtr &task)
    {
        project->deselectAll();
        if (task)
            task->setSelected(true);
        // Clears any row picked earlier by selectRow, so the refresh sees only the task selection.
        inspector->setSelectedRow(nullptr);
        inspector->refreshItemController();
    }
    // Deselects every task first, so that only the given resource row is left selected for the
    // refresh.
    void selectRow(const KPRessourceRecordPtr &record)
    {
        project->deselectAll();
        inspector->setSelectedRow(record);
        inspector->refreshItemController();
    }

    // Looks the widget up by object name among the inspector's descendants. A missing or renamed
    // widget stops the run with its name, instead of letting a test dereference null.
    template<typename T> T *field(const char *name) const
    {
        T *found = inspector->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no field %s", name);
        return found;
    }
    // The date-field lookup comes first so a KPDateField gets its own setText. Any other name must
    // be a QLineEdit, or field() stops the run.
    void setText(const char *name, const QString &text) const
    {
        if (auto *date = inspector->findChild<KPDateField *>(QString::fromLatin1(name)))
            date->setText(text);
        else
            field<QLineEdit>(name)->setText(text);
    }
    // The task page's checkable list of resources that can be put on the task.
    QListWidget *taskRessources() const { return field<QListWidget>("KPItaskAvailableRessources"); }
    // Counts projectModified emissions since the spy was made or last cleared; each test treats
    // one emission as one undo snapshot.
    int snapshots() const { return int(modified->count()); }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<KPCalendar> calendar;
    std::unique_ptr<KPProject> project;
    // An empty resource library, passed to the inspector by address; libraryTicks fills it after
    // the inspector exists.
    KPRessourcesTree library;
    KPRessourceRecordPtr team, alice, bob;
    KPTaskPtr build, run, ship;
    KPAlertPtr meeting;
    QStringList alerts;
    // The inspector is declared after everything its context points to, so it is destroyed before
    // them; the spy, declared last, goes first of all.
    std::unique_ptr<KPInspector> inspector;
    std::unique_ptr<QSignalSpy> modified;
};

// Brings a page up and writes it back.
struct PageDriver
{
    Page page;
    std::function<void(Fixture &)> show;
    std::function<bool(Fixture &)> validate;
};

// Linear search over a table built once. Page::Empty has no entry, so asking for it stops the run.
const PageDriver &driver(Page page)
{
    // The lambdas capture nothing and take the fixture as an argument, so one static table serves
    // every Fixture instance.
    static const QList<PageDriver> drivers{
        {Page::Task, [](Fixture &f) { f.select(f.build); },
         [](Fixture &f) { return f.inspector->taskPage()->validateTask(); }},
        {Page::Process, [](Fixture &f) { f.select(f.run); },
         [](Fixture &f) { return f.inspector->processPage()->validateProcess(); }},
        {Page::Milestone, [](Fixture &f) { f.select(f.ship); },
         [](Fixture &f) { return f.inspector->milestonePage()->validateMilestone(); }},
        {Page::Project, [](Fixture &f) { f.select(nullptr); },
         [](Fixture &f) { return f.inspector->projectPage()->validateProject(); }},
        {Page::Ressource, [](Fixture &f) { f.selectRow(f.alice); },
         [](Fixture &f) { return f.inspector->ressourcePage()->validateRessource(); }},
        {Page::Alert, [](Fixture &f) { f.inspector->loadAlert(f.meeting); },
         [](Fixture &f) { return f.inspector->alertPage()->validateAlert(); }},
    };
    for (const PageDriver &d : drivers) {
        if (d.page == page)
            return d;
    }
    qFatal("no driver");
}

// name becomes the data row's tag, edit spoils one or two fields, and message is the exact single
// alert text the page must raise.
struct RefusedEdit
{
    const char *name;
    Page page;
    std::function<void(Fixture &)> edit;
    const char *message;
};

// Each row changes one thing from a valid state. For example, 31/02/2024 is no date, 31/12/2023 is
// one day before the project begins, 04/13/2024 has month 13, and 02/01/2025 is 2 January 2025,
// after the project's end.
const QList<RefusedEdit> &refusedEdits()
{
    static const QList<RefusedEdit> rows{
        {"task empty name", Page::Task, [](Fixture &f) { f.setText("KPItaskName", {}); },
         "name problem"},
        {"task begin not a date", Page::Task,
         [](Fixture &f) { f.setText("KPItaskBeginDate", QStringLiteral("31/02/2024")); },
         "date problem"},
        {"task duration 0", Page::Task,
         [](Fixture &f) { f.setText("KPItaskDuration", QStringLiteral("0")); }, "duration problem"},
        {"task duration past 36501", Page::Task,
         [](Fixture &f) { f.setText("KPItaskDuration", QStringLiteral("36502")); },
         "duration problem"},
        {"task duration not a number", Page::Task,
         [](Fixture &f) { f.setText("KPItaskDuration", QStringLiteral("five")); },
         "duration problem"},
        {"task without resources", Page::Task,
         [](Fixture &f) {
             // Unticks every row of the task's resource list; Build has only Alice ticked, so this
             // leaves it with no resource.
             for (int i = 0; i < f.taskRessources()->count(); ++i)
                 f.taskRessources()->item(i)->setCheckState(Qt::Unchecked);
         },
         "Resources problem"},
        {"task before the project", Page::Task,
         [](Fixture &f) { f.setText("KPItaskBeginDate", QStringLiteral("31/12/2023")); },
         "date problem"},
        {"process empty name", Page::Process, [](Fixture &f) { f.setText("KPIProcessName", {}); },
         "name problem"},
        {"process begin not a date", Page::Process,
         [](Fixture &f) { f.setText("KPIProcessBeginDate", QStringLiteral("soon")); },
         "date problem"},
        {"process duration negative", Page::Process,
         [](Fixture &f) { f.setText("KPIProcessDuration", QStringLiteral("-3")); },
         "duration problem"},
        {"process before the project", Page::Process,
         [](Fixture &f) { f.setText("KPIProcessBeginDate", QStringLiteral("01/06/2023")); },
         "date problem"},
        {"milestone empty name", Page::Milestone,
         [](Fixture &f) { f.setText("milestoneInspectorName", {}); }, "name problem"},
        {"milestone date not a date", Page::Milestone,
         [](Fixture &f) { f.setText("milestoneInspectorDate", QStringLiteral("2024")); },
         "date problem"},
        {"project empty name", Page::Project, [](Fixture &f) { f.setText("KPIprojectName", {}); },
         "Name"},
        {"project end before begin", Page::Project,
         [](Fixture &f) { f.setText("KPIprojectEndDate", QStringLiteral("31/12/2023")); },
         "dual date problem"},
        {"project begin not a date", Page::Project,
         [](Fixture &f) { f.setText("KPIprojectBeginDate", QStringLiteral("x")); },
         "dual date problem"},
        {"resource empty name", Page::Ressource,
         [](Fixture &f) { f.setText("KPIRessourceName", {}); }, "Name"},
        {"resource renamed as another", Page::Ressource,
         [](Fixture &f) { f.setText("KPIRessourceName", QStringLiteral("Bob")); }, "Name"},
        {"alert empty name", Page::Alert, [](Fixture &f) { f.setText("KPIalertName", {}); },
         "name problem"},
        {"alert date not a date", Page::Alert,
         [](Fixture &f) { f.setText("KPIalertDate", QStringLiteral("04/13/2024")); },
         "date problem"},
        {"alert without start", Page::Alert, [](Fixture &f) { f.setText("KPIalertStartHour", {}); },
         "Date / hours"},
        {"alert ends before it starts", Page::Alert,
         [](Fixture &f) {
             // The start is set first and the end an hour earlier, so the refusal comes from the
             // order of the hours rather than a missing value.
             f.setText("KPIalertStartHour", QStringLiteral("14:00"));
             f.setText("KPIalertEndHour", QStringLiteral("13:00"));
         },
         "Date / hours"},
        {"alert after the project", Page::Alert,
         [](Fixture &f) { f.setText("KPIalertDate", QStringLiteral("02/01/2025")); },
         "Date / hours"},
        {"alert hour not an hour", Page::Alert,
         [](Fixture &f) { f.setText("KPIalertEndHour", QStringLiteral("late")); }, "Date / hours"},
    };
    // Returns the same static list on every call, so an index taken in the _data function still
    // points at the same row in the test.
    return rows;
}

// Unlike Fixture::field, this answers false for a widget that is missing instead of stopping the
// run, since the controller test has no Fixture.
bool fieldEnabled(const KPInspector *inspector, const char *name)
{
    const auto *field = inspector->findChild<QWidget *>(QString::fromLatin1(name));
    return field && field->isEnabled();
}

} // namespace

class tst_Inspector : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, that is for the whole run, so the HOME set in initTestCase
    // stays valid for every test.
    QTemporaryDir m_home;

private Q_SLOTS:
    // The controller's start reads and writes below the home folder.
    void initTestCase()
    {
        // Points HOME and the XDG config folder into the temporary directory before any test
        // function runs.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    }
    void refusedEditShowsItsAlertAndChangesNothing_data();
    void refusedEditShowsItsAlertAndChangesNothing();
    void validateWritesOneSnapshot_data();
    void validateWritesOneSnapshot();
    void selectionChoosesThePage_data();
    void selectionChoosesThePage();
    void globalProjectDisablesEveryField();
    void taskDurationSetsTheEnd();
    void untickingEveryResourceRestoresTheTicks();
    void secondResourceTakesTaskOffNobody();
    void renameToNobodyKeepsNameStoresCost();
    void milestoneKeepsEndingTheDayBefore();
    void taskStyleMenu_data();
    void taskStyleMenu();
    void libraryTicks();
    void passwordBox();
    void commentStoredWhenEditingEnds();
    void refreshLeavesTypedTextAlone();
    void ressourceShowsItsContact();
    void iconChosenIsStored();
    void alertsListAndProjectSwitch();
    void cancelRefillsFromTheModel();
    void controllerRoutesEverySelection();
};

// A row carries only an index into refusedEdits(); the test fetches the row again from the static
// table by that index.
void tst_Inspector::refusedEditShowsItsAlertAndChangesNothing_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < refusedEdits().size(); ++i)
        QTest::newRow(refusedEdits().at(i).name) << i;
}

// A refused validate must return false, raise exactly the row's message, emit no projectModified,
// and leave the task, resource, project end and alert as they were.
void tst_Inspector::refusedEditShowsItsAlertAndChangesNothing()
{
    QFETCH(int, row);
    const RefusedEdit &edit = refusedEdits().at(row);
    Fixture f;
    const PageDriver &d = driver(edit.page);
    d.show(f);
    // Confirms the driver really brought up the row's page, so a false validate cannot come from a
    // different page.
    QCOMPARE(f.inspector->currentPage(), edit.page);
    // Revisions and values are captured before the edit so any write during the refused validate
    // shows up as a difference.
    const quint64 buildRevision = f.build->revision();
    const QString aliceName = f.alice->name();
    const CalendarDate projectEnd = f.project->projectEndDate();
    const quint64 alertRevision = f.meeting->revision();
    edit.edit(f);
    QVERIFY(!d.validate(f));
    QCOMPARE(f.alerts, QStringList{QString::fromLatin1(edit.message)});
    QCOMPARE(f.snapshots(), 0);
    QCOMPARE(f.build->revision(), buildRevision);
    QCOMPARE(f.alice->name(), aliceName);
    QCOMPARE(f.project->projectEndDate(), projectEnd);
    QCOMPARE(f.meeting->revision(), alertRevision);
}

void tst_Inspector::validateWritesOneSnapshot_data()
{
    QTest::addColumn<Page>("page");
    QTest::newRow("task") << Page::Task;
    QTest::newRow("process") << Page::Process;
    QTest::newRow("milestone") << Page::Milestone;
    QTest::newRow("project") << Page::Project;
    QTest::newRow("resource") << Page::Ressource;
    QTest::newRow("alert") << Page::Alert;
}

// Validating a page whose fields were just filled from the model must pass with no alert and
// produce exactly one modification.
void tst_Inspector::validateWritesOneSnapshot()
{
    QFETCH(Page, page);
    Fixture f;
    const PageDriver &d = driver(page);
    d.show(f);
    // current() is the index of the project's snapshot slot before validating.
    const int slot = f.project->current();
    QVERIFY(d.validate(f));
    QVERIFY2(f.alerts.isEmpty(), qPrintable(f.alerts.join(u',')));
    // Every setter of the validate marks the project: one step all the same.
    QCOMPARE(f.snapshots(), 1);
    // The slot index moves on by one and wraps at kSnapshotSlots, so from the last slot it comes
    // back to 0.
    QCOMPARE(f.project->current(), (slot + 1) % KPProject::kSnapshotSlots);
    QCOMPARE(f.inspector->currentPage(), page);
}

void tst_Inspector::selectionChoosesThePage_data()
{
    // selection is a code read by the switch in the test below; title is the text the inspector
    // must report for the chosen page.
    QTest::addColumn<int>("selection");
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("nothing") << 0 << Page::Project << "Project Inspector";
    QTest::newRow("task") << 1 << Page::Task << "Task Inspector";
    QTest::newRow("process") << 2 << Page::Process << "Process Inspector";
    QTest::newRow("milestone") << 3 << Page::Milestone << "Milestone Inspector";
    // Two tasks, a link, a group row and a Nobody row have no page of their own, so all four show
    // the empty page titled "Description".
    QTest::newRow("two tasks") << 4 << Page::Empty << "Description";
    QTest::newRow("link") << 5 << Page::Empty << "Description";
    QTest::newRow("resource row") << 6 << Page::Ressource << "Resource Inspector";
    QTest::newRow("group row") << 7 << Page::Empty << "Description";
    QTest::newRow("nobody row") << 8 << Page::Empty << "Description";
    QTest::newRow("alert") << 9 << Page::Alert << "Daily Event Inspector";
}

void tst_Inspector::selectionChoosesThePage()
{
    QFETCH(int, selection);
    QFETCH(Page, page);
    QFETCH(QString, title);
    Fixture f;
    // Start elsewhere, so the title has to change.
    f.select(selection == 1 ? f.run : f.build);
    // The spy starts after the initial selection, so it records only title changes caused by the
    // selection under test.
    QSignalSpy titles(f.inspector.get(), &KPInspector::titleChanged);
    switch (selection) {
    case 0:
        f.select(nullptr);
        break;
    case 1:
        f.select(f.build);
        break;
    case 2:
        f.select(f.run);
        break;
    case 3:
        f.select(f.ship);
        break;
    case 4:
        // Build is still selected from the start above, so selecting Run as well makes two
        // selected tasks.
        f.run->setSelected(true);
        f.inspector->refreshItemController();
        break;
    case 5: {
        // A dependency from Build to Run, both ends on Alice; after deselecting the tasks, only
        // the link is selected.
        KPDependencyPtr link = KPDependency::create(f.build, f.run, f.alice, f.alice);
        f.project->addDependencyToProject(link);
        f.project->deselectAll();
        link->setSelected(true);
        f.inspector->refreshItemController();
        break;
    }
    case 6:
        f.selectRow(f.bob);
        break;
    case 7:
        f.selectRow(f.team);
        break;
    case 8:
        // createNobody returns the record that is then selected as a row.
        f.selectRow(f.project->createNobody());
        break;
    case 9:
        // Selecting nothing first shows the project page with its alert list; selecting the list's
        // first item then switches to the alert page.
        f.select(nullptr);
        f.field<QTreeWidget>("alerts")->topLevelItem(0)->setSelected(true);
        break;
    }
    QCOMPARE(f.inspector->currentPage(), page);
    QCOMPARE(f.inspector->title(), title);
    // The starting selection gave the Process page for code 1 and the Task page otherwise. Only
    // when the expected page differs from that must a titleChanged signal have come, carrying the
    // new title as its first argument.
    if (page != (selection == 1 ? Page::Process : Page::Task)) {
        QVERIFY(!titles.isEmpty());
        QCOMPARE(titles.last().at(0).toString(), title);
    }

    // Several tasks in the view without resources: the first is shown.
    if (selection == 4) {
        // Build and Run are both still selected here.
        f.inspector->setTasksOnly(true);
        f.inspector->refreshItemController();
        QCOMPARE(f.inspector->currentPage(), Page::Task);
    }
}

void tst_Inspector::globalProjectDisablesEveryField()
{
    Fixture f;
    // With an ordinary project the background is mid grey.
    QCOMPARE(f.inspector->backgroundColor(), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    f.project->setColor(KPColor{1.0, 0.5, 0.0, 1.0});
    // The second argument makes the inspector treat the project as the global one: its colour
    // becomes the background, and fields stay disabled even after a task is selected.
    f.inspector->setProject(f.project.get(), true);
    QCOMPARE(f.inspector->backgroundColor(), QColor::fromRgbF(1.0f, 0.5f, 0.0f));
    QVERIFY(!f.field<QLineEdit>("KPIprojectName")->isEnabled());
    f.select(f.build);
    QVERIFY(!f.field<QLineEdit>("KPItaskName")->isEnabled());
    QVERIFY(!f.field<QPlainTextEdit>("KPItaskNotes")->isEnabled());

    // With no project the page is empty and the background goes back to grey.
    f.inspector->setProject(nullptr);
    QCOMPARE(f.inspector->currentPage(), Page::Empty);
    QCOMPARE(f.inspector->backgroundColor(), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
}

void tst_Inspector::taskDurationSetsTheEnd()
{
    Fixture f;
    f.select(f.build);
    // Build's stored duration is 4 but the field shows "5", one more than the stored value.
    QCOMPARE(f.field<QLineEdit>("KPItaskDuration")->text(), QStringLiteral("5"));
    // A longer task pushes its successor through the date rules.
    QVERIFY(
        f.project->addDependencyToProject(KPDependency::create(f.build, f.run, f.alice, f.alice)));
    // The field value 10 is stored as 9, so the end moves 9 working days on from Monday 8 January:
    // 9 to 12, then 15 to 19, ending Friday 19 January.
    f.setText("KPItaskDuration", QStringLiteral("10"));
    QVERIFY(f.inspector->taskPage()->validateTask());
    QCOMPARE(f.build->taskEndDate(), day(1, 19).withTime(23, 59, 0));
    // Run began on 15 January, inside Build's new span; through the link it has to start after
    // Build's new end.
    QVERIFY(f.run->taskBeginDate() > f.build->taskEndDate());

    QCOMPARE(f.field<KPDateField>("KPItaskBeginDate")->text(), QStringLiteral("08/01/2024"));
    // Field value 1 means a stored duration of 0, so the task begins and ends on Wednesday 10
    // January.
    f.setText("KPItaskDuration", QStringLiteral("1"));
    f.setText("KPItaskBeginDate", QStringLiteral("10/01/2024"));
    QVERIFY(f.inspector->taskPage()->validateTask());
    QCOMPARE(f.build->duration(), 0);
    QCOMPARE(f.build->taskBeginDate(), day(1, 10));
    QCOMPARE(f.build->taskEndDate(), day(1, 10).withTime(23, 59, 0));
    // After validate rewrites the page from the model, the field still shows the stored 0 plus
    // one.
    QCOMPARE(f.field<QLineEdit>("KPItaskDuration")->text(), QStringLiteral("1"));
}

void tst_Inspector::untickingEveryResourceRestoresTheTicks()
{
    Fixture f;
    f.select(f.build);
    QListWidget *list = f.taskRessources();
    QCOMPARE(list->count(), 2);
    // Build has only Alice, so unticking her leaves the task with no resource.
    list->item(0)->setCheckState(Qt::Unchecked);
    QVERIFY(!f.inspector->taskPage()->validateTask());
    QCOMPARE(f.alerts, QStringList{QStringLiteral("Resources problem")});
    // The refusal restores the ticks from the model: Alice, first in the list, is ticked again and
    // Bob stays unticked.
    QCOMPARE(list->item(0)->text(), QStringLiteral("Alice"));
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(f.build->taskRessources(), KPRessourceList{f.alice});
}

void tst_Inspector::secondResourceTakesTaskOffNobody()
{
    Fixture f;
    // Build is moved from Alice onto the Nobody record, and its link to Run is also put on Nobody.
    const KPRessourceRecordPtr nobody = f.project->createNobody();
    f.build->removeRessource(f.alice);
    f.build->addRessource(nobody, 0);
    KPDependencyPtr link = KPDependency::create(f.build, f.run, nobody, nobody);
    QVERIFY(f.project->addDependencyToProject(link));
    f.select(f.build);
    QListWidget *list = f.taskRessources();
    // Nobody comes first in the list, before the team's Alice and Bob.
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Nobody"));
    // Alice is ticked while Nobody stays ticked; validate still leaves Alice as the only resource.
    list->item(1)->setCheckState(Qt::Checked); // Alice
    // Clears the signals from the setup above, so only the validate's changes are counted.
    f.modified->clear();
    QVERIFY(f.inspector->taskPage()->validateTask());
    QCOMPARE(f.build->taskRessources(), KPRessourceList{f.alice});
    // Once no task uses it, the Nobody record leaves the project and its tree, the dependency on
    // it goes too, and the list shrinks back to two.
    QVERIFY(!f.project->nobodyExists());
    QVERIFY(!KPRessourcesTree::isAlreadySet(QStringLiteral("Nobody"),
                                            f.project->ressources().ressourcesTree()));
    QVERIFY(f.project->projectDependencies().isEmpty());
    QCOMPARE(list->count(), 2);
    QCOMPARE(f.snapshots(), 1);
}

void tst_Inspector::renameToNobodyKeepsNameStoresCost()
{
    Fixture f;
    f.selectRow(f.alice);
    // A rename to NOBODY is dropped without an alert: validate still returns true, the name and
    // field stay Alice, and the new cost is stored.
    f.setText("KPIRessourceName", QStringLiteral("NOBODY"));
    f.setText("KPIRessourceCost", QStringLiteral("12"));
    QVERIFY(f.inspector->ressourcePage()->validateRessource());
    QCOMPARE(f.alice->name(), QStringLiteral("Alice"));
    QCOMPARE(f.alice->cost(), 12.0);
    QCOMPARE(f.field<QLineEdit>("KPIRessourceName")->text(), QStringLiteral("Alice"));

    // A plain rename goes through, to a name no other record has.
    f.setText("KPIRessourceName", QStringLiteral("Alicia"));
    QVERIFY(f.inspector->ressourcePage()->validateRessource());
    QCOMPARE(f.alice->name(), QStringLiteral("Alicia"));
    QVERIFY(f.alerts.isEmpty());
}

void tst_Inspector::milestoneKeepsEndingTheDayBefore()
{
    Fixture f;
    f.select(f.ship);
    // The milestone's date field shows its begin date, 5 February.
    QCOMPARE(f.field<KPDateField>("milestoneInspectorDate")->text(), QStringLiteral("05/02/2024"));
    f.setText("milestoneInspectorDate", QStringLiteral("12/02/2024"));
    QVERIFY(f.inspector->milestonePage()->validateMilestone());
    QCOMPARE(f.ship->taskBeginDate(), day(2, 12));
    // Moving the milestone to 12 February keeps the end at 23:59 on the day before, 11 February.
    QCOMPARE(f.ship->taskEndDate(), day(2, 11).withTime(23, 59, 0));
}

void tst_Inspector::taskStyleMenu_data()
{
    QTest::addColumn<QVariantList>("styles");
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("shownStyle");
    // Each style is a map with a display name and an id; the menu lists "Default" first, then each
    // name prefixed with its position.
    const QVariantList two{QVariantMap{{"Name", "Red"}, {"id", 3}},
                           QVariantMap{{"Name", "Blue"}, {"id", 7}}};
    const QStringList titles{"Default", "1 Red", "2 Blue"};
    QTest::newRow("known id") << two << 7 << titles << 7;
    // Id 5 matches no style, so the task falls back to 0, the Default entry.
    QTest::newRow("unknown id becomes 0") << two << 5 << titles << 0;
    // With no styles the menu holds only Default, yet the task keeps id 5.
    QTest::newRow("no styles keep the id") << QVariantList() << 5 << QStringList{"Default"} << 5;
}

void tst_Inspector::taskStyleMenu()
{
    QFETCH(QVariantList, styles);
    QFETCH(int, style);
    QFETCH(QStringList, titles);
    QFETCH(int, shownStyle);
    Fixture f;
    f.inspector->setActionStyles(styles);
    f.build->setTaskStyle(style);
    f.select(f.build);
    auto *menu = f.field<QComboBox>("KPItaskStyle");
    QStringList shown;
    for (int i = 0; i < menu->count(); ++i)
        shown.append(menu->itemText(i));
    QCOMPARE(shown, titles);
    // Selecting the task alone already rewrites its style to the shown one, before any validate.
    QCOMPARE(f.build->taskStyle(), shownStyle);
    QVERIFY(f.inspector->taskPage()->validateTask());
    QCOMPARE(f.build->taskStyle(), shownStyle);
}

void tst_Inspector::libraryTicks()
{
    Fixture f;
    // Library: "Crew" (Carol, Dave), and Alice, the project's own record.
    KPRessourceRecordPtr crew = KPRessourceRecord::createGroup(QStringLiteral("Crew"));
    KPRessourceRecordPtr carol = KPRessourceRecord::createResource(QStringLiteral("Carol"));
    KPRessourceRecordPtr dave = KPRessourceRecord::createResource(QStringLiteral("Dave"));
    *crew->childs() = {carol, dave};
    // The library holds the Crew group and Alice herself, who is also in the project's team.
    f.library.rootChilds() = {crew, f.alice};
    f.select(nullptr);
    auto *outline = f.field<QTreeWidget>("globalRessources");
    QTreeWidgetItem *crewItem = outline->topLevelItem(0);
    QCOMPARE(crewItem->checkState(0), Qt::Unchecked);
    // Crew starts unticked since none of its members is in the project; Alice is ticked because
    // the project already has her.
    QCOMPARE(outline->topLevelItem(1)->checkState(0), Qt::Checked);

    // A group tick adds its members to the root group, in one step.
    crewItem->setCheckState(0, Qt::Checked);
    // A reference to the live root list, so the checks below see each tick's effect.
    KPRessourceList &root = f.project->ressources().rootChilds();
    QVERIFY(root.contains(carol) && root.contains(dave));
    QCOMPARE(f.snapshots(), 1);
    // The group tick also ticks each member row; child(1) is Dave.
    QCOMPARE(crewItem->child(1)->checkState(0), Qt::Checked);

    // One member off: the group is partly used.
    crewItem->child(0)->setCheckState(0, Qt::Unchecked);
    QVERIFY(!root.contains(carol));
    // A state of -1 means partly used and shows as PartiallyChecked; 0 below means unused and
    // unchecked.
    QCOMPARE(KPRessourcesTree::state(crew, KPRessourceTicks::activatedKey), -1);
    QCOMPARE(crewItem->checkState(0), Qt::PartiallyChecked);

    // A group of the project named like a library resource stays.
    KPRessourceRecordPtr daveGroup = KPRessourceRecord::createGroup(QStringLiteral("Dave"));
    root.append(daveGroup);
    // Unticking Dave removes the Dave resource from the root but keeps the project's group that
    // shares the name.
    f.inspector->projectPage()->setLibraryTick(dave, false);
    QVERIFY(!root.contains(dave));
    QVERIFY(root.contains(daveGroup));
    QCOMPARE(KPRessourcesTree::state(crew, KPRessourceTicks::activatedKey), 0);
    QCOMPARE(crewItem->checkState(0), Qt::Unchecked);

    // Ticking a name the project already has adds nothing.
    const qsizetype before = root.size();
    // Alice is already in the project, so ticking her adds no record and the root keeps its size.
    f.inspector->projectPage()->setLibraryTick(f.alice, true);
    QCOMPARE(root.size(), before);
}

void tst_Inspector::passwordBox()
{
    Fixture f;
    std::optional<QString> answer;
    QString askedFor;
    // The replacement answers at once with whatever answer holds; an empty optional stands for a
    // cancelled prompt.
    f.inspector->context().askPassword = [&](const QString &name,
                                             KPInspectorContext::PasswordDone done) {
        askedFor = name;
        done(answer);
    };
    f.select(nullptr);
    auto *box = f.field<QCheckBox>("KPIprojectUsePassword");
    auto *field = f.field<QLineEdit>("KPIprojectPassword");
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QVERIFY(!field->isEnabled());

    // answer is still empty, so the prompt is cancelled: the box stays unticked and no password is
    // stored. The prompt is passed the project name.
    box->click(); // cancelled
    QCOMPARE(askedFor, QStringLiteral("Plan"));
    QVERIFY(!box->isChecked());
    QVERIFY(f.project->projectPassword().isEmpty());

    answer = QStringLiteral("s3cret");
    // With an answer given, the box ticks, the password is stored and the password field becomes
    // editable.
    box->click();
    QVERIFY(box->isChecked());
    QCOMPARE(f.project->projectPassword(), QStringLiteral("s3cret"));
    QVERIFY(field->isEnabled());

    // Unticking clears the stored password and disables the field again.
    box->click(); // off clears it
    QVERIFY(f.project->projectPassword().isEmpty());
    QVERIFY(!field->isEnabled());
}

void tst_Inspector::commentStoredWhenEditingEnds()
{
    Fixture f;
    f.select(nullptr);
    auto *comment = f.field<QPlainTextEdit>("KPIprojectComment");
    comment->setPlainText(QStringLiteral("Kick-off on Monday"));
    // The focus-out event is sent directly, so the comment is stored without the widget ever
    // holding real focus; this yields exactly one modification.
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(comment, &focusOut);
    QCOMPARE(f.project->projectComment(), QStringLiteral("Kick-off on Monday"));
    QCOMPARE(comment->toPlainText(), QStringLiteral("Kick-off on Monday"));
    QCOMPARE(f.snapshots(), 1);
}

void tst_Inspector::refreshLeavesTypedTextAlone()
{
    Fixture f;
    f.select(f.build);
    // A shown, active window is needed so the key clicks reach the focused name field.
    f.inspector->show();
    QApplication::setActiveWindow(f.inspector.get());
    QVERIFY(QTest::qWaitForWindowActive(f.inspector.get()));
    auto *name = f.field<QLineEdit>("KPItaskName");
    name->setFocus();
    // The typed text lands after the existing name, giving "Build v2".
    QTest::keyClicks(name, QStringLiteral(" v2"));
    QCOMPARE(name->text(), QStringLiteral("Build v2"));

    // The chart asks again for the same task: the typing goes on.
    f.inspector->refreshItemController();
    QCOMPARE(name->text(), QStringLiteral("Build v2"));
    // Another task is another page content.
    f.select(f.addTask(QStringLiteral("Test"), KPTask::TaskType, day(1, 9), 1));
    QCOMPARE(name->text(), QStringLiteral("Test"));
}

void tst_Inspector::ressourceShowsItsContact()
{
    Fixture f;
    // Writes a single vCard 3.0 file for Alice into a folder inside the fixture's temporary
    // directory; the contacts database reads cards from that folder.
    QDir(f.dir.path()).mkpath(QStringLiteral("cards"));
    QFile card(f.dir.filePath(QStringLiteral("cards/alice.vcf")));
    QVERIFY(card.open(QIODevice::WriteOnly));
    card.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Alice Martin\r\nN:Martin;Alice;;;\r\n"
               "EMAIL;TYPE=work:alice@example.org\r\nEND:VCARD\r\n");
    card.close();
    KPContactsDatabase contacts({f.dir.filePath(QStringLiteral("cards"))});
    f.inspector->context().contacts = &contacts;

    f.selectRow(f.alice);
    KPRessourceInfosView *infos = f.inspector->ressourcePage()->infosView();
    // Alice gets the card's email, an enabled email button and a contact in the contact box.
    QCOMPARE(infos->email(), QStringLiteral("alice@example.org"));
    QVERIFY(infos->emailButton()->isEnabled());
    QVERIFY(f.inspector->ressourcePage()->contactBox()->contact().has_value());

    f.selectRow(f.bob);
    // Bob has no card, so the same view is emptied and the button disabled when his row is
    // selected.
    QVERIFY(infos->email().isEmpty());
    QVERIFY(!infos->emailButton()->isEnabled());
    QVERIFY(!f.inspector->ressourcePage()->contactBox()->contact().has_value());
}

void tst_Inspector::iconChosenIsStored()
{
    Fixture f;
    KPGeneratedIcons icons;
    f.inspector->context().icons = &icons;
    f.selectRow(f.bob);
    // The chosen index is stored under "iconFile" and the matching image under "Icon"; both writes
    // together give one modification.
    f.inspector->ressourcePage()->setRessourceIcon(42);
    QCOMPARE(f.bob->value(QStringLiteral("iconFile")).toInt(), 42);
    QCOMPARE(f.bob->value(QStringLiteral("Icon")).value<KPImage>(), icons.iconForIndex(42));
    QCOMPARE(f.snapshots(), 1);
    // Out of the list: nothing.
    f.inspector->ressourcePage()->setRessourceIcon(170);
    QCOMPARE(f.bob->value(QStringLiteral("iconFile")).toInt(), 42);
    QCOMPARE(f.snapshots(), 1);
}

void tst_Inspector::alertsListAndProjectSwitch()
{
    Fixture f;
    auto *list = f.field<QTreeWidget>("alerts");
    f.select(nullptr);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Meeting"));
    // The second column stays empty until the "daily event info" preference is set and the
    // inspector refreshes.
    QVERIFY(list->topLevelItem(0)->text(1).isEmpty());
    f.prefs->setBool(QStringLiteral("daily event info"), true);
    f.inspector->refreshItemController();
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("09:00"));

    QSignalSpy days(f.inspector.get(), &KPInspector::alertDayRequested);
    // Selecting the list item opens the alert page filled from Meeting and emits alertDayRequested
    // once.
    list->topLevelItem(0)->setSelected(true);
    QCOMPARE(f.inspector->currentPage(), Page::Alert);
    QCOMPARE(f.field<QLineEdit>("KPIalertName")->text(), QStringLiteral("Meeting"));
    QCOMPARE(days.count(), 1);

    // Showing a project again empties the alert page and the selection.
    f.inspector->setProject(f.project.get());
    QCOMPARE(f.inspector->currentPage(), Page::Project);
    QVERIFY(f.field<QLineEdit>("KPIalertName")->text().isEmpty());
    QVERIFY(!f.inspector->alertPage()->alert());
    QVERIFY(list->selectedItems().isEmpty());
}

void tst_Inspector::cancelRefillsFromTheModel()
{
    Fixture f;
    f.select(f.run);
    f.setText("KPIProcessName", QStringLiteral("Renamed"));
    f.setText("KPIProcessDuration", QStringLiteral("9"));
    // The cancel button is found under the process page, since the task pages may each have their
    // own button with the same object name.
    f.inspector->processPage()->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    QCOMPARE(f.field<QLineEdit>("KPIProcessName")->text(), QStringLiteral("Run"));
    // The fields are refilled from the model: the name Run, and 3 for the stored duration of 2.
    // The model and the spy are untouched.
    QCOMPARE(f.field<QLineEdit>("KPIProcessDuration")->text(), QStringLiteral("3"));
    QCOMPARE(f.run->taskName(), QStringLiteral("Run"));
    QCOMPARE(f.snapshots(), 0);
}

void tst_Inspector::controllerRoutesEverySelection()
{
    // A separate temporary home for the controller, with its config, documents and resource
    // folders under it.
    QTemporaryDir home;
    KPEnvironment env;
    env.configFolder = home.filePath(QStringLiteral("config"));
    env.documentsFolder = home.filePath(QStringLiteral("Documents"));
    env.resourcesFolder = home.filePath(QStringLiteral("share"));
    const QString prefsPath = home.filePath(QStringLiteral("config/prefs.plist"));
    {
        Preferences prefs(prefsPath);
        prefs.setBool(QStringLiteral("KPFirstLaunchDone"), true);
        prefs.setBool(QStringLiteral("global project"), false); // build it
        prefs.setBool(QStringLiteral("display from yesterday on start"), false);
        prefs.synchronize();
    }
    KPController c(std::make_unique<Preferences>(prefsPath), env);
    // The save question always returns 1, so no dialog waits for an answer during the test.
    c.fileCommands()->saveQuestion = [](const QString &, bool) { return 1; };
    c.start();
    c.closeFirstTimeWindow();
    // release() gives up the unique_ptr's hold, so addProject receives a bare pointer to the
    // sample project built for 3 March 2025.
    KPProject *project = c.addProject(KPSampleProject::create(*c.rulerView(), &c.preferences(),
                                                              CalendarDate::fromParts(2025, 3, 3))
                                          .release());
    KPMainWindow *w = c.kpMainWindow();
    KPInspector *inspector = c.inspector();
    // The controller's inspector must sit inside the main window's inspector pane.
    QVERIFY(inspector && w->inspectorPane()->isAncestorOf(inspector));
    QCOMPARE(c.openedProject(), project);
    QCOMPARE(inspector->project(), project);
    QCOMPARE(inspector->currentPage(), Page::Project);

    // The rows pane.
    KPRowResizableOutlineView *outline = w->projectRessources();
    // Walks past rows with no record and group rows to reach the first row holding a single
    // resource.
    int row = 0;
    while (row < outline->numberOfRows() &&
           (!outline->recordAtRow(row) || outline->recordAtRow(row)->isGroup()))
        ++row;
    // The sample project must contain at least one such resource row.
    QVERIFY(row < outline->numberOfRows());
    outline->selectRow(row);
    QCOMPARE(inspector->currentPage(), Page::Ressource);
    QCOMPARE(w->inspectorHeader()->stringValue(), QStringLiteral("Resource Inspector"));
    QVERIFY(!inspector->ressourcePage()->infosView()->emailButton()->isEnabled());

    // The chart.
    outline->deselectAll();
    project->projectTasks().first()->setSelected(true);
    // Emits the chart interaction's signal, as the chart would, rather than calling the inspector
    // directly.
    Q_EMIT w->ganttView()->interaction()->inspectorRefreshRequested();
    QCOMPARE(inspector->currentPage(), Page::Task);
    QCOMPARE(w->inspectorHeader()->stringValue(), QStringLiteral("Task Inspector"));
    project->deselectAll();

    // A later end moves the global project's end out with it.
    inspector->refreshItemController();
    QCOMPARE(inspector->currentPage(), Page::Project);
    const CalendarDate later = project->projectEndDate().addDays(400);
    inspector->projectPage()->endDateField()->setDate(later);
    QVERIFY(inspector->projectPage()->validateProject());
    // Only the day numbers are compared, so the time of day that setDate or validate store does
    // not matter.
    QCOMPARE(project->projectEndDate().localDayNumber(), later.localDayNumber());
    // The global project's end must reach at least the opened project's new end.
    QVERIFY(c.fusion()->projectEndDate() >= project->projectEndDate());

    // The global project: every field disabled.
    c.switchProject(0);
    QVERIFY(c.openedProject() == c.fusion());
    QCOMPARE(inspector->currentPage(), Page::Project);
    QVERIFY(!fieldEnabled(inspector, "KPIprojectName"));
}

// QTEST_MAIN creates the application object the widgets need; the moc include supplies the
// Q_OBJECT code for the class defined in this source file.
QTEST_MAIN(tst_Inspector)
#include "tst_inspector.moc"

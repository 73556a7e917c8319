/*
 * Exercises KPProject through Qt Test, with a CountingWriter that records each snapshot the
 * project writes into a temporary folder. current() starts at -1, and the tests expect it to move
 * by one for each snapshot written. Most tests build the Fixture of two rows and three linked
 * tasks, apply one edit, and then check the project's lists, the nobody row that takes tasks which
 * lose their last row, the snapshot count and the emitted signals. Data-driven tests pass edits as
 * std::function actions, so one body decides which edits mark the project. initTestCase has to run
 * first, because it fills the m_services that every project is built from.
 */
#include "model/kpproject.h"
#include "model/kpressourceicons.h"
#include "model/kpscheduler.h"
#include "model/kpsnapshotwriter.h"
#include "platform/kpcurrencyformatter.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Registration lets QTest::addColumn and QFETCH carry the std::function action type through the
// data table.
Q_DECLARE_METATYPE(std::function<void(KPProject &)>)

namespace {

// The default zone of day(), so dates written without a zone are Paris wall-clock times.
const QTimeZone kParis("Europe/Paris");

// Builds a CalendarDate from wall-clock parts in the given zone, with the seconds always set to
// zero.
CalendarDate day(int y, int m, int d, int h = 0, int min = 0, const QTimeZone &zone = kParis)
{
    return CalendarDate::fromParts(y, m, d, h, min, 0, zone);
}

// Counts the snapshots instead of writing a real project file.
class CountingWriter : public KPSnapshotWriter
{
public:
    int written = 0;
    // The count goes up even when the write fails. The result is true only if the file opens and
    // all 8 bytes are written.
    bool writeSnapshot(const KPProject &, const QString &path) override
    {
        ++written;
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("snapshot") == 8;
    }
};

class CriticalPathSpy : public KPScheduler
{
public:
    int cleared = 0;
    // Accepts every begin date, so the scheduler never blocks a date change in properties().
    bool validateBeginDateForTask(KPProject &, KPTask &, const CalendarDate &) override
    {
        return true;
    }
    void taskBeginDateChanged(KPProject &, KPTask &, const CalendarDate &) override {}
    void taskEndDateChanged(KPProject &, KPTask &, const CalendarDate &) override {}
    // properties() expects exactly one call after it sets both the begin date and the end date.
    void delCriticalPath(KPProject &) override { ++cleared; }
};

class FixedIcons : public KPIconProvider
{
public:
    // Puts the index into the image data as decimal text, so a test can read back which icon index
    // the project asked for.
    KPImage iconForIndex(int index) const override
    {
        return KPImage{QByteArray::number(index), 1, 1};
    }
};

using Action = std::function<void(KPProject &)>;

} // namespace

class tst_KPProject : public QObject
{
    Q_OBJECT

private:
    // The folder lives as long as the test object and receives the snapshots of every project
    // built from m_services.
    QTemporaryDir m_dir;
    // The writer is shared by all tests and never reset, so each test notes the count before
    // acting and compares the difference.
    std::shared_ptr<CountingWriter> m_writer;
    // Copied into each project. Tests that need a scheduler or an icon provider copy this and
    // change only that field.
    KPProjectServices m_services;

    // The default name "Plan" is also the resource root's name, which delRessourceByName_data
    // relies on.
    std::unique_ptr<KPProject> newProject(const QString &name = QStringLiteral("Plan"))
    {
        return std::make_unique<KPProject>(name, m_services);
    }

    // A project with the rows Ann and Bob, tasks A (Ann), B (Ann + Bob),
    // C (Bob) and the links A/Ann -> B/Ann, B/Bob -> C/Bob, A/Ann -> C/Bob.
    struct Fixture
    {
        std::unique_ptr<KPProject> project;
        KPRessourceRecordPtr ann, bob;
        KPTaskPtr a, b, c;
        KPDependencyPtr ab, bc, ac;
    };
    // Every addition here may itself write snapshots, so tests read current() only after fixture()
    // returns.
    Fixture fixture()
    {
        Fixture f;
        f.project = newProject();
        f.ann = KPRessourceRecord::createResource(QStringLiteral("Ann"));
        f.bob = KPRessourceRecord::createResource(QStringLiteral("Bob"));
        f.project->addRessourceToProject(f.ann);
        f.project->addRessourceToProject(f.bob);
        f.a = KPTask::create(QStringLiteral("A"));
        f.b = KPTask::create(QStringLiteral("B"));
        f.c = KPTask::create(QStringLiteral("C"));
        f.a->addRessource(f.ann, 1);
        f.b->addRessource(f.ann, 1);
        f.b->addRessource(f.bob, 1);
        f.c->addRessource(f.bob, 1);
        for (const KPTaskPtr &t : {f.a, f.b, f.c})
            f.project->addTaskToProject(t);
        // The arguments are the preceding task, the following task, the preceding row and the
        // following row, as the later checks on precedingTaskRessource and followingTaskRessource
        // show.
        f.ab = KPDependency::create(f.a, f.b, f.ann, f.ann);
        f.bc = KPDependency::create(f.b, f.c, f.bob, f.bob);
        f.ac = KPDependency::create(f.a, f.c, f.ann, f.bob);
        for (const KPDependencyPtr &d : {f.ab, f.bc, f.ac})
            f.project->addDependencyToProject(d);
        return f;
    }

private Q_SLOTS:
    // Runs once before every other slot. A failed temporary directory would leave the snapshot
    // folder unusable.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_writer = std::make_shared<CountingWriter>();
        m_services.snapshotWriter = m_writer;
        m_services.snapshotFolder = m_dir.path();
    }

    void creation()
    {
        const auto p = newProject(QStringLiteral("Launch"));
        QCOMPARE(p->projectName(), QStringLiteral("Launch"));
        // A new project starts with a placeholder comment rather than an empty one.
        QCOMPARE(p->projectComment(), QStringLiteral("Type your comment here"));
        // The resource tree's root carries the project name, and setName renames it as well.
        QCOMPARE(p->ressources().root()->name(), QStringLiteral("Launch"));
        QVERIFY(p->ressources().rootChilds().isEmpty());
        QVERIFY(p->saveName().isEmpty());
        QVERIFY(p->projectPassword().isEmpty());
        QVERIFY(p->projectTasks().isEmpty() && p->projectDependencies().isEmpty());
        QVERIFY(p->projectAlerts().isEmpty() && p->projectAttachedFiles().isEmpty());
        QVERIFY(p->styles().isEmpty());
        QVERIFY(!p->projectBeginDate().isValid() && !p->projectEndDate().isValid());
        QCOMPARE(p->projectColor(), std::nullopt);
        QCOMPARE(p->projectCost(), std::nullopt);
        // A new project must be saved even though no snapshot exists yet, as current() of -1
        // shows.
        QVERIFY(p->mustBeSaved());
        QCOMPARE(p->current(), -1);
        QVERIFY(!p->canSynchWithDotMac());
        QVERIFY(!p->nobodyExists());
        // Two projects created in the same second never share a ring.
        const auto q = newProject(QStringLiteral("Launch"));
        QVERIFY(!p->tmpSaveName().isEmpty());
        QVERIFY(p->tmpSaveName() != q->tmpSaveName());
        // q is made right after p with the same name, so the distinct names and keys cannot come
        // from the name alone.
        QVERIFY(p->snapshotKey() != q->snapshotKey());
    }

    void whatMarks_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("marks");
        QTest::newRow("setName") << Action([](KPProject &p) { p.setName(QStringLiteral("N")); })
                                 << true;
        QTest::newRow("setComment")
            << Action([](KPProject &p) { p.setComment(QStringLiteral("c")); }) << true;
        QTest::newRow("setPassword")
            << Action([](KPProject &p) { p.setPassword(QStringLiteral("x")); }) << true;
        QTest::newRow("setColor") << Action([](KPProject &p) {
            p.setColor(KPColor{1, 0, 0, 1});
        }) << true;
        QTest::newRow("setBeginDate")
            << Action([](KPProject &p) { p.setBeginDate(day(2007, 1, 1)); }) << true;
        QTest::newRow("setBeginDate absent")
            << Action([](KPProject &p) { p.setBeginDate(CalendarDate()); }) << true;
        QTest::newRow("setEndDate")
            << Action([](KPProject &p) { p.setEndDate(day(2007, 1, 1)); }) << true;
        QTest::newRow("addTaskToProject")
            << Action([](KPProject &p) { p.addTaskToProject(KPTask::create(QStringLiteral("t"))); })
            << true;
        QTest::newRow("addRessourceToProject") << Action([](KPProject &p) {
            p.addRessourceToProject(KPRessourceRecord::createResource(QStringLiteral("r")));
        }) << true;
        QTest::newRow("setProjectCost")
            << Action([](KPProject &p) { p.setProjectCost(12.5); }) << false;
        QTest::newRow("setSaveName")
            << Action([](KPProject &p) { p.setSaveName(QStringLiteral("/x.kpp")); }) << false;
        QTest::newRow("addAlert") << Action([](KPProject &p) {
            p.addAlert(KPAlert::create(day(2007, 1, 1)));
        }) << false;
        QTest::newRow("addFileToProject")
            << Action([](KPProject &p) { p.addFileToProject(QStringLiteral("/f")); }) << false;
        QTest::newRow("createNobody") << Action([](KPProject &p) { p.createNobody(); }) << false;
    }
    void whatMarks()
    {
        QFETCH(Action, action);
        QFETCH(bool, marks);
        const auto p = newProject();
        // Clears the must-be-saved flag first, so mustBeSaved afterwards reflects only the action.
        p->projectHasBeenSaved();
        QSignalSpy modified(p.get(), &KPProject::projectModified);
        const int written = m_writer->written;
        action(*p);
        QCOMPARE(p->mustBeSaved(), marks);
        // 0 is the first snapshot of a project that had none, and -1 means none was written.
        QCOMPARE(p->current(), marks ? 0 : -1);
        QCOMPARE(modified.count(), marks ? 1 : 0);
        QCOMPARE(m_writer->written - written, marks ? 1 : 0);
    }

    void properties()
    {
        auto scheduler = std::make_shared<CriticalPathSpy>();
        KPProjectServices services = m_services;
        services.scheduler = scheduler;
        KPProject p(QStringLiteral("Old"), services);
        p.setName(QStringLiteral("New"));
        QCOMPARE(p.ressources().root()->name(), QStringLiteral("New"));

        // The begin date is cut to midnight (15:20 becomes 00:00), and the end date below is
        // pushed to 23:59 of its day (08:00 becomes 23:59).
        p.setBeginDate(day(2007, 6, 11, 15, 20));
        QCOMPARE(p.projectBeginDate().toIsoString(), QStringLiteral("2007-06-11T00:00:00"));
        p.setEndDate(day(2007, 9, 28, 8));
        QCOMPARE(p.projectEndDate().toIsoString(), QStringLiteral("2007-09-28T23:59:00"));
        QCOMPARE(scheduler->cleared, 1);

        // The format string decides the field order: day first here, and month first for the end
        // date below.
        QVERIFY(p.setBeginDateWithString(QStringLiteral("31/05/2007"), QStringLiteral("%d/%m/%Y")));
        QCOMPARE(p.projectBeginDate().day(), 31);
        QCOMPARE(p.projectBeginDate().hour(), 0);
        QVERIFY(p.setEndDateWithString(QStringLiteral("10/31/2007"), QStringLiteral("%m/%d/%Y")));
        QCOMPARE(p.projectEndDate().month(), 10);
        QCOMPARE(p.projectEndDate().minute(), 59);
        const int current = p.current();
        // An unparsable string returns false and leaves current() as it was, so no snapshot is
        // taken.
        QVERIFY(!p.setEndDateWithString(QStringLiteral("tomorrow"), QStringLiteral("%m/%d/%Y")));
        QCOMPARE(p.current(), current);

        // Two lists give a two-entry styles list: the first holds the one given map, and the
        // second is the empty list.
        p.setStyles({QVariantMap{{QStringLiteral("id"), 31}}}, {});
        QCOMPARE(p.styles().size(), 2);
        QCOMPARE(p.styles().at(0).toList().size(), 1);
        QCOMPARE(p.styles().at(1).toList().size(), 0);

        // The formatter takes the project's symbol, and follows it.
        p.setCurrencySymbol(QStringLiteral("EUR"));
        // Attaching the formatter copies the current symbol into it, and later symbol changes are
        // pushed to it too.
        auto formatter = std::make_shared<KPCurrencyFormatter>();
        p.setFormatter(formatter);
        QCOMPARE(formatter->currencySymbol(), QStringLiteral("EUR"));
        p.setCurrencySymbol(QStringLiteral("CHF"));
        QCOMPARE(formatter->currencySymbol(), QStringLiteral("CHF"));
        p.setCurrencySymbol(QString()); // absent: kept
        QCOMPARE(p.currencySymbol(), QStringLiteral("CHF"));
    }

    void duplicateLinks_data()
    {
        QTest::addColumn<int>("differ"); // which of the four references differs; -1 none
        QTest::addColumn<bool>("added");
        QTest::newRow("the same four: refused") << -1 << false;
        QTest::newRow("another preceding task") << 0 << true;
        QTest::newRow("another following task") << 1 << true;
        QTest::newRow("another preceding row") << 2 << true;
        QTest::newRow("another following row") << 3 << true;
    }
    // A link counts as a duplicate only when all four references match. cid is a separate record
    // that is also named "Ann", so rows are compared by object and not by name; with differ 2 the
    // copy is added.
    void duplicateLinks()
    {
        QFETCH(int, differ);
        QFETCH(bool, added);
        Fixture f = fixture();
        const KPTaskPtr other = KPTask::create(QStringLiteral("Other"));
        const KPRessourceRecordPtr cid = KPRessourceRecord::createResource(QStringLiteral("Ann"));
        const KPDependencyPtr copy =
            KPDependency::create(differ == 0 ? other : f.a, differ == 1 ? other : f.b,
                                 differ == 2 ? cid : f.ann, differ == 3 ? cid : f.ann);
        const int current = f.project->current();
        QCOMPARE(f.project->addDependencyToProject(copy), added);
        QCOMPARE(f.project->projectDependencies().size(), added ? 4 : 3);
        QCOMPARE(f.project->current(), added ? current + 1 : current);
        // Adding an object that is already in the list is refused as well.
        QCOMPARE(f.project->addDependencyToProject(f.ab), false); // already in
    }

    void deleteTask()
    {
        Fixture f = fixture();
        QSignalSpy redraw(f.project.get(), &KPProject::chartNeedsRedraw);
        f.a->setLocked(true);
        const int current = f.project->current();
        // A locked task is left alone, with no snapshot and no redraw.
        f.project->deleteTask(f.a); // locked: nothing
        QCOMPARE(f.project->projectTasks().size(), 3);
        QCOMPARE(f.project->current(), current);

        f.a->setLocked(false);
        f.project->deleteTask(f.a);
        // Removing A takes out its links ab and ac, leaves bc, and detaches A and ab from the
        // project.
        QCOMPARE(f.project->projectTasks(), (KPTaskList{f.b, f.c}));
        QCOMPARE(f.project->projectDependencies(), (KPDependencyList{f.bc}));
        QCOMPARE(f.a->project(), nullptr);
        QCOMPARE(f.ab->project(), nullptr);
        // The task and its two links go in a single change, so one snapshot and one redraw signal
        // are expected.
        QCOMPARE(f.project->current(), current + 1); // one change, one snapshot
        QCOMPARE(redraw.count(), 1);

        // A task that is no longer in the project is ignored without a snapshot.
        f.project->deleteTask(f.a); // not in the project any more
        QCOMPARE(f.project->current(), current + 1);
    }

    // The nobody row appears when a task loses its only row and disappears
    // with the last task on it.
    void nobodyRow()
    {
        Fixture f = fixture();
        QSignalSpy reload(f.project.get(), &KPProject::ressourcesNeedReload);
        const int current = f.project->current();

        // Nothing without a selected row, nor for a locked task.
        f.project->deleteTaskForRessource(f.a, nullptr);
        f.c->setLocked(true);
        f.project->deleteTaskForRessource(f.c, f.bob);
        f.c->setLocked(false);
        // A does not lie on Bob, so the request does nothing.
        f.project->deleteTaskForRessource(f.a, f.bob); // a row A is not on
        QCOMPARE(f.project->current(), current);

        // A lies on Ann alone: it moves to nobody with its links.
        f.project->deleteTaskForRessource(f.a, f.ann);
        QVERIFY(f.project->nobodyExists());
        const KPRessourceRecordPtr nobody = f.project->nobody();
        QCOMPARE(nobody->name(), QStringLiteral("Nobody"));
        QCOMPARE(nobody->value(QStringLiteral("iconFile")).toInt(), KPRessourceIcons::nobodyIndex);
        QCOMPARE(f.project->ressources().rootChilds().first(), nobody);
        QCOMPARE(f.a->taskRessources(), KPRessourceList{nobody});
        QCOMPARE(f.a->subRow(nobody), 1);
        QCOMPARE(f.ab->precedingTaskRessource(), nobody);
        // Only the link ends that lay on A's Ann row move to nobody; the other end of ab keeps its
        // row.
        QCOMPARE(f.ab->followingTaskRessource(), f.ann); // B's end stays on Ann
        QCOMPARE(f.ac->precedingTaskRessource(), nobody);
        QCOMPARE(f.project->projectTasks().size(), 3);
        QCOMPARE(f.project->current(), current + 1);
        // Creating the nobody row changes the resource tree, so one reload signal is expected.
        QCOMPARE(reload.count(), 1);

        // B lies on two rows: only Bob and the links there go.
        f.project->deleteTaskForRessource(f.b, f.bob);
        QCOMPARE(f.b->taskRessources(), KPRessourceList{f.ann});
        // bc leaves because its preceding end was B on Bob. ac follows C, not B, so it stays.
        QCOMPARE(f.project->projectDependencies(), (KPDependencyList{f.ab, f.ac}));
        QCOMPARE(f.project->current(), current + 2);

        // Deleting the last task on nobody removes the row.
        f.project->deleteTask(f.a);
        QVERIFY(!f.project->nobodyExists());
        QVERIFY(!f.project->ressources().rootChilds().contains(nobody));
        // Bob stays a row even though no task is left that lies on it alone.
        QCOMPARE(f.project->ressources().rootChilds(), (KPRessourceList{f.ann, f.bob}));
    }

    void nobodyIcon()
    {
        // The services hold a plain pointer to the provider, so it must outlive the project;
        // static storage guarantees that.
        static const FixedIcons icons;
        KPProjectServices services = m_services;
        services.iconProvider = &icons;
        KPProject p(QStringLiteral("P"), services);
        const KPRessourceRecordPtr nobody = p.createNobody();
        // A second call returns the existing row instead of adding another one.
        QCOMPARE(p.createNobody(), nobody);
        QCOMPARE(nobody->value(QStringLiteral("Icon")).value<KPImage>().data, QByteArray("169"));
        // Without any task on the row, this removes it from the tree.
        p.tryToRemoveNobody(); // no task on it
        QVERIFY(!p.nobodyExists());
        QVERIFY(p.ressources().rootChilds().isEmpty());
    }

    // Bob's removal leaves B on Ann alone. C loses its only row and moves to nobody. bc is dropped
    // because its preceding end lay on B's Bob row, while ac's following end follows C to nobody.
    void removingRessource()
    {
        Fixture f = fixture();
        const int current = f.project->current();
        f.project->removingRessource(f.bob);
        // B keeps Ann; C had only Bob and goes to nobody with its links.
        QCOMPARE(f.b->taskRessources(), KPRessourceList{f.ann});
        QCOMPARE(f.c->taskRessources(), KPRessourceList{f.project->nobody()});
        QCOMPARE(f.project->projectDependencies(), (KPDependencyList{f.ab, f.ac}));
        QCOMPARE(f.ac->followingTaskRessource(), f.project->nobody());
        QCOMPARE(f.project->current(), current + 1); // one snapshot for the lot
    }

    void delRessourceByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("left");
        // Root "Plan": Ann, Bob, Team[Crew[], Bob, Team] (Crew and the outer
        // Team are groups; the inner Bob and Team are resources).
        QTest::newRow("a resource: the first of that name")
            << QStringLiteral("Bob") << true << QStringLiteral("Nobody,Ann,Team[Crew[],Bob,Team]");
        QTest::newRow("a group's name: the resource below it")
            << QStringLiteral("Team") << true << QStringLiteral("Ann,Bob,Team[Crew[],Bob]");
        QTest::newRow("a name held only by a group")
            << QStringLiteral("Crew") << false << QStringLiteral("Ann,Bob,Team[Crew[],Bob,Team]");
        QTest::newRow("the root's name")
            << QStringLiteral("Plan") << false << QStringLiteral("Ann,Bob,Team[Crew[],Bob,Team]");
        QTest::newRow("unknown") << QStringLiteral("Zed") << false
                                 << QStringLiteral("Ann,Bob,Team[Crew[],Bob,Team]");
    }
    void delRessourceByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, deleted);
        QFETCH(QString, left);
        Fixture f = fixture();
        KPRessourceRecordPtr team = KPRessourceRecord::createGroup(QStringLiteral("Team"));
        team->setChilds({KPRessourceRecord::createGroup(QStringLiteral("Crew")),
                         KPRessourceRecord::createResource(QStringLiteral("Bob")),
                         KPRessourceRecord::createResource(QStringLiteral("Team"))});
        f.project->addRessourceToProject(team);
        const int current = f.project->current();

        QCOMPARE(f.project->delRessourceByName(name), deleted);
        QCOMPARE(f.project->current(), deleted ? current + 1 : current);
        // A std::function lets the lambda call itself for nested groups. A group prints as its
        // name followed by its children in brackets.
        std::function<QString(const KPRessourceList &)> picture = [&](const KPRessourceList &list) {
            QStringList out;
            for (const KPRessourceRecordPtr &r : list)
                out << (r->isGroup() ? r->name() + u'[' + picture(*r->childs()) + u']' : r->name());
            return out.join(u',');
        };
        QCOMPARE(picture(f.project->ressources().rootChilds()), left);
        QCOMPARE(f.project->ressources().root()->name(), QStringLiteral("Plan"));
    }

    void delRessourceByNameMovesTasks()
    {
        Fixture f = fixture();
        QVERIFY(f.project->delRessourceByName(QStringLiteral("Bob")));
        QVERIFY(!f.project->ressources().rootChilds().contains(f.bob));
        QCOMPARE(f.c->taskRessources(), KPRessourceList{f.project->nobody()});
        // The nobody row cannot go while a task has no other row.
        QVERIFY(!f.project->delRessourceByName(QStringLiteral("Nobody")));
        QVERIFY(f.project->nobodyExists());
        f.c->addRessource(f.ann, 0);
        // Once C also lies on Ann, the nobody row can go and C keeps only Ann.
        QVERIFY(f.project->delRessourceByName(QStringLiteral("Nobody")));
        QVERIFY(!f.project->nobodyExists());
        QCOMPARE(f.c->taskRessources(), KPRessourceList{f.ann});
    }

    void sharedRecords()
    {
        const auto p = newProject();
        const KPRessourceRecordPtr fromLibrary =
            KPRessourceRecord::createResource(QStringLiteral("Webmaster"));
        p->addRessourceToProject(fromLibrary);
        const int current = p->current();
        // The same object added again is ignored without a snapshot; a record is shared, not
        // copied, as the rename below shows.
        p->addRessourceToProject(fromLibrary); // the same record again: kept once
        QCOMPARE(p->ressources().rootChilds(), KPRessourceList{fromLibrary});
        QCOMPARE(p->current(), current);
        // Same object as in the library: a rename shows in both.
        fromLibrary->setName(QStringLiteral("Web"));
        QCOMPARE(p->ressources().rootChilds().first()->name(), QStringLiteral("Web"));
        // Whether a project uses a record goes by name.
        QVERIFY(p->isUsingRessource(KPRessourceRecord::createResource(QStringLiteral("Web"))));
        QVERIFY(!p->isUsingRessource(KPRessourceRecord::createResource(QStringLiteral("Webm"))));
    }

    void selection()
    {
        Fixture f = fixture();
        QVERIFY(std::holds_alternative<std::monostate>(f.project->selectedObject()));
        f.bc->setSelected(true);
        // Nothing but the link is selected, so the link is returned.
        QCOMPARE(std::get<KPDependencyPtr>(f.project->selectedObject()), f.bc);
        f.c->setSelected(true);
        f.b->setSelected(true);
        // bc is still selected, yet the task comes back: tasks are looked at before links, and B
        // is found before C in list order.
        QCOMPARE(std::get<KPTaskPtr>(f.project->selectedObject()), f.b); // list order
        const KPAlertPtr alert = KPAlert::create(day(2007, 6, 11));
        alert->setSelected(true);
        f.project->addAlert(alert);
        f.project->deselectAll();
        QVERIFY(std::holds_alternative<std::monostate>(f.project->selectedObject()));
        // deselectAll clears tasks and links, but the alert stays selected.
        QVERIFY(alert->isSelected());
    }

    void firstAndLastDates_data()
    {
        // Index 0 of each list holds the project's dates, and the rest are one task per index. An
        // invalid date is to be skipped when picking the earliest begin and the latest end.
        QTest::addColumn<QList<CalendarDate>>("begins"); // project, then tasks
        QTest::addColumn<QList<CalendarDate>>("ends");
        QTest::addColumn<CalendarDate>("first");
        QTest::addColumn<CalendarDate>("last");
        const CalendarDate pb = day(2007, 6, 1);
        const CalendarDate pe = day(2007, 6, 30, 23, 59);
        QTest::newRow("tasks inside")
            << QList<CalendarDate>{pb, day(2007, 6, 4), day(2007, 6, 8)}
            << QList<CalendarDate>{pe, day(2007, 6, 5), day(2007, 6, 9)} << pb << pe;
        QTest::newRow("tasks outside")
            << QList<CalendarDate>{pb, day(2007, 5, 28), day(2007, 6, 8)}
            << QList<CalendarDate>{pe, day(2007, 6, 5), day(2007, 7, 3, 23, 59)} << day(2007, 5, 28)
            << day(2007, 7, 3, 23, 59);
        QTest::newRow("a task without dates")
            << QList<CalendarDate>{pb, CalendarDate()} << QList<CalendarDate>{pe, CalendarDate()}
            << pb << pe;
        QTest::newRow("a project without dates")
            << QList<CalendarDate>{CalendarDate(), day(2007, 6, 4)}
            << QList<CalendarDate>{CalendarDate(), day(2007, 6, 5, 23, 59)} << day(2007, 6, 4)
            << day(2007, 6, 5, 23, 59);
    }
    void firstAndLastDates()
    {
        QFETCH(QList<CalendarDate>, begins);
        QFETCH(QList<CalendarDate>, ends);
        QFETCH(CalendarDate, first);
        QFETCH(CalendarDate, last);
        const auto p = newProject();
        p->setBeginDate(begins.at(0));
        p->setEndDate(ends.at(0));
        for (int i = 1; i < begins.size(); ++i) {
            const KPTaskPtr t = KPTask::create(QStringLiteral("t"));
            t->setBeginDate(begins.at(i), false);
            t->setEndDate(ends.at(i));
            p->addTaskToProject(t);
        }
        QCOMPARE(p->firstDate(), first);
        QCOMPARE(p->lastDate(), last);
    }

    void alertDays_data()
    {
        QTest::addColumn<CalendarDate>("date");
        QTest::addColumn<bool>("alert");
        // One alert on 11 June 2007 at 14:30 in Paris.
        QTest::newRow("same day, other time") << day(2007, 6, 11, 0, 1) << true;
        QTest::newRow("next day") << day(2007, 6, 12) << false;
        QTest::newRow("same day a year later") << day(2008, 6, 11) << false;
        // Each date is read in its own zone: 11 June in Tokyo is the 11th.
        QTest::newRow("other zone, same wall day")
            << day(2007, 6, 11, 23, 0, QTimeZone("Asia/Tokyo")) << true;
        // 23:00 in New York is already the next morning in Paris, where the alert lies, but the
        // date is read in its own zone, so it is still the 10th and no alert is found.
        QTest::newRow("other zone, other wall day")
            << day(2007, 6, 10, 23, 0, QTimeZone("America/New_York")) << false;
    }
    void alertDays()
    {
        QFETCH(CalendarDate, date);
        QFETCH(bool, alert);
        const auto p = newProject();
        const KPAlertPtr a = KPAlert::create(day(2007, 6, 11, 14, 30));
        p->addAlert(a);
        QCOMPARE(p->isThereAnAlert(date), alert);
        p->removeAlert(a);
        // Once removed, the alert is not found for any of the rows.
        QVERIFY(!p->isThereAnAlert(date));
    }

    void attachedFiles()
    {
        const auto p = newProject();
        p->addFileToProject(QStringLiteral("/a"));
        p->addFileToProject(QStringLiteral("/b"));
        // The indices 2 and -1 are out of range and are ignored; index 0 then removes "/a".
        p->removeFileFromProject(2);
        p->removeFileFromProject(-1);
        p->removeFileFromProject(0);
        QCOMPARE(p->projectAttachedFiles(), QStringList{QStringLiteral("/b")});
    }

    // Importers build a project without a snapshot per task.
    void batchesWriteOneSnapshot()
    {
        const auto p = newProject();
        QSignalSpy modified(p.get(), &KPProject::projectModified);
        const int written = m_writer->written;
        p->suspendSnapshots();
        // Suspensions nest, so the first resume below must not write.
        p->suspendSnapshots(); // nested
        for (int i = 0; i < 200; ++i)
            p->addTaskToProject(KPTask::create(QString::number(i)));
        p->resumeSnapshots();
        QCOMPARE(m_writer->written, written);
        p->resumeSnapshots();
        // Only the outermost resume writes: one snapshot, one modified signal and current() at 0
        // for 200 tasks.
        QCOMPARE(m_writer->written, written + 1);
        QCOMPARE(p->current(), 0);
        QCOMPARE(modified.count(), 1);
        // Resuming more often than suspending neither writes nor fails.
        p->resumeSnapshots(); // unbalanced: harmless
        QCOMPARE(m_writer->written, written + 1);

        // A batch without change writes nothing.
        p->suspendSnapshots();
        p->resumeSnapshots();
        QCOMPARE(m_writer->written, written + 1);
    }

    // While reading, setters neither mark the project nor write snapshots. finishReading drops the
    // null task, attaches the project to the remaining one and leaves the project clean, with no
    // snapshot and no temporary save name.
    void readerProject()
    {
        const auto p = KPProject::createForReading(m_services);
        const int written = m_writer->written;
        p->setName(QStringLiteral("Read"));
        p->setProjectTasks({KPTask::create(QStringLiteral("t")), nullptr});
        p->finishReading();
        QCOMPARE(m_writer->written, written);
        QVERIFY(!p->mustBeSaved());
        QCOMPARE(p->current(), -1);
        QVERIFY(p->tmpSaveName().isEmpty());
        QCOMPARE(p->projectTasks().size(), 1);
        QCOMPARE(p->projectTasks().first()->project(), p.get());
        // Opened from elsewhere (no path): the first change gets a key of its own.
        p->setComment(QStringLiteral("edited"));
        QVERIFY(!p->tmpSaveName().isEmpty());
        QCOMPARE(m_writer->written, written + 1);
    }
};

// Uses a GUI-less application object, since no project test opens a window.
QTEST_GUILESS_MAIN(tst_KPProject)
#include "tst_kpproject.moc"

/*
 * Tests KPRessourcesLoad::gather, which turns the tasks of the open projects into a busy-period
 * list per resource name, each period counting the tasks on those days. Data rows describe
 * resources as "project:name" and tasks as TaskRow values, and describe renders the result as
 * comparable text. Other tests cover a global project repeating other projects' tasks, projects
 * sharing one name, the merge checked against literalMerge on random tasks, splitting two periods
 * with minusInfos and intersectWithInfos, and the project date range helpers.
 */
#include "loadfixture.h"

#include <QRandomGenerator>
#include <QTest>

#include <set>
#include <tuple>

namespace {

// "name: first-last×count ..." per entry, "; " between entries.
QString describe(const KPRessourcesLoad &load)
{
    QStringList entries;
    for (const KPRessourceLoadEntry &entry : load.ressourcesUsedInfos) {
        QString text = entry.name + u':';
        // Days 4 to 5 shared by two tasks print as " 4-5x2", taking the days of the month from the
        // period dates.
        for (const KPRessourcesBusyInfos &p : entry.periods)
            text += QStringLiteral(" %1-%2x%3")
                        .arg(p.beginDate().day())
                        .arg(p.endDate().day())
                        .arg(p.projects().size());
        entries.append(text);
    }
    return entries.join(QStringLiteral("; "));
}

using PeriodKey = std::tuple<qint64, qint64, std::vector<const KPTask *>>;
// Reduces periods to a set of begin and end seconds plus sorted task pointers. Two lists then
// compare equal whatever the order of their periods or of the tasks inside each period; identical
// periods collapse into one key.
std::set<PeriodKey> keys(const QList<KPRessourcesBusyInfos> &periods)
{
    std::set<PeriodKey> out;
    for (const KPRessourcesBusyInfos &p : periods) {
        std::vector<const KPTask *> tasks;
        for (const KPTaskReference &ref : p.projects())
            tasks.push_back(ref.task.get());
        std::sort(tasks.begin(), tasks.end());
        out.insert({p.beginDate().toSecsSinceEpoch(), p.endDate().toSecsSinceEpoch(), tasks});
    }
    return out;
}

// One task for gather_data: the project index, the first and last day of January 2007, the
// resource names and the task type.
struct TaskRow
{
    int project;
    int first;
    int last;
    QStringList resources;
    int type = KPTask::TaskType;
};

} // namespace

class tst_RessourcesLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gather_data();
    void gather();
    void globalProjectCountsOnce();
    void projectsOfOneNameStayApart();
    void sweepEqualsPairwisePasses_data();
    void sweepEqualsPairwisePasses();
    void minusInfos_data();
    void minusInfos();
    void range();
};

// Example, "overlap in the middle": tasks on days 1–5 and 4–8 give 1-3 with one task, 4-5 with two
// and 6-8 with one. In the type row, tasks of type 1 and 4 add no period to R, so R has no entry
// yet is still listed in the names. Names are ordered by lower case with ties by the names
// themselves, giving A, a, B, b.
void tst_RessourcesLoad::gather_data()
{
    QTest::addColumn<QStringList>("projectResources"); // "project:name"
    QTest::addColumn<QList<TaskRow>>("tasks");
    QTest::addColumn<QString>("periods");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("overlap in the middle")
        << QStringList{"0:R"} << QList<TaskRow>{{0, 1, 5, {"R"}}, {0, 4, 8, {"R"}}}
        << "R: 1-3x1 4-5x2 6-8x1" << QStringList{"R"};
    QTest::newRow("five on the same days") << QStringList{"0:R"}
                                           << QList<TaskRow>{{0, 2, 4, {"R"}},
                                                             {0, 2, 4, {"R"}},
                                                             {0, 2, 4, {"R"}},
                                                             {0, 2, 4, {"R"}},
                                                             {0, 2, 4, {"R"}}}
                                           << "R: 2-4x5" << QStringList{"R"};
    QTest::newRow("one name in two projects")
        << QStringList{"0:R", "1:R"} << QList<TaskRow>{{0, 1, 3, {"R"}}, {1, 2, 5, {"R"}}}
        << "R: 1-1x1 2-3x2 4-5x1" << QStringList{"R"};
    QTest::newRow("processes and milestones do not load")
        << QStringList{"0:R", "0:S"}
        << QList<TaskRow>{{0, 1, 3, {"R"}, 1}, {0, 2, 2, {"R"}, 4}, {0, 3, 4, {"S"}}} << "S: 3-4x1"
        << QStringList{"R", "S"};
    QTest::newRow("gap between tasks")
        << QStringList{"0:R"} << QList<TaskRow>{{0, 1, 2, {"R"}}, {0, 5, 6, {"R"}}}
        << "R: 1-2x1 5-6x1" << QStringList{"R"};
    QTest::newRow("names sorted in lower case, ties by the names")
        << QStringList{"0:b", "0:B", "0:a", "1:A"}
        << QList<TaskRow>{{0, 1, 1, {"b"}}, {0, 1, 1, {"B"}}, {1, 2, 2, {"A"}}}
        << "A: 2-2x1; B: 1-1x1; b: 1-1x1" << QStringList{"A", "a", "B", "b"};
    QTest::newRow("task on two resources")
        << QStringList{"0:R", "0:S"} << QList<TaskRow>{{0, 1, 2, {"R", "S"}}}
        << "R: 1-2x1; S: 1-2x1" << QStringList{"R", "S"};
}

// Records are keyed by the whole "project:name" string, so equal names in different projects stay
// separate records. Tasks are named T0, T1 and so on. The test checks the text, the full name
// list, and that rowOfName maps each entry to its own name.
void tst_RessourcesLoad::gather()
{
    QFETCH(QStringList, projectResources);
    QFETCH(QList<TaskRow>, tasks);
    QFETCH(QString, periods);
    QFETCH(QStringList, names);

    LoadFixture f;
    QHash<QString, KPRessourceRecordPtr> records;
    for (const QString &entry : projectResources) {
        const int project = entry.section(u':', 0, 0).toInt();
        // Adds projects named P0, P1 and so on until the index named by the entry exists.
        while (f.projects.size() <= project)
            f.addProject(QStringLiteral("P%1").arg(f.projects.size()));
        records.insert(entry,
                       LoadFixture::addResource(f.projects[project], entry.section(u':', 1)));
    }
    int n = 0;
    for (const TaskRow &row : tasks) {
        KPRessourceList list;
        for (const QString &name : row.resources)
            list.append(records.value(QStringLiteral("%1:%2").arg(row.project).arg(name)));
        f.addTask(f.projects[row.project], QStringLiteral("T%1").arg(n++), row.first, row.last,
                  list, row.type);
    }
    const KPRessourcesLoad load = f.gather();
    QCOMPARE(describe(load), periods);
    QCOMPARE(load.allProjetsRessources, names);
    for (const KPRessourceLoadEntry &entry : load.ressourcesUsedInfos)
        QCOMPARE(load.allProjetsRessources.at(load.rowOfName(entry.name)), entry.name);
}

void tst_RessourcesLoad::globalProjectCountsOnce()
{
    // The global project holds the very task objects of the open projects.
    LoadFixture f;
    KPProject *all = f.addProject(QStringLiteral("All"));
    KPProject *p = f.addProject(QStringLiteral("P"));
    KPProject *q = f.addProject(QStringLiteral("Q"));
    const auto r = LoadFixture::addResource(p, QStringLiteral("R"));
    const auto r2 = LoadFixture::addResource(q, QStringLiteral("R"));
    f.addTask(p, QStringLiteral("A"), 1, 5, {r});
    f.addTask(q, QStringLiteral("B"), 4, 8, {r2});
    all->ressources().rootChilds().append(r);
    all->setProjectTasks(p->projectTasks() + q->projectTasks());

    // gather is told to skip "All", so the tasks it shares with P and Q count once. Gathering
    // without it in the list gives the same text, and the shared 4–5 period's tooltip never names
    // "All".
    const KPRessourcesLoad withGlobal = f.gather(all);
    QCOMPARE(describe(withGlobal), QStringLiteral("R: 1-3x1 4-5x2 6-8x1"));
    f.projects.removeOne(all);
    QCOMPARE(describe(f.gather()), describe(withGlobal));
    QVERIFY(!withGlobal.ressourcesUsedInfos[0].periods[1].toolTip().contains(u"All"));
}

void tst_RessourcesLoad::projectsOfOneNameStayApart()
{
    LoadFixture f;
    KPProject *first = f.addProject(QStringLiteral("Plan"));
    KPProject *second = f.addProject(QStringLiteral("Plan"));
    const auto r1 = LoadFixture::addResource(first, QStringLiteral("R"));
    const auto r2 = LoadFixture::addResource(second, QStringLiteral("R"));
    // Added in reverse list order: the set still follows the lists.
    f.addTask(second, QStringLiteral("B"), 1, 2, {r2});
    f.addTask(first, QStringLiteral("A2"), 1, 2, {r1});
    f.addTask(first, QStringLiteral("A1"), 1, 1, {r1});

    const KPRessourcesLoad load = f.gather();
    // Day 1 has B, A2 and A1, giving x3; day 2 has B and A2, giving x2.
    QCOMPARE(describe(load), QStringLiteral("R: 1-1x3 2-2x2"));
    const KPRessourcesBusyInfos &period = load.ressourcesUsedInfos[0].periods[0];
    const auto &groups = period.organizedRessourcesInfos();
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups[0].project, first);
    QCOMPARE(groups[1].project, second);
    // The groups follow the order of f.projects, not the order tasks were added. taskIndexes 0 and
    // 1 are the positions of A2 and A1 in the first project's task list.
    QCOMPARE(groups[0].taskIndexes, (QList<int>{0, 1}));
    QCOMPARE(period.toolTip(),
             QStringLiteral("Project:Plan\n  Task:A2\n  Task:A1\nProject:Plan\n  Task:B"));
}

// Fixed seeds make each row's random tasks the same on every run; the "weekends closed" row clears
// the first and last weekday flags in the fixture.
void tst_RessourcesLoad::sweepEqualsPairwisePasses_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("tasks");
    QTest::addColumn<int>("days");
    QTest::newRow("sparse") << 1u << 12 << 60;
    QTest::newRow("dense") << 2u << 25 << 15;
    QTest::newRow("many") << 3u << 60 << 40;
    QTest::newRow("weekends closed") << 4u << 30 << 28;
}

// Random tasks of up to eight extra days go to R in P, except every third one, from i = 0, which
// goes to R in Q. Both share the name R, so gather makes one entry for it. The single periods are
// built the way gathering makes them, ending where the calendar says the duration ends. The merged
// result must hold the same periods as literalMerge, in order and with a gap between neighbours.
void tst_RessourcesLoad::sweepEqualsPairwisePasses()
{
    QFETCH(quint32, seed);
    QFETCH(int, tasks);
    QFETCH(int, days);
    LoadFixture f(QTest::currentDataTag() == QByteArray("weekends closed")
                      ? QVariantList{0, 1, 1, 1, 1, 1, 0}
                      : QVariantList{1, 1, 1, 1, 1, 1, 1});
    QRandomGenerator random(seed);
    KPProject *p = f.addProject(QStringLiteral("P"));
    KPProject *q = f.addProject(QStringLiteral("Q"));
    const auto r = LoadFixture::addResource(p, QStringLiteral("R"));
    const auto r2 = LoadFixture::addResource(q, QStringLiteral("R"));
    for (int i = 0; i < tasks; ++i) {
        const int first = 1 + random.bounded(days);
        const int last = first + random.bounded(8);
        f.addTask(i % 3 ? p : q, QStringLiteral("T%1").arg(i), first, last, {i % 3 ? r : r2});
    }
    // The periods before merging, one per task, as the gathering makes them.
    QList<KPRessourcesBusyInfos> single;
    for (int pi = 0; pi < f.projects.size(); ++pi) {
        const KPTaskList &list = f.projects[pi]->projectTasks();
        for (int ti = 0; ti < list.size(); ++ti) {
            const CalendarDate b = list[ti]->taskBeginDate();
            single.append(
                KPRessourcesBusyInfos(b, f.calendar->endDateWithBeginDate(b, list[ti]->duration()),
                                      KPTaskReference{f.projects[pi], list[ti], pi, ti}));
        }
    }
    // value(0) yields an empty entry when gather found no resource, so the comparison runs on
    // empty period lists.
    const auto swept = f.gather().ressourcesUsedInfos.value(0).periods;
    QVERIFY(keys(swept) == keys(literalMerge(single)));
    for (qsizetype i = 1; i < swept.size(); ++i)
        QVERIFY(swept[i - 1].endDate() < swept[i].beginDate());
}

// Each row gives two day ranges, the remainders of the first minus the second and their common
// days. In "touching days", 1–3 and 3–6 share day 3, leaving 1–2.
void tst_RessourcesLoad::minusInfos_data()
{
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("e");
    QTest::addColumn<int>("b2");
    QTest::addColumn<int>("e2");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("common");
    QTest::newRow("apart") << 1 << 3 << 5 << 6 << ""
                           << "";
    QTest::newRow("touching days") << 1 << 3 << 3 << 6 << "1-2"
                                   << "3-3";
    QTest::newRow("other covers the end") << 1 << 5 << 3 << 8 << "1-2"
                                          << "3-5";
    QTest::newRow("other covers the begin") << 3 << 8 << 1 << 5 << "6-8"
                                            << "3-5";
    QTest::newRow("other inside") << 1 << 9 << 3 << 5 << "1-2 6-9"
                                  << "3-5";
    QTest::newRow("fully covered") << 3 << 5 << 1 << 9 << ""
                                   << "3-5";
}

// Each remainder must keep only the first period's task, while the intersection carries both
// tasks.
void tst_RessourcesLoad::minusInfos()
{
    QFETCH(int, b);
    QFETCH(int, e);
    QFETCH(int, b2);
    QFETCH(int, e2);
    QFETCH(QString, expected);
    QFETCH(QString, common);
    const auto t1 = KPTask::create(QStringLiteral("a"));
    const auto t2 = KPTask::create(QStringLiteral("b"));
    const KPRessourcesBusyInfos one(LoadFixture::day(b), LoadFixture::day(e),
                                    KPTaskReference{nullptr, t1, 0, 0});
    const KPRessourcesBusyInfos other(LoadFixture::day(b2), LoadFixture::day(e2),
                                      KPTaskReference{nullptr, t2, 0, 1});
    QStringList texts;
    for (const KPRessourcesBusyInfos &p : one.minusInfos(other)) {
        QCOMPARE(p.projects().size(), 1);
        texts.append(QStringLiteral("%1-%2").arg(p.beginDate().day()).arg(p.endDate().day()));
    }
    QCOMPARE(texts.join(u' '), expected);
    const auto both = one.intersectWithInfos(other);
    QCOMPARE(both ? QStringLiteral("%1-%2").arg(both->beginDate().day()).arg(both->endDate().day())
                  : QString(),
             common);
    if (both)
        QCOMPARE(both->projects().size(), 2);
}

// With no projects both helpers return empty. With P starting on day 10 and Q on day 3, the first
// begin is day 3 and the last end is the later of the two project end dates.
void tst_RessourcesLoad::range()
{
    LoadFixture f;
    QVERIFY(!beginDateOfFirstProject(f.projects));
    QVERIFY(!endDateOfLastProject(f.projects));
    KPProject *p = f.addProject(QStringLiteral("P"));
    KPProject *q = f.addProject(QStringLiteral("Q"));
    p->setBeginDate(LoadFixture::day(10));
    q->setBeginDate(LoadFixture::day(3));
    QCOMPARE(*beginDateOfFirstProject(f.projects), LoadFixture::day(3));
    QCOMPARE(*endDateOfLastProject(f.projects), std::max(p->projectEndDate(), q->projectEndDate()));
}

QTEST_GUILESS_MAIN(tst_RessourcesLoad)
#include "tst_ressourcesload.moc"

/*
 * Tests the MSPDI XML export. Each case builds a project, usually the fixture's rich project, and
 * writes it with KPMspdiExport, either to bytes or to a file in a temporary folder. The output is
 * then checked in one of three ways: by parsing it into a Node tree, by running xmllint against a
 * schema or xsltproc with a planner stylesheet, or by importing it again and comparing the result
 * with the source project. Cases that need the schema, the corpus or an external tool skip when it
 * is absent instead of failing. ressourceNames, linkPairs and compareRoundTrip reduce two projects
 * to strings and lists so that an export followed by an import can be compared task by task.
 */
#include "../exportshared/exportfixture.h"

#include "exchange/exportfile.h"
#include "exchange/importprojectfile.h"
#include "exchange/mspdiexport.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"
#include "testcorpus.h"
#include "testskip.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ExportFixture;

namespace {

// Resolved inside the test corpus; validate checks that the file exists before running xmllint, so
// a checkout without the corpus skips instead of failing.
QString schemaPath()
{
    return TestCorpus::path(QStringLiteral("schema/mpxj_mspdi_pj15-correct.xsd"));
}

// A fixed system location; plannerConverterReadsEveryTask skips when no file exists there.
QString plannerStylesheet()
{
    return QStringLiteral("/usr/share/planner/stylesheets/msp2planner.xsl");
}

// xmllint's verdict on the files, or why it could not run.
struct Validation
{
    // Tells the caller which skip to take: a missing schema is a corpus skip and a missing xmllint
    // is a tool skip. With Nothing, valid and report hold the tool's verdict.
    enum class Missing
    {
        Nothing,
        Schema,
        Xmllint,
    };
    Missing missing = Missing::Nothing;
    // Stays false whenever missing is not Nothing, which is why every caller checks missing before
    // valid.
    bool valid = false;
    QString report;
};

// The schema is checked before the tool, so with both absent the result says Schema. All files go
// to one xmllint run, so the verdict covers the whole set: one invalid file fails them all, and
// report holds the tool's combined standard error.
Validation validate(const QStringList &files)
{
    Validation v;
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!QFile::exists(schemaPath())) {
        v.missing = Validation::Missing::Schema;
        return v;
    }
    if (xmllint.isEmpty()) {
        v.missing = Validation::Missing::Xmllint;
        return v;
    }
    // run comes from ExportFixture. --noout stops xmllint from echoing the documents, so only the
    // verdict and its messages remain.
    const Run r = run(
        xmllint,
        QStringList{QStringLiteral("--noout"), QStringLiteral("--schema"), schemaPath()} + files);
    // xmllint exits with 0 only when every listed file validates.
    v.valid = r.exitCode == 0;
    v.report = QString::fromUtf8(r.err);
    return v;
}

// Days of a task as the round trip compares them.
QString dayOf(const CalendarDate &date)
{
    // Only the date part is kept, so a task exported at 09:00 and read back at 00:00 on the same
    // day still compares equal.
    return date.format(QStringLiteral("%Y-%m-%d"));
}

QStringList ressourceNames(const KPTask &task)
{
    // Names are kept in the task's row order, and compareRoundTrip compares the lists as they are,
    // so the importer must keep that order.
    QStringList names;
    for (const KPRessourceRecordPtr &record : task.taskRessources())
        names.append(record->name());
    return names;
}

// "from->to" task positions, each pair once.
QStringList linkPairs(const KPProject &project)
{
    // Pairs use positions in each project's own task list rather than task pointers, so two
    // separate projects can be compared. Two links with the same ends, for example 0->1 on two
    // resource rows, give one entry. Sorting removes any dependence on the order of the dependency
    // list.
    QStringList pairs;
    const KPTaskList &tasks = project.projectTasks();
    for (const KPDependencyPtr &link : project.projectDependencies()) {
        const QString pair = QStringLiteral("%1->%2")
                                 .arg(tasks.indexOf(link->dependencyPrecedingTask()))
                                 .arg(tasks.indexOf(link->dependencyFollowingTask()));
        if (!pairs.contains(pair))
            pairs.append(pair);
    }
    // The sort is textual, so "10->2" comes before "2->3"; both sides are sorted the same way, so
    // this does no harm.
    pairs.sort();
    return pairs;
}

// What an export then import must keep: names, begin and end days (a
// milestone's end is a model convention the format does not carry; the
// project's span takes in tasks that lie outside it), resources and links.
void compareRoundTrip(const KPProject &before, const KPProject &after)
{
    // These QCOMPARE calls return only from this helper when they fail, so callers that go on
    // afterwards must check QTest::currentTestFailed, as corpusRoundTrip does.
    QCOMPARE(after.projectName(), before.projectName());
    QCOMPARE(dayOf(after.projectBeginDate()), dayOf(before.firstDate()));
    QCOMPARE(dayOf(after.projectEndDate()), dayOf(before.lastDate()));
    const KPTaskList &a = before.projectTasks();
    const KPTaskList &b = after.projectTasks();
    // Tasks are matched by position, so the sizes are checked before b is indexed with a's
    // positions, and the export and import must both keep task order.
    QCOMPARE(b.size(), a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        // (A task without a name gets one from the importer.)
        if (!a.at(i)->taskName().isEmpty())
            QCOMPARE(b.at(i)->taskName(), a.at(i)->taskName());
        QCOMPARE(dayOf(b.at(i)->taskBeginDate()), dayOf(a.at(i)->taskBeginDate()));
        if (a.at(i)->type() != KPTask::MilestoneType)
            QCOMPARE(dayOf(b.at(i)->taskEndDate()), dayOf(a.at(i)->taskEndDate()));
        // When the source task has no resources, expected is taken from the imported task itself,
        // so the comparison passes whatever row the importer chose.
        QStringList expected = ressourceNames(*a.at(i));
        // The importer puts a task without resources on the nobody row.
        if (expected.isEmpty())
            expected = ressourceNames(*b.at(i));
        QCOMPARE(ressourceNames(*b.at(i)), expected);
    }
    // Compared after the task loop, so link positions refer to tasks that are already known to
    // line up.
    QCOMPARE(linkPairs(after), linkPairs(before));
}

KPImportContext importContext()
{
    // A fixed zone and a fixed "today" make imported dates independent of the machine's zone and
    // of the day the test runs.
    KPImportContext context;
    context.zone = kParis;
    context.today = day(2027, 1, 1);
    return context;
}

} // namespace

// Each slot exercises one property of the export, and all slots share a single temporary folder.
class tst_MspdiExport : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole test object, and each test writes under a distinct file name.
    // QTemporaryDir removes the folder when the object is destroyed.
    QTemporaryDir m_dir;

    // Returns an empty path when the export fails, after logging the exporter's message, so
    // callers can report the failure with QVERIFY(!path.isEmpty()).
    QString write(const KPProject &project, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        const KPResult<void> result = KPMspdiExport::writeFile(project, path);
        if (!result)
            qWarning("%s", qPrintable(result.error()));
        return result ? path : QString();
    }

private Q_SLOTS:
    void validatesAgainstTheSchema_data();
    void validatesAgainstTheSchema();
    void writesTheTasksAsCounted();
    void numbersTasksAndResourcesByPosition();
    void nobodyRowIsNoResource();
    void escapesTextAndDeclaresUtf8();
    void plannerConverterReadsEveryTask();
    void roundTripKeepsThePlan();
    void roundTripKeepsClosedDaysAndNobody();
    void corpusRoundTrip();
};

// kind selects how the rich project is altered before it is written and validated.
void tst_MspdiExport::validatesAgainstTheSchema_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("rich project") << QStringLiteral("rich");
    QTest::newRow("empty project") << QStringLiteral("empty");
    QTest::newRow("names too long and forbidden characters") << QStringLiteral("hostile");
}

void tst_MspdiExport::validatesAgainstTheSchema()
{
    QFETCH(QString, kind);
    Rich rich = richProject();
    if (kind == u"empty") {
        // The rich project is replaced by a bare one with only a name and no comment, so the
        // exporter must still produce every element the schema requires.
        rich.project = std::make_unique<KPProject>(QStringLiteral("Empty"));
        rich.project->setComment(QString());
    } else if (kind == u"hostile") {
        // Very long names, control characters (0x01, 0x0B, 0x1F), the noncharacter U+FFFE, a lone
        // surrogate 0xD800, the CDATA terminator "]]>", a long currency symbol and a NaN cost.
        // Several of these characters cannot appear in XML 1.0 at all, so the schema check passes
        // only if the exporter drops or replaces them.
        rich.project->setName(QString(300, u'P') + QChar(0x01) + u"]]>");
        rich.build->setName(QString(700, u'\u00e9') + QChar(0x0B) + QChar(0xFFFE) + QChar(0xD800));
        rich.ann->setName(QString(600, u'A') + QChar(0x1F));
        rich.project->setCurrencySymbol(QString(30, u'$'));
        rich.ann->setValue(QStringLiteral("Cost"), std::numeric_limits<double>::quiet_NaN());
    }
    // The export is checked before validation, so an export failure is reported even on machines
    // where validation would skip.
    const QString path = write(*rich.project, kind + u".xml");
    QVERIFY(!path.isEmpty());
    const Validation v = validate({path});
    if (v.missing == Validation::Missing::Schema)
        KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QStringLiteral("schema")));
    if (v.missing == Validation::Missing::Xmllint)
        KP_SKIP_WITHOUT_TOOL("xmllint is not installed");
    QVERIFY2(v.valid, qPrintable(v.report));
}

void tst_MspdiExport::writesTheTasksAsCounted()
{
    const Rich rich = richProject();
    // Parses the bytes returned by document(), so no file or external tool is involved.
    const Node root = parseXml(KPMspdiExport::document(*rich.project));
    QCOMPARE(root.name, QStringLiteral("Project"));
    const QList<const Node *> tasks = root.child(u"Tasks")->all(u"Task");
    QCOMPARE(tasks.size(), 5);

    // Duration is 7 hours per working day, as the declared calendar says.
    QCOMPARE(root.value(u"MinutesPerDay"), QStringLiteral("420"));
    // One working day of 420 minutes is 7 hours, and the build task's 5 working days give 35
    // hours.
    QCOMPARE(tasks[0]->value(u"Duration"), QStringLiteral("PT7H0M0S"));
    QCOMPARE(tasks[1]->value(u"Duration"), QStringLiteral("PT35H0M0S"));
    // The Start at 09:00 on Thursday 4 March and the Finish at 18:00 on Wednesday 10 March span
    // Thursday, Friday, Monday, Tuesday and Wednesday, which are the five days listed at the end
    // of this test.
    QCOMPARE(tasks[1]->value(u"Start"), QStringLiteral("2027-03-04T09:00:00"));
    QCOMPARE(tasks[1]->value(u"Finish"), QStringLiteral("2027-03-10T18:00:00"));
    // 40 % done: 14 of the 35 hours are behind.
    QCOMPARE(tasks[1]->value(u"ActualDuration"), QStringLiteral("PT14H0M0S"));
    // Remaining is what is left of the total: 35 - 14 = 21 hours.
    QCOMPARE(tasks[1]->value(u"RemainingDuration"), QStringLiteral("PT21H0M0S"));
    QCOMPARE(tasks[1]->value(u"PercentComplete"), QStringLiteral("40"));
    // The element must appear exactly once, not just carry some value.
    QCOMPARE(tasks[1]->all(u"PhysicalPercentComplete").size(), 1);

    // A milestone is an instant.
    const Node &launch = *tasks[2];
    QCOMPARE(launch.value(u"Milestone"), QStringLiteral("1"));
    QCOMPARE(launch.value(u"Start"), QStringLiteral("2027-03-11T09:00:00"));
    // Start, Finish and EarlyFinish are the same instant, and Duration is zero.
    QCOMPARE(launch.value(u"Finish"), launch.value(u"Start"));
    QCOMPARE(launch.value(u"EarlyFinish"), launch.value(u"Start"));
    QCOMPARE(launch.value(u"Duration"), QStringLiteral("PT0H0M0S"));
    QCOMPARE(tasks[0]->value(u"Milestone"), QStringLiteral("0"));

    // The daily work of every assignment adds up to the task's duration and
    // lies on its working days (the weekend of 6-7 March is skipped).
    const QList<const Node *> assignments = root.child(u"Assignments")->all(u"Assignment");
    QStringList buildDays;
    for (const Node *assignment : assignments) {
        // UIDs count from 1, so TaskUID 2 indexes tasks[1]; numbersTasksAndResourcesByPosition
        // checks that UIDs follow positions.
        const QString taskUid = assignment->value(u"TaskUID");
        const Node &task = *tasks[taskUid.toInt() - 1];
        const QList<const Node *> phased = assignment->all(u"TimephasedData");
        // For "PT35H0M0S", mid(2) gives "35H0M0S", and the text before the first 'H' is "35".
        const qint64 hours = task.value(u"Duration").mid(2).section(u'H', 0, 0).toLongLong();
        // Each entry is 7 hours, as the next checks require, so 35 hours means exactly 5 entries.
        QCOMPARE(phased.size() * 7, hours);
        for (const Node *entry : phased) {
            QCOMPARE(entry->value(u"UID"), assignment->value(u"UID"));
            QCOMPARE(entry->value(u"Value"), QStringLiteral("PT7H0M0S"));
            // The first ten characters are the date, so each entry starts and ends on the same
            // day.
            QCOMPARE(entry->value(u"Start").left(10), entry->value(u"Finish").left(10));
            // Only the build task (UID 2) on resource 1 is collected, which gives one entry per
            // working day of that task.
            if (taskUid == u"2" && assignment->value(u"ResourceUID") == u"1")
                buildDays.append(entry->value(u"Start").left(10));
        }
    }
    QCOMPARE(buildDays,
             QStringList({"2027-03-04", "2027-03-05", "2027-03-08", "2027-03-09", "2027-03-10"}));
}

void tst_MspdiExport::numbersTasksAndResourcesByPosition()
{
    const Rich rich = richProject();
    const Node root = parseXml(KPMspdiExport::document(*rich.project));
    const QList<const Node *> tasks = root.child(u"Tasks")->all(u"Task");
    QCOMPARE(tasks[2]->value(u"UID"), QStringLiteral("3"));
    QCOMPARE(tasks[2]->value(u"ID"), QStringLiteral("3"));
    QCOMPARE(tasks[2]->value(u"Name"), QStringLiteral("Launch"));

    // Links: the third task is named by UID 3 wherever it is referred to;
    // the two links Design -> Build (on two rows) are one predecessor.
    auto predecessors = [&](int index) {
        QStringList uids;
        for (const Node *link : tasks[index]->all(u"PredecessorLink"))
            uids.append(link->value(u"PredecessorUID") + u'/' + link->value(u"Type"));
        return uids;
    };
    QCOMPARE(predecessors(0), QStringList());
    QCOMPARE(predecessors(1), QStringList({"1/1"}));
    // The milestone lists its predecessors as task 2, then task 1; every expected link carries
    // Type 1.
    QCOMPARE(predecessors(2), QStringList({"2/1", "1/1"}));
    QCOMPARE(predecessors(3), QStringList({"3/1"}));

    // Resources in the tree's depth-first order: Ann, Bob, Sam, Sam's twin,
    // Room; one without "Cost" costs 0.000000.
    const QList<const Node *> ressources = root.child(u"Resources")->all(u"Resource");
    QStringList names, costs;
    for (const Node *r : ressources) {
        names.append(r->value(u"Name"));
        costs.append(r->value(u"Cost"));
        // Each resource's ID equals its UID.
        QCOMPARE(r->value(u"ID"), r->value(u"UID"));
    }
    // Both Sam records are exported as separate resources even though they are equal.
    QCOMPARE(names, QStringList({"Ann", "Bob \u00e9", "Sam", "Sam", "Room"}));
    QCOMPARE(costs, QStringList({"100.000000", "50.500000", "10.000000", "10.000000", "0.000000"}));

    // Assignments: counted from 1, tasks then resources in order, and each
    // names its resource by identity: the milestone lies on Sam's twin
    // (UID 4), not on the first resource equal to it.
    QStringList rows;
    // Each row reads "assignment UID:task UID/resource UID"; for example, "4:3/4" puts task 3, the
    // milestone, on resource 4.
    for (const Node *a : root.child(u"Assignments")->all(u"Assignment"))
        rows.append(a->value(u"UID") + u':' + a->value(u"TaskUID") + u'/' +
                    a->value(u"ResourceUID"));
    QCOMPARE(rows, QStringList({"1:1/1", "2:2/1", "3:2/2", "4:3/4", "5:4/3", "6:4/5"}));

    // Task cost: "Cost" per working day times the days.
    QCOMPARE(tasks[1]->value(u"Cost"), QStringLiteral("752.500000"));
}

// A task on the nobody row has no assignment, and no resource "Nobody"
// appears: a reader would take it for a person.
void tst_MspdiExport::nobodyRowIsNoResource()
{
    // Adds the nobody record to the docs task at position 0. The TaskUID 5 check below relies on
    // docs being the fifth task.
    Rich rich = richProject();
    rich.docs->addRessource(rich.project->createNobody(), 0);
    const Node root = parseXml(KPMspdiExport::document(*rich.project));
    QStringList names;
    for (const Node *r : root.child(u"Resources")->all(u"Resource"))
        names.append(r->value(u"Name"));
    // The resource list is the same as without the nobody row.
    QCOMPARE(names, QStringList({"Ann", "Bob \u00e9", "Sam", "Sam", "Room"}));
    for (const Node *a : root.child(u"Assignments")->all(u"Assignment"))
        QVERIFY(a->value(u"TaskUID") != u"5");
}

void tst_MspdiExport::escapesTextAndDeclaresUtf8()
{
    Rich rich = richProject();
    // Tab is a legal XML character and must survive, while bell (0x07) is not legal and must
    // disappear; the expected name below has the tab and no bell.
    rich.review->setName(QStringLiteral("Tab\tand bell") + QChar(0x07) + u" & done");
    const QByteArray data = KPMspdiExport::document(*rich.project);
    QVERIFY(data.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
    // The rich project's name holds "&", "<" and ">", which must appear escaped in the raw bytes.
    QVERIFY(data.contains("Plan &amp; &lt;Launch&gt;"));
    const Node root = parseXml(data);
    // parseXml reports a failure through a root whose name starts with "error", and that name is
    // shown as the message.
    QVERIFY2(!root.name.startsWith(u"error"), qPrintable(root.name));
    QCOMPARE(root.value(u"Name"), rich.project->projectName());
    const QList<const Node *> tasks = root.child(u"Tasks")->all(u"Task");
    QCOMPARE(tasks[1]->value(u"Name"), rich.build->taskName());
    QCOMPARE(tasks[3]->value(u"Name"), QStringLiteral("Tab\tand bell & done"));
    // Every child of the project at most once, the name included.
    QSet<QString> seen;
    for (const Node &child : root.children) {
        QVERIFY2(!seen.contains(child.name), qPrintable(child.name));
        seen.insert(child.name);
    }
    // The currency code is checked for the rich project as it stands.
    QCOMPARE(root.value(u"CurrencyCode"), QStringLiteral("EUR"));
}

void tst_MspdiExport::plannerConverterReadsEveryTask()
{
    const QString xsltproc = QStandardPaths::findExecutable(QStringLiteral("xsltproc"));
    if (xsltproc.isEmpty() || !QFile::exists(plannerStylesheet()))
        KP_SKIP_WITHOUT_TOOL("xsltproc or planner-data's msp2planner.xsl is not installed");
    const Rich rich = richProject();
    const QString path = write(*rich.project, QStringLiteral("planner.xml"));
    // xsltproc takes the stylesheet and then the document, and prints the converted plan on
    // standard output.
    const Run r = run(xsltproc, {plannerStylesheet(), path});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const Node plan = parseXml(r.out);
    QCOMPARE(plan.name, QStringLiteral("project"));
    const Node *tasks = plan.child(u"tasks");
    QVERIFY(tasks);
    QStringList names;
    // Attribute values are what the converter copied from our names; the
    // parser here reads elements only, so count the tasks and read names
    // through a second pass.
    QXmlStreamReader reader(r.out);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"task")
            names.append(reader.attributes().value(QLatin1String("name")).toString());
    }
    // Both passes must find one task element per project task.
    QCOMPARE(tasks->all(u"task").size(), rich.project->projectTasks().size());
    QCOMPARE(names.size(), rich.project->projectTasks().size());
    // Task positions are kept by the conversion, and the review task's name comes through even
    // with a tab and a bell in it.
    QCOMPARE(names.at(2), QStringLiteral("Launch"));
    QCOMPARE(names.at(3), rich.review->taskName());
    // Links came through as finish-to-start.
    QVERIFY(r.out.contains("type=\"FS\""));
    QVERIFY(!r.out.contains("type=\"SS\""));
}

void tst_MspdiExport::roundTripKeepsThePlan()
{
    // The minimal round trip: write the rich project, import it in the Paris context, and compare.
    const Rich rich = richProject();
    const QString path = write(*rich.project, QStringLiteral("roundtrip.xml"));
    const KPResult<KPImportedProject> imported = importProjectFile(path, importContext());
    QVERIFY2(imported.ok(), qPrintable(imported.error()));
    compareRoundTrip(*rich.project, *imported.value().project);
}

// The application closes Wednesday 10 March: tasks across it keep their
// dates and durations through an export and an import, and the nobody row
// is no resource of the file.
void tst_MspdiExport::roundTripKeepsClosedDaysAndNobody()
{
    // The preferences live in a folder of their own, so this test never reads or changes the
    // user's preferences.
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.plist")));
    prefs.setObject(QStringLiteral("active days"), QVariantList{0, 1, 1, 1, 1, 1, 0});
    prefs.setInteger(QStringLiteral("no working days"), 3);
    // The list holds a 2004 date, yet the check below expects Wednesday 10 March 2027 to be closed
    // under these preferences.
    prefs.setDateArray(QStringLiteral("no working days list"),
                       {CalendarDate::fromParts(2004, 3, 10, 12, 0, 0)});
    KPCalendar calendar(&prefs);
    calendar.reloadActiveDays();
    const KPWorkingDays days = calendar.workingDays();
    QVERIFY(!days.isWorkingDay(day(2027, 3, 10).localDayNumber()));

    KPProject project(QStringLiteral("Closed days"));
    project.setBeginDate(day(2027, 3, 1));
    project.setEndDate(day(2027, 3, 31));
    KPRessourceRecordPtr ann = project.ressources().createNewRessource();
    ann->setName(QStringLiteral("Ann"));
    project.ressources().rootChilds().append(ann);
    // Monday 8 to Monday 15: five working days around the closed Wednesday.
    KPTaskPtr across = addTask(project, QStringLiteral("Across"), day(2027, 3, 8), 4,
                               day(2027, 3, 15, kParis).withTime(23, 59, 0));
    // Across is on Ann; After below is on the nobody row, and Before is also on Ann.
    across->addRessource(ann, 0);
    KPTaskPtr after = addTask(project, QStringLiteral("After"), day(2027, 3, 9), 2,
                              day(2027, 3, 12).withTime(23, 59, 0));
    after->addRessource(project.createNobody(), 0);
    KPTaskPtr before = addTask(project, QStringLiteral("Before"), day(2027, 3, 1), 1,
                               day(2027, 3, 2).withTime(23, 59, 0));
    before->addRessource(ann, 0);

    // The exporter receives the application calendar's week and closed days, so the file's
    // calendar can carry the closed Wednesday.
    KPMspdiExportOptions options;
    options.activeDays = calendar.activeDays();
    options.closedDays = calendar.closedDays();
    const QByteArray xml = KPMspdiExport::document(project, options);
    const Node root = parseXml(xml);
    const Node *standard = root.child(u"Calendars")->child(u"Calendar");
    QStringList closed;
    // Only WeekDay entries with DayType 0 carry a TimePeriod here; exactly one is expected, for 10
    // March 2027.
    for (const Node *weekDay : standard->child(u"WeekDays")->all(u"WeekDay")) {
        if (weekDay->value(u"DayType") == u"0")
            closed.append(weekDay->child(u"TimePeriod")->value(u"FromDate"));
    }
    QCOMPARE(closed, QStringList{"2027-03-10T00:00:00"});
    QCOMPARE(standard->child(u"Exceptions")->all(u"Exception").size(), 1);
    QStringList names;
    for (const Node *r : root.child(u"Resources")->all(u"Resource"))
        names.append(r->value(u"Name"));
    // The nobody row yields no resource.
    QCOMPARE(names, QStringList{"Ann"});
    QStringList assigned;
    for (const Node *a : root.child(u"Assignments")->all(u"Assignment"))
        assigned.append(a->value(u"TaskUID") + u'/' + a->value(u"ResourceUID"));
    // Task 2 (After) sits on the nobody row, so it has no assignment; tasks 1 and 3 both point at
    // Ann, UID 1.
    QCOMPARE(assigned, (QStringList{"1/1", "3/1"}));

    const QString path = m_dir.filePath(QStringLiteral("closed.xml"));
    // The same bytes that were checked above are written, so the import reads exactly what was
    // inspected.
    QVERIFY(FileServices::writeFileAtomically(path, xml));
    KPImportContext context = importContext();
    // Importing with the same calendar means both directions agree on the closed day.
    context.calendar = &calendar;
    const KPResult<KPImportedProject> imported = importProjectFile(path, context);
    QVERIFY2(imported.ok(), qPrintable(imported.error()));
    const KPProject &back = *imported.value().project;
    compareRoundTrip(project, back);
    // Durations are compared in addition to the days that compareRoundTrip already checks.
    for (qsizetype i = 0; i < project.projectTasks().size(); ++i)
        QCOMPARE(back.projectTasks().at(i)->duration(), project.projectTasks().at(i)->duration());
    QCOMPARE(imported.value().ressourcesImported, 1);

    // Validation comes last, so a skip for a missing schema or xmllint still leaves the round-trip
    // checks run.
    const Validation v = validate({path});
    if (v.missing == Validation::Missing::Schema)
        KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QStringLiteral("schema")));
    if (v.missing == Validation::Missing::Xmllint)
        KP_SKIP_WITHOUT_TOOL("xmllint is not installed");
    QVERIFY2(v.valid, qPrintable(v.report));
}

void tst_MspdiExport::corpusRoundTrip()
{
    // Gathers both XML and MPX inputs; every output is MSPDI XML whatever its source.
    const QStringList inputs =
        TestCorpus::files(QStringLiteral("mspdi"), {QStringLiteral("*.xml")}) +
        TestCorpus::files(QStringLiteral("mpx"), {QStringLiteral("*.mpx")});
    if (inputs.isEmpty())
        KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QString()));

    QStringList written;
    int imported = 0;
    for (const QString &input : std::as_const(inputs)) {
        const KPResult<KPImportedProject> first = importProjectFile(input, importContext());
        if (!first.ok())
            continue; // not a file the importer takes; its own tests say why
        ++imported;
        const KPProject &project = *first.value().project;
        // The output name is built from the input's file name, so the log shows which input each
        // written file came from.
        const QString path = write(project, QFileInfo(input).fileName() + u".out.xml");
        QVERIFY(!path.isEmpty());
        written.append(path);

        const KPResult<KPImportedProject> second = importProjectFile(path, importContext());
        QVERIFY2(second.ok(), qPrintable(input));
        compareRoundTrip(project, *second.value().project);
        // A failed QCOMPARE inside compareRoundTrip returns only from that helper, so the failure
        // is caught here and stops the loop with the input's name.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(u"round trip of " + input));
    }
    qInfo("%d of %d corpus files imported, exported and read back", imported, int(inputs.size()));
    // At least half the inputs must import, using integer division: with 7 inputs, 3 are enough.
    QVERIFY(imported >= inputs.size() / 2);

    // All written files are validated in one xmllint run.
    const Validation v = validate(written);
    if (v.missing == Validation::Missing::Schema)
        KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QStringLiteral("schema")));
    if (v.missing == Validation::Missing::Xmllint)
        KP_SKIP_WITHOUT_TOOL("xmllint is not installed");
    // Only the last 4000 characters of the report are shown, which keeps a long run's output
    // readable.
    QVERIFY2(v.valid, qPrintable(v.report.right(4000)));
}

QTEST_GUILESS_MAIN(tst_MspdiExport)
#include "tst_mspdiexport.moc"

/*
 * Checks the project's own XML format, built in memory by KPOwnXmlExport::document and read back
 * through the fixture's parseXml tree. The fixture's rich project covers text with markup and
 * control characters, dates, resources, task assignments, links and a daily event. A bare project
 * covers empty lists and references the project does not hold. The file written by
 * exportProjectFile with the ownXml option must match the in-memory document byte for byte.
 */
#include "../exportshared/exportfixture.h"

#include "exchange/exportfile.h"
#include "exchange/ownxmlexport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ExportFixture;

class tst_OwnXmlExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentOfARichProject();
    void positionsAndAssignments();
    void emptyAndMissingValues();
};

void tst_OwnXmlExport::documentOfARichProject()
{
    Rich rich = richProject();
    // The two control characters cannot appear in XML; the expected "Docs & more" shows they are
    // dropped while the ampersand is escaped and restored.
    rich.docs->setName(QStringLiteral("Docs") + QChar(0x01) + QChar(0x1B) + u" & more");
    const QByteArray data = KPOwnXmlExport::document(*rich.project);
    QVERIFY(data.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Project><Name>"));
    // One line: nothing between the elements.
    QVERIFY(!data.contains(">\n<"));
    QVERIFY(!data.contains("> <"));

    const Node root = parseXml(data);
    // parseXml reports a failure through a root name starting with "error", printed here as the
    // message.
    QVERIFY2(!root.name.startsWith(u"error"), qPrintable(root.name));
    QStringList children;
    for (const Node &child : root.children)
        children.append(child.name);
    QCOMPARE(children, QStringList({"Name", "Comment", "BeginDate", "EndDate", "Resources",
                                    "Taches", "Links", "DailyEvents"}));
    // Text comes back as it was, escaped on the way; forbidden characters go.
    QCOMPARE(root.value(u"Name"), rich.project->projectName());
    QCOMPARE(root.value(u"Comment"), rich.project->projectComment());
    // Dates carry the offset of their own day: the project begins in winter time (+0100) and ends
    // after the spring change (+0200).
    QCOMPARE(root.value(u"BeginDate"), QStringLiteral("2027-03-01 00:00:00 +0100"));
    QCOMPARE(root.value(u"EndDate"), QStringLiteral("2027-04-30 23:59:00 +0200"));

    const QList<const Node *> tasks = root.child(u"Taches")->all(u"Tache");
    QCOMPARE(tasks.size(), 5);
    QCOMPARE(tasks[1]->value(u"Name"), rich.build->taskName());
    QCOMPARE(tasks[1]->value(u"Duration"), QStringLiteral("5"));
    QCOMPARE(tasks[1]->value(u"Completion"), QStringLiteral("40"));
    QCOMPARE(tasks[1]->value(u"BeginDate"), QStringLiteral("2027-03-04 00:00:00 +0100"));
    QCOMPARE(tasks[1]->value(u"EndDate"), QStringLiteral("2027-03-10 23:59:00 +0100"));
    QCOMPARE(tasks[0]->value(u"Note"), rich.design->taskNotes());
    QCOMPARE(tasks[4]->value(u"Name"), QStringLiteral("Docs & more"));

    const Node *event = root.child(u"DailyEvents")->child(u"DailyEvent");
    QVERIFY(event);
    QCOMPARE(event->value(u"Name"), QStringLiteral("Meet & greet"));
    // Markup in a comment is written as escaped text and reads back literally, not as child
    // elements.
    QCOMPARE(event->value(u"Comment"), QStringLiteral("<b>bring cake</b>"));
    QCOMPARE(event->value(u"Start"), QStringLiteral("2027-03-05 14:30:00 +0100"));
    QCOMPARE(event->value(u"End"), QStringLiteral("2027-03-05 15:30:00 +0100"));
}

void tst_OwnXmlExport::positionsAndAssignments()
{
    const Rich rich = richProject();
    const QByteArray data = KPOwnXmlExport::document(*rich.project);
    // Resources: flat list R = Ann, Bob, Sam, Sam's twin, Room.
    QVERIFY(data.contains("<Resources><Resource><id>0</id><Name>Ann</Name>"
                          "<Cost>100.000000</Cost></Resource>"));
    // Costs are written with six decimals, and ids are positions in the flat resource list counted
    // from 0.
    QVERIFY(data.contains("<Resource><id>4</id><Name>Room</Name><Cost>0.000000</Cost>"
                          "</Resource></Resources>"));

    const Node root = parseXml(data);
    QStringList assignments;
    // Each task gives its id and its resource ids joined by semicolons; the element names are
    // spelled as the format spells them.
    for (const Node *task : root.child(u"Taches")->all(u"Tache"))
        assignments.append(task->value(u"id") + u'=' + task->value(u"Assignement"));
    // By identity: the milestone lies on the twin (3), not on Sam (2).
    QCOMPARE(assignments, QStringList({"0=0", "1=0;1", "2=3", "3=2;4", "4="}));
    // A task without resources: an element with no content.
    QVERIFY(data.contains("<Assignement></Assignement>"));

    QStringList links;
    for (const Node *link : root.child(u"Links")->all(u"Link"))
        links.append(link->value(u"idPrecedinTask") + u'/' + link->value(u"idPrecedingResource") +
                     u"->" + link->value(u"idFollowingTask") + u'/' +
                     link->value(u"idFollowingResource"));
    // Each link pairs a preceding task and resource with a following task and resource, by their
    // exported ids.
    QCOMPARE(links, QStringList({"0/0->1/0", "0/0->1/1", "1/1->2/3", "0/0->2/3", "2/3->3/2"}));
}

void tst_OwnXmlExport::emptyAndMissingValues()
{
    KPProject project(QStringLiteral("Bare"));
    project.setComment(QString());
    project.setBeginDate(day(2027, 3, 1));
    project.setEndDate(day(2027, 3, 31));
    KPTaskPtr inside =
        addTask(project, QStringLiteral("Inside"), day(2027, 3, 2), 0, day(2027, 3, 2));
    // A link to a task and a row the project does not hold.
    KPTaskPtr outside = KPTask::create(QStringLiteral("Outside"));
    KPRessourceRecordPtr stranger = KPRessourceRecord::createResource(QStringLiteral("Stranger"));
    inside->addRessource(stranger, 1);
    // The preceding task and both resources are unknown to the project; only the following task
    // belongs to it.
    project.addDependencyToProject(KPDependency::create(outside, inside, stranger, stranger));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bare.xml"));
    KPExportOptions options;
    options.ownXml = true;
    QVERIFY(exportProjectFile(project, path, options));
    const QByteArray data = readFile(path);
    // Writing through exportProjectFile with the ownXml option adds nothing to the in-memory
    // document.
    QCOMPARE(data, KPOwnXmlExport::document(project));
    QVERIFY(data.contains("<Comment></Comment>"));
    QVERIFY(data.contains("<Resources></Resources>"));
    // An id the project cannot find is written as 2147483647, the largest int, while the known
    // following task gets its position 0.
    QVERIFY(data.contains("<Assignement>2147483647</Assignement>"));
    QVERIFY(data.contains("<Links><Link><idPrecedinTask>2147483647</idPrecedinTask>"
                          "<idFollowingTask>0</idFollowingTask>"
                          "<idPrecedingResource>2147483647</idPrecedingResource>"
                          "<idFollowingResource>2147483647</idFollowingResource></Link></Links>"));
    // With no daily events the element is empty, and the document ends on the closing tag with no
    // trailing newline.
    QVERIFY(data.endsWith("<DailyEvents></DailyEvents></Project>"));
}

QTEST_GUILESS_MAIN(tst_OwnXmlExport)
#include "tst_ownxmlexport.moc"

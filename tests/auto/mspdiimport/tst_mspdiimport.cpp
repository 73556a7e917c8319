/*
 * Tests MSPDI import in two layers. XMLTree::parseXMLData and parseXMLFile turn bytes into an
 * MspdiDocument holding project fields, calendars, tasks, resources, assignments and lookup
 * indexes. MspdiImporter then turns that document into a KPProject under an import context, and
 * importProjectFile covers the whole path from a file. Most cases build small documents from the
 * byte helpers, wrapped by project(), and run them through the Application fixture. That fixture
 * gives each test its own preferences file, a calendar, a fixed "today" and a counting random
 * source, so dates and link-style ids come out the same on every run. Corpus cases compare record
 * counts with those an external Python script reports through CorpusCounts, and skip when the
 * corpus or Python is missing.
 */
#include "corpuscounts.h"
#include "exchange/importprojectfile.h"
#include "exchange/mspdidates.h"
#include "exchange/mspdiimporter.h"
#include "exchange/mspdilinkstyle.h"
#include "exchange/xmltree.h"
#include "model/kpproject.h"
#include "model/kpsnapshotwriter.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"
#include "testcorpus.h"
#include "testskip.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray project(const QByteArray &body)
{
    // body is inserted as it is, so callers must pass text that is already escaped, such as
    // "&amp;".
    return "<Project xmlns=\"http://schemas.microsoft.com/project\">" + body + "</Project>";
}

// Two tasks, where Build (UID 2) names Design (UID 1) as its predecessor.
const QByteArray kTasks = "<Tasks><Task><UID>1</UID><Name>Design</Name></Task>"
                          "<Task><UID>2</UID><Name>Build</Name><PredecessorLink>"
                          "<PredecessorUID>1</PredecessorUID></PredecessorLink></Task></Tasks>";
// Ann has UID 7, the UID that kAssignments puts task 2 on.
const QByteArray kResources = "<Resources><Resource><UID>7</UID><Name>Ann</Name></Resource>"
                              "</Resources>";
const QByteArray kAssignments = "<Assignments><Assignment><TaskUID>2</TaskUID>"
                                "<ResourceUID>7</ResourceUID></Assignment></Assignments>";

QByteArray task(const QByteArray &uid, const QByteArray &start, const QByteArray &finish,
                const QByteArray &more = {})
{
    // Every task is named "T" followed by its UID. more is placed inside the Task element after
    // Finish, which is where the extra fields and links go.
    return "<Task><UID>" + uid + "</UID><Name>T" + uid + "</Name><Start>" + start +
           "</Start><Finish>" + finish + "</Finish>" + more + "</Task>";
}

QByteArray link(const QByteArray &predecessor)
{
    // Each link carries Type 1, the same as the links the exporter writes.
    return "<PredecessorLink><PredecessorUID>" + predecessor +
           "</PredecessorUID><Type>1</Type></PredecessorLink>";
}

QByteArray resource(const QByteArray &uid, const QByteArray &name)
{
    return "<Resource><UID>" + uid + "</UID><Name>" + name + "</Name></Resource>";
}

QByteArray assignment(const QByteArray &taskUid, const QByteArray &resourceUid)
{
    return "<Assignment><TaskUID>" + taskUid + "</TaskUID><ResourceUID>" + resourceUid +
           "</ResourceUID></Assignment>";
}

// A Monday-to-Friday standard calendar, UID 1.
const QByteArray kStandardCalendar =
    "<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><WeekDays>"
    "<WeekDay><DayType>1</DayType><DayWorking>0</DayWorking></WeekDay>"
    "<WeekDay><DayType>2</DayType><DayWorking>1</DayWorking></WeekDay>"
    "<WeekDay><DayType>3</DayType><DayWorking>1</DayWorking></WeekDay>"
    "<WeekDay><DayType>4</DayType><DayWorking>1</DayWorking></WeekDay>"
    "<WeekDay><DayType>5</DayType><DayWorking>1</DayWorking></WeekDay>"
    "<WeekDay><DayType>6</DayType><DayWorking>1</DayWorking></WeekDay>"
    "<WeekDay><DayType>7</DayType><DayWorking>0</DayWorking></WeekDay>"
    "</WeekDays></Calendar></Calendars>";

QString day(const CalendarDate &date)
{
    // Invalid dates print as "-", so a failed comparison shows a visible mark instead of an empty
    // string.
    return date.isValid() ? date.format(QStringLiteral("%Y-%m-%d")) : QStringLiteral("-");
}

// Counts the undo snapshots an import writes.
class CountingWriter : public KPSnapshotWriter
{
public:
    // Counts each call and reports success; the project and folder arguments are ignored.
    bool writeSnapshot(const KPProject &, const QString &) override
    {
        // oneSnapshot reads this count to check that a whole import writes a single snapshot.
        ++count;
        return true;
    }
    int count = 0;
};

// Preferences and the application calendar in a private folder; "today" is
// Friday 1 March 2024.
struct Application
{
    // Members are initialised in declaration order, and each depends on the one before: prefs
    // needs the folder path, and calendar needs prefs. That order must be kept.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("prefs.plist"))};
    // Built with the same instant as context().today, so the calendar and the importer agree on
    // "today".
    KPCalendar calendar{&prefs, CalendarDate::fromParts(2024, 3, 1, 10, 0, 0)};
    // context() hands out 100, 101, 102 and so on through its random source; linkStyleAddedOnce
    // resets this value to steer the style id.
    int nextRandom = 100;

    KPImportContext context()
    {
        KPImportContext context;
        context.preferences = &prefs;
        context.calendar = &calendar;
        context.services = KPProjectServices{};
        context.today = CalendarDate::fromParts(2024, 3, 1, 10, 0, 0);
        context.currencySymbol = QStringLiteral("\u00a3");
        // The lambda captures this, so a context must not outlive its Application.
        context.random = [this] { return nextRandom++; };
        return context;
    }

    // A parse failure comes back as a failure carrying the parser's message; otherwise a fresh
    // context drives a new MspdiImporter.
    KPResult<KPImportedProject> import(const QByteArray &xml)
    {
        KPResult<MspdiDocument> document = XMLTree::parseXMLData(xml);
        if (!document.ok())
            return KPFailure{document.error()};
        return MspdiImporter(context()).importDocument(document.value());
    }

    // Counts the "links Styles" entries named "MS Project Style". Tests use this to check that the
    // importer adds that style exactly once, and that it adds none when an import fails.
    int msProjectStyles()
    {
        int count = 0;
        for (const QVariant &style : prefs.arrayForKey(QStringLiteral("links Styles")))
            count += style.toMap().value(QStringLiteral("Name")).toString() == u"MS Project Style"
                         ? 1
                         : 0;
        return count;
    }
};

} // namespace

class tst_MspdiImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the default locale for every test, so results do not depend on the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Whatever precedes the root, whatever order the lists come in.
    void readerFindsProjectAndLists_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("resources");
        QTest::addColumn<int>("assignments");
        QTest::addColumn<QString>("title");

        // The Title holds "&amp;", so every row with this body expects the decoded "R&D plan".
        const QByteArray body = "<Title>R&amp;D plan</Title>" + kTasks + kResources + kAssignments;
        QTest::newRow("declaration")
            << "<?xml version=\"1.0\"?>" + project(body) << 2 << 1 << 1 << "R&D plan";
        QTest::newRow("no declaration") << project(body) << 2 << 1 << 1 << "R&D plan";
        // A UTF-8 byte-order mark, a full declaration and a comment before the root must all be
        // passed over.
        QTest::newRow("BOM, declaration and comment")
            << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<!--Published by a library-->\n" +
                   project(body)
            << 2 << 1 << 1 << "R&D plan";
        QTest::newRow("lists in another order")
            << project(kAssignments + kResources + "<Title>R&amp;D plan</Title>" + kTasks) << 2 << 1
            << 1 << "R&D plan";
        QTest::newRow("lists missing")
            << project("<Title>T</Title>" + kTasks) << 2 << 0 << 0 << "T";
        // A root with no children gives empty lists and an empty Title.
        QTest::newRow("only the root") << project("") << 0 << 0 << 0 << "";
        QTest::newRow("empty lists")
            << project("<Tasks/><Resources></Resources><Assignments/>") << 0 << 0 << 0 << "";
        // Elements are matched by local name, so a prefixed namespace reads the same as the
        // default one.
        QTest::newRow("namespace prefix")
            << QByteArray("<p:Project xmlns:p=\"http://schemas.microsoft.com/project\">"
                          "<p:Title>P</p:Title><p:Tasks><p:Task><p:UID>1</p:UID></p:Task>"
                          "</p:Tasks></p:Project>")
            << 1 << 0 << 0 << "P";
        QTest::newRow("no namespace")
            << QByteArray("<Project><Title>N</Title><Tasks><Task/></Tasks></Project>") << 1 << 0
            << 0 << "N";
        // The pieces join as "A & B", then nothing for the comment, then " <", then the CDATA text
        // "C&D", then "é" from &#233;, giving "A & B <C&Dé".
        QTest::newRow("text joined across entities, CDATA and comments")
            << project("<Title>A &amp; B<!-- x --> &lt;<![CDATA[C&D]]>&#233;</Title>") << 0 << 0
            << 0 << QStringLiteral("A & B <C&D\u00e9");
        const QString utf16 = QStringLiteral("<Project><Title>\u00c9t\u00e9</Title></Project>");
        // The FF FE byte-order mark is followed by the string's raw UTF-16 code units.
        QTest::newRow("UTF-16 with BOM")
            << QByteArray("\xFF\xFE") +
                   QByteArray(reinterpret_cast<const char *>(utf16.utf16()), 2 * utf16.size())
            << 0 << 0 << 0 << QStringLiteral("\u00c9t\u00e9");
    }
    void readerFindsProjectAndLists()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, tasks);
        QFETCH(int, resources);
        QFETCH(int, assignments);
        QFETCH(QString, title);
        const KPResult<MspdiDocument> result = XMLTree::parseXMLData(xml);
        QVERIFY2(result.ok(), qPrintable(result.error()));
        const MspdiDocument &document = result.value();
        QCOMPARE(document.tasks.size(), tasks);
        QCOMPARE(document.resources.size(), resources);
        QCOMPARE(document.assignments.size(), assignments);
        QCOMPARE(document.projectValue(QStringLiteral("Title")), title);
    }

    void readerKeepsFieldsAndIndexes()
    {
        const QByteArray xml = project(
            "<Name>plan.xml</Name><CalendarUID>3</CalendarUID>"
            "<OutlineCodes><OutlineCode><Name>nested, not info</Name></OutlineCode></OutlineCodes>"
            "<Calendars><Calendar><UID>3</UID><Name>Standard</Name><WeekDays>"
            "<WeekDay><DayType>1</DayType><DayWorking>0</DayWorking></WeekDay>"
            "<WeekDay><DayType>2</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime>"
            "<FromTime>08:00:00</FromTime></WorkingTime></WorkingTimes></WeekDay>"
            "</WeekDays><WorkWeeks><WorkWeek><WeekDays><WeekDay><DayType>3</DayType></WeekDay>"
            "</WeekDays></WorkWeek></WorkWeeks></Calendar></Calendars>"
            "<Tasks><Task><UID> 5 </UID><Name> spaced name </Name><Type>1</Type>"
            "<Summary>0</Summary><Start>2024-03-04T08:00:00</Start>"
            "<ExtendedAttribute><FieldID>1</FieldID><Value>x</Value></ExtendedAttribute>"
            "<PredecessorLink><PredecessorUID>4</PredecessorUID><Type>3</Type>"
            "<LinkLag>4800</LinkLag></PredecessorLink>"
            "<PredecessorLink><PredecessorUID>6</PredecessorUID></PredecessorLink></Task>"
            "<Task><UID>4</UID></Task><Task><UID>5</UID><Name>duplicate</Name></Task></Tasks>"
            "<Assignments><Assignment><UID>1</UID><TaskUID>5</TaskUID><ResourceUID>-65535"
            "</ResourceUID></Assignment><Assignment><TaskUID>4</TaskUID></Assignment>"
            "<Assignment><TaskUID>5</TaskUID><ResourceUID>9</ResourceUID></Assignment>"
            "</Assignments>");
        const KPResult<MspdiDocument> result = XMLTree::parseXMLData(xml);
        QVERIFY(result.ok());
        const MspdiDocument &document = result.value();
        QCOMPARE(document.projectValue(QStringLiteral("Name")), QStringLiteral("plan.xml"));
        // Elements nested below a project child, such as OutlineCodes, are not stored as project
        // fields.
        QVERIFY(!document.projectInfo.contains(QStringLiteral("OutlineCodes")));
        QCOMPARE(document.calendars.size(), 1);
        // Only the calendar's own WeekDays are read; the WeekDay inside WorkWeeks is not counted.
        QCOMPARE(document.calendars.at(0).weekDays.size(), 2); // not the work week's
        QCOMPARE(document.calendars.at(0).weekDays.at(1).dayWorking, QStringLiteral("1"));
        // calendarByUid returns a pointer into calendars, not a copy.
        QCOMPARE(document.calendarByUid(QStringLiteral("3")), &document.calendars.at(0));

        const MspdiTask *task = document.taskByUid(QStringLiteral("5"));
        QVERIFY(task);
        // Two tasks carry UID 5, and the lookup returns the first of them.
        QCOMPARE(task, &document.tasks.at(0)); // the first of equal UIDs
        // The UID " 5 " is found as "5", but the name keeps its spaces, so UIDs are trimmed and
        // names are not.
        QCOMPARE(task->name, QStringLiteral(" spaced name "));
        QCOMPARE(task->type, QStringLiteral("1"));
        QCOMPARE(task->start, QStringLiteral("2024-03-04T08:00:00"));
        // Both links are kept even though task 6 does not exist; the reader does not resolve
        // references.
        QCOMPARE(task->predecessorLinks.size(), 2);
        QCOMPARE(task->predecessorLinks.at(0).predecessorUid, QStringLiteral("4"));
        QCOMPARE(task->predecessorLinks.at(0).type, QStringLiteral("3"));
        QCOMPARE(task->predecessorLinks.at(0).linkLag, QStringLiteral("4800"));
        // Task 5's assignments sit at positions 0 and 2, while the assignment for task 4, which
        // has no ResourceUID, is at position 1.
        QCOMPARE(document.assignmentIndexesByTaskUid.value(QStringLiteral("5")),
                 (QList<qsizetype>{0, 2}));
        QCOMPARE(document.assignments.at(0).resourceUid, QStringLiteral("-65535"));
        QVERIFY(!document.taskByUid(QStringLiteral("6")));
    }

    void readerRefuses_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("blank file") << QByteArray(" \n\t");
        QTest::newRow("not XML") << QByteArray("MPX,Microsoft Project for Windows,4.0,ANSI\n");
        QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><Projet/>");
        // The first 120 bytes cut the document off partway through the task list.
        QTest::newRow("cut short") << project(kTasks).left(120);
        QTest::newRow("mismatched tags") << QByteArray("<Project><Tasks></Task></Project>");
        // &nbsp; is not one of XML's predefined entities, and no DTD declares it.
        QTest::newRow("undeclared entity") << project("<Title>&nbsp;</Title>");
        QTest::newRow("text after the root") << project(kTasks) + "garbage";
        QTest::newRow("second root") << project("") + project("");
        // Each of the three DOCTYPE rows must fail; declaring entities or pointing at a DTD is
        // refused, however small the expansion.
        QTest::newRow("internal entities")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Project [<!ENTITY a \"aaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                          "<Project><Title>&b;</Title></Project>");
        QTest::newRow("external entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Project [<!ENTITY x SYSTEM "
                          "\"file:///etc/passwd\">]><Project><Title>&x;</Title></Project>");
        QTest::newRow("external DTD")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Project SYSTEM "
                          "\"http://127.0.0.1:9/p.dtd\"><Project/>");
    }
    void readerRefuses()
    {
        QFETCH(QByteArray, xml);
        const KPResult<MspdiDocument> result = XMLTree::parseXMLData(xml);
        // A refusal must come with a message that is not empty.
        QVERIFY(!result.ok());
        QVERIFY(!result.error().isEmpty());
    }

    void readerReportsUnreadableFile()
    {
        const QString path = QDir::temp().filePath(QStringLiteral("kp-no-such-file.xml"));
        const KPResult<MspdiDocument> result = XMLTree::parseXMLFile(path);
        QVERIFY(!result.ok());
        // The message names the path, so the user can see which file could not be read.
        QVERIFY(result.error().contains(path));
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: unusable
        QTest::newRow("full") << "2014-10-17T08:00:00"
                              << "2014-10-17T08:00:00";
        QTest::newRow("no seconds") << "2014-10-17T08:30"
                                    << "2014-10-17T08:30:00";
        QTest::newRow("no time") << "2014-10-17"
                                 << "2014-10-17T00:00:00";
        // The fraction and the "Z" are dropped, and the clock time is kept in the given zone.
        QTest::newRow("fraction and zone") << "2014-10-17T08:00:00.250Z"
                                           << "2014-10-17T08:00:00";
        // The offset is not applied either: 08:00 stays 08:00 in Paris time.
        QTest::newRow("offset") << "2014-10-17T08:00:00+02:00"
                                << "2014-10-17T08:00:00";
        QTest::newRow("space separator") << " 2014-10-17 17:00:00 "
                                         << "2014-10-17T17:00:00";
        // 24:00 is read as midnight at the start of the next day.
        QTest::newRow("end-of-day midnight") << "2014-10-17T24:00:00"
                                             << "2014-10-18T00:00:00";
        QTest::newRow("leap day") << "2008-02-29T00:00:00"
                                  << "2008-02-29T00:00:00";
        // Each of the following rows must yield no date at all rather than an adjusted one.
        QTest::newRow("malformed minute") << "2008-12-04T17:-0:00"
                                          << "";
        QTest::newRow("not a leap year") << "2007-02-29T00:00:00"
                                         << "";
        QTest::newRow("month 13") << "2007-13-01"
                                  << "";
        QTest::newRow("hour 25") << "2007-01-01T25:00:00"
                                 << "";
        QTest::newRow("text after") << "2007-01-01T08:00:00x"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("NA") << "NA"
                            << "";
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Every parsed date must carry this zone, as checked below.
        const QTimeZone zone("Europe/Paris");
        const std::optional<CalendarDate> date = parseMspdiDateTime(text, zone);
        QCOMPARE(date.has_value(), !expected.isEmpty());
        if (date) {
            QCOMPARE(date->toIsoString(), expected);
            QCOMPARE(date->timeZone(), zone);
        }
    }

    void weekdayCount_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("expected");
        // 2024-03-04 is a Monday.
        QTest::newRow("Mon 08:00 to Wed 17:00") << "2024-03-04T08:00:00"
                                                << "2024-03-06T17:00:00" << 3;
        // Wednesday 00:00 equals the end, so only Monday and Tuesday count.
        QTest::newRow("Mon 00:00 to Wed 00:00") << "2024-03-04T00:00:00"
                                                << "2024-03-06T00:00:00" << 2;
        QTest::newRow("same instant") << "2024-03-04T08:00:00"
                                      << "2024-03-04T08:00:00" << 0;
        QTest::newRow("end before begin") << "2024-03-06T08:00:00"
                                          << "2024-03-04T08:00:00" << 0;
        // Friday and Monday count, and Saturday and Sunday are off.
        QTest::newRow("Fri to Mon over a weekend") << "2024-03-08T08:00:00"
                                                   << "2024-03-11T17:00:00" << 2;
        QTest::newRow("Sat to Sun") << "2024-03-09T08:00:00"
                                    << "2024-03-10T17:00:00" << 0;
        // 2024 has 366 days and begins on a Monday: 52 full weeks give 260 weekdays, and the last
        // two days (Monday and Tuesday) add 2, for 262.
        QTest::newRow("a year") << "2024-01-01T00:00:00"
                                << "2025-01-01T00:00:00" << 262;
    }
    void weekdayCount()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(int, expected);
        // Index 0 and index 6 must be the weekend for the Saturday-to-Sunday row to give 0.
        const std::array<bool, 7> week{false, true, true, true, true, true, false};
        // Every row holds dates that parse, so dereferencing the optionals is safe here.
        QCOMPARE(calendarXmlWorkingDaysNumberBetween(*parseMspdiDateTime(begin),
                                                     *parseMspdiDateTime(end), week),
                 expected);
    }

    // The counting shortcut gives what a walk day by day gives, also across
    // daylight-saving changes and with odd weeks.
    void weekdayCountMatchesWalk()
    {
        // New York's daylight-saving changes fall inside the random spans; the fixed seed makes
        // the 3000 cases the same on every run.
        const QTimeZone zone("America/New_York");
        QRandomGenerator random(8);
        for (int i = 0; i < 3000; ++i) {
            std::array<bool, 7> week{};
            for (bool &day : week)
                day = random.bounded(2);
            const CalendarDate begin = CalendarDate::fromParts(
                2006 + random.bounded(4), 1 + random.bounded(12), 1 + random.bounded(28),
                random.bounded(24), random.bounded(60), 0, zone);
            // Ends range from 5 days before begin to 85 days after it, so some spans are negative,
            // and the walk gives 0 for those.
            const CalendarDate end = begin.addSeconds(random.bounded(90 * 86400) - 5 * 86400);
            int walked = 0;
            // The walk steps by calendar day, which keeps the clock time across daylight-saving
            // changes; the function must match it.
            for (CalendarDate d = begin; d < end; d = d.addDays(1))
                walked += week[d.dayOfWeek()] ? 1 : 0;
            QCOMPARE(calendarXmlWorkingDaysNumberBetween(begin, end, week), walked);
        }
    }

    // Every file of the corpus reads, with as many records as an independent
    // reader (python's ElementTree) finds.
    void corpusReads_data()
    {
        QTest::addColumn<QString>("path");
        // Skips the whole test when the corpus is absent; otherwise addRows adds one row per file.
        if (!m_corpus.corpusExists())
            KP_SKIP_WITHOUT_CORPUS(m_corpus.missingCorpusMessage());
        m_corpus.addRows();
    }
    void corpusReads()
    {
        QFETCH(QString, path);
        const KPResult<MspdiDocument> result = XMLTree::parseXMLFile(path);
        QVERIFY2(result.ok(), qPrintable(result.error()));
        const QJsonObject expected = m_corpus.countsFor(path);
        // The parse is checked before this skip, so every corpus file must read even without
        // Python.
        if (m_corpus.pythonMissing())
            KP_SKIP_WITHOUT_TOOL(m_corpus.failure());
        QVERIFY2(!expected.isEmpty(), qPrintable(m_corpus.failure()));
        const MspdiDocument &document = result.value();
        qsizetype links = 0;
        for (const MspdiTask &task : document.tasks)
            links += task.predecessorLinks.size();
        // These are raw counts from the reader, before any import rule drops records.
        QCOMPARE(document.tasks.size(), expected.value(u"rawTasks").toInt());
        QCOMPARE(document.resources.size(), expected.value(u"rawResources").toInt());
        QCOMPARE(document.assignments.size(), expected.value(u"rawAssignments").toInt());
        QCOMPARE(document.calendars.size(), expected.value(u"rawCalendars").toInt());
        QCOMPARE(links, expected.value(u"rawLinks").toInt());
    }

    void titleRule_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("expected");
        // ".xml" is removed only when it is lower case and something comes before it: "a.xml"
        // gives "a", while ".xml" and "plan.XML" stay as they are.
        QTest::newRow("word.xml") << QByteArray("<Title>plan.xml</Title>") << "plan";
        QTest::newRow("exactly .xml") << QByteArray("<Title>.xml</Title>") << ".xml";
        QTest::newRow("five characters") << QByteArray("<Title>a.xml</Title>") << "a";
        QTest::newRow("other case kept") << QByteArray("<Title>plan.XML</Title>") << "plan.XML";
        QTest::newRow("no .xml") << QByteArray("<Title>Plan 2024</Title>") << "Plan 2024";
        QTest::newRow("Name when no Title") << QByteArray("<Name>house.xml</Name>") << "house";
        QTest::newRow("Title before Name")
            << QByteArray("<Name>n.xml</Name><Title>t</Title>") << "t";
        // An empty Title falls back to Name.
        QTest::newRow("empty Title") << QByteArray("<Title/><Name>n</Name>") << "n";
        QTest::newRow("entities") << QByteArray("<Title>R&amp;D plan</Title>") << "R&D plan";
        QTest::newRow("nothing") << QByteArray() << "No title";
    }
    void titleRule()
    {
        QFETCH(QByteArray, info);
        QFETCH(QString, expected);
        Application app;
        KPResult<KPImportedProject> result = app.import(project(info));
        QVERIFY(result.ok());
        QCOMPARE(result.value().project->projectName(), expected);
        // The root of the resource tree takes the same name as the project.
        QCOMPARE(result.value().project->ressources().root()->name(), expected);
    }

    // Durations count the project calendar's weekdays from Start to Finish;
    // the end follows the application's calendar (Monday to Friday here).
    void taskDates_data()
    {
        QTest::addColumn<QByteArray>("calendar");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("finish");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("black");
        // 2024-03-04 is a Monday; the project begins on 2024-03-01.
        QTest::newRow("Monday 08:00 to Wednesday 17:00")
            << kStandardCalendar << QByteArray("2024-03-04T08:00:00")
            << QByteArray("2024-03-06T17:00:00") << 2 << "2024-03-04"
            << "2024-03-06" << false;
        // Only a task whose Start equals its Finish is coloured black; Finish before Start is not.
        QTest::newRow("Start equal to Finish: one day, black")
            << kStandardCalendar << QByteArray("2024-03-04T08:00:00")
            << QByteArray("2024-03-04T08:00:00") << 0 << "2024-03-04"
            << "2024-03-04" << true;
        QTest::newRow("Finish before Start")
            << kStandardCalendar << QByteArray("2024-03-06T08:00:00")
            << QByteArray("2024-03-04T17:00:00") << 0 << "2024-03-06"
            << "2024-03-06" << false;
        // Monday 00:00 and Tuesday 00:00 count, giving 2 and therefore a duration of 1; the end is
        // Monday plus one working day, which is Tuesday.
        QTest::newRow("Finish at midnight") << kStandardCalendar << QByteArray("2024-03-04")
                                            << QByteArray("2024-03-06") << 1 << "2024-03-04"
                                            << "2024-03-05" << false;
        QTest::newRow("no seconds") << kStandardCalendar << QByteArray("2024-03-04T08:00")
                                    << QByteArray("2024-03-05T17:00") << 1 << "2024-03-04"
                                    << "2024-03-05" << false;
        QTest::newRow("unusable Finish") << kStandardCalendar << QByteArray("2024-03-04T08:00:00")
                                         << QByteArray("2008-12-04T17:-0:00") << 0 << "2024-03-04"
                                         << "2024-03-04" << false;
        // The task begins at the project's begin (Friday 1 March); Friday, Monday and Tuesday
        // count, giving a duration of 2 and an end on Tuesday 5 March.
        QTest::newRow("unusable Start: the project begin")
            << kStandardCalendar << QByteArray("soon") << QByteArray("2024-03-05T17:00:00") << 2
            << "2024-03-01"
            << "2024-03-05" << false;
        // Wednesday 28 and Thursday 29 February count, giving a duration of 1; the begin moves to
        // Friday 1 March, and one application working day later is Monday 4 March.
        QTest::newRow("Start before the project: moved, duration kept")
            << kStandardCalendar << QByteArray("2024-02-28T08:00:00")
            << QByteArray("2024-02-29T17:00:00") << 1 << "2024-03-01"
            << "2024-03-04" << false;
        QTest::newRow("over a weekend") << kStandardCalendar << QByteArray("2024-03-08T08:00:00")
                                        << QByteArray("2024-03-12T17:00:00") << 2 << "2024-03-08"
                                        << "2024-03-12" << false;
        const QByteArray sixDays =
            "<CalendarUID>4</CalendarUID><Calendars><Calendar><UID>4</UID><WeekDays>"
            "<WeekDay><DayType>0</DayType><DayWorking>0</DayWorking></WeekDay>"
            "<WeekDay><DayType>7</DayType><DayWorking>1</DayWorking></WeekDay>"
            "<WeekDay><DayType>1</DayType><DayWorking>0</DayWorking></WeekDay>"
            "<WeekDay><DayType>2</DayType><DayWorking>1</DayWorking></WeekDay>"
            "<WeekDay><DayType>3</DayType><DayWorking>1</DayWorking></WeekDay>"
            "<WeekDay><DayType>4</DayType><DayWorking>1</DayWorking></WeekDay>"
            "<WeekDay><DayType>5</DayType><DayWorking>1</DayWorking></WeekDay>"
            "<WeekDay><DayType>6</DayType><DayWorking>1</DayWorking></WeekDay>"
            "</WeekDays></Calendar></Calendars>";
        // In this calendar DayType 7 is working, so Friday, Saturday and Monday count, giving a
        // duration of 2; on the application's week, Friday plus two working days is Tuesday 12
        // March.
        QTest::newRow("file's Saturday counts, end on the application's days")
            << sixDays << QByteArray("2024-03-08T08:00:00") << QByteArray("2024-03-11T17:00:00")
            << 2 << "2024-03-08"
            << "2024-03-12" << false;
        const QByteArray threeDays =
            "<CalendarUID>4</CalendarUID><Calendars><Calendar><UID>4</UID><WeekDays>"
            "<WeekDay><DayType>7</DayType><DayWorking>1</DayWorking></WeekDay>"
            "<WeekDay><DayType>1</DayType><DayWorking>1</DayWorking></WeekDay>"
            "<WeekDay><DayType>2</DayType><DayWorking>0</DayWorking></WeekDay>"
            "</WeekDays></Calendar></Calendars>";
        // A calendar that names fewer than the full week is replaced by the application's week:
        // only Friday and Monday count.
        QTest::newRow("calendar naming three days: the application's week")
            << threeDays << QByteArray("2024-03-08T08:00:00") << QByteArray("2024-03-11T17:00:00")
            << 1 << "2024-03-08"
            << "2024-03-11" << false;
        const QByteArray closedWeek =
            "<CalendarUID>4</CalendarUID><Calendars><Calendar><UID>4</UID><WeekDays>"
            "<WeekDay><DayType>1</DayType><DayWorking>0</DayWorking></WeekDay>"
            "<WeekDay><DayType>2</DayType><DayWorking>0</DayWorking></WeekDay>"
            "<WeekDay><DayType>3</DayType><DayWorking>0</DayWorking></WeekDay>"
            "<WeekDay><DayType>4</DayType><DayWorking>0</DayWorking></WeekDay>"
            "<WeekDay><DayType>5</DayType><DayWorking>0</DayWorking></WeekDay>"
            "<WeekDay><DayType>6</DayType><DayWorking>0</DayWorking></WeekDay>"
            "<WeekDay><DayType>7</DayType><DayWorking>0</DayWorking></WeekDay>"
            "</WeekDays></Calendar></Calendars>";
        // With no working day at all, the application's week counts Monday to Wednesday.
        QTest::newRow("calendar without a working day: the application's week")
            << closedWeek << QByteArray("2024-03-04T08:00:00") << QByteArray("2024-03-06T17:00:00")
            << 2 << "2024-03-04"
            << "2024-03-06" << false;
        // Tuesday 5 March closed by the file, open in the application.
        const QByteArray standardWith =
            kStandardCalendar.left(kStandardCalendar.indexOf("</WeekDays>"));
        // A DayType 0 entry with a TimePeriod closes Tuesday 5 March for the count, so only Monday
        // and Wednesday count, giving a duration of 1. The end falls on Tuesday, which is open in
        // the application.
        const QByteArray oldStyle =
            standardWith + "<WeekDay><DayType>0</DayType><DayWorking>0</DayWorking><TimePeriod>"
                           "<FromDate>2024-03-05T00:00:00</FromDate><ToDate>2024-03-05T23:59:00"
                           "</ToDate></TimePeriod></WeekDay></WeekDays></Calendar></Calendars>";
        QTest::newRow("old-style exception inside the task")
            << oldStyle << QByteArray("2024-03-04T08:00:00") << QByteArray("2024-03-06T17:00:00")
            << 1 << "2024-03-04"
            << "2024-03-05" << false;
        // Per the row name, 5 and 7 March are closed and Saturday 9 March is opened. Monday 4,
        // Wednesday 6, Friday 8, Saturday 9 and Monday 11 count, giving a duration of 4, and
        // Monday plus four application working days is Friday 8 March.
        const QByteArray exceptions =
            standardWith + "</WeekDays><Exceptions><Exception><TimePeriod>"
                           "<FromDate>2024-03-05T00:00:00</FromDate><ToDate>2024-03-07T23:59:00"
                           "</ToDate></TimePeriod><Type>7</Type><Period>2</Period>"
                           "<DayWorking>0</DayWorking></Exception><Exception><TimePeriod>"
                           "<FromDate>2024-03-09T00:00:00</FromDate><ToDate>2024-03-09T23:59:00"
                           "</ToDate></TimePeriod><Type>1</Type><DayWorking>1</DayWorking>"
                           "</Exception></Exceptions></Calendar></Calendars>";
        QTest::newRow("exceptions: every other day closed, a Saturday open")
            << exceptions << QByteArray("2024-03-04T08:00:00") << QByteArray("2024-03-11T17:00:00")
            << 4 << "2024-03-04"
            << "2024-03-08" << false;
        // The CalendarUID names 9 while the only calendar has UID 1, so the application's week
        // applies.
        QTest::newRow("no matching calendar: the application's week")
            << QByteArray("<CalendarUID>9</CalendarUID>") + kStandardCalendar.mid(26)
            << QByteArray("2024-03-08T08:00:00") << QByteArray("2024-03-11T17:00:00") << 1
            << "2024-03-08"
            << "2024-03-11" << false;
    }
    void taskDates()
    {
        QFETCH(QByteArray, calendar);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, finish);
        QFETCH(int, duration);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(bool, black);
        Application app;
        KPResult<KPImportedProject> result =
            app.import(project("<StartDate>2024-03-01T08:00:00</StartDate>" + calendar + "<Tasks>" +
                               task("1", start, finish) + "</Tasks>"));
        QVERIFY(result.ok());
        const KPProject &p = *result.value().project;
        QCOMPARE(p.projectTasks().size(), 1);
        const KPTask &t = *p.projectTasks().first();
        QCOMPARE(t.duration(), duration);
        QCOMPARE(day(t.taskBeginDate()), begin);
        QCOMPARE(day(t.taskEndDate()), end);
        // Begins are set to the start of their day and ends to 23:59, whatever times the file
        // gives.
        QCOMPARE(t.taskBeginDate().hour(), 0);
        QCOMPARE(t.taskEndDate().hour(), 23);
        QCOMPARE(t.taskEndDate().minute(), 59);
        const KPColor colour = black ? KPColor{0, 0, 0, 1} : KPColor{1, 1, 0, 1};
        QCOMPARE(t.taskColor(), std::optional<KPColor>(colour));
        QVERIFY(t.isDisplayed());
        QVERIFY(!t.isPartOfCriticalPath());
        QCOMPARE(t.type(), KPTask::TaskType);
    }

    void skipRules_data()
    {
        QTest::addColumn<QByteArray>("more");
        QTest::addColumn<QByteArray>("uid");
        QTest::addColumn<bool>("imported");
        QTest::newRow("ordinary") << QByteArray() << QByteArray("3") << true;
        // Summaries, whether written as "1" or "true", null tasks and UID 0 are skipped; the task
        // type and the milestone flag do not affect whether a task is kept.
        QTest::newRow("summary") << QByteArray("<Summary>1</Summary>") << QByteArray("3") << false;
        QTest::newRow("summary true")
            << QByteArray("<Summary>true</Summary>") << QByteArray("3") << false;
        QTest::newRow("not a summary")
            << QByteArray("<Summary>0</Summary>") << QByteArray("3") << true;
        QTest::newRow("null") << QByteArray("<IsNull>1</IsNull>") << QByteArray("3") << false;
        QTest::newRow("UID 0") << QByteArray() << QByteArray("0") << false;
        QTest::newRow("fixed duration, Type 1")
            << QByteArray("<Type>1</Type>") << QByteArray("3") << true;
        QTest::newRow("fixed work, Type 2")
            << QByteArray("<Type>2</Type>") << QByteArray("3") << true;
        QTest::newRow("milestone")
            << QByteArray("<Milestone>1</Milestone>") << QByteArray("3") << true;
    }
    void skipRules()
    {
        QFETCH(QByteArray, more);
        QFETCH(QByteArray, uid);
        QFETCH(bool, imported);
        Application app;
        KPResult<KPImportedProject> result = app.import(
            project("<Tasks>" + task(uid, "2024-03-04T08:00:00", "2024-03-04T17:00:00", more) +
                    "</Tasks>"));
        QVERIFY(result.ok());
        QCOMPARE(result.value().project->projectTasks().size(), imported ? 1 : 0);
        // The count of imported tasks matches the tasks actually kept.
        QCOMPARE(result.value().tasksImported, imported ? 1 : 0);
    }

    void taskFields()
    {
        Application app;
        KPResult<KPImportedProject> result = app.import(project(
            "<Tasks><Task><UID>1</UID><PercentComplete>55.5</PercentComplete>"
            "<Start>2024-03-04T08:00:00</Start></Task>"
            "<Task><UID>2</UID><Name>A &amp; B</Name><PercentComplete>250</PercentComplete></Task>"
            "<Task><UID>3</UID><Name/><PercentComplete>-5</PercentComplete></Task></Tasks>"));
        QVERIFY(result.ok());
        const KPTaskList &tasks = result.value().project->projectTasks();
        QCOMPARE(tasks.size(), 3);
        // A missing or empty name gives "New Action".
        QCOMPARE(tasks.at(0)->taskName(), QStringLiteral("New Action"));
        // 55.5 gives 55, so the fraction is dropped rather than rounded.
        QCOMPARE(tasks.at(0)->taskCompletion(), 55);
        QCOMPARE(tasks.at(1)->taskName(), QStringLiteral("A & B"));
        // Values above 100 are capped at 100, and values below 0 become 0.
        QCOMPARE(tasks.at(1)->taskCompletion(), 100);
        QCOMPARE(tasks.at(2)->taskName(), QStringLiteral("New Action"));
        QCOMPARE(tasks.at(2)->taskCompletion(), 0);
        // Each task points back to the imported project.
        for (const KPTaskPtr &t : tasks)
            QCOMPARE(t->project(), result.value().project.get());
    }

    // Assignments find their resources by UID, the nobody resource included,
    // whatever order they come in; a task left without one goes to nobody.
    void assignments_data()
    {
        QTest::addColumn<QByteArray>("assignments");
        QTest::addColumn<QStringList>("task1");
        QTest::addColumn<QStringList>("task2");
        QTest::addColumn<QStringList>("tree");
        // The resource with UID 0 is not imported, and the unnamed UID 13 becomes "New resource
        // 0". That leaves Ann, Bob and it, so ressourcesImported is 3 in every row.
        QTest::newRow("-65535 then real resources")
            << assignment("1", "-65535") + assignment("1", "11") + assignment("1", "12") +
                   assignment("2", "12")
            << QStringList{"Nobody", "Ann", "Bob"} << QStringList{"Bob"}
            << QStringList{"Nobody", "Ann", "Bob", "New resource 0"};
        QTest::newRow("real then -65535")
            << assignment("1", "12") + assignment("1", "-65535") + assignment("2", "11")
            << QStringList{"Bob", "Nobody"} << QStringList{"Ann"}
            << QStringList{"Nobody", "Ann", "Bob", "New resource 0"};
        QTest::newRow("no assignment: nobody")
            << assignment("2", "11") << QStringList{"Nobody"} << QStringList{"Ann"}
            << QStringList{"Nobody", "Ann", "Bob", "New resource 0"};
        // Assignments to an unknown UID or to UID 0 are ignored, so the task ends up on the nobody
        // row.
        QTest::newRow("unknown resource and resource 0: nobody")
            << assignment("1", "99") + assignment("1", "0") + assignment("2", "12")
            << QStringList{"Nobody"} << QStringList{"Bob"}
            << QStringList{"Nobody", "Ann", "Bob", "New resource 0"};
        QTest::newRow("assigned twice: one row")
            << assignment("1", "11") + assignment("1", "11") + assignment("2", "-65535") +
                   assignment("2", "-65535")
            << QStringList{"Ann"} << QStringList{"Nobody"}
            << QStringList{"Nobody", "Ann", "Bob", "New resource 0"};
        // Every task has a real resource, so no nobody record is created and the tree starts with
        // Ann.
        QTest::newRow("all placed: no nobody")
            << assignment("2", "13") + assignment("1", "12") << QStringList{"Bob"}
            << QStringList{"New resource 0"} << QStringList{"Ann", "Bob", "New resource 0"};
    }
    void assignments()
    {
        QFETCH(QByteArray, assignments);
        QFETCH(QStringList, task1);
        QFETCH(QStringList, task2);
        QFETCH(QStringList, tree);
        Application app;
        KPResult<KPImportedProject> result = app.import(project(
            "<Tasks>" + task("1", "2024-03-04T08:00:00", "2024-03-04T17:00:00") +
            task("2", "2024-03-05T08:00:00", "2024-03-05T17:00:00") + "</Tasks><Resources>" +
            resource("0", "Unassigned") + resource("11", "Ann") + resource("12", "Bob") +
            resource("13", "") + "</Resources><Assignments>" + assignments + "</Assignments>"));
        QVERIFY(result.ok());
        KPImportedProject &imported = result.value();
        const auto names = [](const KPRessourceList &list) {
            QStringList names;
            for (const KPRessourceRecordPtr &record : list)
                names << record->name();
            return names;
        };
        const KPTaskList &tasks = imported.project->projectTasks();
        QCOMPARE(names(tasks.at(0)->taskRessources()), task1);
        QCOMPARE(names(tasks.at(1)->taskRessources()), task2);
        // Every row of task 1 is at position 0.
        QCOMPARE(tasks.at(0)->taskPositions(), QList<int>(task1.size(), 0));
        QCOMPARE(names(imported.project->ressources().rootChilds()), tree);
        QCOMPARE(imported.ressourcesImported, 3);
        // Rows are counted after duplicates are merged, with nobody rows included: "assigned
        // twice" gives 1 + 1 = 2.
        QCOMPARE(imported.assignmentsImported, int(task1.size() + task2.size()));
        // A nobody record exists exactly when it heads the tree.
        QCOMPARE(imported.project->nobodyExists(), tree.first() == u"Nobody");
        // The rows are the tree's records themselves.
        for (const KPRessourceRecordPtr &record : tasks.at(0)->taskRessources())
            QVERIFY(imported.project->ressources().rootChilds().contains(record));
    }

    void links()
    {
        Application app;
        // The kept tasks are 1, 2, 3 and 4, at positions 0 to 3. Links into or out of the
        // summaries 0 and 5, the link to the unknown task 9 and the self-link 2->2 are dropped.
        // The double 1->2 is merged, which leaves 1->2, 2->3 and 1->3.
        KPResult<KPImportedProject> result = app.import(
            project("<Tasks>" + task("0", "", "", "<Summary>1</Summary>") +
                    task("1", "2024-03-04", "2024-03-04", link("0")) +
                    task("2", "2024-03-05", "2024-03-05", link("1") + link("1") + link("2")) +
                    task("3", "2024-03-06", "2024-03-06", link("2") + link("9") + link("1")) +
                    task("5", "2024-03-06", "2024-03-06", "<Summary>1</Summary>" + link("3")) +
                    task("4", "2024-03-07", "2024-03-07", link("5")) + "</Tasks><Resources>" +
                    resource("7", "Ann") + "</Resources><Assignments>" + assignment("3", "7") +
                    "</Assignments>"));
        QVERIFY(result.ok());
        const KPProject &p = *result.value().project;
        // ensure returns the id of the "MS Project Style" entry, which every imported link must
        // use.
        const int style = MspdiLinkStyle::ensure(app.prefs);
        QCOMPARE(result.value().linksImported, 3);
        QCOMPARE(p.projectDependencies().size(), 3);
        const KPTaskList &tasks = p.projectTasks();
        const QList<QPair<int, int>> expected{{0, 1}, {1, 2}, {0, 2}};
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const KPDependency &d = *p.projectDependencies().at(i);
            QCOMPARE(d.dependencyPrecedingTask(), tasks.at(expected.at(i).first));
            QCOMPARE(d.dependencyFollowingTask(), tasks.at(expected.at(i).second));
            // Each link's rows are the first resource row of its preceding and following tasks.
            QCOMPARE(d.precedingTaskRessource(),
                     d.dependencyPrecedingTask()->taskRessources().first());
            QCOMPARE(d.followingTaskRessource(),
                     d.dependencyFollowingTask()->taskRessources().first());
            QCOMPARE(d.style(), style);
            QCOMPARE(d.project(), &p);
        }
        // Link 2->3 ends at task 3, which is assigned to Ann.
        QCOMPARE(p.projectDependencies().at(1)->followingTaskRessource()->name(),
                 QStringLiteral("Ann"));
    }

    void linkStyleAddedOnce()
    {
        Application app;
        const QVariantList before{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Black")},
                                              {QStringLiteral("id"), 130}}};
        app.prefs.setObject(QStringLiteral("links Styles"), before);
        app.nextRandom = 100; // 100 + 30 = 130 is taken: the next draw is used
        const QByteArray xml =
            project("<Tasks>" + task("1", "2024-03-04", "2024-03-05") +
                    task("2", "2024-03-06", "2024-03-07", link("1")) + "</Tasks>");
        QVERIFY(app.import(xml).ok());
        QCOMPARE(app.msProjectStyles(), 1);
        const QVariantList styles = app.prefs.arrayForKey(QStringLiteral("links Styles"));
        QCOMPARE(styles.size(), 2);
        const QVariantMap style = styles.last().toMap();
        // The first draw, 100, was refused because 130 is taken; the next draw, 101, gives 131.
        QCOMPARE(style.value(QStringLiteral("id")).toInt(), 131);
        QCOMPARE(style.value(QStringLiteral("direction")).toInt(), 2);
        QCOMPARE(style.value(QStringLiteral("arrow")).toInt(), 1);
        QCOMPARE(style.value(QStringLiteral("style")).toInt(), 0);
        QCOMPARE(style.value(QStringLiteral("thickness")).toInt(), 0);

        KPResult<KPImportedProject> second = app.import(xml);
        QVERIFY(second.ok());
        // A second import reuses the existing style instead of adding another.
        QCOMPARE(app.msProjectStyles(), 1);
        QCOMPARE(app.prefs.arrayForKey(QStringLiteral("links Styles")).size(), 2);
        QCOMPARE(second.value().project->projectDependencies().first()->style(), 131);
        // Written to the file, not only kept in memory.
        Preferences reread(app.prefs.filePath());
        QCOMPARE(reread.arrayForKey(QStringLiteral("links Styles")).size(), 2);
    }

    void projectDates_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QByteArray>("tasks");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        const QByteArray two = task("1", "2024-03-06T08:00:00", "2024-03-07T17:00:00") +
                               task("2", "2024-03-04T08:00:00", "2024-03-12T17:00:00");
        QTest::newRow("from the file") << QByteArray("<StartDate>2024-03-01T08:00:00</StartDate>"
                                                     "<FinishDate>2024-04-30T17:00:00</FinishDate>")
                                       << two << "2024-03-01"
                                       << "2024-04-30";
        QTest::newRow("without time")
            << QByteArray("<StartDate>2024-03-01</StartDate><FinishDate>2024-04-30</FinishDate>")
            << two << "2024-03-01"
            << "2024-04-30";
        // Without usable project dates, the span runs from the earliest task begin (4 March) to
        // the latest task end (12 March).
        QTest::newRow("missing: from the tasks") << QByteArray() << two << "2024-03-04"
                                                 << "2024-03-12";
        QTest::newRow("unusable: from the tasks")
            << QByteArray("<StartDate>x</StartDate><FinishDate>2024-02-30T08:00:00</FinishDate>")
            << two << "2024-03-04"
            << "2024-03-12";
        // With no dates and no tasks, the span runs from today (1 March) to two months later.
        QTest::newRow("no tasks: today and two months later")
            << QByteArray() << QByteArray() << "2024-03-01"
            << "2024-05-01";
        // 31 January plus two months gives 31 March.
        QTest::newRow("begin only: two months later")
            << QByteArray("<StartDate>2024-01-31T08:00:00</StartDate>") << QByteArray()
            << "2024-01-31"
            << "2024-03-31";
        QTest::newRow("start after finish: from the tasks")
            << QByteArray("<StartDate>2031-03-10T08:00:00</StartDate>"
                          "<FinishDate>2024-03-01T08:00:00</FinishDate>")
            << two << "2024-03-04"
            << "2024-03-12";
        // A start after the finish with no tasks gives an end equal to the begin, whereas the row
        // above, which has tasks, falls back to them.
        QTest::newRow("end before begin")
            << QByteArray("<StartDate>2024-03-10T08:00:00</StartDate>"
                          "<FinishDate>2024-03-01T08:00:00</FinishDate>")
            << QByteArray() << "2024-03-10"
            << "2024-03-10";
    }
    void projectDates()
    {
        QFETCH(QByteArray, info);
        QFETCH(QByteArray, tasks);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        Application app;
        KPResult<KPImportedProject> result =
            app.import(project(info + "<Tasks>" + tasks + "</Tasks>"));
        QVERIFY(result.ok());
        const KPProject &p = *result.value().project;
        QCOMPARE(day(p.projectBeginDate()), begin);
        QCOMPARE(day(p.projectEndDate()), end);
        // Fields the file does not give take defaults: an empty comment, the context's currency
        // symbol, a grey colour and a cost of 0.
        QCOMPARE(p.projectComment(), QString());
        QCOMPARE(p.currencySymbol(), QStringLiteral("\u00a3"));
        QCOMPARE(p.projectColor(),
                 std::optional<KPColor>(KPColor{2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1.0}));
        QCOMPARE(p.projectCost(), std::optional<double>(0.0));
    }

    // Thousands of tasks, links and assignments make one undo snapshot.
    void oneSnapshot()
    {
        Application app;
        auto writer = std::make_shared<CountingWriter>();
        KPImportContext context = app.context();
        context.services.snapshotWriter = writer;
        context.services.snapshotFolder = app.dir.path();
        QByteArray tasks;
        // 2000 tasks, each linked to the one before, give 1999 links.
        for (int i = 1; i <= 2000; ++i) {
            const QByteArray uid = QByteArray::number(i);
            tasks += task(uid, "2024-03-04T08:00:00", "2024-03-08T17:00:00",
                          i > 1 ? link(QByteArray::number(i - 1)) : QByteArray());
        }
        KPResult<MspdiDocument> document =
            XMLTree::parseXMLData(project("<Tasks>" + tasks + "</Tasks>"));
        QVERIFY(document.ok());
        KPResult<KPImportedProject> result =
            MspdiImporter(context).importDocument(document.value());
        QVERIFY(result.ok());
        QCOMPARE(result.value().project->projectTasks().size(), 2000);
        QCOMPARE(result.value().project->projectDependencies().size(), 1999);
        // The whole import writes exactly one snapshot, and the project is left marked as needing
        // a save.
        QCOMPARE(writer->count, 1);
        QVERIFY(result.value().project->mustBeSaved());
    }

    // Real tasks: the days a file gives, counted with its calendar, then laid
    // on the application's (Monday to Friday, no closed day in these spans).
    void corpusTaskDates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("duration");
        // 51 counted days give a duration of 50, following the same one-less rule as taskDates.
        QTest::newRow("51 working days") << "mpxj_sample.xml"
                                         << "Second Task"
                                         << "2003-01-07"
                                         << "2003-03-18" << 50;
        QTest::newRow("finish at 08:00 counts that day") << "mpxj_sample.xml"
                                                         << "Related Task 6b"
                                                         << "2003-01-07"
                                                         << "2003-01-08" << 1;
        QTest::newRow("start at 23:00, over a weekend") << "mpxj_sample1.xml"
                                                        << "Assigned Task 2"
                                                        << "2003-01-07"
                                                        << "2003-01-14" << 5;
        QTest::newRow("over a weekend") << "aspose_not_updated.xml"
                                        << "Task 3"
                                        << "2000-01-27"
                                        << "2000-01-31" << 2;
        // The file closes Thursday 16 September: four days of work, which
        // the application (open that day) ends on Monday.
        QTest::newRow("a closed day inside the task") << "gp_holidays.xml"
                                                      << "task1"
                                                      << "2010-09-15"
                                                      << "2010-09-20" << 3;
    }
    void corpusTaskDates()
    {
        QFETCH(QString, file);
        QFETCH(QString, task);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(int, duration);
        // Skips when this single corpus file is absent.
        const QString path = TestCorpus::path(QStringLiteral("mspdi/") + file);
        if (!QFile::exists(path))
            KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QStringLiteral("mspdi")));
        Application app;
        KPResult<KPImportedProject> result = importProjectFile(path, app.context());
        QVERIFY(result.ok());
        const KPTaskList &tasks = result.value().project->projectTasks();
        // The task is found by name, taking the first match.
        const auto it = std::find_if(tasks.cbegin(), tasks.cend(),
                                     [&](const KPTaskPtr &t) { return t->taskName() == task; });
        QVERIFY(it != tasks.cend());
        QCOMPARE(day((*it)->taskBeginDate()), begin);
        QCOMPARE(day((*it)->taskEndDate()), end);
        QCOMPARE((*it)->duration(), duration);
    }

    void successMessage()
    {
        Application app;
        KPResult<KPImportedProject> result = app.import(
            project("<Title>Plan</Title><Tasks>" + task("1", "2024-03-04", "2024-03-04") +
                    task("2", "2024-03-04", "2024-03-04") + "</Tasks><Resources>" +
                    resource("1", "A") + "</Resources>"));
        QVERIFY(result.ok());
        const std::optional<KPImportMessage> alert = importSuccessMessage(result.value());
        QVERIFY(alert);
        QCOMPARE(alert->title, QStringLiteral("Project succesfully imported !"));
        QCOMPARE(alert->message, QStringLiteral("Project name : Plan\n"
                                                "- 2 tasks imported\n"
                                                "- 1 resources imported\n"
                                                "\n"
                                                "Tasks' groups are not imported !\n"
                                                "If the application seems to be stuck, wait a "
                                                "little !"));
    }

    // A file that cannot be read or parsed gives an error and no project,
    // and leaves the preferences alone.
    void importErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("ill-formed") << "bad.xml" << project("<Tasks><Task>").left(40);
        QTest::newRow("other root") << "other.xml" << QByteArray("<Plan/>");
        QTest::newRow("empty") << "empty.xml" << QByteArray();
        // With no name, nothing is written, so the path points at a file that does not exist.
        QTest::newRow("missing") << "" << QByteArray();
        // The content is valid, but importProjectFile refuses the ".txt" extension.
        QTest::newRow("unknown extension") << "plan.txt" << project("");
    }
    void importErrors()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        Application app;
        QString path = app.dir.filePath(QStringLiteral("missing.xml"));
        if (!name.isEmpty()) {
            path = app.dir.filePath(name);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        KPResult<KPImportedProject> result = importProjectFile(path, app.context());
        QVERIFY(!result.ok());
        QVERIFY(!result.error().isEmpty());
        QVERIFY(!result.error().contains(u"succesfully"));
        // A failed import must not add the link style to the preferences.
        QCOMPARE(app.msProjectStyles(), 0);
    }

    // Every file of the corpus imports, keeping what the rules keep as
    // counted by the independent reader.
    void corpusImports_data() { corpusReads_data(); }
    void corpusImports()
    {
        QFETCH(QString, path);
        Application app;
        KPResult<KPImportedProject> result = importProjectFile(path, app.context());
        QVERIFY2(result.ok(), qPrintable(result.error()));
        const QJsonObject expected = m_corpus.countsFor(path);
        if (m_corpus.pythonMissing())
            KP_SKIP_WITHOUT_TOOL(m_corpus.failure());
        QVERIFY2(!expected.isEmpty(), qPrintable(m_corpus.failure()));
        const KPImportedProject &imported = result.value();
        const KPProject &p = *imported.project;
        qsizetype rows = 0;
        // Every imported task must have a duration of at least zero, begin no earlier than the
        // project, and end no earlier than it begins.
        for (const KPTaskPtr &t : p.projectTasks()) {
            rows += t->taskRessources().size();
            QVERIFY(t->duration() >= 0);
            QVERIFY(t->taskBeginDate() >= p.projectBeginDate());
            QVERIFY(t->taskEndDate() >= t->taskBeginDate());
        }
        QCOMPARE(p.projectTasks().size(), expected.value(u"tasks").toInt());
        QCOMPARE(imported.tasksImported, expected.value(u"tasks").toInt());
        QCOMPARE(imported.ressourcesImported, expected.value(u"resources").toInt());
        // Rows are summed over the tasks and must match both the script's count and the importer's
        // own count.
        QCOMPARE(rows, expected.value(u"assignments").toInt());
        QCOMPARE(imported.assignmentsImported, expected.value(u"assignments").toInt());
        QCOMPARE(p.projectDependencies().size(), expected.value(u"links").toInt());
        QCOMPARE(p.nobodyExists(), expected.value(u"nobody").toBool());
        QVERIFY(p.projectBeginDate() <= p.projectEndDate());
        // After importing any corpus file, exactly one "MS Project Style" entry must exist.
        QCOMPARE(app.msProjectStyles(), 1);
    }

private:
    // Counts come from a Python script kept in the source tree, run over the corpus's mspdi XML
    // files.
    CorpusCounts m_corpus{QStringLiteral("mspdi"),
                          {QStringLiteral("*.xml")},
                          QStringLiteral(KP_SOURCE_DIR "/tests/auto/mspdiimport/count_mspdi.py")};
};

QTEST_GUILESS_MAIN(tst_MspdiImport)
#include "tst_mspdiimport.moc"

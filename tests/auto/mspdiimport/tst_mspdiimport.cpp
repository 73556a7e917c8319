#include "exchange/mspdidates.h"
#include "exchange/xmltree.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

namespace {

QString corpusDir()
{
    return QStringLiteral(KP_SHARED_DIR "/corpus/mspdi");
}

QByteArray project(const QByteArray &body)
{
    return "<Project xmlns=\"http://schemas.microsoft.com/project\">" + body + "</Project>";
}

const QByteArray kTasks = "<Tasks><Task><UID>1</UID><Name>Design</Name></Task>"
                          "<Task><UID>2</UID><Name>Build</Name><PredecessorLink>"
                          "<PredecessorUID>1</PredecessorUID></PredecessorLink></Task></Tasks>";
const QByteArray kResources = "<Resources><Resource><UID>7</UID><Name>Ann</Name></Resource>"
                              "</Resources>";
const QByteArray kAssignments = "<Assignments><Assignment><TaskUID>2</TaskUID>"
                                "<ResourceUID>7</ResourceUID></Assignment></Assignments>";

} // namespace

class tst_MspdiImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Whatever precedes the root, whatever order the lists come in.
    void readerFindsProjectAndLists_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("resources");
        QTest::addColumn<int>("assignments");
        QTest::addColumn<QString>("title");

        const QByteArray body = "<Title>R&amp;D plan</Title>" + kTasks + kResources + kAssignments;
        QTest::newRow("declaration")
            << "<?xml version=\"1.0\"?>" + project(body) << 2 << 1 << 1 << "R&D plan";
        QTest::newRow("no declaration") << project(body) << 2 << 1 << 1 << "R&D plan";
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
        QTest::newRow("only the root") << project("") << 0 << 0 << 0 << "";
        QTest::newRow("empty lists")
            << project("<Tasks/><Resources></Resources><Assignments/>") << 0 << 0 << 0 << "";
        QTest::newRow("namespace prefix")
            << QByteArray("<p:Project xmlns:p=\"http://schemas.microsoft.com/project\">"
                          "<p:Title>P</p:Title><p:Tasks><p:Task><p:UID>1</p:UID></p:Task>"
                          "</p:Tasks></p:Project>")
            << 1 << 0 << 0 << "P";
        QTest::newRow("no namespace")
            << QByteArray("<Project><Title>N</Title><Tasks><Task/></Tasks></Project>") << 1 << 0
            << 0 << "N";
        QTest::newRow("text joined across entities, CDATA and comments")
            << project("<Title>A &amp; B<!-- x --> &lt;<![CDATA[C&D]]>&#233;</Title>") << 0 << 0
            << 0 << QStringLiteral("A & B <C&D\u00e9");
        const QString utf16 = QStringLiteral("<Project><Title>\u00c9t\u00e9</Title></Project>");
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
        const ImportResult<MspdiDocument> result = XMLTree::parseXMLData(xml);
        QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().message));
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
        const ImportResult<MspdiDocument> result = XMLTree::parseXMLData(xml);
        QVERIFY(result.ok());
        const MspdiDocument &document = result.value();
        QCOMPARE(document.projectValue(QStringLiteral("Name")), QStringLiteral("plan.xml"));
        QVERIFY(!document.projectInfo.contains(QStringLiteral("OutlineCodes")));
        QCOMPARE(document.calendars.size(), 1);
        QCOMPARE(document.calendars.at(0).weekDays.size(), 2); // not the work week's
        QCOMPARE(document.calendars.at(0).weekDays.at(1).dayWorking, QStringLiteral("1"));
        QCOMPARE(document.calendarByUid(QStringLiteral("3")), &document.calendars.at(0));

        const MspdiTask *task = document.taskByUid(QStringLiteral("5"));
        QVERIFY(task);
        QCOMPARE(task, &document.tasks.at(0)); // the first of equal UIDs
        QCOMPARE(task->name, QStringLiteral(" spaced name "));
        QCOMPARE(task->type, QStringLiteral("1"));
        QCOMPARE(task->start, QStringLiteral("2024-03-04T08:00:00"));
        QCOMPARE(task->predecessorLinks.size(), 2);
        QCOMPARE(task->predecessorLinks.at(0).predecessorUid, QStringLiteral("4"));
        QCOMPARE(task->predecessorLinks.at(0).type, QStringLiteral("3"));
        QCOMPARE(task->predecessorLinks.at(0).linkLag, QStringLiteral("4800"));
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
        QTest::newRow("cut short") << project(kTasks).left(120);
        QTest::newRow("mismatched tags") << QByteArray("<Project><Tasks></Task></Project>");
        QTest::newRow("undeclared entity") << project("<Title>&nbsp;</Title>");
        QTest::newRow("text after the root") << project(kTasks) + "garbage";
        QTest::newRow("second root") << project("") + project("");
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
        const ImportResult<MspdiDocument> result = XMLTree::parseXMLData(xml);
        QVERIFY(!result.ok());
        QVERIFY(!result.error().message.isEmpty());
    }

    void readerReportsUnreadableFile()
    {
        const QString path = QDir::temp().filePath(QStringLiteral("kp-no-such-file.xml"));
        const ImportResult<MspdiDocument> result = XMLTree::parseXMLFile(path);
        QVERIFY(!result.ok());
        QVERIFY(result.error().message.contains(path));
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
        QTest::newRow("fraction and zone") << "2014-10-17T08:00:00.250Z"
                                           << "2014-10-17T08:00:00";
        QTest::newRow("offset") << "2014-10-17T08:00:00+02:00"
                                << "2014-10-17T08:00:00";
        QTest::newRow("space separator") << " 2014-10-17 17:00:00 "
                                         << "2014-10-17T17:00:00";
        QTest::newRow("end-of-day midnight") << "2014-10-17T24:00:00"
                                             << "2014-10-18T00:00:00";
        QTest::newRow("leap day") << "2008-02-29T00:00:00"
                                  << "2008-02-29T00:00:00";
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
        QTest::newRow("Mon 00:00 to Wed 00:00") << "2024-03-04T00:00:00"
                                                << "2024-03-06T00:00:00" << 2;
        QTest::newRow("same instant") << "2024-03-04T08:00:00"
                                      << "2024-03-04T08:00:00" << 0;
        QTest::newRow("end before begin") << "2024-03-06T08:00:00"
                                          << "2024-03-04T08:00:00" << 0;
        QTest::newRow("Fri to Mon over a weekend") << "2024-03-08T08:00:00"
                                                   << "2024-03-11T17:00:00" << 2;
        QTest::newRow("Sat to Sun") << "2024-03-09T08:00:00"
                                    << "2024-03-10T17:00:00" << 0;
        QTest::newRow("a year") << "2024-01-01T00:00:00"
                                << "2025-01-01T00:00:00" << 262;
    }
    void weekdayCount()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(int, expected);
        const std::array<bool, 7> week{false, true, true, true, true, true, false};
        QCOMPARE(calendarXmlWorkingDaysNumberBetween(*parseMspdiDateTime(begin),
                                                     *parseMspdiDateTime(end), week),
                 expected);
    }

    // The counting shortcut gives what a walk day by day gives, also across
    // daylight-saving changes and with odd weeks.
    void weekdayCountMatchesWalk()
    {
        const QTimeZone zone("America/New_York");
        QRandomGenerator random(8);
        for (int i = 0; i < 3000; ++i) {
            std::array<bool, 7> week{};
            for (bool &day : week)
                day = random.bounded(2);
            const CalendarDate begin = CalendarDate::fromParts(
                2006 + random.bounded(4), 1 + random.bounded(12), 1 + random.bounded(28),
                random.bounded(24), random.bounded(60), 0, zone);
            const CalendarDate end = begin.addSeconds(random.bounded(90 * 86400) - 5 * 86400);
            int walked = 0;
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
        const QDir dir(corpusDir());
        if (!dir.exists())
            QSKIP("The corpus folder ../shared/corpus/mspdi is not beside the source tree.");
        for (const QString &name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files))
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }
    void corpusReads()
    {
        QFETCH(QString, path);
        const ImportResult<MspdiDocument> result = XMLTree::parseXMLFile(path);
        QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().message));
        const QJsonObject expected = independentCounts().value(path).toObject();
        if (expected.isEmpty())
            QSKIP("python3 is not available for the independent count.");
        const MspdiDocument &document = result.value();
        qsizetype links = 0;
        for (const MspdiTask &task : document.tasks)
            links += task.predecessorLinks.size();
        QCOMPARE(document.tasks.size(), expected.value(u"rawTasks").toInt());
        QCOMPARE(document.resources.size(), expected.value(u"rawResources").toInt());
        QCOMPARE(document.assignments.size(), expected.value(u"rawAssignments").toInt());
        QCOMPARE(document.calendars.size(), expected.value(u"rawCalendars").toInt());
        QCOMPARE(links, expected.value(u"rawLinks").toInt());
    }

private:
    // The counts of every corpus file, by path, from the python counter (run once).
    const QJsonObject &independentCounts()
    {
        if (!m_countsLoaded) {
            m_countsLoaded = true;
            const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
            if (python.isEmpty())
                return m_counts;
            const QDir dir(corpusDir());
            QStringList arguments{
                QStringLiteral(KP_SOURCE_DIR "/tests/auto/mspdiimport/count_mspdi.py")};
            for (const QString &name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files))
                arguments << dir.filePath(name);
            QProcess process;
            process.start(python, arguments);
            if (process.waitForFinished(120000) && process.exitCode() == 0)
                m_counts = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
            else
                qWarning() << "count_mspdi.py failed:" << process.readAllStandardError();
        }
        return m_counts;
    }

    bool m_countsLoaded = false;
    QJsonObject m_counts;
};

QTEST_GUILESS_MAIN(tst_MspdiImport)
#include "tst_mspdiimport.moc"

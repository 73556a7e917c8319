/*
 * Tests the MPX import path layer by layer. MpxReader splits raw bytes into records. MpxDocument
 * places record fields by the layout records. parseMpxDate reads dates under a numeric order.
 * importProjectFile turns a file into a KPProject through a KPImportContext. Small fixtures are
 * built in memory by mpx() and written to a private folder by Application, whose calendar and
 * context fix the import day at 1 March 2024 so that every expected date is stable. Corpus tests
 * run over sample files when they exist and skip otherwise, comparing results with counts that a
 * separate script produces through CorpusCounts.
 */
#include "corpuscounts.h"
#include "exchange/importprojectfile.h"
#include "exchange/mpxdocument.h"
#include "exchange/mpximporter.h"
#include "exchange/mpxreader.h"
#include "model/kpproject.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"
#include "testcorpus.h"
#include "testskip.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives "-" for an invalid date, so an unset begin or end date shows up as a readable mismatch in
// QCOMPARE output.
QString day(const CalendarDate &date)
{
    return date.isValid() ? date.format(QStringLiteral("%Y-%m-%d")) : QStringLiteral("-");
}

// Preferences and the application calendar in a private folder; "today" is
// Friday 1 March 2024.
struct Application
{
    // Must stay the first member, because members are built in declaration order. The folder must
    // exist before prefs takes a path inside it, and prefs must exist before calendar keeps a
    // pointer to it. Destruction runs in the reverse order.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("prefs.plist"))};
    // The calendar keeps this pointer to prefs, which is why prefs is declared above it and
    // outlives it.
    KPCalendar calendar{&prefs, CalendarDate::fromParts(2024, 3, 1, 10, 0, 0)};

    // The returned context holds raw pointers to this object's members, so it is only usable while
    // this Application lives; each test keeps its Application on the stack for the whole import.
    KPImportContext context()
    {
        KPImportContext context;
        context.preferences = &prefs;
        context.calendar = &calendar;
        context.services = KPProjectServices{};
        // Kept equal to the calendar's own day, so the import and the calendar agree on what today
        // is.
        context.today = CalendarDate::fromParts(2024, 3, 1, 10, 0, 0);
        // projectRecord checks that the imported project carries this same currency sign.
        context.currencySymbol = QStringLiteral("\u00a3");
        return context;
    }

    // The name matters when the project falls back to the file's base name, as in projectRecord's
    // "house" rows. A file that cannot be created comes back as a KPFailure, which the caller's
    // ok() check then reports.
    KPResult<KPImportedProject> import(const QByteArray &mpx,
                                       const QString &name = QStringLiteral("plan.mpx"))
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return KPFailure{QStringLiteral("cannot write the fixture")};
        file.write(mpx);
        // Closing flushes the bytes to disk before importProjectFile opens the same path.
        file.close();
        return importProjectFile(path, context());
    }
};

// Header, date order, weekly pattern, project and task layout, then the tasks.
QByteArray mpx(const QByteArray &order, const QByteArray &tasks,
               const QByteArray &calendar = "20,Standard,0,1,1,1,1,1,0\r\n",
               const QByteArray &header = "30,Plan,,,Standard,Mon 04/03/24,Fri 29/03/24\r\n")
{
    // The fixed layout record lines up the task fields with the 70 lines callers pass: number,
    // name, start, finish and completion. Passing an empty order, calendar or header leaves that
    // record out entirely, which the "no 12", "no 20" and "no 30" rows rely on.
    return "MPX,Microsoft Project for Windows,4.0,ANSI\r\n" + order + calendar + header +
           "61,90,1,50,51,44\r\n" + tasks;
}

} // namespace

class tst_MpxImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the default locale before any slot runs, so date parsing and number formatting do not
    // vary with the machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The rows show the splitting rules. A quote opens a field only at its start. A doubled quote
    // inside a quoted field yields one quote. Empty fields, trailing ones included, are kept. An
    // unterminated quote runs to the end of the line.
    void fields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << "70,Design,1"
                               << "," << QStringList{"70", "Design", "1"};
        QTest::newRow("quoted name with commas")
            << "70,\"Design, build, test\",2"
            << "," << QStringList{"70", "Design, build, test", "2"};
        QTest::newRow("doubled quotes") << "70,\"say \"\"hi\"\"\",3"
                                        << "," << QStringList{"70", "say \"hi\"", "3"};
        QTest::newRow("quote inside a field is literal")
            << "70,5\" pipe,4"
            << "," << QStringList{"70", "5\" pipe", "4"};
        QTest::newRow("empty fields kept") << "70,,x,"
                                           << "," << QStringList{"70", "", "x", ""};
        // With a semicolon separator, commas are ordinary characters, so "1,5" stays one field.
        QTest::newRow("semicolon separator")
            << "70;\"a;b\";Di 07.01.03;1,5"
            << ";" << QStringList{"70", "a;b", "Di 07.01.03", "1,5"};
        QTest::newRow("unterminated quote") << "70,\"abc,d"
                                            << "," << QStringList{"70", "abc,d"};
        QTest::newRow("quoted predecessors") << "70,\"10FS+1d,9\""
                                             << "," << QStringList{"70", "10FS+1d,9"};
    }
    void fields()
    {
        QFETCH(QString, line);
        QFETCH(QString, separator);
        QFETCH(QStringList, expected);
        // Only the first character of the separator column is passed to splitFields.
        QCOMPARE(MpxReader::splitFields(line, separator.at(0)), expected);
    }

    // The row names give the rules: valid UTF-8 is read as UTF-8 with a leading byte-order mark
    // dropped, other bytes are read as Windows-1252, and plain ASCII passes through unchanged.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("UTF-8") << QByteArray("\xD0\xA1\xD1\x82 \xE2\x82\xAC")
                               << QStringLiteral("\u0421\u0442 \u20ac");
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFMPX") << QStringLiteral("MPX");
        QTest::newRow("Windows-1252 pound") << QByteArray("\xA3"
                                                          "0.00")
                                            << QStringLiteral("\u00a30.00");
        QTest::newRow("Windows-1252 euro and quotes")
            << QByteArray("\x80 \x93x\x94 \x81") << QStringLiteral("\u20ac \u201cx\u201d \u0081");
        QTest::newRow("ASCII") << QByteArray("MPX,a") << QStringLiteral("MPX,a");
    }
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(MpxReader::decode(bytes), expected);
    }

    // Record counts include the header line. The separator column is the character readData must
    // pick up from the header.
    void records_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("last");
        QTest::newRow("CRLF") << QByteArray("MPX,P,4.0,ANSI\r\n70,a,b\r\n") << "," << 2
                              << QStringList{"70", "a", "b"};
        // The blank line yields no record, and the last line still counts without a final newline,
        // giving two records.
        QTest::newRow("LF, no final newline")
            << QByteArray("MPX,P,4.0,ANSI\n\n70,a") << "," << 2 << QStringList{"70", "a"};
        // A lone CR also ends a record, so three lines give three records.
        QTest::newRow("CR only") << QByteArray("MPX,P\r30,x\r70,a\r") << "," << 3
                                 << QStringList{"70", "a"};
        // The character right after "MPX" is taken as the separator, so the version "4,0" and the
        // field "a,b" each stay whole.
        QTest::newRow("semicolon") << QByteArray("MPX;P;4,0;ANSI\r\n70;a,b;\"c;d\"\r\n") << ";" << 2
                                   << QStringList{"70", "a,b", "c;d"};
        // A header with nothing after "MPX" is still accepted, and the separator falls back to a
        // comma.
        QTest::newRow("header alone") << QByteArray("MPX") << "," << 1 << QStringList{"MPX"};
    }
    void records()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, separator);
        QFETCH(int, records);
        QFETCH(QStringList, last);
        const KPResult<MpxFile> file = MpxReader::readData(bytes);
        QVERIFY(file.ok());
        QCOMPARE(file.value().separator, separator.at(0));
        QCOMPARE(file.value().records.size(), records);
        QCOMPARE(file.value().records.last(), last);
    }

    // Input that is empty, that does not start with MPX, or whose character after MPX is a letter
    // or a double quote must fail with a non-empty message.
    void refuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("XML") << QByteArray("<?xml version=\"1.0\"?><Project/>");
        QTest::newRow("letter as separator") << QByteArray("MPXA,b\n");
        QTest::newRow("quote as separator") << QByteArray("MPX\"b\n");
    }
    void refuses()
    {
        QFETCH(QByteArray, bytes);
        const KPResult<MpxFile> file = MpxReader::readData(bytes);
        QVERIFY(!file.ok());
        QVERIFY(!file.error().isEmpty());
    }

    void unreadableFile()
    {
        // The path is never created; the error text must contain it so the failing file can be
        // identified.
        const QString path = QDir::temp().filePath(QStringLiteral("kp-no-such-file.mpx"));
        const KPResult<MpxFile> file = MpxReader::readFile(path);
        QVERIFY(!file.ok());
        QVERIFY(file.error().contains(path));
    }

    // The layout records place the values; short lines and missing records
    // leave them absent.
    void document()
    {
        // Each code in the 61 record names the task field at that position. With 90,1,50,51,44,98,
        // the second field of a 70 line becomes the name, the fourth the finish, the fifth the
        // completion and the sixth the unique ID. The 41 record does the same for 50 lines, making
        // the second field the name. The Night calendar does not change weekDays, which keep the
        // Standard flags.
        const QByteArray bytes = "MPX,Microsoft Project for Windows,4.0,ANSI\r\n"
                                 "12,1,1,480,/,:,,,9\r\n"
                                 "20,Standard,0,1,1,1,,1\r\n"
                                 "20,Night,1,1,1,1,1,1,1\r\n"
                                 "30,Plan,Co,Boss,Standard,Tue 07/01/03,Tue 18/03/03\r\n"
                                 "41,40,1,49\r\n"
                                 "50,1,\"Smith, Ann\",1\r\n"
                                 "50,2\r\n"
                                 "61,90,1,50,51,44,98\r\n"
                                 "70,1,\"Design, phase 1\",Tue 07/01/03,Thu 09/01/03,55%,10\r\n"
                                 "70,2,Build\r\n";
        const KPResult<MpxFile> file = MpxReader::readData(bytes);
        QVERIFY(file.ok());
        const MpxDocument document = MpxDocument::fromFile(file.value());
        QVERIFY(document.hasCalendar);
        // Index 0 reads the first flag after the calendar name; the flags run from index 0 to
        // index 6.
        QCOMPARE(document.weekDays[0], std::optional<bool>(false));
        QCOMPARE(document.weekDays[1], std::optional<bool>(true));
        QCOMPARE(document.weekDays[4], std::optional<bool>()); // empty field
        QCOMPARE(document.weekDays[5], std::optional<bool>(true));
        QCOMPARE(document.weekDays[6], std::optional<bool>()); // short line
        QCOMPARE(document.dateOrder, std::optional<int>(1));
        QVERIFY(document.hasProjectRecord);
        QCOMPARE(document.projectName, std::optional<QString>(QStringLiteral("Plan")));
        QCOMPARE(document.projectStart, std::optional<QString>(QStringLiteral("Tue 07/01/03")));
        // The second 50 record stops after its number, so its name is nullopt while the entry
        // itself is kept.
        QCOMPARE(document.resourceNames,
                 (QList<std::optional<QString>>{QStringLiteral("Smith, Ann"), std::nullopt}));
        QCOMPARE(document.tasks.size(), 2);
        const MpxTaskRecord &first = document.tasks.at(0);
        QCOMPARE(first.name, std::optional<QString>(QStringLiteral("Design, phase 1")));
        QCOMPARE(first.finish, std::optional<QString>(QStringLiteral("Thu 09/01/03")));
        QCOMPARE(first.percentComplete, std::optional<QString>(QStringLiteral("55%")));
        QCOMPARE(first.uniqueId, std::optional<QString>(QStringLiteral("10")));
        const MpxTaskRecord &second = document.tasks.at(1);
        QCOMPARE(second.name, std::optional<QString>(QStringLiteral("Build")));
        // Fields past the end of a short record stay absent rather than becoming empty strings.
        QVERIFY(!second.start && !second.finish && !second.percentComplete);

        const MpxDocument bare =
            MpxDocument::fromFile(MpxReader::readData("MPX,x\n70,a,b\n").value());
        // Without a 12, 20 or 30 record, the flags stay unset instead of taking defaults at this
        // layer.
        QVERIFY(!bare.hasCalendar && !bare.dateOrder && !bare.hasProjectRecord);
        QCOMPARE(bare.tasks.size(), 1);
        QVERIFY(!bare.tasks.at(0).name); // no "61": nothing is placed
    }

    // Leading weekday words in any language, dot separators, trailing times and AM/PM are ignored.
    // Full or short month names stand in for a number. Two-digit years land in the 1900s or 2000s,
    // as the 03 → 2003 and 99 → 1999 rows show.
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("expected"); // yyyy-MM-dd, empty: unusable
        QTest::newRow("0 month/day/year") << "02/03/2017" << 0 << "2017-02-03";
        QTest::newRow("1 day/month/year") << "03/02/2017" << 1 << "2017-02-03";
        QTest::newRow("2 year/month/day") << "17/02/03" << 2 << "2017-02-03";
        QTest::newRow("weekday and two-digit year") << "Tue 07/01/03" << 1 << "2003-01-07";
        QTest::newRow("German weekday and dots") << "Di 07.01.03" << 1 << "2003-01-07";
        QTest::newRow("time after") << "Thu 02/12/04 08:00" << 1 << "2004-12-02";
        QTest::newRow("12-hour time") << "08/21/2013 9:00 AM" << 0 << "2013-08-21";
        QTest::newRow("month name") << "14 November 2005 08:00" << 1 << "2005-11-14";
        QTest::newRow("month name first") << "November 14, 2005" << 0 << "2005-11-14";
        QTest::newRow("short month name") << "Wed 25 Mar '98" << 1 << "1998-03-25";
        QTest::newRow("year 1999 from 99") << "12/31/99" << 0 << "1999-12-31";
        // Read as day/month/year, 08/21/2013 asks for month 21, so there is no date instead of a
        // swapped guess.
        QTest::newRow("wrong order") << "08/21/2013" << 1 << "";
        QTest::newRow("impossible day") << "31/02/2003" << 1 << "";
        QTest::newRow("NA") << "NA" << 0 << "";
        QTest::newRow("empty") << "" << 0 << "";
        // Two numbers are not enough for a date, even in a valid order.
        QTest::newRow("two numbers") << "25/5" << 1 << "";
        QTest::newRow("unknown order") << "02/03/2017" << -1 << "";
        // A number too large for any date field must give no date rather than wrap.
        QTest::newRow("huge number") << "99999999999999/1/1" << 2 << "";
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(int, order);
        QFETCH(QString, expected);
        const std::optional<CalendarDate> date = parseMpxDate(text, order);
        // has_value must match whether a date was expected, so an unexpected parse fails before
        // the formatted comparison.
        QCOMPARE(date.has_value(), !expected.isEmpty());
        if (date)
            QCOMPARE(date->format(QStringLiteral("%Y-%m-%d")), expected);
    }

    // Every file of the corpus reads, with as many records as python's csv
    // module finds.
    void corpusReads_data()
    {
        QTest::addColumn<QString>("path");
        // Skips every corpus row when the folder is absent; otherwise addRows adds one row per
        // matching file.
        if (!m_corpus.corpusExists())
            KP_SKIP_WITHOUT_CORPUS(m_corpus.missingCorpusMessage());
        m_corpus.addRows();
    }
    void corpusReads()
    {
        QFETCH(QString, path);
        const KPResult<MpxFile> file = MpxReader::readFile(path);
        QVERIFY2(file.ok(), qPrintable(file.error()));
        // countsFor runs before pythonMissing is checked. A missing interpreter then becomes a
        // skip, and any other empty result fails with the recorded message.
        const QJsonObject expected = m_corpus.countsFor(path);
        if (m_corpus.pythonMissing())
            KP_SKIP_WITHOUT_TOOL(m_corpus.failure());
        QVERIFY2(!expected.isEmpty(), qPrintable(m_corpus.failure()));
        const MpxDocument document = MpxDocument::fromFile(file.value());
        // The raw counts are compared with the document's record lists, before any import rules;
        // corpusImports checks the separately counted imported totals.
        QCOMPARE(document.tasks.size(), expected.value(u"rawTasks").toInt());
        QCOMPARE(document.resourceNames.size(), expected.value(u"rawResources").toInt());
    }

    // Finish dates count: Monday to Wednesday is three days (duration 2).
    void durations_data()
    {
        QTest::addColumn<QByteArray>("calendar");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("finish");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("end");
        // Every row uses day/month/year dates with "today" on Friday 1 March 2024.
        const QByteArray standard = "20,Standard,0,1,1,1,1,1,0\r\n";
        // 2024-03-04 is a Monday.
        QTest::newRow("Monday to Wednesday") << standard << QByteArray("Mon 04/03/24")
                                             << QByteArray("Wed 06/03/24") << 2 << "2024-03-06";
        QTest::newRow("with times") << standard << QByteArray("04/03/24 08:00")
                                    << QByteArray("06/03/24 17:00") << 2 << "2024-03-06";
        QTest::newRow("start equal to finish: one day")
            << standard << QByteArray("04/03/24") << QByteArray("04/03/24") << 0 << "2024-03-04";
        // Friday, Monday and Tuesday are three working days of the standard week, so the duration
        // is 2 and the task ends Tuesday 12 March.
        QTest::newRow("over a weekend") << standard << QByteArray("Fri 08/03/24")
                                        << QByteArray("Tue 12/03/24") << 2 << "2024-03-12";
        // A finish before the start is not used: the task lasts one day, duration 0, and ends on
        // its start day.
        QTest::newRow("finish before start")
            << standard << QByteArray("06/03/24") << QByteArray("04/03/24") << 0 << "2024-03-06";
        // With no finish, the task lasts one day. The Saturday start is not a working day, so it
        // ends on the next application working day, Monday 11 March.
        QTest::newRow("no finish")
            << standard << QByteArray("Sat 09/03/24") << QByteArray("NA") << 0 << "2024-03-11";
        // Three days of the file's week, ended on the application's days.
        QTest::newRow("file's week with Saturday")
            << QByteArray("20,Standard,0,1,1,1,1,1,1\r\n") << QByteArray("Fri 08/03/24")
            << QByteArray("Mon 11/03/24") << 2 << "2024-03-12";
        // A week with no working day is ignored. Under the application's Monday-to-Friday week,
        // Friday and Monday are two days, so the duration is 1.
        QTest::newRow("no working day in the file: the application's week")
            << QByteArray("20,Standard,0,0,0,0,0,0,0\r\n") << QByteArray("Fri 08/03/24")
            << QByteArray("Mon 11/03/24") << 1 << "2024-03-11";
        // Empty flags count as unset, so the application's week is used as in the row above.
        QTest::newRow("empty day flags: the application's")
            << QByteArray("20,Standard,,,,,,,\r\n") << QByteArray("Fri 08/03/24")
            << QByteArray("Mon 11/03/24") << 1 << "2024-03-11";
        QTest::newRow("no 20: the application's week")
            << QByteArray() << QByteArray("Fri 08/03/24") << QByteArray("Mon 11/03/24") << 1
            << "2024-03-11";
    }
    void durations()
    {
        QFETCH(QByteArray, calendar);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, finish);
        QFETCH(int, duration);
        QFETCH(QString, end);
        Application app;
        KPResult<KPImportedProject> result =
            app.import(mpx("12,1\r\n", "70,1,Task," + start + "," + finish + ",0%\r\n", calendar));
        QVERIFY2(result.ok(), qPrintable(result.error()));
        const KPTaskList &tasks = result.value().project->projectTasks();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first()->duration(), duration);
        QCOMPARE(day(tasks.first()->taskEndDate()), end);
        // End dates are expected at hour 23 of their day, not at the finish time written in the
        // file.
        QCOMPARE(tasks.first()->taskEndDate().hour(), 23);
    }

    void dateOrders_data()
    {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("begin"); // "-": the task is left out
        QTest::newRow("0 month/day/year")
            << QByteArray("12,0,1\r\n") << QByteArray("02/03/2017") << "2017-02-03";
        QTest::newRow("1 day/month/year")
            << QByteArray("12,1,1\r\n") << QByteArray("03/02/2017") << "2017-02-03";
        QTest::newRow("2 year/month/day")
            << QByteArray("12,2,1\r\n") << QByteArray("2017/02/03") << "2017-02-03";
        // Without a 12 record, the order defaults to month/day/year.
        QTest::newRow("no 12: month/day/year")
            << QByteArray() << QByteArray("02/03/2017") << "2017-02-03";
        QTest::newRow("empty order: month/day/year")
            << QByteArray("12,,1\r\n") << QByteArray("02/03/2017") << "2017-02-03";
        // An order number outside 0 to 2 gives no dates at all, so the task is dropped instead of
        // being read in a guessed order.
        QTest::newRow("unknown order: no dates")
            << QByteArray("12,7,1\r\n") << QByteArray("02/03/2017") << "-";
        // Month 13 is impossible under month/day/year, so this task is dropped too.
        QTest::newRow("impossible in that order")
            << QByteArray("12,0,1\r\n") << QByteArray("13/02/2017") << "-";
    }
    void dateOrders()
    {
        QFETCH(QByteArray, order);
        QFETCH(QByteArray, start);
        QFETCH(QString, begin);
        Application app;
        KPResult<KPImportedProject> result =
            app.import(mpx(order, "70,1,Task," + start + "," + start + "\r\n"));
        QVERIFY(result.ok());
        const KPTaskList &tasks = result.value().project->projectTasks();
        // A "-" in the begin column means no task may be imported.
        QCOMPARE(tasks.size(), begin == u"-" ? 0 : 1);
        if (!tasks.isEmpty())
            QCOMPARE(day(tasks.first()->taskBeginDate()), begin);
    }

    void projectRecord_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        // True in exactly the rows whose 30 record carries start and finish fields, whether those
        // fields are usable or not.
        QTest::addColumn<bool>("orange");
        QTest::newRow("with dates")
            << QByteArray("30,Plan,,,Standard,01/03/24,29/03/24\r\n") << "Plan"
            << "2024-03-01"
            << "2024-03-29" << true;
        // Without dates in the header, the project spans its tasks: A starts on 4 March and B ends
        // on 8 March.
        QTest::newRow("four fields: dates from the tasks")
            << QByteArray("30,Plan,Company,Manager,Standard\r\n") << "Plan"
            << "2024-03-04"
            << "2024-03-08" << false;
        QTest::newRow("dates NA: from the tasks")
            << QByteArray("30,Plan,,,Standard,NA,NA\r\n") << "Plan"
            << "2024-03-04"
            << "2024-03-08" << true;
        QTest::newRow("quoted name with commas")
            << QByteArray("30,\"Plan, phase 2\",,,Standard\r\n") << "Plan, phase 2"
            << "2024-03-04"
            << "2024-03-08" << false;
        // A 2031 start after a 2024 finish is rejected, and the span falls back to the tasks.
        QTest::newRow("start after finish: from the tasks")
            << QByteArray("30,Plan,,,Standard,01/03/31,29/03/24\r\n") << "Plan"
            << "2024-03-04"
            << "2024-03-08" << true;
        // Without a project name, the file's base name from "house.mpx" is used.
        QTest::newRow("no 30: the file name") << QByteArray() << "house"
                                              << "2024-03-04"
                                              << "2024-03-08" << false;
        QTest::newRow("empty name: the file name") << QByteArray("30,,,,Standard\r\n") << "house"
                                                   << "2024-03-04"
                                                   << "2024-03-08" << false;
    }
    void projectRecord()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, name);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(bool, orange);
        Application app;
        KPResult<KPImportedProject> result =
            app.import(mpx("12,1\r\n", "70,1,A,04/03/24,05/03/24\r\n70,2,B,06/03/24,08/03/24\r\n",
                           "20,Standard,0,1,1,1,1,1,0\r\n", header),
                       QStringLiteral("house.mpx"));
        QVERIFY(result.ok());
        const KPProject &p = *result.value().project;
        QCOMPARE(p.projectName(), name);
        QCOMPARE(day(p.projectBeginDate()), begin);
        QCOMPARE(day(p.projectEndDate()), end);
        // A color is required exactly when the orange column says so, and then it must be this
        // opaque orange.
        QCOMPARE(p.projectColor().has_value(), orange);
        if (orange)
            QCOMPARE(*p.projectColor(), (KPColor{1.0, 0.5, 0.0, 1.0}));
        // No comment is carried over from the file, and the currency sign comes from the import
        // context.
        QCOMPARE(p.projectComment(), QString());
        QCOMPARE(p.currencySymbol(), QStringLiteral("\u00a3"));
    }

    // Names with commas, tasks without a usable start, resources and the
    // nobody row, whatever the file assigns.
    void tasksAndResources()
    {
        Application app;
        // Semicolon-separated fixture with day/month/year dates, German weekday names and a comma
        // as the decimal mark. The 75 record assigns resource 1 to task 1.
        const QByteArray file = "MPX;Microsoft Project for Windows;4,0;ANSI\r\n"
                                "12;1;1\r\n"
                                "30;Plan\r\n"
                                "41;40;1\r\n"
                                "50;1;\"Smith; Ann\"\r\n"
                                "50;2\r\n"
                                "61;90;1;50;51;44\r\n"
                                "70;1;\"Design, \"\"phase\"\" 1\";Di 05.03.24;Do 07.03.24;55,5%\r\n"
                                "75;1;1;16h\r\n"
                                "70;2;No start;;Do 07.03.24;10%\r\n"
                                "70;3;Short\r\n"
                                "70;4;Bad start;31.02.24;Do 07.03.24\r\n"
                                "70;5;Done;Mo 11.03.24;Mo 11.03.24;100%\r\n";
        KPResult<KPImportedProject> result = app.import(file);
        QVERIFY(result.ok());
        const KPImportedProject &imported = result.value();
        KPProject &p = *imported.project;
        // Only Design and Done survive. No start has an empty start, Short ends after its name,
        // and Bad start asks for 31 February.
        QCOMPARE(imported.tasksImported, 2);
        // Both 50 records count as imported, including the one without a name.
        QCOMPARE(imported.ressourcesImported, 2);
        QCOMPARE(imported.linksImported, 0);
        const KPTaskList &tasks = p.projectTasks();
        QCOMPARE(tasks.size(), 2);
        QCOMPARE(tasks.at(0)->taskName(), QStringLiteral("Design, \"phase\" 1"));
        // 55,5% is read with a comma decimal and becomes 55.
        QCOMPARE(tasks.at(0)->taskCompletion(), 55);
        // Tuesday 5 to Thursday 7 March is three days, so the duration is 2.
        QCOMPARE(tasks.at(0)->duration(), 2);
        QCOMPARE(tasks.at(1)->taskName(), QStringLiteral("Done"));
        QCOMPARE(tasks.at(1)->taskCompletion(), 100);
        QVERIFY(p.nobodyExists());
        // Despite the 75 record, each task holds only the nobody resource.
        for (const KPTaskPtr &t : tasks)
            QCOMPARE(t->taskRessources(), KPRessourceList{p.nobody()});
        QStringList names;
        for (const KPRessourceRecordPtr &record : p.ressources().rootChilds())
            names << record->name();
        // Nobody comes first, and the unnamed resource gets a generated name.
        QCOMPARE(names, (QStringList{"Nobody", "Smith; Ann", "New resource 0"}));
        QVERIFY(p.projectDependencies().isEmpty());
        QVERIFY(!importSuccessMessage(imported)); // MPX imports show no alert
    }

    // The rows that stand for no task or resource are left out: the project
    // summary, summary tasks (flagged, or, without the column, followed by a
    // deeper task) and the blank resource 0.
    void summaryRows_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QByteArray>("tasks");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("skipped"); // the blank resource included
        // Plan, with unique ID 0, and Phase, flagged Yes, are dropped. Dig, flagged No, and Pour,
        // with no flag field, are kept. Adding the blank resource makes three skipped rows.
        QTest::newRow("summary column") << QByteArray("61,90,1,3,50,51,120,98\r\n")
                                        << QByteArray("70,0,Plan,0,04/03/24,08/03/24,Yes,0\r\n"
                                                      "70,1,Phase,1,04/03/24,08/03/24,Yes,1\r\n"
                                                      "70,2,Dig,2,04/03/24,05/03/24,No,2\r\n"
                                                      "70,3,Pour,2,06/03/24,08/03/24\r\n")
                                        << QStringList{"Dig", "Pour"} << 3;
        // Plan at level 0 is dropped, and Phase is treated as a summary because a deeper Dig
        // follows it. Lone at level 1 has nothing deeper after it, so it stays.
        QTest::newRow("outline levels only") << QByteArray("61,90,1,3,50,51\r\n")
                                             << QByteArray("70,0,Plan,0,04/03/24,08/03/24\r\n"
                                                           "70,1,Phase,1,04/03/24,08/03/24\r\n"
                                                           "70,2,Dig,2,04/03/24,05/03/24\r\n"
                                                           "70,3,Lone,1,06/03/24,08/03/24\r\n")
                                             << QStringList{"Dig", "Lone"} << 3;
        // Even without the 90 column, a unique ID of 0 marks the project summary row; it plus the
        // blank resource makes two.
        QTest::newRow("unique ID 0 without an ID column")
            << QByteArray("61,98,1,50,51\r\n")
            << QByteArray("70,0,Plan,04/03/24,08/03/24\r\n70,5,Dig,04/03/24,05/03/24\r\n")
            << QStringList{"Dig"} << 2;
    }
    void summaryRows()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QByteArray, tasks);
        QFETCH(QStringList, kept);
        QFETCH(int, skipped);
        Application app;
        // The 41 record puts the name first, so "50,,0,0" is the blank resource 0 with an empty
        // name, and "50,Ann,1,1" is Ann.
        KPResult<KPImportedProject> result =
            app.import("MPX,Microsoft Project for Windows,4.0,ANSI\r\n12,1\r\n"
                       "30,Plan,,,Standard,04/03/24,08/03/24\r\n41,1,40,49\r\n"
                       "50,,0,0\r\n50,Ann,1,1\r\n" +
                       layout + tasks);
        QVERIFY(result.ok());
        const KPImportedProject &imported = result.value();
        QStringList names;
        for (const KPTaskPtr &t : imported.project->projectTasks())
            names << t->taskName();
        QCOMPARE(names, kept);
        QStringList ressources;
        for (const KPRessourceRecordPtr &record : imported.project->ressources().rootChilds())
            ressources << record->name();
        QCOMPARE(ressources, (QStringList{"Nobody", "Ann"}));
        // Only Ann counts as imported; the blank resource is counted in summaryRowsSkipped
        // instead.
        QCOMPARE(imported.ressourcesImported, 1);
        QCOMPARE(imported.summaryRowsSkipped, skipped);
        // The summary text must mention the skipped summary rows.
        QVERIFY(importSummary(imported).contains(u"summary rows"));
    }

    // Real tasks: the file's days counted with its week, ended on the
    // application's calendar (Monday to Friday, no closed day in these spans).
    void corpusTaskDates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("duration");
        QTest::newRow("day/month/year, Friday to Tuesday") << "mpxjpy_example.mpx"
                                                           << "Task 1"
                                                           << "2018-09-07"
                                                           << "2018-09-11" << 2;
        QTest::newRow("Monday to Wednesday") << "mpxjpy_example.mpx"
                                             << "Task 3"
                                             << "2018-09-17"
                                             << "2018-09-19" << 2;
        // 7 January to 18 March 2003 holds 51 working days, so the duration is 50.
        QTest::newRow("51 working days") << "mpxj_sample.mpx"
                                         << "Second Task"
                                         << "2003-01-07"
                                         << "2003-03-18" << 50;
        QTest::newRow("milestone") << "mpxj_sample.mpx"
                                   << "Third task"
                                   << "2003-01-07"
                                   << "2003-01-07" << 0;
        // German weekday names and dots must give the same dates as the English sample.
        QTest::newRow("German dates") << "mpxj_sample.de.mpx"
                                      << "Related Task 6b"
                                      << "2003-01-07"
                                      << "2003-01-08" << 1;
    }
    void corpusTaskDates()
    {
        QFETCH(QString, file);
        QFETCH(QString, task);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(int, duration);
        const QString path = TestCorpus::path(QStringLiteral("mpx/") + file);
        // Each row skips on its own when its sample file is absent.
        if (!QFile::exists(path))
            KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QStringLiteral("mpx")));
        Application app;
        KPResult<KPImportedProject> result = importProjectFile(path, app.context());
        QVERIFY(result.ok());
        const KPTaskList &tasks = result.value().project->projectTasks();
        // Takes the first task with the row's name; the comparisons assume that name appears once.
        const auto it = std::find_if(tasks.cbegin(), tasks.cend(),
                                     [&](const KPTaskPtr &t) { return t->taskName() == task; });
        QVERIFY(it != tasks.cend());
        QCOMPARE(day((*it)->taskBeginDate()), begin);
        QCOMPARE(day((*it)->taskEndDate()), end);
        QCOMPARE((*it)->duration(), duration);
    }

    // The same plan saved in both formats imports as the same tasks.
    void samePlanFromBothFormats()
    {
        const QString mpx = TestCorpus::path(QStringLiteral("mpx/mpxj_sample.mpx"));
        const QString xml = TestCorpus::path(QStringLiteral("mspdi/mpxj_sample.xml"));
        if (!QFile::exists(mpx) || !QFile::exists(xml))
            KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QStringLiteral("mpx")));
        Application app;
        // Returns an empty list when the import fails. The size check of 16 then catches an MPX
        // failure, and the list comparison catches an XML failure.
        const auto describe = [&](const QString &path) {
            QStringList rows;
            KPResult<KPImportedProject> result = importProjectFile(path, app.context());
            if (!result.ok())
                return rows;
            for (const KPTaskPtr &t : result.value().project->projectTasks())
                rows << t->taskName() + u' ' + day(t->taskBeginDate()) + u' ' +
                            day(t->taskEndDate()) + u' ' + QString::number(t->duration());
            return rows;
        };
        const QStringList fromMpx = describe(mpx);
        QCOMPARE(fromMpx.size(), 16);
        QCOMPARE(fromMpx, describe(xml));
    }

    // Without "61" nothing places the values: no task has a start.
    void missingLayout()
    {
        Application app;
        KPResult<KPImportedProject> result =
            app.import("MPX,x,4.0,ANSI\n50,1,Ann\n70,1,Task,04/03/24,05/03/24\n");
        QVERIFY(result.ok());
        // The task record cannot be placed without a layout, so no task is imported.
        QCOMPARE(result.value().tasksImported, 0);
        QCOMPARE(result.value().ressourcesImported, 1);
        // Without a 41 record, the resource gets a generated name, like the unnamed one in
        // tasksAndResources.
        QCOMPARE(result.value().project->ressources().rootChilds().first()->name(),
                 QStringLiteral("New resource 0"));
        // With no tasks, the project starts on the import day, 1 March 2024, and ends on 1 May
        // 2024.
        QCOMPARE(day(result.value().project->projectBeginDate()), QStringLiteral("2024-03-01"));
        QCOMPARE(day(result.value().project->projectEndDate()), QStringLiteral("2024-05-01"));
    }

    void importErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not MPX") << "plan.mpx" << QByteArray("<Project/>");
        QTest::newRow("empty") << "empty.mpx" << QByteArray();
        // An empty name makes importErrors import a path that was never written.
        QTest::newRow("missing") << "" << QByteArray();
    }
    void importErrors()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        Application app;
        // The missing-file row goes straight to importProjectFile; the others write their content
        // through Application first.
        KPResult<KPImportedProject> result =
            name.isEmpty()
                ? importProjectFile(app.dir.filePath(QStringLiteral("none.mpx")), app.context())
                : app.import(content, name);
        QVERIFY(!result.ok());
        QVERIFY(!result.error().isEmpty());
    }

    // Every file of the corpus imports, with the numbers the independent
    // reader finds under the same rules.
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
        // Sums the assignment rows across tasks to compare with the script's assignment count.
        qsizetype rows = 0;
        for (const KPTaskPtr &t : p.projectTasks()) {
            rows += t->taskRessources().size();
            QVERIFY(t->duration() >= 0);
            // Every imported task must have a non-negative duration and must not end before it
            // begins.
            QVERIFY(t->taskEndDate() >= t->taskBeginDate());
        }
        QCOMPARE(p.projectTasks().size(), expected.value(u"tasks").toInt());
        QCOMPARE(imported.ressourcesImported, expected.value(u"resources").toInt());
        QCOMPARE(rows, expected.value(u"assignments").toInt());
        QCOMPARE(p.projectDependencies().size(), expected.value(u"links").toInt());
        QVERIFY(p.projectBeginDate() <= p.projectEndDate());
    }

private:
    // Shared by both corpus tests: the corpus folder, the file pattern that builds the rows, and
    // the script under the source tree that counts each file independently.
    CorpusCounts m_corpus{QStringLiteral("mpx"),
                          {QStringLiteral("*.mpx")},
                          QStringLiteral(KP_SOURCE_DIR "/tests/auto/mpximport/count_mpx.py")};
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_MpxImport)
#include "tst_mpximport.moc"

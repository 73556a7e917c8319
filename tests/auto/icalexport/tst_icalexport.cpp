/*
 * Checks the iCalendar export end to end: the text escaping and line folding helpers, the exact
 * calendar layout, the all-day date ranges, UID uniqueness, filtering by resource, and file
 * writing and its failures. Every expected value rests on fixedOptions(), which pins the clock,
 * the Paris zone and the UID token, so the output can be compared byte for byte. The hostile names
 * are written to disk or a buffer and read back by python-icalendar and libical. Those two tests
 * skip when the tool is missing.
 */
#include "../exportshared/exportfixture.h"

#include "exchange/exportfile.h"
#include "exchange/icalexport.h"

#include "testskip.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#ifdef KP_HAVE_LIBICAL
#include <libical/ical.h>
#endif

using namespace ExportFixture;

namespace {

// 2001-01-01 00:00:00 UTC.
constexpr qint64 kReferenceEpoch = 978307200;

// The export clock for every fixed test, 10:15:30 Paris time, which is 09:15:30 UTC in March
// before summer time.
const CalendarDate kNow = CalendarDate::fromParts(2027, 3, 1, 10, 15, 30, kParis);

KPIcalOptions fixedOptions()
{
    KPIcalOptions options;
    options.now = kNow;
    options.zone = kParis;
    // A constant token makes the UID suffix and the task file name predictable ("-tok@",
    // "task-tok.ics").
    options.token = [] { return QStringLiteral("tok"); };
    return options;
}

QByteArray unfold(QByteArray text)
{
    // Undoes folding: each CRLF followed by one space joins back onto the previous line.
    return text.replace("\r\n ", "");
}

// Names that need every kind of escaping, and long ones that must fold.
QStringList hostileNames()
{
    return {
        QStringLiteral("Plan, build; test"),
        QStringLiteral("Back\\slash and \"quotes\" and 'single'"),
        QStringLiteral("Two\nlines\r\nand three"),
        QStringLiteral("Caf\u00e9 \u00fcber \u65e5\u672c\u8a9e \U0001F680 \u0416\u0443\u043a"),
        QString(40, u'\u00e9') + QStringLiteral(", ") + QString(40, u'\u65e5'),
        QStringLiteral("Long, ") + QString(200, u'x') + QStringLiteral("; end"),
    };
}

// What a reader must give back for a name: line breaks as "\n", control
// characters gone.
QString decoded(QString name)
{
    // A lone LF is left alone, so a CRLF in a name comes back as the single break a reader
    // returns.
    name.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return name;
}

std::unique_ptr<KPProject> hostileProject()
{
    auto project = std::make_unique<KPProject>(QStringLiteral("Hostile"));
    // Task n of the hostile names lies on 2027-03-n, so readers can tie each event back to its
    // name by its date.
    int d = 1;
    for (const QString &name : hostileNames()) {
        addTask(*project, name, day(2027, 3, d), 0, day(2027, 3, d));
        ++d;
    }
    return project;
}

} // namespace

class tst_IcalExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void escapeText_data();
    void escapeText();
    void foldLine_data();
    void foldLine();
    void calendarLayout();
    void eventDays_data();
    void eventDays();
    void uidsAreUniqueAcrossExports();
    void ressourceScope();
    void pythonIcalendarReadsIt();
    void libicalReadsIt();
    void taskFileForTheDesktopCalendar();
    void failureIsReported();
};

void tst_IcalExport::escapeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Design"
                           << "Design";
    QTest::newRow("comma and semicolon") << "a, b; c"
                                         << "a\\, b\\; c";
    QTest::newRow("backslash") << "C:\\dir"
                               << "C:\\\\dir";
    QTest::newRow("line feed") << "one\ntwo"
                               << "one\\ntwo";
    QTest::newRow("CRLF is one break") << "one\r\ntwo"
                                       << "one\\ntwo";
    QTest::newRow("lone CR") << "one\rtwo"
                             << "one\\ntwo";
    QTest::newRow("controls dropped, tab kept")
        << QStringLiteral("a\tb") + QChar(0x01) + QChar(0x7F) + u'c' << "a\tbc";
    QTest::newRow("quotes and colon stay") << "say \"hi\": ok"
                                           << "say \"hi\": ok";
    QTest::newRow("non-ASCII stays") << "\u00e9t\u00e9 \u65e5"
                                     << "\u00e9t\u00e9 \u65e5";
}

void tst_IcalExport::escapeText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(KPIcalExport::escapeText(text), expected);
}

void tst_IcalExport::foldLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("physicalLines");
    QTest::newRow("short") << "SUMMARY:Design" << 1;
    // Lines are limited to 75 octets. Exactly 75 fits on one line, and 76 needs a continuation
    // line.
    QTest::newRow("75 octets") << QString(75, u'a') << 1;
    QTest::newRow("76 octets") << QString(76, u'a') << 2;
    // A continuation line begins with a space and so holds 74 octets of content. For 300 octets:
    // 75 on the first line leaves 225, which needs four more lines, five in all.
    QTest::newRow("ASCII 300") << QString(300, u'a') << 5;
    QTest::newRow("two-octet characters")
        << QStringLiteral("SUMMARY:") + QString(100, u'\u00e9') << 3;
    QTest::newRow("three-octet characters")
        << QStringLiteral("SUMMARY:x") + QString(100, u'\u65e5') << 5;
    QString emoji = QStringLiteral("SUMMARY:");
    for (int i = 0; i < 40; ++i)
        emoji += QStringLiteral("\U0001F680");
    // 8 + 160 octets. 16 rockets fit on the first line and 18 on the second, so the remaining 6
    // fit on a third.
    QTest::newRow("four-octet characters") << emoji << 3;
}

void tst_IcalExport::foldLine()
{
    QFETCH(QString, line);
    QFETCH(int, physicalLines);
    const QByteArray utf8 = line.toUtf8();
    const QByteArray folded = KPIcalExport::foldLine(utf8);
    QVERIFY(folded.endsWith("\r\n"));
    // Splits after removing the final CRLF, so every piece but the last still ends with the '\r'
    // of its break.
    const QList<QByteArray> lines = folded.chopped(2).split('\n');
    QCOMPARE(lines.size(), physicalLines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray physical = lines.at(i);
        if (i + 1 < lines.size()) {
            QVERIFY(physical.endsWith('\r'));
            physical.chop(1);
        }
        // The size is checked after the '\r' is removed, so the 75-octet limit counts content and
        // the leading space only.
        QVERIFY2(physical.size() <= 75, physical.constData());
        if (i > 0)
            QVERIFY(physical.startsWith(' '));
        // Every physical line is whole UTF-8 on its own.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(physical);
        // A decoding error here would mean a fold split a multi-byte character.
        QVERIFY2(!decoder.hasError(), physical.constData());
        Q_UNUSED(text);
    }
    // Unfolding must give back the original bytes plus one CRLF, so folding never loses or adds
    // content.
    QCOMPARE(unfold(folded), utf8 + "\r\n");
}

void tst_IcalExport::calendarLayout()
{
    auto project = std::make_unique<KPProject>(QStringLiteral("Plan"));
    addTask(*project, QStringLiteral("Design"), day(2027, 3, 3), 0, day(2027, 3, 3));
    const QByteArray ics =
        KPIcalExport::calendar(KPIcalExport::tasksFor(*project, nullptr), fixedOptions());
    // The UID carries the export second counted from kReferenceEpoch rather than from 1970.
    const qint64 seconds = kNow.toSecsSinceEpoch() - kReferenceEpoch;
    const QByteArray expected = "BEGIN:VCALENDAR\r\n"
                                "CALSCALE:GREGORIAN\r\n"
                                "X-WR-TIMEZONE;VALUE=TEXT:Europe/Paris\r\n"
                                "PRODID:-//Corvan//Keplan 0.5//EN\r\n"
                                "VERSION:2.0\r\n"
                                "BEGIN:VEVENT\r\n"
                                "SEQUENCE:2\r\n"
                                "DTSTAMP:20270301T091530Z\r\n"
                                "SUMMARY:Design\r\n"
                                "UID:QV" +
                                QByteArray::number(seconds) +
                                "_0-tok@keplan.corvane.com\r\n"
                                "DTSTART;VALUE=DATE:20270303\r\n"
                                "DTEND;VALUE=DATE:20270304\r\n"
                                "END:VEVENT\r\n"
                                "END:VCALENDAR\r\n";
    QCOMPARE(ics, expected);
}

void tst_IcalExport::eventDays_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<CalendarDate>("begin");
    QTest::addColumn<int>("duration");
    QTest::addColumn<CalendarDate>("end");
    QTest::addColumn<QByteArray>("dtstart");
    QTest::addColumn<QByteArray>("dtend");
    QTest::newRow("one day on 3 March")
        << KPTask::TaskType << day(2027, 3, 3) << 0 << day(2027, 3, 3) << QByteArray("20270303")
        << QByteArray("20270304");
    QTest::newRow("over a weekend") << KPTask::TaskType << day(2027, 3, 4) << 4 << day(2027, 3, 10)
                                    << QByteArray("20270304") << QByteArray("20270311");
    // A milestone's end is the day before its begin: it still covers its day.
    QTest::newRow("milestone") << KPTask::MilestoneType << day(2027, 3, 11) << 0 << day(2027, 3, 10)
                               << QByteArray("20270311") << QByteArray("20270312");
    // The exclusive end rolls over into the next year.
    QTest::newRow("end of year") << KPTask::ProcessType << day(2027, 12, 31) << 0
                                 << day(2027, 12, 31) << QByteArray("20271231")
                                 << QByteArray("20280101");
}

void tst_IcalExport::eventDays()
{
    QFETCH(int, type);
    QFETCH(CalendarDate, begin);
    QFETCH(int, duration);
    QFETCH(CalendarDate, end);
    QFETCH(QByteArray, dtstart);
    QFETCH(QByteArray, dtend);
    KPTaskPtr task = KPTask::create(QStringLiteral("T"));
    task->setType(type);
    task->setBeginDate(begin, false);
    task->setDuration(duration);
    task->setEndDate(end);
    const QByteArray ics = KPIcalExport::calendar({task}, fixedOptions());
    QVERIFY(ics.contains(QByteArray("\r\nDTSTART;VALUE=DATE:" + dtstart + "\r\n")));
    QVERIFY(ics.contains(QByteArray("\r\nDTEND;VALUE=DATE:" + dtend + "\r\n")));
}

void tst_IcalExport::uidsAreUniqueAcrossExports()
{
    const Rich rich = richProject();
    KPIcalOptions options;
    // The token stays at its default here, so the only thing that can tell the two runs apart is
    // the 16-hex-digit token in the UID.
    options.now = kNow; // the same second for both exports
    const QRegularExpression uid(QStringLiteral("\r\nUID:(QV(\\d+)_(\\d+))-([0-9a-f]{16})"
                                                "@keplan\\.corvane\\.com\r\n"));
    QStringList all;
    for (int exportRun = 0; exportRun < 2; ++exportRun) {
        const QString ics =
            QString::fromUtf8(KPIcalExport::calendar(rich.project->projectTasks(), options));
        int index = 0;
        for (auto it = uid.globalMatch(ics); it.hasNext(); ++index) {
            const QRegularExpressionMatch m = it.next();
            // Our part of the UID: the second of the export and the event index.
            QCOMPARE(m.captured(2).toLongLong(), kNow.toSecsSinceEpoch() - kReferenceEpoch);
            // Event indexes restart at 0 in each export.
            QCOMPARE(m.captured(3).toInt(), index);
            all.append(m.captured(0));
        }
        QCOMPARE(index, 5);
    }
    all.removeDuplicates();
    // With the same second and the same indexes in both runs, 10 distinct UIDs show that the token
    // differs per export.
    QCOMPARE(all.size(), 10);
}

void tst_IcalExport::ressourceScope()
{
    const Rich rich = richProject();
    // By identity: Sam's twin, equal in content, keeps the milestone.
    QCOMPARE(KPIcalExport::tasksFor(*rich.project, rich.sam), KPTaskList({rich.review}));
    QCOMPARE(KPIcalExport::tasksFor(*rich.project, rich.samTwin), KPTaskList({rich.launch}));
    QCOMPARE(KPIcalExport::tasksFor(*rich.project, rich.ann),
             KPTaskList({rich.design, rich.build}));
    // A null resource selects every task of the project, in project order.
    QCOMPARE(KPIcalExport::tasksFor(*rich.project, nullptr), rich.project->projectTasks());

    // A resource no task uses: the header, the end, no event.
    KPRessourceRecordPtr idle = KPRessourceRecord::createResource(QStringLiteral("Idle"));
    // The resource is appended to the root so that exportProjectFile can find it by name.
    rich.project->ressources().rootChilds().append(idle);
    const QString path = m_dir.filePath(QStringLiteral("idle.ics"));
    KPExportOptions options;
    options.ressourceName = QStringLiteral("Idle");
    options.ical = fixedOptions();
    QVERIFY(exportProjectFile(*rich.project, path, options));
    // No matching task gives a calendar with a header and no VEVENT, rather than an error.
    QCOMPARE(readFile(path), QByteArray("BEGIN:VCALENDAR\r\n"
                                        "CALSCALE:GREGORIAN\r\n"
                                        "X-WR-TIMEZONE;VALUE=TEXT:Europe/Paris\r\n"
                                        "PRODID:-//Corvan//Keplan 0.5//EN\r\n"
                                        "VERSION:2.0\r\n"
                                        "END:VCALENDAR\r\n"));
}

void tst_IcalExport::pythonIcalendarReadsIt()
{
    const QString python = systemPython();
    if (python.isEmpty())
        KP_SKIP_WITHOUT_TOOL("python3 is not installed");
    // A python without the icalendar module is skipped, not failed.
    if (run(python, {QStringLiteral("-c"), QStringLiteral("import icalendar")}).exitCode != 0)
        KP_SKIP_WITHOUT_TOOL("python3-icalendar is not installed");

    const std::unique_ptr<KPProject> project = hostileProject();
    const QString path = m_dir.filePath(QStringLiteral("hostile.ics"));
    QVERIFY(KPIcalExport::writeFile(*project, nullptr, path, fixedOptions()));

    // The script prints JSON with the parser's error list and each event's summary, dates and UID,
    // for comparison in C++.
    const QString script = QStringLiteral(R"(
import json, sys
from icalendar import Calendar
cal = Calendar.from_ical(open(sys.argv[1], 'rb').read())
errors = [str(e) for c in cal.walk() for e in getattr(c, 'errors', [])]
events = [{'summary': str(e['SUMMARY']), 'start': e.decoded('DTSTART').isoformat(),
           'end': e.decoded('DTEND').isoformat(), 'uid': str(e['UID'])}
          for e in cal.walk('VEVENT')]
print(json.dumps({'errors': errors, 'events': events}))
)");
    const Run r = run(python, {QStringLiteral("-c"), script, path});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    // python-icalendar keeps the errors it finds per component instead of raising them, so an
    // empty list means every line parsed.
    QCOMPARE(result.value(u"errors").toArray().size(), 0);
    const QJsonArray events = result.value(u"events").toArray();
    const QStringList names = hostileNames();
    QCOMPARE(events.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QJsonObject event = events.at(i).toObject();
        QCOMPARE(event.value(u"summary").toString(), decoded(names.at(i)));
        QCOMPARE(event.value(u"start").toString(),
                 QStringLiteral("2027-03-%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        // The end is one day after the start because DTEND is exclusive.
        QCOMPARE(event.value(u"end").toString(),
                 QStringLiteral("2027-03-%1").arg(i + 2, 2, 10, QLatin1Char('0')));
    }
}

void tst_IcalExport::libicalReadsIt()
{
#ifndef KP_HAVE_LIBICAL
    KP_SKIP_WITHOUT_TOOL("libical-dev is not installed");
#else
    const std::unique_ptr<KPProject> project = hostileProject();
    const QByteArray ics = KPIcalExport::calendar(project->projectTasks(), fixedOptions());
    icalcomponent *calendar = icalparser_parse_string(ics.constData());
    QVERIFY(calendar);
    QCOMPARE(icalcomponent_isa(calendar), ICAL_VCALENDAR_COMPONENT);
    // A parse can succeed while still recording per-component errors, so both checks are needed.
    QCOMPARE(icalcomponent_count_errors(calendar), 0);
    QStringList summaries;
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        summaries.append(QString::fromUtf8(icalcomponent_get_summary(event)));
        const icaltimetype start = icalcomponent_get_dtstart(event);
        QVERIFY(start.is_date);
        // Every hostile task starts in March, so a 31-day month shows that DTSTART was read as the
        // right date.
        QCOMPARE(icaltime_days_in_month(start.month, start.year), 31);
    }
    // The component is freed before the last comparison, so a mismatch there does not leak the
    // parsed tree.
    icalcomponent_free(calendar);
    QStringList expected;
    for (const QString &name : hostileNames())
        expected.append(decoded(name));
    QCOMPARE(summaries, expected);
#endif
}

void tst_IcalExport::taskFileForTheDesktopCalendar()
{
    const Rich rich = richProject();
    QString path;
    const KPResult<void> result =
        KPIcalExport::writeTaskFile(*rich.design, &path, m_dir.path(), fixedOptions());
    QVERIFY2(result, qPrintable(result.error()));
    QCOMPARE(path, m_dir.filePath(QStringLiteral("task-tok.ics")));
    const QByteArray ics = readFile(path);
    QCOMPARE(ics.count("BEGIN:VEVENT"), 1);
    // The fixture's design task has a comma and a semicolon in its name, and its notes also
    // contain a backslash and a line break, all escaped in the output.
    QVERIFY(ics.contains("\r\nSUMMARY:Design\\, draft\\; review\r\n"));
    QVERIFY(ics.contains("\r\nDESCRIPTION:Notes\\, with\\; specials\\\\ and\\nlines\r\n"));
    QVERIFY(ics.contains("\r\nDTSTART;VALUE=DATE:20270303\r\nDTEND;VALUE=DATE:20270304\r\n"));
}

void tst_IcalExport::failureIsReported()
{
    const Rich rich = richProject();
    // A folder cannot be made below a plain file.
    const QString blocker = m_dir.filePath(QStringLiteral("plain-file"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The path lies inside a "folder" that is really a file, so its parent can never be created.
    const QString path = blocker + QStringLiteral("/out.ics");
    const KPResult<void> result = KPIcalExport::writeFile(*rich.project, nullptr, path);
    QVERIFY(!result);
    QVERIFY(!result.error().isEmpty());
    // A failed write must leave no file behind.
    QVERIFY(!QFile::exists(path));

    KPExportOptions options;
    options.ressourceName = QStringLiteral("Nobody here");
    const KPResult<void> missing =
        exportProjectFile(*rich.project, m_dir.filePath(QStringLiteral("x.ics")), options);
    QVERIFY(!missing);
    // An unknown resource name is an error that names the resource, not an empty calendar.
    QVERIFY(missing.error().contains(u"Nobody here"));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.ics"))));
}

QTEST_GUILESS_MAIN(tst_IcalExport)
#include "tst_icalexport.moc"

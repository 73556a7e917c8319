/*
 * Checks the plain-text project summary from KPTextExport::text and exportProjectFile, by
 * comparing exact output strings. The layout starts with a "project : name" line, then a tab and
 * space before the begin and end dates, the comment line and a blank line. Each task then follows
 * with a tabbed name, and under two tabs its date, duration, notes and a ": name " list of
 * resources, then a blank line. The tests cover a rich fixture, a project with no comment, tabs
 * and line breaks flattened to one space in every field, and a file written with a user date
 * format as UTF-8.
 */
#include "../exportshared/exportfixture.h"

#include "exchange/exportfile.h"
#include "exchange/textexport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ExportFixture;

class tst_TextExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summary();
    void withoutComment();
    void fieldsStayOnTheirLine_data();
    void fieldsStayOnTheirLine();
    void userDateFormatAndFile();
};

void tst_TextExport::summary()
{
    const Rich rich = richProject();
    const QString text = KPTextExport::text(*rich.project, QStringLiteral("%m/%d/%Y"));
    // The build task's fixture name contains a line break, so the expected line flattens it to a
    // space just as the exporter does. Durations print as "N days" even for 1. A task with no
    // notes has no notes line. A task with no resources, like "Write docs", still gets an empty
    // double-tabbed line.
    const QString expected = u"project : " + rich.project->projectName() +
                             u"\n"
                             u"\t 03/01/2027 --> 04/30/2027\n"
                             u"\tFirst line & more second <line>\n"
                             u"\n"
                             u"\tDesign, draft; review\n"
                             u"\t\t03/03/2027\n"
                             u"\t\t1 days\n"
                             u"\t\tNotes, with; specials\\ and lines\n"
                             u"\t\t: Ann \n\n"
                             u"\t" +
                             QString(rich.build->taskName()).replace(u'\n', u' ') +
                             u"\n"
                             u"\t\t03/04/2027\n"
                             u"\t\t5 days\n"
                             u"\t\t: Ann : Bob \u00e9 \n\n"
                             u"\tLaunch\n"
                             u"\t\t03/11/2027\n"
                             u"\t\t1 days\n"
                             u"\t\t: Sam \n\n"
                             u"\tReview & <sign-off>\n"
                             u"\t\t03/12/2027\n"
                             u"\t\t3 days\n"
                             u"\t\t: Sam : Room \n\n"
                             u"\tWrite docs\n"
                             u"\t\t03/15/2027\n"
                             u"\t\t4 days\n"
                             u"\t\t\n\n";
    QCOMPARE(text, expected);
}

void tst_TextExport::withoutComment()
{
    KPProject project(QStringLiteral("Bare"));
    project.setComment(QString());
    project.setBeginDate(day(2027, 3, 1));
    project.setEndDate(day(2027, 3, 31));
    // With an empty comment the comment line is left out entirely, and the header is followed
    // directly by one blank line.
    QCOMPARE(KPTextExport::text(project, QStringLiteral("%m/%d/%Y")),
             QStringLiteral("project : Bare\n\t 03/01/2027 --> 03/31/2027\n\n"));
}

// A tab or line break inside a field would break the indented layout.
void tst_TextExport::fieldsStayOnTheirLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a b");
    QTest::newRow("LF") << QStringLiteral("a\nb") << QStringLiteral("a b");
    // A CR LF pair must become one space, not two.
    QTest::newRow("CRLF is one break") << QStringLiteral("a\r\nb") << QStringLiteral("a b");
    QTest::newRow("CR") << QStringLiteral("a\rb") << QStringLiteral("a b");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QStringLiteral("a b");
    // A trailing break is not trimmed; it turns into a trailing space.
    QTest::newRow("trailing break") << QStringLiteral("ab\n") << QStringLiteral("ab ");
}

void tst_TextExport::fieldsStayOnTheirLine()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    // The same value is used as project name, comment, task name, notes and resource name, so
    // every field is checked for flattening.
    KPProject project(value);
    project.setComment(value);
    project.setBeginDate(day(2027, 3, 1));
    project.setEndDate(day(2027, 3, 31));
    KPTaskPtr task = KPTask::create(value);
    task->setBeginDate(day(2027, 3, 2), false);
    task->setNotes(value);
    KPRessourceRecordPtr ann = project.ressources().createNewRessource();
    ann->setName(value);
    task->addRessource(ann, 0);
    project.addTaskToProject(task);
    // The task was given no duration and prints as "1 days"; its resource line keeps the trailing
    // space after the name.
    QCOMPARE(KPTextExport::text(project, QStringLiteral("%m/%d/%Y")),
             u"project : " + written + u"\n\t 03/01/2027 --> 03/31/2027\n\t" + written + u"\n\n\t" +
                 written + u"\n\t\t03/02/2027\n\t\t1 days\n\t\t" + written + u"\n\t\t: " + written +
                 u" \n\n");
}

void tst_TextExport::userDateFormatAndFile()
{
    const Rich rich = richProject();
    // QTemporaryDir removes its directory on destruction, so the written file does not outlive the
    // test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("summary.txt"));
    KPExportOptions options;
    options.dateFormat = QStringLiteral("%d.%m.%Y");
    const KPResult<void> result = exportProjectFile(*rich.project, path, options);
    QVERIFY2(result, qPrintable(result.error()));
    const QByteArray written = readFile(path);
    // The file must hold exactly the text() output for the same date format, encoded as UTF-8,
    // with nothing added.
    QCOMPARE(written, KPTextExport::text(*rich.project, options.dateFormat).toUtf8());
    // The user format "%d.%m.%Y" puts the day first, so 1 March shows as 01.03.2027.
    QVERIFY(written.contains("\t 01.03.2027 --> 30.04.2027\n"));
    // Non-ASCII names are written as UTF-8.
    QVERIFY(written.contains("\u65e5\u672c\u8a9e"));
}

QTEST_GUILESS_MAIN(tst_TextExport)
#include "tst_textexport.moc"

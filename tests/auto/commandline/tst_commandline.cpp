/*
 * Runs the built keplan-project program as a child process and checks its exit status, standard
 * output, standard error and the files it writes. init gives each test a new temporary folder. run
 * uses that folder as the home, configuration and data location, and feeds the program an argument
 * list and optional standard input. saveRich and saveLegacy write input projects into the folder
 * first. Tests cover the JSON of --info and --schedule, usage and file errors, --password-stdin,
 * --convert chosen by output extension, export options, imported and legacy formats read with the
 * user's preferences, and that commands leave the application's first start untouched.
 */
#include "../legacyimport/legacyfixture.h"
#include "../projectfile/projectfixture.h"

#include "model/kpprojectfile.h"
#include "model/kpstartup.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpreport.h"
#include "scheduling/kpscheduling.h"
#include "testcorpus.h"
#include "testskip.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Status is -1 when the program did not start or did not finish in time, -2 when it crashed, and
// otherwise its exit code.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Sorted so an object's key set compares equal to a sorted expected list, whatever order the keys
// come in.
QStringList keys(const QJsonObject &o)
{
    QStringList k = o.keys();
    k.sort();
    return k;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// True only when the file opened and every byte was written; an existing file is truncated.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_CommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void infoDescribesTheProject();
    void infoWithSchedule();
    void exitStatus_data();
    void exitStatus();
    void passwordFromStandardInput_data();
    void passwordFromStandardInput();
    void convertsByExtension_data();
    void convertsByExtension();
    void convertsImportedFormats();
    void exportChoices();
    void legacyFilesFollowTheUsersWeek();
    void commandsLeaveTheFirstStart_data();
    void commandsLeaveTheFirstStart();
    void infoWritesFourDigitYears();

private:
    Run run(const QStringList &arguments, const QByteArray &input = {});
    // Needs init to have made m_dir first.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString preferencesPath() const
    {
        // Lies under the folder that run gives as XDG_CONFIG_HOME; tests write preferences here
        // and expect the program to read them.
        return path(QStringLiteral("config/com.corvane.KeplanProject.plist"));
    }
    QString saveRich(const QString &name, const QString &password = {});
    QString saveLegacy(const QString &name);

    // Replaced in each init; the old QTemporaryDir removes its folder when destroyed, so files
    // never carry over between tests.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_CommandLine::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

Run tst_CommandLine::run(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A private home and settings, and no display: a window (or a
    // QApplication) would make the program fail.
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With both display variables removed, forcing xcb means any attempt to open a window cannot
    // connect, so a command succeeds only if it needs none.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    // KP_BIN_DIR is a build-time string literal joined to the program name.
    process.start(QStringLiteral(KP_BIN_DIR "/keplan-project"), arguments);
    Run r;
    // If the program does not start, r keeps status -1 and empty outputs.
    if (!process.waitForStarted(10000))
        return r;
    // Closing the write channel sends end of file, so a program reading a password sees the end
    // instead of waiting; with empty input it gets end of file at once.
    process.write(input);
    process.closeWriteChannel();
    // After 60 seconds r is returned with status -1, and the process is killed when the QProcess
    // is destroyed.
    if (!process.waitForFinished(60000))
        return r;
    // A crash becomes -2, distinct from any exit code and from the -1 of a run that never
    // finished.
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    // Read only after the process finished, so each stream holds everything the program wrote.
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

QString tst_CommandLine::saveRich(const QString &name, const QString &password)
{
    // An empty password leaves the project unprotected, as infoDescribesTheProject expects. An
    // empty return means the write failed.
    fixture::RichProject rich = fixture::makeRichProject();
    rich.project->setPassword(password);
    const QString file = path(name);
    return KPProjectFile::write(*rich.project, file).ok() ? file : QString();
}

QString tst_CommandLine::saveLegacy(const QString &name)
{
    // A legacy archive holding one project with one task assigned to resource 1, which maps to a
    // resource named Ann.
    const legacy::Archive a;
    legacy::Project one;
    one.name = QStringLiteral("Old one");
    one.resources = {1};
    one.begin = fixture::day(2024, 3, 4);
    one.deadline = fixture::day(2024, 3, 29);
    one.tasks = {
        {1, a.task({11, QStringLiteral("Dig"), 1, fixture::day(2024, 3, 8), 3 * 86400.0})}};
    const QString file = path(name);
    const bool written = writeFile(
        file, a.file({a.project(one)}, a.ordered({{1, a.resource(10, QStringLiteral("Ann"), 10)}},
                                                 QStringLiteral("compare:"))));
    return written ? file : QString();
}

void tst_CommandLine::infoDescribesTheProject()
{
    const QString file = saveRich(QStringLiteral("moon.kpp"));
    const Run r = run({QStringLiteral("--info"), file});
    QVERIFY2(r.status == 0, r.err.constData());
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(r.out, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

    // The exact key set is compared, so any added or missing key fails.
    QCOMPARE(keys(o), sorted({"name", "comment", "begin", "end", "budget", "currencySymbol",
                              "protected", "resources", "tasks", "links", "alerts"}));
    QCOMPARE(o[u"name"].toString(), u"Moon base");
    QVERIFY(o[u"comment"].toString().startsWith(u"Phase one"));
    QCOMPARE(o[u"begin"].toString(), u"2024-03-04T00:00:00");
    QCOMPARE(o[u"end"].toString(), u"2024-06-28T23:59:00");
    QCOMPARE(o[u"budget"].toDouble(), 1250.75);
    QCOMPARE(o[u"currencySymbol"].toString(), QStringLiteral("€"));
    // A default of true makes a missing or non-boolean value fail too.
    QCOMPARE(o[u"protected"].toBool(true), false);

    const QJsonArray resources = o[u"resources"].toArray();
    QCOMPARE(resources.size(), 4);
    QCOMPARE(keys(resources[0].toObject()), sorted({"name", "cost", "group"}));
    QCOMPARE(resources[0].toObject()[u"name"].toString(), u"Nobody");
    QCOMPARE(resources[0].toObject()[u"group"].toString(), u"Moon base");
    QCOMPARE(resources[1].toObject()[u"name"].toString(), u"Ann");
    QCOMPARE(resources[1].toObject()[u"group"].toString(), u"Moon base/Team");
    QCOMPARE(resources[2].toObject()[u"cost"].toDouble(), 250.5);
    QCOMPARE(resources[3].toObject()[u"name"].toString(), u"Van");

    const QJsonArray tasks = o[u"tasks"].toArray();
    QCOMPARE(tasks.size(), 4);
    const QJsonObject survey = tasks[0].toObject();
    QCOMPARE(keys(survey), sorted({"name", "type", "begin", "end", "duration", "completion",
                                   "locked", "resources", "critical"}));
    QCOMPARE(survey[u"name"].toString(), u"Survey the site");
    QCOMPARE(survey[u"type"].toInt(), 0);
    QCOMPARE(survey[u"end"].toString(), u"2024-03-08T23:59:00");
    QCOMPARE(survey[u"duration"].toInt(), 4);
    QCOMPARE(survey[u"completion"].toInt(), 40);
    QCOMPARE(survey[u"locked"].toBool(), true);
    QCOMPARE(survey[u"critical"].toBool(), true);
    QCOMPARE(survey[u"resources"].toArray(), (QJsonArray{"Ann", "Van"}));
    QCOMPARE(tasks[1].toObject()[u"type"].toInt(), 1);
    QCOMPARE(tasks[2].toObject()[u"type"].toInt(), 4);

    const QJsonArray links = o[u"links"].toArray();
    QCOMPARE(links.size(), 3);
    const QJsonObject first = links[0].toObject();
    QCOMPARE(keys(first),
             sorted({"from", "to", "fromResource", "toResource", "style", "critical"}));
    QCOMPARE(first[u"from"].toInt(), 0);
    QCOMPARE(first[u"to"].toInt(), 3);
    QCOMPARE(first[u"fromResource"].toString(), u"Ann");
    QCOMPARE(first[u"toResource"].toString(), u"Bob");
    QCOMPARE(first[u"style"].toInt(), 44);
    // A link without a source resource gives JSON null, not an empty string.
    QVERIFY(links[2].toObject()[u"fromResource"].isNull());

    const QJsonArray alerts = o[u"alerts"].toArray();
    QCOMPARE(alerts.size(), 2);
    QCOMPARE(keys(alerts[0].toObject()), sorted({"name", "comment", "start", "end"}));
    QCOMPARE(alerts[0].toObject()[u"start"].toString(), u"2024-04-02T14:30:00");
    QCOMPARE(alerts[0].toObject()[u"end"].toString(), u"2024-04-02T15:30:00");
}

void tst_CommandLine::infoWithSchedule()
{
    const QString file = saveRich(QStringLiteral("moon.kpp"));
    const Run r = run({QStringLiteral("--info"), QStringLiteral("--schedule"), file});
    QVERIFY2(r.status == 0, r.err.constData());
    const QJsonArray tasks = QJsonDocument::fromJson(r.out).object()[u"tasks"].toArray();
    QCOMPARE(tasks.size(), 4);
    for (const QJsonValue &t : tasks) {
        const QJsonObject task = t.toObject();
        // --schedule adds these keys to every task, not only to scheduled ones.
        for (const char *key : {"earliest", "latest", "pertLevel", "pertPosition", "margin"})
            QVERIFY2(task.contains(QLatin1String(key)), key);
    }
    // Permits → Survey → Build; Go → Build.
    QCOMPARE(tasks[1].toObject()[u"pertLevel"].toInt(), 0);
    QCOMPARE(tasks[0].toObject()[u"pertLevel"].toInt(), 1);
    QCOMPARE(tasks[3].toObject()[u"pertLevel"].toInt(), 2);
    // Survey follows Permits, so its earliest start falls in April rather than at the project's
    // March begin.
    QVERIFY(tasks[0].toObject()[u"earliest"].toString().startsWith(u"2024-04-"));
}

void tst_CommandLine::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Usage errors exit with 2; failures on actual files exit with 1.
    QTest::addColumn<QString>("message"); // part of the standard error
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << "frobnicate";
    QTest::newRow("two commands") << QStringList{"--info", "--convert", "a.kpp", "b.kpp"} << 2
                                  << "combined";
    QTest::newRow("info without file") << QStringList{"--info"} << 2 << "--info";
    QTest::newRow("info of two files") << QStringList{"--info", "a.kpp", "b.kpp"} << 2 << "--info";
    QTest::newRow("convert with one file") << QStringList{"--convert", "a.kpp"} << 2 << "--convert";
    QTest::newRow("unknown input type") << QStringList{"--info", "a.doc"} << 2 << "a.doc";
    QTest::newRow("unknown output type")
        << QStringList{"--convert", "@moon", "b.pdf"} << 2 << "b.pdf";
    QTest::newRow("schedule alone") << QStringList{"--schedule"} << 2 << "--schedule";
    QTest::newRow("password alone") << QStringList{"--password-stdin"} << 2 << "--password-stdin";
    QTest::newRow("missing input") << QStringList{"--info", "@missing.kpp"} << 1 << "missing.kpp";
    QTest::newRow("garbage input") << QStringList{"--info", "@garbage.kpp"} << 1 << "garbage.kpp";
    // garbage.kpp is a plain file, so no path beneath it can be created.
    QTest::newRow("unwritable output")
        << QStringList{"--convert", "@moon", "@garbage.kpp/out.kpp"} << 1 << "out.kpp";
    QTest::newRow("unwritable report")
        << QStringList{"--convert", "@moon", "@garbage.kpp/out.tsv"} << 1 << "out.tsv";
    QTest::newRow("resource without iCalendar output")
        << QStringList{"--resource", "Ann", "--convert", "@moon", "@out.txt"} << 2 << "--resource";
    QTest::newRow("own XML without XML output")
        << QStringList{"--own-xml", "--convert", "@moon", "@out.ics"} << 2 << "--own-xml";
    QTest::newRow("unknown resource")
        << QStringList{"--resource", "Nobody Here", "--convert", "@moon", "@out.ics"} << 1
        << "out.ics";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "";
}

void tst_CommandLine::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Every row gets the same two inputs: an unreadable garbage.kpp and a valid moon project.
    QVERIFY(writeFile(path(QStringLiteral("garbage.kpp")), "not a project at all"));
    const QString moon = saveRich(QStringLiteral("moon.kpp"));
    // "@name": a file of the test's folder.
    for (QString &a : arguments) {
        // "@moon" becomes the saved project; any other "@name" becomes a path in the folder that
        // may not exist, as for missing.kpp.
        if (a == u"@moon")
            a = moon;
        else if (a.startsWith(u'@'))
            a = path(a.mid(1));
    }
    const Run r = run(arguments);
    QCOMPARE(r.status, status);
    if (status != 0) {
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        QVERIFY(r.out.isEmpty());
        // One line saying what and why (usage errors add a hint).
        QCOMPARE(r.err.count('\n'), status == 2 ? 2 : 1);
    } else {
        QVERIFY(!r.out.isEmpty());
    }
    // Help output must mention the report format.
    if (arguments == QStringList{"--help"})
        QVERIFY(r.out.contains(".tsv (the project report"));
}

void tst_CommandLine::passwordFromStandardInput_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    // Without the option, a protected project cannot be read and the command fails with 1.
    QTest::newRow("no option") << false << QByteArray("s3cret\n") << 1;
    QTest::newRow("right password") << true << QByteArray("s3cret\n") << 0;
    // The trailing CR and LF are both dropped, so the typed text matches.
    QTest::newRow("right password, CRLF") << true << QByteArray("s3cret\r\n") << 0;
    QTest::newRow("wrong password") << true << QByteArray("S3cret\n") << 1;
    // Empty input reaches end of file at once, which is treated as a wrong password.
    QTest::newRow("nothing typed") << true << QByteArray() << 1;
}

void tst_CommandLine::passwordFromStandardInput()
{
    QFETCH(bool, option);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    const QString file = saveRich(QStringLiteral("locked.kpp"), QStringLiteral("s3cret"));
    QStringList arguments{QStringLiteral("--info"), file};
    if (option)
        arguments.prepend(QStringLiteral("--password-stdin"));
    const Run r = run(arguments, input);
    QCOMPARE(r.status, status);
    if (status == 0) {
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o[u"protected"].toBool(), true);
        QCOMPARE(o[u"name"].toString(), u"Moon base");
    } else {
        QVERIFY(r.out.isEmpty());
        QVERIFY(r.err.contains("password"));
        // Neither the right nor the wrong password may appear in the error text.
        QVERIFY(!r.err.contains("s3cret") && !r.err.contains("S3cret"));
    }

    // Converting a protected project needs it too, and keeps it.
    if (status == 0) {
        const QString out = path(QStringLiteral("copy.kpp"));
        const Run c = run(
            {QStringLiteral("--password-stdin"), QStringLiteral("--convert"), file, out}, input);
        QCOMPARE(c.status, 0);
        // Reading the copy back shows the password survived the conversion.
        const KPProjectFile::ReadResult read = KPProjectFile::read(out);
        QVERIFY(read.ok());
        QCOMPARE(read.project->projectPassword(), QStringLiteral("s3cret"));
    }
}

void tst_CommandLine::convertsByExtension_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QByteArray>("start"); // what the written file starts with, or holds
    QTest::newRow("project") << "out.kpp" << QByteArray("bplist00");
    QTest::newRow("iCalendar") << "out.ics" << QByteArray("BEGIN:VCALENDAR");
    QTest::newRow("text") << "out.txt" << QByteArray("Moon base");
    // Upper-case XML shows that the extension is matched without regard to case.
    QTest::newRow("Microsoft Project XML") << "out.XML" << QByteArray("<?xml");
    QTest::newRow("report") << "out.tsv" << QByteArray("Moon base\n\nTask Name\t");
}

void tst_CommandLine::convertsByExtension()
{
    QFETCH(QString, output);
    QFETCH(QByteArray, start);
    const QString file = saveRich(QStringLiteral("moon.kpp"));
    const Run r = run({QStringLiteral("--convert"), file, path(output)});
    QVERIFY2(r.status == 0, r.err.constData());
    QFile written(path(output));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Plain text only has to contain the project name. The other formats must start with the
    // expected bytes, or start with them after three leading bytes, the length of a UTF-8 byte
    // order mark.
    QVERIFY2(start == "Moon base" ? bytes.contains(start)
                                  : bytes.startsWith(start) || bytes.mid(3).startsWith(start),
             bytes.left(64).constData());
    if (output.endsWith(u".kpp")) {
        fixture::RichProject rich = fixture::makeRichProject();
        const KPProjectFile::ReadResult read = KPProjectFile::read(path(output));
        QVERIFY(read.ok());
        // The copy knows where it lives, nothing else changes.
        rich.project->setSaveName(path(output));
        fixture::compareProjects(*rich.project, *read.project);
    }
    if (output.endsWith(u".tsv")) {
        fixture::RichProject rich = fixture::makeRichProject();
        KPCalendar calendar(nullptr);
        // Margins are calculated before the report is made, and the converted report must equal
        // that text.
        KPScheduling::calcMargins(*rich.project, calendar);
        QCOMPARE(QString::fromUtf8(bytes), KPReport::text(*rich.project));
    }
}

void tst_CommandLine::exportChoices()
{
    const QString file = saveRich(QStringLiteral("moon.kpp"));
    fixture::RichProject rich = fixture::makeRichProject();
    int annTasks = 0;
    for (const KPTaskPtr &task : rich.project->projectTasks())
        annTasks += task->taskRessources().contains(rich.ann) ? 1 : 0;
    QVERIFY(annTasks > 0);
    // Ann has some tasks but not all, so an event count equal to annTasks shows that --resource
    // filtered the export.
    QVERIFY(annTasks < rich.project->projectTasks().size());

    const QString ics = path(QStringLiteral("ann.ics"));
    const Run r = run({QStringLiteral("--convert"), file, ics, QStringLiteral("--resource"),
                       QStringLiteral("Ann")});
    QVERIFY2(r.status == 0, r.err.constData());
    QFile calendar(ics);
    QVERIFY(calendar.open(QIODevice::ReadOnly));
    QCOMPARE(int(calendar.readAll().count("BEGIN:VEVENT")), annTasks);

    const QString xml = path(QStringLiteral("own.xml"));
    const Run o = run({QStringLiteral("--own-xml"), QStringLiteral("--convert"), file, xml});
    QVERIFY2(o.status == 0, o.err.constData());
    QFile document(xml);
    QVERIFY(document.open(QIODevice::ReadOnly));
    const QByteArray bytes = document.readAll();
    // The program's own XML is told apart from Microsoft Project XML by its element name and by
    // having no Microsoft schema.
    QVERIFY(bytes.contains("<Assignement>"));
    QVERIFY(!bytes.contains("schemas.microsoft.com"));
}

void tst_CommandLine::convertsImportedFormats()
{
    const QString mpx = TestCorpus::path(QStringLiteral("mpx/mpxj_sample.mpx"));
    // The sample is optional; without it the test is skipped.
    if (!QFile::exists(mpx))
        KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QStringLiteral("mpx")));
    const Run r = run({QStringLiteral("--convert"), mpx, path(QStringLiteral("sample.kpp"))});
    QVERIFY2(r.status == 0, r.err.constData());
    const KPProjectFile::ReadResult read = KPProjectFile::read(path(QStringLiteral("sample.kpp")));
    QVERIFY2(read.ok(), qPrintable(read.error));
    QVERIFY(!read.project->projectTasks().isEmpty());
    // The user's currency, and a word on the rows left out.
    {
        // The block scope ends the Preferences object before the program runs. The first launch is
        // marked done, as for a returning user.
        Preferences prefs(preferencesPath());
        prefs.setString(QStringLiteral("currency symbol"), QStringLiteral("CHF"));
        prefs.setBool(QStringLiteral("KPFirstLaunchDone"), true);
    }
    const Run info = run({QStringLiteral("--info"), mpx});
    QCOMPARE(info.status, 0);
    const QJsonObject o = QJsonDocument::fromJson(info.out).object();
    QCOMPARE(o[u"tasks"].toArray().size(), read.project->projectTasks().size());
    QCOMPARE(o[u"currencySymbol"].toString(), u"CHF");
    // The warning about left-out summary rows goes to standard error while the command still
    // succeeds.
    QVERIFY2(info.err.contains("summary rows"), info.err.constData());
}

void tst_CommandLine::legacyFilesFollowTheUsersWeek()
{
    // A user whose week has seven working days.
    {
        Preferences prefs(preferencesPath());
        // Every day of the week counts as a working day.
        prefs.setObject(QStringLiteral("active days"), QVariantList{1, 1, 1, 1, 1, 1, 1});
        prefs.setBool(QStringLiteral("KPFirstLaunchDone"), true);
        // Written to disk before the program reads them.
        prefs.synchronize();
    }
    const legacy::Archive a;
    legacy::Project one;
    // A slash in the name tests how file names are derived.
    one.name = QStringLiteral("Old/one");
    one.resources = {1};
    one.begin = fixture::day(2024, 3, 4);
    one.deadline = fixture::day(2024, 3, 29);
    one.tasks = {
        {1, a.task({11, QStringLiteral("Dig"), 1, fixture::day(2024, 3, 8), 3 * 86400.0})}};
    // Only the first project is protected.
    one.secured = true;
    legacy::Project two = one;
    two.name = QStringLiteral("Old two");
    two.secured = false;
    const QString old = path(QStringLiteral("old.kpm"));
    QVERIFY(writeFile(old, a.file({a.project(one), a.project(two)},
                                  a.ordered({{1, a.resource(10, QStringLiteral("Ann"), 10)}},
                                            QStringLiteral("compare:")))));

    // Friday and two more days: Sunday with this week.
    const Run info = run({QStringLiteral("--info"), old});
    QVERIFY2(info.status == 0, info.err.constData());
    const QJsonObject o = QJsonDocument::fromJson(info.out).object();
    QCOMPARE(o[u"name"].toString(), u"Old/one");
    // The task starts Friday 2024-03-08 and lasts three days, so with every day working it ends on
    // Sunday 2024-03-10 at 23:59.
    QCOMPARE(o[u"tasks"].toArray()[0].toObject()[u"end"].toString(), u"2024-03-10T23:59:00");
    // --info reads the first project and reports on standard error that it is protected.
    QVERIFY(info.err.contains("protected"));

    // Each project is written to the folder and its path printed on its own line; the slash in
    // "Old/one" becomes '-'.
    const Run imported = run({QStringLiteral("--import-legacy"), old});
    QVERIFY2(imported.status == 0, imported.err.constData());
    QCOMPARE(
        QString::fromUtf8(imported.out).split(u'\n', Qt::SkipEmptyParts),
        (QStringList{path(QStringLiteral("Old-one.kpp")), path(QStringLiteral("Old two.kpp"))}));

    // new.kpp gets the first project. The test expects the other project to be written beside it
    // as "Old two 2.kpp" and printed, because "Old two.kpp" already exists from the import.
    const Run converted = run({QStringLiteral("--convert"), old, path(QStringLiteral("new.kpp"))});
    QVERIFY2(converted.status == 0, converted.err.constData());
    QCOMPARE(QString::fromUtf8(converted.out).trimmed(), path(QStringLiteral("Old two 2.kpp")));
    const KPProjectFile::ReadResult read = KPProjectFile::read(path(QStringLiteral("new.kpp")));
    QVERIFY(read.ok());
    QCOMPARE(read.project->projectName(), QStringLiteral("Old/one"));
}

// A command on a fresh account writes no preferences and no library: the
// application's first start (sample resources, first-time window) is still
// to come.
void tst_CommandLine::commandsLeaveTheFirstStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("info") << QStringList{"--info", "@moon.kpp"};
    QTest::newRow("convert") << QStringList{"--convert", "@moon.kpp", "@moon.txt"};
    QTest::newRow("import-legacy") << QStringList{"--import-legacy", "@old.kpm"};
}

void tst_CommandLine::commandsLeaveTheFirstStart()
{
    QFETCH(QStringList, arguments);
    // Both inputs must exist before the program runs, otherwise the run's failure would hide what
    // is checked.
    QVERIFY(!saveRich(QStringLiteral("moon.kpp")).isEmpty());
    QVERIFY(!saveLegacy(QStringLiteral("old.kpm")).isEmpty());
    for (QString &a : arguments) {
        if (a.startsWith(u'@'))
            a = path(a.mid(1));
    }
    const Run r = run(arguments);
    QVERIFY2(r.status == 0, r.err.constData());
    // No preferences file may have been created.
    QVERIFY(!QFileInfo::exists(preferencesPath()));
    KPEnvironment environment;
    // Points the environment at home/Library/Preferences and home/Documents under the test's home,
    // so the library path checked is the one in the child's home.
    environment.configFolder = path(QStringLiteral("home/Library/Preferences"));
    environment.documentsFolder = path(QStringLiteral("home/Documents"));
    QVERIFY(!QFileInfo::exists(environment.libraryPath()));

    Preferences prefs(preferencesPath());
    const KPStartup::Outcome start =
        KPStartup::run(prefs, environment, nullptr, QStringLiteral("$"));
    // The start that follows must still be a first-time launch.
    QVERIFY(start.firstTimeLaunch);
}

void tst_CommandLine::infoWritesFourDigitYears()
{
    KPProject project(QStringLiteral("Antique"));
    // Years 1 and 999 check that --info pads years to four digits.
    project.setBeginDate(CalendarDate::fromParts(1, 1, 1, 0, 0, 0));
    project.setEndDate(CalendarDate::fromParts(999, 12, 31, 23, 59, 0));
    const QString file = path(QStringLiteral("antique.kpp"));
    QVERIFY(KPProjectFile::write(project, file).ok());
    const Run r = run({QStringLiteral("--info"), file});
    QVERIFY2(r.status == 0, r.err.constData());
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(o[u"begin"].toString(), u"0001-01-01T00:00:00");
    QCOMPARE(o[u"end"].toString(), u"0999-12-31T23:59:00");
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"

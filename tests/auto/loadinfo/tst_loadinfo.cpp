/*
 * Tests the program's command-line load report. Each test row builds small project files in a
 * fresh temporary folder through KPProjectFile. It then runs the program as a child process with
 * `--info` and `--load` and checks the exit status and the JSON printed on standard output. `init`
 * must run first, because `save`, `run` and `path` all resolve names inside `m_dir`. `describe`
 * flattens each resource's periods into one short string, so a whole timeline is compared against
 * one expected column.
 */
#include "model/kpproject.h"
#include "model/kpprojectfile.h"
#include "model/kptask.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Result of one child run; `status` stays -1 when the process did not start or did not finish in
// time.
struct Run
{
    // Exit code after a normal exit, -2 after a crash, -1 when the run never completed.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// February 2007: the 5th is a Monday (no closed day near).
CalendarDate day(int n)
{
    // Every date the tests build is a day of this month, which is why `describe` can keep only the
    // day digits.
    return CalendarDate::fromParts(2007, 2, n);
}

// "first-last xcount [project:tasks,...] ..." per period.
QString describe(const QJsonArray &periods)
{
    // One entry per period, joined by spaces at the end.
    QStringList out;
    for (const QJsonValue &v : periods) {
        const QJsonObject p = v.toObject();
        QStringList groups;
        // Each group is one project's tasks in the period, written "project:task,task".
        for (const QJsonValue &g : p[u"groups"].toArray()) {
            QStringList tasks;
            for (const QJsonValue &t : g[u"tasks"].toArray())
                tasks.append(QString::number(t.toInt()));
            groups.append(QStringLiteral("%1:%2").arg(g[u"project"].toInt()).arg(tasks.join(u',')));
        }
        // Begin and end look like "2007-02-08T00:00:00", so mid(8, 2) is "08" and gives 8. A
        // period from the 8th to the 9th with two tasks from projects 0 and 1 becomes "8-9x2[0:0
        // 1:0]".
        out.append(QStringLiteral("%1-%2x%3[%4]")
                       .arg(p[u"begin"].toString().mid(8, 2).toInt())
                       .arg(p[u"end"].toString().mid(8, 2).toInt())
                       .arg(p[u"count"].toInt())
                       .arg(groups.join(u' ')));
    }
    return out.join(u' ');
}

} // namespace

class tst_LoadInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void periodsAcrossFiles_data();
    void periodsAcrossFiles();
    void usage_data();
    void usage();

private:
    Run run(const QStringList &arguments);
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // A project whose tasks are "resource:first:duration" (days of January
    // 2007, duration in working days minus one).
    QString save(const QString &name, const QStringList &resources, const QStringList &tasks);

    // Replaced by `init` before each test row, so files saved for one row never reach the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_LoadInfo::init()
{
    // A new temporary folder per row; the previous one is released when the pointer is reassigned.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

Run tst_LoadInfo::run(const QStringList &arguments)
{
    QProcess process;
    // Home and XDG folders point into the temporary folder, so the child reads no configuration of
    // the user running the tests.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    // With the display variables removed and xcb forced, the child has no display; status 0 in the
    // tests therefore needs a report path that never opens a window.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KP_BIN_DIR "/keplan-project"), arguments);
    Run r;
    // Ten seconds to start and a minute to finish; on either timeout the result keeps status -1
    // and empty outputs.
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return r;
    // A crash is mapped to -2, so it cannot be mistaken for an exit code the tests expect, such as
    // 1 or 2.
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// Writes `name`.kpp into the test folder and returns its path, or an empty string if the write
// failed.
QString tst_LoadInfo::save(const QString &name, const QStringList &resources,
                           const QStringList &tasks)
{
    KPProject project(name, KPProjectServices{});
    project.setBeginDate(day(1));
    // Records by name, so each task's first field finds its resource.
    QHash<QString, KPRessourceRecordPtr> records;
    for (const QString &r : resources) {
        records.insert(r, KPRessourceRecord::createResource(r));
        project.ressources().rootChilds().append(records.value(r));
    }
    KPTaskList list;
    for (const QString &t : tasks) {
        // "R:8:2" splits into resource R, day 8 and duration 2. Per the test data, that means
        // three working days from Thursday the 8th, ending Monday the 12th.
        const QStringList fields = t.split(u':');
        // Names follow list position (T0, T1, ...), which is what the tooltip check expects.
        auto task = KPTask::create(QStringLiteral("T%1").arg(list.size()));
        task->storeBeginDate(day(fields[1].toInt()));
        task->storeEndDate(day(fields[1].toInt()).withTime(23, 59, 0));
        task->setDuration(fields[2].toInt());
        task->addRessource(records.value(fields[0]), 0);
        list.append(task);
    }
    project.setProjectTasks(list);
    const QString file = path(name + u".kpp");
    const auto written = KPProjectFile::write(project, file);
    return written.ok() ? file : QString();
}

void tst_LoadInfo::periodsAcrossFiles_data()
{
    // Letters of the files, in the order they are passed after `--load`.
    QTest::addColumn<QStringList>("order"); // files by letter
    QTest::addColumn<QString>("periods");
    // a: R on days 5-9 (Mon-Fri); b: R from Thursday 8 for three working
    // days, so to Monday 12, and S without any task.
    QTest::newRow("overlap across two files")
        << QStringList{"a", "b"} << "5-7x1[0:0] 8-9x2[0:0 1:0] 10-12x1[1:0]";
    // Project numbers follow argument order, so b becomes project 0 and a becomes project 1.
    QTest::newRow("the other order")
        << QStringList{"b", "a"} << "5-7x1[1:0] 8-9x2[0:0 1:0] 10-12x1[0:0]";
    // Loading one file twice counts as two projects, so both cover the same week with a count of
    // 2.
    QTest::newRow("same file twice is two projects") << QStringList{"a", "a"} << "5-9x2[0:0 1:0]";
    // Five tasks, each starting on the 6th for three working days, give one period from the 6th to
    // the 8th. It has a single group holding task indexes 0 to 4.
    QTest::newRow("five tasks on the same days") << QStringList{"e"} << "6-8x5[0:0,1,2,3,4]";
}

void tst_LoadInfo::periodsAcrossFiles()
{
    QFETCH(QStringList, order);
    QFETCH(QString, periods);
    // All three files are written in every row, even when the row does not use them.
    QHash<QString, QString> files{
        {"a", save("a", {"R"}, {"R:5:4"})},
        {"b", save("b", {"R", "S"}, {"R:8:2"})},
        {"e", save("e", {"R"}, {"R:6:2", "R:6:2", "R:6:2", "R:6:2", "R:6:2"})}};
    QStringList arguments{QStringLiteral("--info"), QStringLiteral("--load")};
    for (const QString &letter : order)
        arguments.append(files.value(letter));
    const Run r = run(arguments);
    QVERIFY2(r.status == 0, r.err.constData());
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    const QJsonArray projects = o[u"projects"].toArray();
    // One entry per file argument, duplicates included.
    QCOMPARE(projects.size(), order.size());
    QCOMPARE(projects[0][u"file"].toString(), QFileInfo(files.value(order[0])).absoluteFilePath());
    QCOMPARE(projects[0][u"name"].toString(), order[0]);
    const QJsonArray resources = o[u"resources"].toArray();
    // Only resources with periods are listed; S still appears in `names`.
    QCOMPARE(resources.size(), 1); // S has no task: a name but no periods
    QCOMPARE(resources[0][u"name"].toString(), u"R");
    // `row` is an index into `names`.
    QCOMPARE(o[u"names"].toArray()[resources[0][u"row"].toInt()].toString(), u"R");
    QCOMPARE(describe(resources[0][u"periods"].toArray()), periods);
    // Extra checks that hold only for the a-then-b order.
    if (order == QStringList{"a", "b"}) {
        QCOMPARE(o[u"names"].toArray(), (QJsonArray{"R", "S"}));
        const QJsonObject middle = resources[0][u"periods"].toArray()[1].toObject();
        // The tooltip lists each project in load order with its tasks indented beneath.
        QCOMPARE(middle[u"tooltip"].toString(), u"Project:a\n  Task:T0\nProject:b\n  Task:T0");
        QCOMPARE(middle[u"begin"].toString(), u"2007-02-08T00:00:00");
        // The end of the shared period is the start of the 9th, its last day, not the end of that
        // day.
        QCOMPARE(middle[u"end"].toString(), u"2007-02-09T00:00:00");
    }
}

void tst_LoadInfo::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Status 2 marks a misuse of the arguments.
    QTest::newRow("--load without --info") << QStringList{"--load", "a.kpp"} << 2;
    QTest::newRow("--load without a file") << QStringList{"--info", "--load"} << 2;
    QTest::newRow("unknown input among several")
        << QStringList{"--info", "--load", "@a", "b.doc"} << 2;
    // Arguments that parse but point to a missing file give status 1 instead of 2.
    QTest::newRow("missing file") << QStringList{"--info", "--load", "@a", "missing.kpp"} << 1;
    // Without `--load`, `--info` accepts a single file, so a second one is a usage error.
    QTest::newRow("--info alone still takes one") << QStringList{"--info", "@a", "@a"} << 2;
}

void tst_LoadInfo::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const QString a = save("a", {"R"}, {"R:5:4"});
    // "@a" becomes the saved file. Any other non-option argument becomes a path in the test
    // folder, so "missing.kpp" names a file that does not exist.
    for (QString &argument : arguments) {
        if (argument == u"@a")
            argument = a;
        else if (!argument.startsWith(u'-'))
            argument = path(argument);
    }
    const Run r = run(arguments);
    QCOMPARE(r.status, status);
    // Every failure must explain itself on standard error and print nothing on standard output.
    QVERIFY(!r.err.isEmpty());
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(tst_LoadInfo)
#include "tst_loadinfo.moc"

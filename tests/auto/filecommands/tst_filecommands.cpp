// The file commands driven through their hooks: opening, saving, closing,
// quitting, the library merge, the recent files, the imports and exports.

#include "app/commandline.h"
#include "app/kpcontroller.h"
#include "app/kpexchangecommands.h"
#include "app/kpfilecommands.h"
#include "model/kpproject.h"
#include "model/kpprojectfile.h"
#include "model/kpressourcesmerge.h"
#include "platform/kprecentfiles.h"
#include "platform/preferences.h"
#include "testcorpus.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty, so comparisons with expected content fail instead
// of aborting.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The iCalendar lines that do not change from one run to the next.
QByteArray withoutStamps(const QByteArray &ics)
{
    // The split is on '\n' only, so the '\r' of CRLF lines stays on each kept line and join
    // restores the original endings. Lines are matched only at their start, so a folded
    // continuation line, which begins with a space, is kept.
    QList<QByteArray> kept;
    for (const QByteArray &line : ics.split('\n')) {
        if (!line.startsWith("DTSTAMP:") && !line.startsWith("UID:"))
            kept.append(line);
    }
    return kept.join('\n');
}

// One account: preferences, folders, and the alerts and panels answered.
struct Session
{
    // Lives as long as the Session and holds the config, documents and resources folders and every
    // plan a test writes, so each test starts from an empty account.
    QTemporaryDir dir;
    KPEnvironment env;
    // start() builds a new controller each time it is called. reset() followed by start() acts as
    // a quit and relaunch that keeps the same preferences file and folders.
    std::unique_ptr<KPController> c;
    // Every alert the file commands raise is recorded here and answered with button 0. Records are
    // not cleared between starts.
    QList<KPAlertText> alerts;
    QStringList savePanelAnswers; // taken in order; empty: cancelled
    // Counts how often the save panel was shown, including times it was cancelled.
    int savePanels = 0;
    QList<int> saveAnswers; // the close prompt's answers, in order
    int saveQuestions = 0;

    // The preferences are written before any controller exists, and synchronize() flushes them to
    // disk. The controller's own Preferences, opened later on the same path in start(), then reads
    // them.
    Session()
    {
        env.configFolder = dir.filePath(QStringLiteral("config"));
        env.documentsFolder = dir.filePath(QStringLiteral("Documents"));
        env.resourcesFolder = dir.filePath(QStringLiteral("share"));
        Preferences prefs(prefsPath());
        prefs.setBool(QStringLiteral("KPFirstLaunchDone"), true);
        prefs.setBool(QStringLiteral("global project"), true);
        prefs.setString(QStringLiteral("projects path"), dir.path());
        prefs.synchronize();
    }
    QString prefsPath() const
    {
        return dir.filePath(QStringLiteral("config/com.corvane.KeplanProject.plist"));
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    // The hooks are installed after the controller is built but before c->start(), so alerts and
    // panels raised during start-up already reach the recorders. quitAnywayQuestion always answers
    // true.
    KPController &start()
    {
        c = std::make_unique<KPController>(std::make_unique<Preferences>(prefsPath()), env);
        KPFileCommands *files = c->fileCommands();
        files->alert = [this](const KPAlertText &text) {
            alerts.append(text);
            return 0;
        };
        files->savePanel = [this](const KPPanelRequest &) {
            ++savePanels;
            return savePanelAnswers.isEmpty() ? QString() : savePanelAnswers.takeFirst();
        };
        // An unanswered question defaults to 1, which quitWithTwoModifiedCancelSecond treats as
        // "don't save". There 2 means cancel, and 0 leads to saving through the save panel.
        files->saveQuestion = [this](const QString &, bool) {
            ++saveQuestions;
            return saveAnswers.isEmpty() ? 1 : saveAnswers.takeFirst();
        };
        c->quitAnywayQuestion = [](const QString &) { return true; };
        c->start();
        c->closeFirstTimeWindow();
        return *c;
    }
    KPFileCommands &files() { return *c->fileCommands(); }
    // Counts open projects without the global one. When fusion() exists it sits in projectsList
    // and is subtracted, so two plans plus the global project count as 2.
    int projects() const { return int(c->projectsList().size()) - (c->fusion() ? 1 : 0); }
};

// A small plan written to `path`.
bool writePlan(const QString &path, const QString &name, const QStringList &ressources,
               const QString &currency = QStringLiteral("€"))
{
    // The snapshot writer is dropped from the default services, so this standalone project written
    // only to disk has none.
    KPProjectServices services = KPProjectServices::defaults();
    services.snapshotWriter.reset();
    KPProject project(name, services);
    project.setBeginDate(CalendarDate::fromParts(2025, 3, 3));
    project.setEndDate(CalendarDate::fromParts(2025, 6, 27));
    // All names become resources of one group "Team". The task gets only the first of them, and no
    // resource when the list is empty.
    KPRessourceRecordPtr group = KPRessourceRecord::createGroup(QStringLiteral("Team"));
    for (const QString &n : ressources)
        group->childs()->append(KPRessourceRecord::createResource(n));
    project.ressources().rootChilds().append(group);
    KPTaskPtr task = KPTask::create(QStringLiteral("Survey"));
    // Stored directly: from 4 March 00:00 to 7 March 23:59, with a duration of 3.
    task->storeBeginDate(CalendarDate::fromParts(2025, 3, 4).withTime(0, 0, 0));
    task->storeEndDate(CalendarDate::fromParts(2025, 3, 7).withTime(23, 59, 0));
    task->setDuration(3);
    if (!ressources.isEmpty())
        task->addRessource(group->childs()->first(), 1);
    project.addTaskToProject(task);
    // Set last. blankCurrencySymbolRepaired passes " " here to produce a blank symbol on disk.
    project.setCurrencySymbol(currency);
    return bool(KPProjectFile::write(project, path));
}

// Appends 'x' to the comment. This is a small edit that the tests expect to leave the project
// needing a save, and to produce a new snapshot.
void touch(KPProject *project)
{
    project->setComment(project->projectComment() + u'x');
}

} // namespace

class tst_FileCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openFileShowsOpenOpenTwice();
    void copiesKeepTheirOwnUndoRing();
    void unreadableFileAmongThree();
    void saveAsExtension_data();
    void saveAsExtension();
    void failedSaveKeepsProjectAndCancelsQuit();
    void cancelledPanelInPromptKeepsProject();
    void closeOnlyAndCloseAllKeepGlobal();
    void quitWithTwoModifiedCancelSecond();
    void libraryGroupOnceAcrossOpens();
    void blankCurrencySymbolRepaired();
    void recentListAndStartWithoutFiles();
    void autoSaveOnlyWithPath();
    void importMatchesCommandLineInfo_data();
    void importMatchesCommandLineInfo();
    void illFormedImportGivesNoProject_data();
    void illFormedImportGivesNoProject();
    void exportsMatchCommandLineConvert_data();
    void exportsMatchCommandLineConvert();
    void failedExportShowsItsAlert();
    void attachmentsMarkModified();
};

// openFile on a path that is already open returns the open project and adds nothing. open()
// through the panel with the same path adds a second project, which becomes the opened one, and no
// alert is raised.
void tst_FileCommands::openFileShowsOpenOpenTwice()
{
    Session s;
    s.start();
    const QString plan = s.path(QStringLiteral("plan.kpp"));
    QVERIFY(writePlan(plan, QStringLiteral("Plan"), {QStringLiteral("Ann")}));
    KPProject *first = s.files().openFile(plan);
    QVERIFY(first);
    QCOMPARE(s.files().openFile(plan), first);
    QCOMPARE(s.projects(), 1);
    s.files().openPanel = [&] { return QStringList{plan}; };
    s.files().open();
    QCOMPARE(s.projects(), 2);
    QVERIFY(s.c->openedProject() != first);
    QVERIFY(s.alerts.isEmpty());
}

void tst_FileCommands::copiesKeepTheirOwnUndoRing()
{
    Session s;
    s.start();
    const QString plan = s.path(QStringLiteral("plan.kpp"));
    QVERIFY(writePlan(plan, QStringLiteral("Plan"), {QStringLiteral("Ann")}));
    // The panel returns the same path twice in one answer, so a single open() yields two copies.
    s.files().openPanel = [&] { return QStringList{plan, plan}; };
    s.files().open();
    QCOMPARE(s.projects(), 2);
    // The first copy is at index 1 when the global project heads projectsList, and at 0 otherwise.
    KPProject *one = s.c->projectsList().at(s.c->fusion() ? 1 : 0);
    // A QPointer lets the test see the second copy deleted after it is closed.
    QPointer<KPProject> two = s.c->projectsList().last();
    QVERIFY(one->snapshotKey() != two->snapshotKey());

    // Edits in the second copy never touch the first one's snapshots.
    one->waitForSnapshots();
    // Waits first so pending snapshot writes have ended before the file is read and its path is
    // taken.
    const QString oneSnapshot = one->snapshotPath(one->current());
    const QByteArray before = readAll(oneSnapshot);
    QVERIFY(!before.isEmpty());
    for (int i = 0; i < 3; ++i)
        touch(two);
    two->waitForSnapshots();
    QCOMPARE(readAll(oneSnapshot), before);
    const std::optional<QString> undo = two->allowUndo();
    QVERIFY(undo);
    // The undo text offered by the second copy must not mention the first copy's snapshot key.
    QVERIFY(!undo->contains(one->snapshotKey()));

    // Closing the copy leaves the first one's ring.
    s.c->switchProject(int(s.c->projectsList().indexOf(two)));
    // In the other tests closeProject(true) returns true when the project is kept, so false here
    // means it closed. The project is then deleted later, and sending DeferredDelete events runs
    // that deletion so the QPointer becomes null.
    QVERIFY(!s.files().closeProject(true));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(two.isNull());
    QCOMPARE(readAll(oneSnapshot), before);
}

// The broken file in the middle must not stop the third from opening. There is exactly one alert,
// naming the file and giving the reason on at least one more line.
void tst_FileCommands::unreadableFileAmongThree()
{
    Session s;
    s.start();
    const QString a = s.path(QStringLiteral("a.kpp"));
    const QString bad = s.path(QStringLiteral("broken.kpp"));
    const QString b = s.path(QStringLiteral("b.kpp"));
    QVERIFY(writePlan(a, QStringLiteral("A"), {}));
    QVERIFY(writePlan(b, QStringLiteral("B"), {}));
    QFile garbage(bad);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a project at all");
    garbage.close();
    s.files().openPanel = [&] { return QStringList{a, bad, b}; };
    s.files().open();
    QCOMPARE(s.projects(), 2);
    QCOMPARE(s.alerts.size(), 1);
    QVERIFY(s.alerts.first().message.contains(
        QStringLiteral("The file “broken.kpp” could not be opened.")));
    QVERIFY(s.alerts.first().message.count(u'\n') >= 1); // and the reason
}

void tst_FileCommands::saveAsExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("upper case kept") << "plan.KPP"
                                     << "plan.KPP";
    QTest::newRow("missing added") << "plan"
                                   << "plan.kpp";
}

// A name that already has an extension is kept in its own case, and ".kpp" is appended only when
// there is none. The written path becomes saveName and the first recent entry, and the project no
// longer needs saving.
void tst_FileCommands::saveAsExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    Session s;
    s.start();
    s.c->addProject(new KPProject(QStringLiteral("New")));
    s.savePanelAnswers = {s.path(chosen)};
    QCOMPARE(s.files().save(), KPFileCommands::SaveOutcome::Saved);
    QCOMPARE(s.c->openedProject()->saveName(), s.path(written));
    QVERIFY(QFileInfo::exists(s.path(written)));
    QVERIFY(!s.c->openedProject()->mustBeSaved());
    QCOMPARE(KPRecentFiles(&s.c->preferences()).paths().value(0), s.path(written));
}

// Once the file's folder is replaced by a plain file, every save attempt fails, so both explicit
// saves and saves from the close and quit prompts go through the failure path.
void tst_FileCommands::failedSaveKeepsProjectAndCancelsQuit()
{
    Session s;
    s.start();
    QDir(s.dir.path()).mkdir(QStringLiteral("sub"));
    const QString plan = s.path(QStringLiteral("sub/plan.kpp"));
    QVERIFY(writePlan(plan, QStringLiteral("Plan"), {}));
    KPProject *project = s.files().openFile(plan);
    QVERIFY(project);
    // The folder becomes a plain file: no write can succeed, even as root.
    QVERIFY(QDir(s.path(QStringLiteral("sub"))).removeRecursively());
    QFile blocker(s.path(QStringLiteral("sub")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    touch(project);

    // A failed save returns Failed, raises one alert naming the path, and leaves the project
    // modified.
    QCOMPARE(s.files().save(), KPFileCommands::SaveOutcome::Failed);
    QCOMPARE(s.alerts.size(), 1);
    QVERIFY(s.alerts.first().message.contains(plan));
    QVERIFY(project->mustBeSaved());

    // Both prompts answer 0, meaning save. Saving fails again, so closeProject keeps the project
    // and returns true, and quitting is cancelled with the project still open.
    s.saveAnswers = {0, 0};
    QVERIFY(s.files().closeProject(true));
    QCOMPARE(s.projects(), 1);
    QCOMPARE(s.c->applicationShouldTerminate(), KPController::TerminateReply::Cancel);
    QCOMPARE(s.projects(), 1);
    QVERIFY(project->mustBeSaved());
}

void tst_FileCommands::cancelledPanelInPromptKeepsProject()
{
    Session s;
    s.start();
    // A new project with no path needs saving from the start.
    KPProject *project = s.c->addProject(new KPProject(QStringLiteral("Unsaved")));
    QVERIFY(project->mustBeSaved());
    // Answering 0 asks for a save, which shows the save panel. The panel has no answers, so it is
    // cancelled, and the project stays open and selected with no alert.
    s.saveAnswers = {0};
    QVERIFY(s.files().closeProject(true));
    QCOMPARE(s.savePanels, 1);
    QCOMPARE(s.projects(), 1);
    QCOMPARE(s.c->openedProject(), project);
    QVERIFY(s.alerts.isEmpty());
}

void tst_FileCommands::closeOnlyAndCloseAllKeepGlobal()
{
    Session s;
    s.start();
    const QString a = s.path(QStringLiteral("a.kpp"));
    const QString b = s.path(QStringLiteral("b.kpp"));
    QVERIFY(writePlan(a, QStringLiteral("A"), {}));
    QVERIFY(writePlan(b, QStringLiteral("B"), {}));
    QVERIFY(s.files().openFile(a));
    // Closing the only project leaves the list empty, since no global project exists yet.
    s.files().close();
    QCOMPARE(s.c->projectsList().size(), 0);
    QVERIFY(!s.c->openedProject());

    QVERIFY(s.files().openFile(a));
    QVERIFY(s.files().openFile(b));
    // buildGlobalProject adds the fusion project. closeAll returns 0 and closes the two plans but
    // leaves the global project as the only entry.
    s.c->buildGlobalProject();
    QVERIFY(s.c->fusion());
    QCOMPARE(s.c->closeAll(), 0);
    QCOMPARE(s.c->projectsList().size(), 1);
    QCOMPARE(s.c->projectsList().first(), s.c->fusion());
}

void tst_FileCommands::quitWithTwoModifiedCancelSecond()
{
    Session s;
    s.start();
    KPProject *first = s.c->addProject(new KPProject(QStringLiteral("First")));
    KPProject *second = s.c->addProject(new KPProject(QStringLiteral("Second")));
    s.saveAnswers = {1, 2}; // don't save, then cancel
    // The first project is dropped without saving, and the second prompt cancels the quit, so the
    // second project stays open and exactly two questions were asked.
    QCOMPARE(s.c->applicationShouldTerminate(), KPController::TerminateReply::Cancel);
    QCOMPARE(s.saveQuestions, 2);
    QVERIFY(!s.c->projectsList().contains(first));
    QVERIFY(s.c->projectsList().contains(second));
}

// Opening a plan adds a group to the resources manager named after the project, here "Site
// Ressources", holding the plan's resources. Opening the same file again must neither grow that
// group nor add another root entry.
void tst_FileCommands::libraryGroupOnceAcrossOpens()
{
    Session s;
    s.start();
    const QString plan = s.path(QStringLiteral("site.kpp"));
    QVERIFY(writePlan(plan, QStringLiteral("Site"), {QStringLiteral("Zed the crane")}));
    // Returns -1 when no group with that name is found.
    auto groupSize = [&]() -> int {
        for (const KPRessourceRecordPtr &child : s.c->arrayForRessourcesManager().rootChilds()) {
            if (child->isGroup() && child->name() == u"Site Ressources")
                return int(child->childs()->size());
        }
        return -1;
    };
    QVERIFY(s.files().openFile(plan));
    QCOMPARE(groupSize(), 1);
    const int rootSize = int(s.c->arrayForRessourcesManager().rootChilds().size());
    s.files().openPanel = [&] { return QStringList{plan}; };
    s.files().open();
    QCOMPARE(groupSize(), 1);
    QCOMPARE(int(s.c->arrayForRessourcesManager().rootChilds().size()), rootSize);
}

// A plan whose currency symbol is " " takes the preference's "CHF" on open. That change leaves the
// project needing a save.
void tst_FileCommands::blankCurrencySymbolRepaired()
{
    Session s;
    s.start();
    s.c->preferences().setString(QStringLiteral("currency symbol"), QStringLiteral("CHF"));
    const QString plan = s.path(QStringLiteral("blank.kpp"));
    QVERIFY(writePlan(plan, QStringLiteral("Blank"), {}, QStringLiteral(" ")));
    KPProject *project = s.files().openFile(plan);
    QVERIFY(project);
    QCOMPARE(project->currencySymbol(), QStringLiteral("CHF"));
    QVERIFY(project->mustBeSaved());
}

// The plans are written before start(), so the recent list begins empty. After two opens it lists
// the newer file first.
void tst_FileCommands::recentListAndStartWithoutFiles()
{
    Session s;
    const QString a = s.path(QStringLiteral("a.kpp"));
    const QString b = s.path(QStringLiteral("b.kpp"));
    QVERIFY(writePlan(a, QStringLiteral("A"), {}));
    QVERIFY(writePlan(b, QStringLiteral("B"), {}));
    s.start();
    QVERIFY(s.files().openFile(a));
    QVERIFY(s.files().openFile(b));
    QCOMPARE(s.files().recentFiles().paths(), (QStringList{b, a}));
    // Destroys the controller. The next start() builds a fresh one from the same preferences file,
    // as a relaunch would.
    s.c.reset();

    // A later start without files opens the most recent one.
    s.start();
    // An empty file list at start opens the most recent file, here b.
    s.c->openFilesAtStart({});
    QCOMPARE(s.projects(), 1);
    QCOMPARE(s.c->openedProject()->saveName(), b);
    s.c.reset();

    // One that fails is reported and leaves the list.
    QVERIFY(QFile::remove(b));
    s.start();
    s.c->openFilesAtStart({});
    QCOMPARE(s.projects(), 0);
    QCOMPARE(s.alerts.size(), 1);
    QCOMPARE(s.files().recentFiles().paths(), QStringList{a});
}

// autoSave writes projects that have a save path, so the plan file changes and the project is no
// longer modified. A project without a path is skipped without showing a save panel and stays
// modified.
void tst_FileCommands::autoSaveOnlyWithPath()
{
    Session s;
    s.start();
    const QString plan = s.path(QStringLiteral("auto.kpp"));
    QVERIFY(writePlan(plan, QStringLiteral("Auto"), {}));
    KPProject *saved = s.files().openFile(plan);
    touch(saved);
    const QByteArray before = readAll(plan);
    s.files().autoSave();
    QVERIFY(!saved->mustBeSaved());
    QVERIFY(readAll(plan) != before);

    KPProject *fresh = s.c->addProject(new KPProject(QStringLiteral("Fresh")));
    s.files().autoSave();
    QCOMPARE(s.savePanels, 0);
    QVERIFY(fresh->mustBeSaved());
}

void tst_FileCommands::importMatchesCommandLineInfo_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::newRow("mspdi") << "mspdi/aspose_CreateProject.xml"
                           << int(KPExchangeCommands::Import::Mspdi);
    QTest::newRow("mpx") << "mpx/mpxj_sample.mpx" << int(KPExchangeCommands::Import::Mpx);
}

void tst_FileCommands::importMatchesCommandLineInfo()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    // Skips the row when the test corpus file is absent on this machine.
    if (!TestCorpus::exists(file))
        QSKIP(TestCorpus::missingMessage(file));
    const QString path = TestCorpus::path(file);
    Session s;
    s.start();
    // Every panel request is answered with the corpus file.
    s.files().filesPanel = [&](const KPPanelRequest &) { return QStringList{path}; };
    s.c->exchangeCommands()->importFile(KPExchangeCommands::Import(kind));
    QCOMPARE(s.projects(), 1);
    const KPProject *project = s.c->openedProject();
    // Microsoft Project XML tells what it took; MPX says nothing.
    QCOMPARE(s.alerts.size(), kind == int(KPExchangeCommands::Import::Mspdi) ? 1 : 0);

    // Runs "--info" in process, with buffers standing in for stdin, stdout and stderr, and the
    // same preferences and environment. Its JSON must give the imported project's name and the
    // same task names in the same order.
    KPCommandLine commandLine;
    QCOMPARE(commandLine.parse({QStringLiteral("keplan"), QStringLiteral("--info"), path}),
             KPCommandLine::Mode::Command);
    QBuffer in, out, err;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(commandLine.run(in, out, err, &s.c->preferences(), s.env), KPCommandLine::kSuccess);
    const QJsonObject info = QJsonDocument::fromJson(out.data()).object();
    QCOMPARE(project->projectName(), info.value(QStringLiteral("name")).toString());
    const QJsonArray tasks = info.value(QStringLiteral("tasks")).toArray();
    QCOMPARE(project->projectTasks().size(), tasks.size());
    for (int i = 0; i < tasks.size(); ++i)
        QCOMPARE(project->projectTasks().at(i)->taskName(),
                 tasks.at(i).toObject().value(QStringLiteral("name")).toString());
}

void tst_FileCommands::illFormedImportGivesNoProject_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::newRow("xml") << "broken.xml" << int(KPExchangeCommands::Import::Mspdi);
    QTest::newRow("mpx") << "broken.mpx" << int(KPExchangeCommands::Import::Mpx);
    QTest::newRow("kpm") << "broken.kpm" << int(KPExchangeCommands::Import::LegacyKpm);
}

// The same truncated XML text is written under each extension, so every importer meets ill-formed
// input. The test expects no project and one alert that starts with the quoted file name, "could
// not be imported." and a line break.
void tst_FileCommands::illFormedImportGivesNoProject()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    Session s;
    s.start();
    const QString path = s.path(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<Project><Tasks><Task>");
    file.close();
    s.files().filesPanel = [&](const KPPanelRequest &) { return QStringList{path}; };
    s.c->exchangeCommands()->importFile(KPExchangeCommands::Import(kind));
    QCOMPARE(s.projects(), 0);
    QCOMPARE(s.alerts.size(), 1);
    QVERIFY2(s.alerts.first().message.startsWith(u"“" + name + u"” could not be imported.\n"),
             qPrintable(s.alerts.first().message));
}

// The own-xml and mspdi rows both use ".xml". On the command line they differ only by "--own-xml".
void tst_FileCommands::exportsMatchCommandLineConvert_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("options");
    using E = KPExchangeCommands::Export;
    QTest::newRow("ical") << int(E::IcalAllTasks) << "ics" << QStringList();
    QTest::newRow("text") << int(E::Text) << "txt" << QStringList();
    QTest::newRow("own xml") << int(E::OwnXml) << "xml" << QStringList{"--own-xml"};
    QTest::newRow("mspdi") << int(E::Mspdi) << "xml" << QStringList();
}

// The save panel answers "menu" without an extension, and the file is expected at
// "menu.<extension>", so the export command adds the extension of the chosen format. Its output
// must then match the command-line "--convert" output byte for byte.
void tst_FileCommands::exportsMatchCommandLineConvert()
{
    QFETCH(int, kind);
    QFETCH(QString, extension);
    QFETCH(QStringList, options);
    Session s;
    s.start();
    const QString plan = s.path(QStringLiteral("plan.kpp"));
    QVERIFY(writePlan(plan, QStringLiteral("Plan"), {QStringLiteral("Ann")}));
    QVERIFY(s.files().openFile(plan));
    const QString ours = s.path(QStringLiteral("menu.") + extension);
    s.savePanelAnswers = {s.path(QStringLiteral("menu"))};
    s.c->exchangeCommands()->exportFile(KPExchangeCommands::Export(kind));
    QVERIFY2(s.alerts.isEmpty(), qPrintable(s.alerts.value(0).message));
    QVERIFY(QFileInfo::exists(ours));

    const QString theirs = s.path(QStringLiteral("line.") + extension);
    KPCommandLine commandLine;
    QCOMPARE(commandLine.parse(
                 QStringList{QStringLiteral("keplan"), QStringLiteral("--convert"), plan, theirs} +
                 options),
             KPCommandLine::Mode::Command);
    QBuffer in, out, err;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(commandLine.run(in, out, err, &s.c->preferences(), s.env), KPCommandLine::kSuccess);
    QByteArray a = readAll(ours), b = readAll(theirs);
    // The DTSTAMP and UID lines differ between runs, so they are removed from both files before
    // comparing.
    if (extension == u"ics") {
        a = withoutStamps(a);
        b = withoutStamps(b);
    }
    QCOMPARE(a, b);
}

// When the export target cannot be created, the command raises one alert with a fixed title, a
// message that starts with the cause, and a single button.
void tst_FileCommands::failedExportShowsItsAlert()
{
    Session s;
    s.start();
    const QString plan = s.path(QStringLiteral("plan.kpp"));
    QVERIFY(writePlan(plan, QStringLiteral("Plan"), {}));
    QVERIFY(s.files().openFile(plan));
    // Its folder is a plain file: nothing can be created there.
    QFile blocker(s.path(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    s.savePanelAnswers = {s.path(QStringLiteral("blocker/out.txt"))};
    s.c->exchangeCommands()->exportFile(KPExchangeCommands::Export::Text);
    QCOMPARE(s.alerts.size(), 1);
    QCOMPARE(s.alerts.first().title, QStringLiteral("Unable to export"));
    QVERIFY(s.alerts.first().message.startsWith(QStringLiteral("The file could not be created.")));
    QCOMPARE(s.alerts.first().buttons, QStringList{QStringLiteral("OK, too bad")});
}

void tst_FileCommands::attachmentsMarkModified()
{
    Session s;
    s.start();
    const QString plan = s.path(QStringLiteral("plan.kpp"));
    QVERIFY(writePlan(plan, QStringLiteral("Plan"), {}));
    KPProject *project = s.files().openFile(plan);
    QVERIFY(project);
    // Answers only requests for several files. The plan and a missing "gone.pdf" are returned, and
    // both are attached, leaving the project needing a save.
    s.files().filesPanel = [&](const KPPanelRequest &request) {
        return request.several ? QStringList{plan, s.path(QStringLiteral("gone.pdf"))}
                               : QStringList();
    };
    s.files().addFileToProject();
    QCOMPARE(project->projectAttachedFiles().size(), 2);
    QVERIFY(project->mustBeSaved());

    QStringList opened;
    // Returning false reports that nothing opened the file. Index 0 reaches the opener and then
    // raises an alert. Index 1 raises an alert without reaching the opener, since its file is
    // gone.
    s.files().fileOpener = [&](const QString &path) {
        opened.append(path);
        return false;
    };
    s.files().openAttachedFile(0); // nothing opens it
    s.files().openAttachedFile(1); // gone
    QCOMPARE(opened, QStringList{plan});
    QCOMPARE(s.alerts.size(), 2);
    // Removing index 1 leaves only the plan attached.
    s.files().removeFileFromProject(1);
    QCOMPARE(project->projectAttachedFiles(), QStringList{plan});
}

// QTEST_MAIN chooses the application class from the Qt modules this test is linked with.
QTEST_MAIN(tst_FileCommands)
#include "tst_filecommands.moc"

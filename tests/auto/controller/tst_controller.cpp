/*
 * Drives KPController through whole sessions, each test with its own Account: a temporary folder
 * holding config, documents and shared-resource paths plus a preferences file. Tests call start(),
 * act on the library, preferences, timers or windows, and often end with
 * applicationShouldTerminate(). That call writes the resource library and closes projects, and a
 * second controller on the same Account then shows what was kept. Hooks such as
 * quitAnywayQuestion, closeAllHandler and autoSaveHandler stand in for dialogs and file commands
 * so their use can be counted. For the whole run, HOME and XDG_CONFIG_HOME point into a temporary
 * folder.
 */
#include "app/kpcontroller.h"
#include "eventqueue.h"
#include "gantt/kpgeneratedicons.h"
#include "model/kpressourceicons.h"
#include "model/kpressourceslibrary.h"
#include "model/kpsnapshotwriter.h"
#include "platform/fileservices.h"
#include "platform/preferences.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Returns an empty array when the file cannot be opened, so a content comparison fails instead of
// crashing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists the names of the tree's top-level items, in order.
QStringList resourceNames(KPRessourcesTree &tree)
{
    QStringList names;
    for (const auto &r : tree.sons())
        names << r->name();
    return names;
}

// Reports failure for every snapshot, so a project using it cannot keep undo snapshots.
class FailingWriter : public KPSnapshotWriter
{
public:
    bool writeSnapshot(const KPProject &, const QString &) override { return false; }
};

} // namespace

class tst_Controller : public QObject
{
    Q_OBJECT

private:
    // A temporary home for the whole run; as a member, it lives as long as the test object.
    QTemporaryDir m_home;

    // Gives each test its own set of folders. Controllers built one after another from the same
    // Account share the same files, as two launches would.
    struct Account
    {
        QTemporaryDir dir;
        KPEnvironment env;
        Account()
        {
            env.configFolder = dir.filePath(QStringLiteral("config"));
            env.documentsFolder = dir.filePath(QStringLiteral("Documents"));
            env.resourcesFolder = dir.filePath(QStringLiteral("share"));
        }
        QString prefsPath() const
        {
            return dir.filePath(QStringLiteral("config/com.corvane.KeplanProject.plist"));
        }
        // Each call builds a new Preferences object on the same file, so a later controller reads
        // what an earlier one stored.
        std::unique_ptr<KPController> controller() const
        {
            return std::make_unique<KPController>(std::make_unique<Preferences>(prefsPath()), env);
        }
    };

    // Searches the visible top-level widgets by object name; a hidden window counts as closed.
    static QWidget *firstTimeWindow()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == u"firstTimeWindow" && w->isVisible())
                return w;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Nothing may reach the real account, even by mistake.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    }

    void firstStartThenLaterStart()
    {
        Account account;
        {
            auto c = account.controller();
            c->start();
            QVERIFY(c->firstTimeLaunch());
            QVERIFY(c->mainWindow()->isVisible());
            QCOMPARE(c->mainWindow()->windowTitle(), QStringLiteral("Keplan Project"));
            QVERIFY(firstTimeWindow());
            QCOMPARE(c->availableIcons().size(), 170);
            QCOMPARE(c->currentPixelsPerDay(), 10.0);
            QVERIFY(c->insptectorCanBeOpen());
            QVERIFY(c->showAllTask());
            QVERIFY(c->inspectorPaneOpen() && c->projectPaneOpen());
            // Stored: no divider; closed days absent, so not drawn over the tasks.
            QVERIFY(!c->displayDivider());
            QVERIFY(!c->closedDaysUp());
            QVERIFY(!c->timerForAutoSave());

            // A first start loads the sample library of four resources, each with a 32 by 32 icon.
            QCOMPARE(resourceNames(c->arrayForRessourcesManager()),
                     (QStringList{"Marketing manager", "Project manager", "Technical manager",
                                  "Webmaster"}));
            for (const auto &r : c->arrayForRessourcesManager().sons()) {
                const QImage icon =
                    QImage::fromData(r->value(QStringLiteral("Icon")).value<KPImage>().data);
                QCOMPARE(icon.size(), QSize(32, 32));
            }
            // The stored flag is what makes the next start on this account a later start.
            QVERIFY(c->preferences().boolForKey(QStringLiteral("KPFirstLaunchDone")));
            // Keeps the last space-separated part of the formatted value: 1234.5 formats with a
            // comma group separator and two decimals as "1,234.50".
            QCOMPARE(c->currentFormatter().stringForObjectValue(1234.5).section(u' ', -1),
                     QStringLiteral("1,234.50"));

            // The first-time window's buttons close it; one asks for the panel.
            QSignalSpy panel(c.get(), &KPController::preferencesPanelRequested);
            c->goToPrefFromFirstTimeWindow();
            QCOMPARE(panel.size(), 1);
            // QTRY_VERIFY waits, because the window may close through the event loop.
            QTRY_VERIFY(!firstTimeWindow());

            QCOMPARE(c->applicationShouldTerminate(), KPController::TerminateReply::Now);
        }
        // The controller has been destroyed by the end of the block. The library file must exist
        // after the quit.
        QVERIFY(QFile::exists(account.env.libraryPath()));

        // Same account again: KPFirstLaunchDone is set, so no first-time window opens, and the
        // four samples are read back from the library file.
        auto again = account.controller();
        again->start();
        QVERIFY(!again->firstTimeLaunch());
        QVERIFY(!firstTimeWindow());
        QCOMPARE(resourceNames(again->arrayForRessourcesManager()).size(), 4);
    }

    void librarySurvivesQuitAndRestart()
    {
        Account account;
        {
            auto c = account.controller();
            c->start();
            // A reference into the controller's own library; changes made through it are what the
            // quit writes.
            KPRessourcesTree &library = c->arrayForRessourcesManager();
            KPRessourceRecordPtr group = library.createNewGroup();
            KPRessourceRecordPtr resource = library.createNewRessource();
            resource->setName(QStringLiteral("Zoë"));
            resource->setValue(QStringLiteral("Cost"), 350.75);
            // Both the icon index and the icon image are stored. After the restart the image must
            // equal the provider's icon for index 42.
            resource->setValue(QStringLiteral("iconFile"), 42);
            resource->setValue(QStringLiteral("Icon"),
                               QVariant::fromValue(c->iconProvider().iconForIndex(42)));
            group->childs()->append(resource);
            library.rootChilds().append(group);
            QCOMPARE(c->applicationShouldTerminate(), KPController::TerminateReply::Now);
        }
        auto c = account.controller();
        c->start();
        KPRessourcesTree &library = c->arrayForRessourcesManager();
        const KPRessourceRecordPtr zoe =
            KPRessourcesTree::getItemByName(library.root(), QStringLiteral("Zoë"));
        QVERIFY(zoe);
        QCOMPARE(zoe->cost(), 350.75);
        QCOMPARE(zoe->value(QStringLiteral("iconFile")).toInt(), 42);
        QCOMPARE(zoe->value(QStringLiteral("Icon")).value<KPImage>(),
                 c->iconProvider().iconForIndex(42));
        // The new group keeps its default name, and the resource is still inside it.
        QCOMPARE(KPRessourcesTree::getItemFatherOfElem(library.root(), zoe)->name(),
                 QStringLiteral("New category 0"));
        // The four samples plus the new group.
        QCOMPARE(library.sons().size(), 5);
    }

    void unreadableLibraryIsKeptAside()
    {
        Account account;
        account.controller()->start(); // first start
        const QByteArray garbage("\x04\x0bstreamtyped\x81\xe8\x03garbage", 24);
        // Bytes that do not form a readable library, written over the library file the first start
        // left behind.
        QVERIFY(FileServices::writeFileAtomically(account.env.libraryPath(), garbage).ok());

        {
            auto c = account.controller();
            c->start();
            // The unreadable file is moved aside to a path the controller reports, with its bytes
            // unchanged.
            QVERIFY(!c->libraryKeptAsidePath().isEmpty());
            QCOMPARE(readAll(c->libraryKeptAsidePath()), garbage);
            // Later start: empty library, no samples.
            QCOMPARE(c->arrayForRessourcesManager().root()->name(), QStringLiteral(" "));
            QVERIFY(c->arrayForRessourcesManager().sons().isEmpty());
            QCOMPARE(c->applicationShouldTerminate(), KPController::TerminateReply::Now);
            // The new library did not replace the damaged one's copy.
            QCOMPARE(readAll(c->libraryKeptAsidePath()), garbage);
            // After the quit, the library path holds a readable library again, while the copy kept
            // aside stays as it was.
            QVERIFY(KPRessourcesLibrary::read(account.env.libraryPath()).status ==
                    KPRessourcesLibrary::ReadResult::Status::Loaded);
        }
    }

    void failedLibraryWriteAsksBeforeQuitting_data()
    {
        QTest::addColumn<bool>("quitAnyway");
        QTest::newRow("quit anyway") << true;
        QTest::newRow("cancel") << false;
    }

    void failedLibraryWriteAsksBeforeQuitting()
    {
        QFETCH(bool, quitAnyway);
        Account account;
        auto c = account.controller();
        c->start();
        // A folder where the file should be: the write must fail.
        QVERIFY(QDir().mkpath(account.env.libraryPath() + QStringLiteral("/blocked")));
        QStringList asked;
        // Stands in for the quit-anyway dialog: it records the message and gives the row's answer.
        c->quitAnywayQuestion = [&](const QString &message) {
            asked << message;
            return quitAnyway;
        };
        int closed = 0;
        // Counts calls to close all projects. Returning 0 lets the quit go on; returning 1 cancels
        // it, as the next test shows.
        c->closeAllHandler = [&] {
            ++closed;
            return 0;
        };
        QCOMPARE(c->applicationShouldTerminate(), quitAnyway
                                                      ? KPController::TerminateReply::Now
                                                      : KPController::TerminateReply::Cancel);
        // The question is asked exactly once, whichever answer is given.
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().contains(QStringLiteral("could not be saved")));
        // Projects are closed only when the quit goes on.
        QCOMPARE(closed, quitAnyway ? 1 : 0);
    }

    void cancelledCloseCancelsQuitButLibraryIsWritten()
    {
        Account account;
        auto c = account.controller();
        c->start();
        // Adds a resource so that the file read afterward shows the library was written even
        // though the quit was cancelled.
        c->arrayForRessourcesManager().rootChilds().append(
            KPRessourceRecord::createResource(QStringLiteral("Kept")));
        c->closeAllHandler = [] { return 1; };
        QCOMPARE(c->applicationShouldTerminate(), KPController::TerminateReply::Cancel);
        auto read = KPRessourcesLibrary::read(account.env.libraryPath());
        QVERIFY(resourceNames(read.tree).contains(QStringLiteral("Kept")));

        // Closing the main window runs the same sequence: cancelled, it stays.
        c->mainWindow()->close();
        drainEventQueue();
        QVERIFY(c->mainWindow()->isVisible());
    }

    // A project whose undo snapshots cannot be written says so in the
    // window, once; its undo stays off.
    void undoOffIsShownInTheWindow()
    {
        Account account;
        auto c = account.controller();
        c->start();
        // Uses the default services except for the failing writer, with snapshots pointed into the
        // account's folder.
        KPProjectServices services = KPProjectServices::defaults();
        services.snapshotWriter = std::make_shared<FailingWriter>();
        services.snapshotFolder = account.dir.path();
        auto *project = new KPProject(QStringLiteral("Fragile"), services);
        c->addProject(project);
        // Two edits, two failed snapshots, yet only one notice may appear.
        project->setComment(QStringLiteral("one"));
        project->setComment(QStringLiteral("two"));
        const QList<QMessageBox *> notices =
            c->mainWindow()->findChildren<QMessageBox *>(QStringLiteral("undoOffNotice"));
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first()->isVisible());
        QVERIFY(notices.first()->text().contains(QStringLiteral("Fragile")));
        // nullopt from allowUndo is how the project reports undo as off.
        QCOMPARE(project->allowUndo(), std::nullopt);
        notices.first()->close();
    }

    void autoSaveTimerFollowsThePreference()
    {
        Account account;
        {
            // Scoped so this Preferences object is gone before the controller reads the same file.
            Preferences prefs(account.prefsPath());
            prefs.setBool(QStringLiteral("KPFirstLaunchDone"), true);
            prefs.setBool(QStringLiteral("auto save"), true);
        }
        auto c = account.controller();
        int saves = 0;
        c->fileCommands()->autoSaveHandler = [&] { ++saves; };
        c->start();
        QTimer *timer = c->timerForAutoSave();
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        // Five minutes (300 seconds), repeating.
        QCOMPARE(timer->interval(), 300 * 1000);
        QVERIFY(!timer->isSingleShot());
        // Its tick saves (shortened here to see it happen).
        timer->setInterval(5);
        QTRY_VERIFY(saves >= 1);

        // A running timer is not restarted.
        c->reloadPreferences();
        // The same pointer shows that the running timer was kept, not replaced.
        QCOMPARE(c->timerForAutoSave(), timer);

        c->preferences().setBool(QStringLiteral("auto save"), false);
        c->reloadPreferences();
        // Turning the preference off removes the timer, and the accessor returns null.
        QVERIFY(!c->timerForAutoSave());

        c->preferences().setBool(QStringLiteral("auto save"), true);
        c->reloadPreferences();
        // Turning the preference back on gives an active timer again.
        QVERIFY(c->timerForAutoSave() && c->timerForAutoSave()->isActive());
    }

    void storedDisplayFlagsEndInForce()
    {
        Account account;
        {
            Preferences prefs(account.prefsPath());
            prefs.setBool(QStringLiteral("KPFirstLaunchDone"), true);
            // Each stored flag differs from the state a first start shows, so seeing them in force
            // proves they were read.
            prefs.setBool(QStringLiteral("KPDisplayDivider"), true);
            prefs.setBool(QStringLiteral("KPDisplayClosedDaysUp"), true);
            prefs.setBool(QStringLiteral("KPInspectorPaneOpen"), false);
        }
        auto c = account.controller();
        c->start();
        QVERIFY(c->displayDivider());
        QVERIFY(c->closedDaysUp());
        QVERIFY(!c->inspectorPaneOpen());
        QVERIFY(c->projectPaneOpen());
        QVERIFY(!c->firstTimeLaunch());
        // A later start without a library file: an empty one, no samples.
        QVERIFY(c->arrayForRessourcesManager().sons().isEmpty());
    }

    void styleMergeReappliesPreferences()
    {
        Account account;
        auto c = account.controller();
        c->start();
        QSignalSpy reloaded(c.get(), &KPController::preferencesReloaded);
        QSignalSpy calendar(c.get(), &KPController::calendarSetUp);
        const QVariantMap style{{QStringLiteral("Name"), QStringLiteral("P")},
                                {QStringLiteral("id"), 7}};
        // A non-empty merge reloads the preferences once and sets up the calendar once. After it,
        // the stored "actions Styles" array has seven entries.
        c->mergeStylesForProject(QVariantList{QVariantList{style}, QVariantList{}});
        QCOMPARE(reloaded.size(), 1);
        QCOMPARE(calendar.size(), 1);
        QCOMPARE(c->preferences().arrayForKey(QStringLiteral("actions Styles")).size(), 7);
        // An empty list causes no further reload.
        c->mergeStylesForProject(QVariantList{});
        QCOMPARE(reloaded.size(), 1);
    }

    void windowCallsBeforeStartAreLogged()
    {
        Account account;
        auto c = account.controller();
        // No window yet: a wrong call order shows in the log and does nothing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^check failed: w ")));
        c->noProjectOpenDo();
        // The call created no window.
        QVERIFY(!c->mainWindow());
    }

    void generatedIconsAreDistinctPictures()
    {
        KPGeneratedIcons icons;
        QSet<QByteArray> seen;
        // Every index must give a 32 by 32 PNG that decodes. The set of byte arrays shows that no
        // two icons are identical.
        for (int i = 0; i < KPRessourceIcons::count; ++i) {
            const KPImage image = icons.iconForIndex(i);
            QCOMPARE(image.width, 32);
            QCOMPARE(image.height, 32);
            const QImage decoded = QImage::fromData(image.data, "PNG");
            QCOMPARE(decoded.size(), QSize(32, 32));
            seen.insert(image.data);
        }
        QCOMPARE(seen.size(), KPRessourceIcons::count);
        // Indexes -1 and 170 are out of range and give null images.
        QVERIFY(icons.iconForIndex(-1).isNull());
        QVERIFY(icons.iconForIndex(170).isNull());
        // Asking twice for the same index gives equal images.
        QCOMPARE(icons.iconForIndex(8), icons.iconForIndex(8));
    }
};

QTEST_MAIN(tst_Controller)
#include "tst_controller.moc"

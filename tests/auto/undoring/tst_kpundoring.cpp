#include "model/kpproject.h"
#include "model/kpsnapshotwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Writes a tiny file naming the change, so a test can tell snapshots apart.
class TaggingWriter : public KPSnapshotWriter
{
public:
    QStringList paths;
    bool fail = false;
    bool writeSnapshot(const KPProject &project, const QString &path) override
    {
        if (fail)
            return false;
        paths << path;
        QFile file(path);
        return file.open(QIODevice::WriteOnly) &&
               file.write(project.projectComment().toUtf8()) >= 0;
    }
};

// Takes the project's state at the change and writes it later, on the
// worker, after the gate opens (or at once when no gate is set).
class DeferredWriter : public KPSnapshotWriter
{
public:
    std::shared_ptr<QSemaphore> gate;
    bool fail = false;
    bool writeSnapshot(const KPProject &, const QString &) override { return false; }
    std::function<bool()> prepareSnapshot(const KPProject &project, const QString &path) override
    {
        return [text = project.projectComment().toUtf8(), path, gate = gate, fail = fail] {
            if (gate)
                gate->acquire();
            QFile file(path);
            return !fail && file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
    }
};

QString contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int mode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Every file of slots 0 .. 50 that exists, with the sequences beside them.
QStringList ringFiles(const KPProject &p)
{
    QStringList files;
    for (int slot = 0; slot < KPProject::kSnapshotSlots; ++slot) {
        const QString path = p.snapshotPath(slot);
        for (const QString &file : {path, QString(path + QStringLiteral(".seq"))}) {
            if (QFileInfo::exists(file))
                files << file;
        }
    }
    return files;
}

} // namespace

class tst_KPUndoRing : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    std::shared_ptr<TaggingWriter> m_writer;
    KPProjectServices m_services;
    int m_change = 0;

    std::unique_ptr<KPProject> newProject()
    {
        return std::make_unique<KPProject>(QStringLiteral("Ring"), m_services);
    }
    // One change, its snapshot holding "change <n>".
    void change(KPProject &p) { p.setComment(QStringLiteral("change %1").arg(++m_change)); }
    // What undo does: read the offered snapshot and continue one slot back.
    QString undo(KPProject &p)
    {
        const std::optional<QString> path = p.allowUndo();
        if (!path)
            return {};
        p.setCurrent(p.current() - 1);
        return contents(*path);
    }
    QString redo(KPProject &p)
    {
        const std::optional<QString> path = p.allowRedo();
        if (!path)
            return {};
        p.setCurrent(p.current() + 1);
        return contents(*path);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Without a runtime folder, snapshots go to a private folder made
        // below the temporary directory.
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(QDir::tempPath(), m_tmp.path());
        m_writer = std::make_shared<TaggingWriter>();
        m_services.snapshotWriter = m_writer;
    }

    void init() { m_writer->fail = false; }

    void twoChanges()
    {
        const auto p = newProject();
        change(*p);
        change(*p);
        QCOMPARE(p->current(), 1);
        QCOMPARE(p->allowUndo(), std::optional<QString>(p->snapshotPath(0)));
        QCOMPARE(p->allowRedo(), std::nullopt);
        QCOMPARE(contents(p->snapshotPath(1)), QStringLiteral("change %1").arg(m_change));
    }

    // The runtime folder when it is ours alone, else a fresh private folder
    // whose name nobody can take first.
    void privateFolder_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("usesRuntime");
        QTest::newRow("private runtime folder") << "private" << true;
        QTest::newRow("no runtime folder") << "unset" << false;
        QTest::newRow("runtime folder open to others") << "open" << false;
        QTest::newRow("runtime folder is a link") << "link" << false;
        QTest::newRow("its undo folder is a link planted there") << "planted" << false;
        QTest::newRow("relative runtime path") << "relative" << false;
    }
    void privateFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, usesRuntime);
        const auto restore = qScopeGuard([] { qunsetenv("XDG_RUNTIME_DIR"); });
        const QString run = m_tmp.filePath(QStringLiteral("run-") + QTest::currentDataTag());
        const QString elsewhere = m_tmp.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        if (runtime == u"link") {
            QVERIFY(QFile::link(elsewhere, run));
        } else if (runtime != u"unset") {
            QVERIFY(QDir().mkpath(run));
            QVERIFY(::chmod(QFile::encodeName(run).constData(), runtime == u"open" ? 0755 : 0700) ==
                    0);
        }
        if (runtime == u"planted")
            QVERIFY(QFile::link(elsewhere, run + QStringLiteral("/keplan-undo")));
        if (runtime == u"relative")
            qputenv("XDG_RUNTIME_DIR", "run-relative");
        else if (runtime != u"unset")
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));

        auto p = newProject();
        change(*p);
        const QString path = p->snapshotPath(0);
        const QString folder = QFileInfo(path).absolutePath();
        if (usesRuntime)
            QCOMPARE(folder, run + QStringLiteral("/keplan-undo"));
        else
            QVERIFY2(folder.startsWith(m_tmp.path() + QStringLiteral("/keplan-undo-")),
                     qPrintable(folder));
        QVERIFY(QDir(elsewhere).isEmpty());
        QCOMPARE(mode(folder), 0700);
        QCOMPARE(mode(path), 0600);
        // The key: a 64-bit hash of the key text in unsigned decimal.
        QCOMPARE(QFileInfo(path).fileName(),
                 QString::number(KPProject::stableHash(p->tmpSaveName())) + QStringLiteral("_0"));
        // The sequence kept beside each snapshot is private too.
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files))
            QCOMPARE(mode(entry.filePath()), 0600);
        // A folder made for the ring goes with it; the runtime one stays.
        p.reset();
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(QFileInfo::exists(folder), usesRuntime);
    }

    void stableKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // FNV-1a, 64 bits: the same value in every run.
        QTest::newRow("empty") << QString() << QStringLiteral("14695981039346656037");
        QTest::newRow("a") << QStringLiteral("a") << QStringLiteral("12638187200555641996");
        QTest::newRow("high bit set, written unsigned")
            << QStringLiteral("/home/ann/Plan.kpp")
            << QString::number(KPProject::stableHash(QStringLiteral("/home/ann/Plan.kpp")));
    }
    void stableKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(QString::number(KPProject::stableHash(text)), key);
        QVERIFY(!key.startsWith(u'-'));
        const auto p = newProject();
        p->setSaveName(text);
        if (!text.isEmpty())
            QCOMPARE(p->snapshotKey(), key);
    }

    void setCurrent_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("kept");
        QTest::newRow("inside") << 25 << 25;
        QTest::newRow("last slot") << 50 << 50;
        QTest::newRow("past the last") << 51 << 0;
        QTest::newRow("negative") << -1 << 50;
        QTest::newRow("far negative") << -30 << 50;
    }
    void setCurrent()
    {
        QFETCH(int, given);
        QFETCH(int, kept);
        const auto p = newProject();
        p->setCurrent(given);
        QCOMPARE(p->current(), kept);
        p->resetTemp();
        QCOMPARE(p->current(), 0);
    }

    // After 52 changes the ring has wrapped: 50 steps back, the 51st refused.
    void wrapAround()
    {
        const auto p = newProject();
        QStringList written;
        for (int i = 0; i < 52; ++i) {
            change(*p);
            written << QStringLiteral("change %1").arg(m_change);
        }
        QCOMPARE(p->current(), 0);
        QCOMPARE(contents(p->snapshotPath(0)), written.last());
        QCOMPARE(m_writer->paths.count(p->snapshotPath(0)), 2);
        for (int step = 1; step <= 50; ++step)
            QCOMPARE(undo(*p), written.at(51 - step));
        QCOMPARE(p->current(), 1);
        QCOMPARE(p->allowUndo(), std::nullopt); // slot 0 holds the newest file
        QCOMPARE(undo(*p), QString());
        // Everything can be redone again, up to the newest.
        for (int step = 1; step <= 50; ++step)
            QCOMPARE(redo(*p), written.at(1 + step));
        QCOMPARE(p->current(), 0);
        QCOMPARE(p->allowRedo(), std::nullopt);
    }

    // Undo, then a new change: the old redo branch is no longer offered.
    void newBranchDropsRedo()
    {
        const auto p = newProject();
        for (int i = 0; i < 6; ++i)
            change(*p); // slots 0..5
        undo(*p);
        undo(*p);
        undo(*p); // at slot 2
        QCOMPARE(p->current(), 2);
        QCOMPARE(p->allowRedo(), std::optional<QString>(p->snapshotPath(3)));
        change(*p); // rewrites slot 3
        QCOMPARE(p->current(), 3);
        QCOMPARE(contents(p->snapshotPath(3)), QStringLiteral("change %1").arg(m_change));
        QVERIFY(QFileInfo::exists(p->snapshotPath(4))); // still there, but older
        QCOMPARE(p->allowRedo(), std::nullopt);
        QCOMPARE(p->allowUndo(), std::optional<QString>(p->snapshotPath(2)));
    }

    // Changes far quicker than any file time stamp can tell apart.
    void fastChangesStillOrdered()
    {
        const auto p = newProject();
        for (int i = 0; i < 5; ++i)
            change(*p);
        // Even identical modification times do not confuse the rule.
        const QDateTime stamp = QDateTime::currentDateTime().addSecs(-60);
        for (int slot = 0; slot < 5; ++slot) {
            QFile file(p->snapshotPath(slot));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        undo(*p);
        undo(*p);
        change(*p); // slot 3 rewritten; slot 4 belongs to the old branch
        QCOMPARE(p->allowRedo(), std::nullopt);
        QVERIFY(p->allowUndo().has_value());
    }

    // Two projects, even created in the same second, never share a ring.
    void ringsApart()
    {
        const auto a = newProject();
        const auto b = newProject();
        change(*a);
        change(*a);
        change(*b);
        QVERIFY(a->snapshotPath(0) != b->snapshotPath(0));
        QCOMPARE(b->allowUndo(), std::nullopt);
        QCOMPARE(a->allowUndo(), std::optional<QString>(a->snapshotPath(0)));
    }

    // Nothing can offer a ring's files once its project is closed (or the
    // application quits, which closes them all), or once save as has moved
    // its key: they are deleted.
    void ringDeletedWhenNothingCanOfferIt_data()
    {
        QTest::addColumn<QString>("saveName");
        QTest::addColumn<bool>("savedAs");
        QTest::newRow("unsaved or imported project closed") << QString() << false;
        QTest::newRow("saved project closed")
            << m_tmp.filePath(QStringLiteral("Plan.kpp")) << false;
        QTest::newRow("unsaved project saved as") << QString() << true;
        QTest::newRow("saved project saved as") << m_tmp.filePath(QStringLiteral("A.kpp")) << true;
    }
    void ringDeletedWhenNothingCanOfferIt()
    {
        QFETCH(QString, saveName);
        QFETCH(bool, savedAs);
        auto p = newProject();
        if (!saveName.isEmpty())
            p->setSaveName(saveName);
        for (int i = 0; i < 3; ++i)
            change(*p);
        const QStringList written = ringFiles(*p);
        QCOMPARE(written.size(), 6);
        if (savedAs) {
            // What the save-as command does.
            p->setSaveName(m_tmp.filePath(QStringLiteral("Copy.kpp")));
            p->resetTemp();
            change(*p);
            QCOMPARE(ringFiles(*p).size(), 2); // the new ring's first snapshot
        } else {
            p.reset();
        }
        for (const QString &path : written)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    }

    // Opening a file whose stored path is another project's must not touch
    // that project's ring: only what a ring wrote is deleted.
    void foreignRingLeftAlone()
    {
        const QString file = m_tmp.filePath(QStringLiteral("Shared.kpp"));
        const auto first = newProject();
        first->setSaveName(file);
        change(*first);
        change(*first);
        {
            const auto copy = KPProject::createForReading(m_services);
            copy->setSaveName(file); // as stored in the copy
            copy->finishReading();
            copy->setSaveName(m_tmp.filePath(QStringLiteral("Shared copy.kpp")));
        }
        QCOMPARE(first->allowUndo(), std::optional<QString>(first->snapshotPath(0)));
    }

    // Undo and redo hand the ring on to the project read back.
    void readBackContinuesTheRing()
    {
        auto p = newProject();
        change(*p);
        change(*p);
        const std::optional<QString> path = p->allowUndo();
        QVERIFY(path);
        const QString newest = p->snapshotPath(1);
        const auto back = KPProject::createForReading(m_services);
        back->finishReading();
        back->continueUndoRing(*p);
        back->setCurrent(back->current() - 1);
        QCOMPARE(back->tmpSaveName(), p->tmpSaveName());
        QCOMPARE(back->snapshotKey(), p->snapshotKey());
        // The replaced project goes; the ring it handed on stays.
        p.reset();
        QCOMPARE(back->allowRedo(), std::optional<QString>(newest));
        QCOMPARE(back->allowUndo(), std::nullopt);
    }

    // One failed snapshot turns undo off for the project: reported once,
    // its ring deleted, nothing offered even once writing works again.
    void failedSnapshot()
    {
        const auto p = newProject();
        change(*p);
        change(*p);
        QSignalSpy failed(p.get(), &KPProject::snapshotFailed);
        m_writer->fail = true;
        change(*p);
        change(*p);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.at(0).at(0).toString().isEmpty());
        QCOMPARE(p->current(), 3);
        QCOMPARE(ringFiles(*p), QStringList());
        QCOMPARE(p->allowUndo(), std::nullopt);
        QCOMPARE(p->allowRedo(), std::nullopt);
        QCOMPARE(p->projectComment(), QStringLiteral("change %1").arg(m_change));
        m_writer->fail = false;
        change(*p);
        change(*p);
        QCOMPARE(ringFiles(*p), QStringList());
        QCOMPARE(p->allowUndo(), std::nullopt);
        QCOMPARE(failed.count(), 1);
    }

    // No private folder at all: undo is off from the first change.
    void noFolderNoUndo()
    {
        const auto restore =
            qScopeGuard([this] { qputenv("TMPDIR", QFile::encodeName(m_tmp.path())); });
        // A file where the temporary folder should be: nothing can be made
        // below it, whoever runs the test.
        const QString notAFolder = m_tmp.filePath(QStringLiteral("not-a-folder"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("TMPDIR", QFile::encodeName(notAFolder));
        const auto p = newProject();
        QSignalSpy failed(p.get(), &KPProject::snapshotFailed);
        change(*p);
        change(*p);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(p->allowUndo(), std::nullopt);
    }

    // A snapshot whose write did not complete (no sequence beside it) is
    // never offered.
    void unfinishedSnapshotNotOffered()
    {
        const auto p = newProject();
        change(*p);
        change(*p);
        QVERIFY(QFile::remove(p->snapshotPath(0) + QStringLiteral(".seq")));
        QCOMPARE(p->allowUndo(), std::nullopt);
        p->setCurrent(0);
        QCOMPARE(p->allowRedo(), std::nullopt);
    }

    void withoutWriterNothingIsWritten()
    {
        KPProjectServices services;
        services.snapshotFolder = m_tmp.filePath(QStringLiteral("unused"));
        KPProject p(QStringLiteral("No ring"), services);
        p.setComment(QStringLiteral("x"));
        QCOMPARE(p.current(), 0);
        QVERIFY(p.mustBeSaved());
        QVERIFY(!QFileInfo::exists(services.snapshotFolder));
        QCOMPARE(p.allowUndo(), std::nullopt);
        p.projectHasBeenSaved();
        QVERIFY(!p.mustBeSaved());
    }

    // Snapshots written on a worker: each holds the state of its own change,
    // the change returns before the file exists, and the ring waits for the
    // worker before it offers anything.
    void deferredSnapshots()
    {
        auto writer = std::make_shared<DeferredWriter>();
        writer->gate = std::make_shared<QSemaphore>();
        KPProjectServices services = m_services;
        services.snapshotWriter = writer;
        KPProject p(QStringLiteral("Deferred"), services);
        for (int i = 1; i <= 8; ++i)
            p.setComment(QStringLiteral("state %1").arg(i));
        QVERIFY(!QFileInfo::exists(p.snapshotPath(7) + QStringLiteral(".seq")));
        writer->gate->release(8);
        for (int i = 7; i >= 1; --i) {
            const std::optional<QString> path = p.allowUndo();
            QVERIFY(path);
            QCOMPARE(contents(*path), QStringLiteral("state %1").arg(i));
            p.setCurrent(p.current() - 1);
        }
        QCOMPARE(p.allowUndo(), std::nullopt);
    }

    void deferredFailureReported()
    {
        auto writer = std::make_shared<DeferredWriter>();
        KPProjectServices services = m_services;
        services.snapshotWriter = writer;
        KPProject p(QStringLiteral("Deferred"), services);
        QSignalSpy failed(&p, &KPProject::snapshotFailed);
        p.setComment(QStringLiteral("kept"));
        writer->fail = true;
        p.setComment(QStringLiteral("lost"));
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(!failed.at(0).at(0).toString().isEmpty());
        QVERIFY(!QFileInfo::exists(p.snapshotPath(1)));
        QCOMPARE(p.allowUndo(), std::nullopt);
        QCOMPARE(p.projectComment(), QStringLiteral("lost"));
    }

    // A project closed while its snapshots are still being written waits for
    // them before deleting its ring, so none is left behind; a failure
    // reported after it is gone goes nowhere.
    void closedWithSnapshotsPending()
    {
        auto writer = std::make_shared<DeferredWriter>();
        writer->gate = std::make_shared<QSemaphore>();
        KPProjectServices services = m_services;
        services.snapshotWriter = writer;
        auto p = std::make_unique<KPProject>(QStringLiteral("Closing"), services);
        p->setComment(QStringLiteral("one"));
        writer->fail = true;
        p->setComment(QStringLiteral("two"));
        const QString first = p->snapshotPath(0);
        writer->gate->release(2);
        p.reset();
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(first + QStringLiteral(".seq")));
        QCoreApplication::processEvents(); // the queued report finds no project
    }
};

QTEST_GUILESS_MAIN(tst_KPUndoRing)
#include "tst_kpundoring.moc"

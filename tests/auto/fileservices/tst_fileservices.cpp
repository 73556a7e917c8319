/*
 * Tests the file services layer inside one private temporary root: atomic writes and what their
 * failures leave behind, the user folders and tilde expansion read from the environment, the
 * per-user private temporary folder and its refusal of planted entries, and moving damaged files
 * aside. initTestCase runs before every other slot and points HOME and XDG_CONFIG_HOME into
 * m_root, so each later folder check resolves under it. The private-folder tests set TMPDIR to a
 * temporary folder of their own and unset it at their end. m_root lives as long as the test
 * object, so files written by one slot remain for the later ones.
 */
#include "platform/fileservices.h"

#include "testskip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_FileServices : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;

    // Reads the whole file; when it cannot be opened, a fixed marker is returned so that
    // comparisons fail visibly instead of matching empty contents.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // Permission bits, including the setuid, setgid and sticky bits kept by the 07777 mask, taken
    // from lstat, so a symbolic link reports its own mode rather than its target's; -1 when lstat
    // fails.
    static int mode(const QString &path)
    {
        struct stat info;
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                        : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // Every folder of the user points into the private root.
        qputenv("HOME", QFile::encodeName(m_root.filePath(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("config"))));
        // With XDG_DOCUMENTS_DIR unset, userFolders expects the documents folder to fall back to
        // "Documents" under home.
        qunsetenv("XDG_DOCUMENTS_DIR");
        // Only home is created here; the config folder is only named, never made.
        QDir().mkpath(m_root.filePath(QStringLiteral("home")));
    }

    void atomicWriteReplacesWholeFile()
    {
        // Neither "deep" nor "er" exists yet, so the write must create its parent folders.
        const QString path = m_root.filePath(QStringLiteral("deep/er/file.bin"));
        QVERIFY(FileServices::writeFileAtomically(path, QByteArray("first")).ok());
        QCOMPARE(contents(path), QByteArray("first"));
        // A 1 MiB second write must replace the five-byte file entirely, with no trace of the old
        // bytes left.
        const QByteArray big(1 << 20, 'x');
        QVERIFY(FileServices::writeFileAtomically(path, big).ok());
        QCOMPARE(contents(path), big);
        // No temporary files are left beside it.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1);
    }

    void atomicWriteFailureIsReportedAndKeepsOldFile()
    {
        // The target is a folder: nothing can replace it.
        const QString folder = m_root.filePath(QStringLiteral("a-folder"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
        // Writing onto an existing folder must fail with a non-empty message and leave the folder
        // in place.
        const KPResult<void> onFolder = FileServices::writeFileAtomically(folder, "data");
        QVERIFY(!onFolder.ok());
        QVERIFY(!onFolder.error().isEmpty());
        QVERIFY(QFileInfo(folder).isDir());

        // The parent is a file: the folder cannot be made.
        const QString file = m_root.filePath(QStringLiteral("plain"));
        QVERIFY(FileServices::writeFileAtomically(file, "keep me").ok());
        // The parent of the target is a regular file: the failure message must name that file, and
        // its contents must stay as written.
        const KPResult<void> below =
            FileServices::writeFileAtomically(file + QStringLiteral("/child"), "x");
        QVERIFY(!below.ok());
        QVERIFY(below.error().contains(file));
        QCOMPARE(contents(file), QByteArray("keep me"));
    }

    void shortWriteIsReportedAndKeepsOldFile()
    {
        const QString path = m_root.filePath(QStringLiteral("limited/file.bin"));
        QVERIFY(FileServices::writeFileAtomically(path, QByteArray(100, 'a')).ok());
        // A file size limit below the new content makes the write come up short.
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // SIGXFSZ is ignored, so going past the size limit makes the write come up short with an
        // error instead of killing the test process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old;
        // 4096 bytes lies above the 100 bytes already in the file but below the 8000 new ones, so
        // only the replacement write runs into the limit.
        limited.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const KPResult<void> result =
            FileServices::writeFileAtomically(path, QByteArray(8000, 'b'));
        // The limit and the old handler are restored before any check, so a failing QVERIFY cannot
        // leave the process still limited.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!result.ok());
        QCOMPARE(contents(path), QByteArray(100, 'a'));
    }

    void userFolders()
    {
        const QString home = m_root.filePath(QStringLiteral("home"));
        QCOMPARE(FileServices::homeFolder(), home);
        QCOMPARE(FileServices::configFolder(), m_root.filePath(QStringLiteral("config")));
        QCOMPARE(FileServices::documentsFolder(), home + QStringLiteral("/Documents"));
    }

    // Expected values are relative to m_root unless they begin with '/' or '~', in which case
    // expandPath must return them unchanged.
    void expandPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // relative to the private root
        // The preferences path maps into the config folder (XDG_CONFIG_HOME), not to a folder
        // under home.
        QTest::newRow("preferences file")
            << "~/Library/Preferences/com.corvane.KeplanProject.Resources.kpr"
            << "config/com.corvane.KeplanProject.Resources.kpr";
        QTest::newRow("home path") << "~/projects/a.kpp"
                                   << "home/projects/a.kpp";
        QTest::newRow("home itself") << "~"
                                     << "home";
        QTest::newRow("absolute unchanged") << "/srv/www/"
                                            << "/srv/www/";
        // "~name" is another user's home and is left exactly as written.
        QTest::newRow("other user unchanged") << "~bob/x"
                                              << "~bob/x";
    }

    void expandPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QString full = expected.startsWith(u'/') || expected.startsWith(u'~')
                                 ? expected
                                 : m_root.filePath(expected);
        QCOMPARE(FileServices::expandPath(path), full);
    }

    void privateFolderIsMadeForThisUserOnly()
    {
        QTemporaryDir tmp;
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        const KPResult<QString> made = FileServices::privateTemporaryFolder();
        QVERIFY2(made, qPrintable(made.error()));
        const QString folder = made.value();
        // The folder's name is TMPDIR plus "/keplan-" plus the real uid, and its mode must be
        // exactly 0700.
        QCOMPARE(folder, tmp.path() + QStringLiteral("/keplan-") + QString::number(::getuid()));
        QCOMPARE(mode(folder), 0700);
        // A second call finds it and accepts it.
        QCOMPARE(FileServices::privateTemporaryFolder().value(), folder);

        // Loose permissions are tightened.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        QVERIFY(FileServices::privateTemporaryFolder());
        QCOMPARE(mode(folder), 0700);
        qunsetenv("TMPDIR");
    }

    // Each row plants something at the exact name the private folder would get, before the call is
    // made.
    void privateFolderRefusesWhatIsNotOurs_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("symbolic link to a folder") << "link";
        QTest::newRow("regular file") << "file";
        QTest::newRow("folder of another user") << "foreign";
    }

    void privateFolderRefusesWhatIsNotOurs()
    {
        QFETCH(QString, planted);
        QTemporaryDir tmp;
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        const QString name = tmp.path() + QStringLiteral("/keplan-") + QString::number(::getuid());
        const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        if (planted == u"link") {
            QVERIFY(QFile::link(elsewhere, name));
        } else if (planted == u"file") {
            QVERIFY(FileServices::writeFileAtomically(name, "x").ok());
        } else {
            QVERIFY(QDir().mkpath(name));
            // A uid other than the caller's: 0 for an ordinary user, a fixed nonzero one when
            // running as root.
            const uid_t other = ::getuid() == 0 ? 65534 : 0;
            // Giving a folder to another user needs privilege; when chown fails,
            // KP_SKIP_WITHOUT_TOOL is used with that reason instead of checking the row.
            if (::chown(QFile::encodeName(name).constData(), other, gid_t(-1)) != 0)
                KP_SKIP_WITHOUT_TOOL("Cannot give a folder to another user here (needs root)");
        }
        const KPResult<QString> refused = FileServices::privateTemporaryFolder();
        QVERIFY(!refused);
        // The refusal must name the planted path.
        QVERIFY(refused.error().contains(name));
        // Nothing was made in the folder the link points at.
        QVERIFY(QDir(elsewhere).isEmpty());
        qunsetenv("TMPDIR");
    }

    void moveAsideKeepsTheBytes()
    {
        const QString path = m_root.filePath(QStringLiteral("lib.kpr"));
        QVERIFY(FileServices::writeFileAtomically(path, "damaged bytes").ok());
        // The file is renamed to its path plus ".unreadable-" and a suffix; the original path must
        // be gone and the bytes unchanged under the new name.
        const auto first = FileServices::moveAside(path);
        QVERIFY(first);
        QVERIFY(first->startsWith(path + QStringLiteral(".unreadable-")));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(contents(*first), QByteArray("damaged bytes"));

        // A second damaged file in the same second gets its own name.
        QVERIFY(FileServices::writeFileAtomically(path, "again").ok());
        // A second file moved aside right after the first must get a different name and must not
        // overwrite it.
        const auto second = FileServices::moveAside(path);
        QVERIFY(second);
        QVERIFY(*second != *first);
        QCOMPARE(contents(*second), QByteArray("again"));
        QCOMPARE(contents(*first), QByteArray("damaged bytes"));

        // A path that does not exist gives a false result.
        QVERIFY(!FileServices::moveAside(m_root.filePath(QStringLiteral("missing"))));
    }
};

// No display is needed: the whole test runs on a core application.
QTEST_GUILESS_MAIN(tst_FileServices)
#include "tst_fileservices.moc"

/*
 * Runs the agent on secure transports: FTPS, where it must check the server's certificate, and
 * SFTP, where it must check the server's host key. Each row is a SecureRow passed through a QTest
 * column. accountFor turns a row into an account whose trust file is kept, replaced or cleared,
 * and into an environment, sometimes with a fresh HOME. The agent then uploads two files.
 * trustedServerGetsTheFiles expects both files to arrive intact. untrustedServerIsRefused expects
 * one connection attempt, one refusal message and nothing on the server.
 */
#include "../skiffershared/skifferaccount.h"
#include "../skiffershared/skifferrun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Kind = SkifferServers::Kind;

// Which trust file the agent is given.
enum class Trust
{
    Right,   // the server's authority or host key
    Other,   // an authority that did not sign, a different key for the host
    Empty,   // a known hosts file naming no host
    Missing, // a path where no file is
    None,    // no option: the system's authorities, ~/.ssh/known_hosts
};

// The fields are in the order used by the rows' brace initialisers, so adding a field anywhere but
// the end shifts every row.
struct SecureRow
{
    Kind kind = Kind::Ftps;
    Trust trust = Trust::Right;
    QString host;         // empty: the account's
    bool ownHome = false; // HOME is a fresh folder; with Trust::Right its
                          // .ssh/known_hosts knows the server
    QString message;      // the last INFO line
};

} // namespace

// Required so that SecureRow can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(SecureRow)

class tst_SkifferSecure : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_files;
    SkifferServers m_servers;

    QString file(const QString &name) const { return m_files.filePath(name); }

    // The account for the row, and the environment to run the agent in.
    SkifferAccount accountFor(const SecureRow &row, QProcessEnvironment *environment,
                              QTemporaryDir &home)
    {
        // A fresh account for a running server, which the row then changes.
        SkifferAccount account = m_servers.account(row.kind);
        if (!row.host.isEmpty())
            account.host = row.host;
        const bool ssh = row.kind == Kind::Sftp;
        // A reference to the field that matters for this kind: the known hosts file for Sftp, the
        // certificate authority file for every other kind. Each case below writes into it.
        QString &trustFile = ssh ? account.knownHostsFile : account.caFile;
        switch (row.trust) {
        case Trust::Right:
            break;
        case Trust::Other:
            // For non-Sftp kinds this calls ftp(row.kind), so Trust::Other is only usable with
            // vsftpd kinds.
            trustFile = ssh ? m_servers.ssh()->otherKeyKnownHostsFile()
                            : m_servers.ftp(row.kind)->otherCertificateAuthorityFile();
            break;
        case Trust::Empty:
            trustFile = m_servers.ssh()->emptyKnownHostsFile();
            break;
        case Trust::Missing:
            // A path inside m_files where nothing is ever written.
            trustFile = file(QStringLiteral("no such file"));
            break;
        case Trust::None:
            // An empty field makes arguments() leave out the option and input() leave out its
            // line, so the agent falls back to its default trust source.
            trustFile.clear();
            break;
        }
        *environment = QProcessEnvironment::systemEnvironment();
        if (row.ownHome) {
            // The caller owns home, so the folder lasts until the run is over. With Trust::None it
            // stays empty, so there is no ~/.ssh/known_hosts.
            environment->insert(QStringLiteral("HOME"), home.path());
            if (row.trust == Trust::Right) {
                QDir(home.path()).mkpath(QStringLiteral(".ssh"));
                // The server's key is copied into the new ~/.ssh/known_hosts, and the option is
                // then cleared so the agent must find the key there on its own.
                QFile::copy(account.knownHostsFile,
                            home.filePath(QStringLiteral(".ssh/known_hosts")));
                account.knownHostsFile.clear();
            }
        }
        return account;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(skifferProgram()), qPrintable(skifferProgram()));
        QVERIFY(writeBytes(file("f1500"), randomBytes(1500)));
        // 200 KiB plus 7 bytes, so the last 1024-byte step is a partial one.
        QVERIFY(writeBytes(file("my page #1?.html"), randomBytes(200 * 1024 + 7)));
    }

    void trustedServerGetsTheFiles_data()
    {
        QTest::addColumn<SecureRow>("row");
        // The other fields keep their defaults: the right trust file, the account's host, the real
        // HOME.
        QTest::newRow("ftps, the server's authority") << SecureRow{Kind::Ftps};
        QTest::newRow("sftp, the server's key") << SecureRow{Kind::Sftp};
        QTest::newRow("sftp, the key in ~/.ssh/known_hosts")
            << SecureRow{Kind::Sftp, Trust::Right, {}, true};
    }
    void trustedServerGetsTheFiles()
    {
        QFETCH(SecureRow, row);
        KP_START_SKIFFER_SERVER(m_servers, row.kind);
        QTemporaryDir home;
        QProcessEnvironment environment;
        const SkifferAccount account = accountFor(row, &environment, home);
        const QStringList names{"f1500", "my page #1?.html"};
        // account.input() supplies the password and the trust file path on standard input,
        // matching the "-" values in the arguments.
        const SkifferRun run = runSkiffer(account.arguments({file(names[0]), file(names[1])}),
                                          account.input(), environment);
        QVERIFY(run.finished);
        QVERIFY2(run.exitCode == 0, qPrintable(run.log.right(600)));
        QCOMPARE(run.strayLines(), QStringList());
        // One "Done." per file.
        QCOMPARE(run.lines.count(QStringLiteral("INFO : Done.")), 2);
        // arrivals() sorts by name; "f1500" comes before "my page #1?.html", so this also matches
        // the order of names.
        QCOMPARE(account.arrivals(), names);
        for (const QString &name : names)
            QCOMPARE(account.arrived(name), readBytes(file(name)));
    }

    void untrustedServerIsRefused_data()
    {
        QTest::addColumn<SecureRow>("row");
        const QString untrusted = QStringLiteral("The server's certificate is not trusted.");
        const QString unknownKey =
            QStringLiteral("The server's host key is unknown: it is not in the known hosts file.");
        QTest::newRow("ftps, another authority")
            << SecureRow{Kind::Ftps, Trust::Other, {}, false, untrusted};
        QTest::newRow("ftps, the system's authorities")
            << SecureRow{Kind::Ftps, Trust::None, {}, false, untrusted};
        // Same server and authority, but the name "localhost" differs from the address the
        // certificate was checked for.
        QTest::newRow("ftps, certificate for another name")
            << SecureRow{Kind::Ftps, Trust::Right, "ftps://localhost", false, untrusted};
        QTest::newRow("ftps, no authority file")
            << SecureRow{Kind::Ftps,
                         Trust::Missing,
                         {},
                         false,
                         "The certificate authority file cannot be read."};
        QTest::newRow("ftps to a server without TLS")
            << SecureRow{Kind::LocalUserFtp, Trust::None, "ftps://127.0.0.1", false,
                         "The server offers no secure connection."};
        QTest::newRow("sftp, host not known")
            << SecureRow{Kind::Sftp, Trust::Empty, {}, false, unknownKey};
        QTest::newRow("sftp, another key for the host")
            << SecureRow{Kind::Sftp,
                         Trust::Other,
                         {},
                         false,
                         "The server's host key does not match the known hosts file."};
        QTest::newRow("sftp, no known hosts file") << SecureRow{
            Kind::Sftp, Trust::Missing, {}, false, "The known hosts file cannot be read."};
        // The fresh HOME has no .ssh folder, so the key is unknown, as with an empty known hosts
        // file.
        QTest::newRow("sftp, no ~/.ssh/known_hosts")
            << SecureRow{Kind::Sftp, Trust::None, {}, true, unknownKey};
    }
    void untrustedServerIsRefused()
    {
        QFETCH(SecureRow, row);
        KP_START_SKIFFER_SERVER(m_servers, row.kind);
        QTemporaryDir home;
        QProcessEnvironment environment;
        const SkifferAccount account = accountFor(row, &environment, home);
        const SkifferRun run =
            runSkiffer(account.arguments({file("f1500"), file("my page #1?.html")}),
                       account.input(), environment);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lastInfo(), row.message);
        QVERIFY2(run.lines.last().startsWith(u"INFO : "), "nothing after the refusal");
        QCOMPARE(run.strayLines(), QStringList());
        QVERIFY(!run.lines.contains(QStringLiteral("INFO : Done.")));
        // Refused before anything was sent; the next file was not tried.
        QVERIFY(!run.lines.contains(QStringLiteral("PROGRESS : 1024.0/1500.0")));
        QCOMPARE(run.lines.count(QStringLiteral("INFO : Connecting to host...")), 1);
        QCOMPARE(account.arrivals(), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_SkifferSecure)
#include "tst_skiffersecure.moc"

/*
 * Runs the upload agent program end to end against WebDAV servers and checks its stdout lines, its
 * exit code, its log and the requests the server recorded. initTestCase starts one shared server,
 * points XDG_CONFIG_HOME at a temporary directory that holds the account file, and writes the test
 * files once. Before each test, init clears the server's uploads and deletes the account file, so
 * each test chooses its own account source. The tests cover an explicit account that creates
 * folders, the account file used through AgentProcess, a table of failure cases, progress ticks
 * against a slow Python server, and an abort on SIGTERM.
 */
#include "../skiffershared/skifferaccount.h"
#include "../skiffershared/skifferrun.h"
#include "platform/webdavaccount.h"
#include "publishing/agentprocess.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

namespace {

// This is the expected last info line of the three failure rows that stop at the account or
// credential step.
const QString kNoSession = QStringLiteral("Unable to initiate an iDisk session");
// nginx logs a request after it has answered it: the log is waited for.
constexpr int kLogTimeoutMs = 20000;

// The lines of one file, the half-second ticks left out (a small file may
// or may not see one): they sit between "0.0/n" and the final "n.0/n".
QStringList linesForFile(qint64 size)
{
    // The order must match the agent's output for one file: unknown-size progress, then the
    // connection steps, then the start and end progress. For example, linesForFile(1500) ends with
    // PROGRESS : 0.0/1500.0 and PROGRESS : 1500.0/1500.0.
    return {QStringLiteral("PROGRESS : ???"),
            QStringLiteral("INFO : Connecting to .mac..."),
            QStringLiteral("INFO : Validating credentials..."),
            QStringLiteral("INFO : Opening iDisk..."),
            QStringLiteral("INFO : Transferring file"),
            QStringLiteral("PROGRESS : 0.0/%1.0").arg(size),
            QStringLiteral("PROGRESS : %1.0/%1.0").arg(size)};
}

// A WebDAV stand-in that takes a PUT body slowly (64 KiB every 20 ms, behind
// a small receive buffer), so that the half-second progress ticks show.
const char kSlowDavServer[] = R"py(
import socket, time
from http.server import BaseHTTPRequestHandler, HTTPServer

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args): pass
    def answer(self, code, headers=()):
        self.send_response(code)
        for name, value in headers: self.send_header(name, value)
        self.send_header("Content-Length", "0")
        self.end_headers()
    def drain(self, pause=0.0):
        left = int(self.headers.get("Content-Length") or 0)
        while left > 0:
            chunk = self.rfile.read(min(left, 65536))
            if not chunk: break
            left -= len(chunk)
            if pause: time.sleep(pause)
    def do_PROPFIND(self): self.drain(); self.answer(207)
    def do_OPTIONS(self): self.answer(200, [("DAV", "1")])
    def do_MKCOL(self): self.answer(201)
    def do_PUT(self): self.drain(0.02); self.answer(201)

class Server(HTTPServer):
    def server_bind(self):
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        super().server_bind()
        print(self.server_address[1], flush=True)

Server(("127.0.0.1", 0), Handler).serve_forever()
)py";

QStringList withoutTicks(const QStringList &lines)
{
    QStringList kept;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.startsWith(u"INFO : Transferring file : "))
            continue;
        const bool tick = line.startsWith(u"PROGRESS : ") && !line.startsWith(u"PROGRESS : 0.0/") &&
                          line != u"PROGRESS : ???" && i + 1 < lines.size() &&
                          lines.at(i + 1).startsWith(u"PROGRESS : ") &&
                          lines.at(i + 1) != u"PROGRESS : ???";
        if (!tick)
            kept.append(line);
    }
    return kept;
}

} // namespace

class tst_SkifferDav : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_files;
    // This directory becomes XDG_CONFIG_HOME in initTestCase, so accountFile() names the file the
    // agent reads.
    QTemporaryDir m_config;
    SkifferServers m_servers;
    // Set in initTestCase from m_servers and not owned here. Every test uses it after that.
    NginxDavServer *m_server = nullptr;

    QString file(const QString &name) const { return m_files.filePath(name); }
    QString accountFile() const { return m_config.filePath(QStringLiteral("keplan-webdav.conf")); }
    // Keeps only the PUT entries of the server's request log, in log order. Entries look like PUT
    // /Sites/f1500 201.
    QStringList puts() const
    {
        QStringList found;
        for (const QString &request : m_server->requests()) {
            if (request.startsWith(u"PUT "))
                found.append(request);
        }
        return found;
    }
    void writeAccount(const QString &password)
    {
        WebDavAccount account;
        account.baseUrl = QUrl(m_server->baseUrl());
        account.user = m_server->user();
        account.password = password;
        // QVERIFY inside a helper returns only from the helper. The failure is still recorded for
        // the test.
        QVERIFY(WebDavAccountFile::save(account, accountFile()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(skifferProgram()), qPrintable(skifferProgram()));
        KP_START_SKIFFER_SERVER(m_servers, SkifferServers::Kind::WebDav);
        m_server = m_servers.dav();
        // The agent (and AgentProcess) find the account file here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QVERIFY(writeBytes(file("f1500"), randomBytes(1500)));
        // A name with a space, a '#' and a '?' must reach the server as the same path, as the DEST
        // FILE and PUT checks show.
        QVERIFY(writeBytes(file("my page #1?.html"), randomBytes(3000)));
        QVERIFY(writeBytes(file("f200k"), randomBytes(200 * 1024)));
    }

    void init()
    {
        // Runs before each test. Removing the upload log and any leftover account file means PUT
        // lists start empty and no test inherits an account.
        m_server->clearUploads();
        QFile::remove(accountFile());
    }

    void explicitAccountCreatesFolders()
    {
        SkifferAccount account = m_servers.account(SkifferServers::Kind::WebDav);
        account.remotePath = QStringLiteral("/Sites/deep");
        const SkifferRun run =
            runSkiffer(account.arguments({file("f1500"), file("my page #1?.html")}) +
                           QStringList{"-appID", "----"},
                       account.input());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        // Both files' lines in order, with the timing-dependent ticks removed.
        QCOMPARE(withoutTicks(run.lines), linesForFile(1500) + linesForFile(3000));
        QVERIFY(run.log.contains(QStringLiteral("DEST FILE : /Sites/deep/my page #1?.html")));
        // The password must not appear in the log.
        QVERIFY(!run.log.contains(m_server->password()));

        QTRY_COMPARE_WITH_TIMEOUT(
            puts(),
            (QStringList{"PUT /Sites/deep/f1500 201", "PUT /Sites/deep/my page #1?.html 201"}),
            kLogTimeoutMs);
        // Each level of /Sites/deep must have been created with MKCOL and answered 201.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requests().contains(QStringLiteral("MKCOL /Sites/ 201")),
                                 kLogTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server->requests().contains(QStringLiteral("MKCOL /Sites/deep/ 201")), kLogTimeoutMs);
        // The uploads land one folder deeper, so the arrival directory is extended before the
        // contents are compared.
        account.arrivalDir += QStringLiteral("/deep");
        QCOMPARE(account.arrived("f1500"), readBytes(file("f1500")));
        QCOMPARE(account.arrived("my page #1?.html"), readBytes(file("my page #1?.html")));
    }

    // The application's .Mac command line: the user's own account file.
    void accountFileWithTheApplicationsCommand()
    {
        writeAccount(m_server->password());
        AgentProcess agent;
        QSignalSpy progress(&agent, &AgentProcess::progressChanged);
        QSignalSpy infos(&agent, &AgentProcess::infoChanged);
        QVERIFY(agent.start(skifferProgram(),
                            AgentProcess::dotMacCommand({file("f200k"), file("f1500")})));
        QCOMPARE(agent.waitForFinished(60000), 0);
        // The last progress signal carries done and total for the last file, 1500 of 1500, not a
        // sum over both files.
        QCOMPARE(progress.last().at(0).toDouble(), 1500.0);
        QCOMPARE(progress.last().at(1).toDouble(), 1500.0);
        QVERIFY(infos.size() >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(
            puts(), (QStringList{"PUT /Sites/f200k 201", "PUT /Sites/f1500 201"}), kLogTimeoutMs);
        QCOMPARE(readBytes(m_server->davRoot() + "/Sites/f200k"), readBytes(file("f200k")));
    }

    void memberNameWithoutPasswordUsesOwnAccount()
    {
        writeAccount(m_server->password());
        // A different -user given without a password still uploads, using the saved account of the
        // server's user.
        const SkifferRun run = runSkiffer({"noWindow", "-s", file("f1500"), "-command", ".mac",
                                           "-user", "someone-else", "-rpath", "/Sites"});
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QTRY_COMPARE_WITH_TIMEOUT(puts(), QStringList{"PUT /Sites/f1500 201"}, kLogTimeoutMs);
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments"); // the first file is %FIRST%
        QTest::addColumn<QString>("first");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");
        // failures() swaps these placeholders: %BASE% and %SMALL% become server URLs, and
        // %PASSWORD% in the input becomes the real password plus a newline.
        const QString base = QStringLiteral("%BASE%");
        QTest::newRow("wrong password")
            << QStringList{"-host", base, "-user", "alice", "-password", "-"} << file("f1500")
            << QByteArray("wrong\n") << kNoSession
            << "[ self->memberAccount validateCredentials ] : kDMInvalidCredentials";
        // No arguments and no account file (init removed it), so the agent has nothing to log in
        // with.
        QTest::newRow("no account at all") << QStringList{} << file("f1500") << QByteArray()
                                           << kNoSession << "no usable WebDAV account";
        QTest::newRow("unreachable host")
            << QStringList{"-host",
                           QStringLiteral("http://127.0.0.1:%1/").arg(TestServers::freePort()),
                           "-user",
                           "alice",
                           "-password",
                           "-"}
            << file("f1500") << QByteArray("x\n") << kNoSession
            << "[ self->memberAccount validateCredentials ] : kDMNetworkError";
        QTest::newRow("missing local file")
            << QStringList{"-host", base, "-user", "alice", "-password", "-"}
            << file("missing.jpeg") << QByteArray("%PASSWORD%")
            << "Unable to put the file onto your iDisk"
            << "cannot put";
        // %SMALL% names a server URL whose answer to this PUT is 413.
        QTest::newRow("body refused by the server")
            << QStringList{"-host", "%SMALL%"} << file("f1500") << QByteArray()
            << "An error occured while transferring data to iDisk : Err 413"
            << "PUT answered 413";
    }
    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, first);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        QFETCH(QString, logged);
        arguments.replaceInStrings(QStringLiteral("%BASE%"), m_server->baseUrl());
        arguments.replaceInStrings(QStringLiteral("%SMALL%"), m_server->smallBaseUrl());
        input.replace("%PASSWORD%", QByteArray(m_server->password().toUtf8() + '\n'));
        // f200k is always added after the row's first file. The checks below require the run to
        // stop before reaching it.
        const SkifferRun run = runSkiffer(QStringList{"noWindow", "-s", first, "-s", file("f200k"),
                                                      "-command", ".mac", "-rpath", "/Sites"} +
                                              arguments,
                                          input);
        QVERIFY(run.finished);
        // Every failure row ends with exit code 1, and its last line is an info line.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lastInfo(), message);
        QVERIFY(run.lines.last().startsWith(u"INFO : "));
        QCOMPARE(run.strayLines(), QStringList());
        QVERIFY2(run.log.contains(logged), qPrintable(run.log));
        // The second file was not tried.
        QCOMPARE(run.lines.count(QStringLiteral("INFO : Connecting to .mac...")), 1);
        // No PUT for f200k may appear in the log.
        QCOMPARE(puts().filter(QStringLiteral("f200k")), QStringList());
    }

    void progressTimerTicks()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        KP_REQUIRE_SERVER(python.isEmpty()
                              ? QStringLiteral("python3 is missing (scripts/install-deps)")
                              : QString());
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The script binds port 0 and prints the chosen port as one line on stdout.
        server.start(python, {QStringLiteral("-c"), QString::fromLatin1(kSlowDavServer)});
        QVERIFY(server.waitForStarted());
        QByteArray port;
        // The port may arrive in pieces, so reading continues until a newline is seen.
        while (!port.contains('\n')) {
            QVERIFY(server.waitForReadyRead(20000));
            port += server.readAllStandardOutput();
        }
        const qint64 size = 8'000'000;
        QVERIFY(writeBytes(file("f8m"), randomBytes(size)));
        const SkifferRun run = runSkiffer(
            {"noWindow", "-s", file("f8m"), "-command", ".mac", "-host",
             QStringLiteral("http://127.0.0.1:%1/").arg(port.trimmed()), "-rpath", "/Sites"});
        // The server is stopped and the large file deleted before any check can return early.
        server.kill();
        server.waitForFinished();
        QFile::remove(file("f8m"));
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);

        const qsizetype start = run.lines.indexOf(QStringLiteral("PROGRESS : 0.0/8000000.0"));
        QVERIFY(start > 0);
        const QStringList ticks = run.lines.mid(start + 1);
        // The first tick comes within the first second: no speed yet.
        QVERIFY2(ticks.first().startsWith(u"PROGRESS : "), qPrintable(ticks.join(u'\n')));
        double last = 0.0;
        int progressLines = 0;
        int speedLines = 0;
        for (qsizetype i = 0; i < ticks.size(); ++i) {
            const QString &line = ticks.at(i);
            if (line.startsWith(u"PROGRESS : ")) {
                // mid(11) removes PROGRESS : (11 characters). For example, 3200000.0/8000000.0
                // splits into done and total.
                const QStringList parts = line.mid(11).split(u'/');
                QCOMPARE(parts.size(), 2);
                QCOMPARE(parts.at(1), QStringLiteral("8000000.0"));
                // Progress may repeat but never goes backwards.
                QVERIFY(parts.at(0).toDouble() >= last);
                last = parts.at(0).toDouble();
                ++progressLines;
            } else {
                // Each later tick: the speed, then the progress.
                QVERIFY2(line.startsWith(u"INFO : Transferring file : ") &&
                             line.endsWith(u" KiB/s"),
                         qPrintable(line));
                // mid(27) removes INFO : Transferring file : (27 characters) and chopped(6)
                // removes " KiB/s", leaving a rate that must be positive.
                QVERIFY(line.mid(27).chopped(6).toDouble() > 0.0);
                QVERIFY(i + 1 < ticks.size() && ticks.at(i + 1).startsWith(u"PROGRESS : "));
                ++speedLines;
            }
        }
        // The last progress reached equals the full size.
        QCOMPARE(last, double(size));
        // 8 MB taken at 3.2 MB/s at most: ticks for well over two seconds.
        QVERIFY2(progressLines >= 4, qPrintable(ticks.join(u'\n')));
        QVERIFY(speedLines >= 2);
    }

    // A server that never answers, then a termination signal: the agent says
    // the transfer was aborted and ends.
    void terminationAbortsTransfer()
    {
        // Accepts connections but never replies, so the agent stays stuck at credential
        // validation.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QProcess process;
        process.start(skifferProgram(),
                      {"noWindow", "-s", file("f1500"), "-s", file("f200k"), "-command", ".mac",
                       "-host", QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())});
        QVERIFY(process.waitForStarted());
        process.closeWriteChannel();
        QByteArray output;
        // SIGTERM is sent only after validation is reported, so it arrives while the agent waits
        // on the silent server.
        while (!output.contains("INFO : Validating credentials...")) {
            QVERIFY(process.waitForReadyRead(30000));
            output += process.readAllStandardOutput();
        }
        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(30000));
        // Collects the output written between the last read and the exit before the final line is
        // checked.
        output += process.readAllStandardOutput();
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(output.endsWith("INFO : iDisk transfer was aborted\n"), output.constData());
    }
};

QTEST_GUILESS_MAIN(tst_SkifferDav)
#include "tst_skifferdav.moc"

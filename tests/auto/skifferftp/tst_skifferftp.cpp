/*
 * Runs the upload agent program in its FTP mode from start to finish and checks what it printed,
 * what it logged and what a local vsftpd server received. Most slots take a shared server from
 * SkifferServers, build a command line, run the agent through runSkiffer, and compare its INFO and
 * PROGRESS output lines with expected lists. The source files live in one temporary folder that
 * initTestCase fills, so every later slot depends on it. A few slots drive QProcess themselves so
 * they can act while the agent is still running, by stopping the server or sending a signal. The
 * last two slots test the application-side AgentProcess and the in-process FTPUpload without a
 * command line.
 */
#include "../skiffershared/skifferaccount.h"
#include "../skiffershared/skifferrun.h"
#include "publishing/agentprocess.h"
#include "skiffer/curlsupport.h"
#include "skiffer/ftpupload.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <signal.h>

namespace {

// The last INFO text the agent prints when a failure ends the run; failures compares these
// character for character with run.lastInfo().
const QString kCheckConnection = QStringLiteral("An error occured. Check connection settings.");
const QString kCheckSource = QStringLiteral("Please check your source file path.");
const QString kCheckHost = QStringLiteral("Please check your host parameters.");
// vsftpd may log an upload after the client saw it end: the log is waited for.
constexpr int kLogTimeoutMs = 20000;

// The lines one file of n bytes gives when sent within its first second.
QStringList linesForFile(qint64 size)
{
    // The connect line and an indeterminate progress line always come first, before any byte count
    // is known.
    QStringList lines{QStringLiteral("INFO : Connecting to host..."),
                      QStringLiteral("PROGRESS : ???")};
    // Each pass adds 1024 bytes, capped at size. For 1500 the passes give 1024 and then 1500, so
    // two pairs; for 3000 they give 1024, 2048 and 3000. A size of 0 gives no pair at all.
    for (qint64 done = 0; done < size;) {
        done = qMin<qint64>(done + 1024, size);
        lines << QStringLiteral("PROGRESS : %1.0/%2.0").arg(done).arg(size)
              << QStringLiteral("INFO : Transferring file : 0.0 KiB/s");
    }
    // After "Done." the progress is reset to 0.0 out of the file's size, so this is the last line
    // for each file.
    lines << QStringLiteral("INFO : Done.") << QStringLiteral("PROGRESS : 0.0/%1.0").arg(size);
    return lines;
}

} // namespace

class tst_SkifferFtp : public QObject
{
    Q_OBJECT

private:
    using Kind = SkifferServers::Kind;
    // Holds every source file the slots upload; QTemporaryDir deletes the folder when the test
    // object is destroyed.
    QTemporaryDir m_files;
    // Shared by all slots. SkifferServers::start keeps a server once it has started and, on later
    // calls, only clears its uploads, so slots reuse servers instead of restarting them.
    SkifferServers m_servers;

    // Only builds a path inside m_files; it creates nothing and does not check that the file
    // exists.
    QString file(const QString &name) const { return m_files.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        // curl's process-wide setup must be done before any curl use, and cancelInProcess runs an
        // FTPUpload inside this process.
        ensureCurlGlobalInit();
        // Stops the whole test early, printing the expected path, when the agent binary is not
        // there.
        QVERIFY2(QFile::exists(skifferProgram()), qPrintable(skifferProgram()));
        // 1024 bytes fills exactly one 1024-byte step, and 1500 needs two steps. The 3000-byte
        // file has a space, '#' and '?' in its name to test URL encoding, and 200 KiB gives many
        // progress steps.
        QVERIFY(writeBytes(file("f1024"), randomBytes(1024)));
        QVERIFY(writeBytes(file("f1500"), randomBytes(1500)));
        QVERIFY(writeBytes(file("my page #1?.html"), randomBytes(3000)));
        QVERIFY(writeBytes(file("f200k"), randomBytes(200 * 1024)));
    }

    void severalFilesArriveInOrder()
    {
        KP_START_SKIFFER_SERVER(m_servers, Kind::AnonymousFtp);
        const VsftpdServer *server = m_servers.ftp(Kind::AnonymousFtp);
        const SkifferAccount account = m_servers.account(Kind::AnonymousFtp);
        const QStringList files{file("f1024"), file("f1500"), file("my page #1?.html")};
        // The account supplies host, port and "-rpath upload", so all three files go to the same
        // remote folder in one run.
        const SkifferRun run = runSkiffer(account.arguments(files));
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);

        // 1024 bytes: one full read, then a read of nothing; 1500: 1024 + 476.
        // Everything within a second shows 0.0 KiB/s.
        QCOMPARE(run.lines, linesForFile(1024) + linesForFile(1500) + linesForFile(3000));
        // One zero-byte read per file, three files.
        QCOMPARE(run.log.count(QStringLiteral("Zero bytes read")), 3);
        QVERIFY(run.log.contains(QStringLiteral("Nothing to do")));
        // "upload" was taken as "/upload", the odd name percent-encoded.
        QVERIFY2(run.log.contains(QStringLiteral("destURL : ftp://127.0.0.1:%1/upload/"
                                                 "my%20page%20%231%3F.html")
                                      .arg(server->port())),
                 qPrintable(run.log));

        // The list is compared in order, so the server must have logged the three files in the
        // order they were given.
        QTRY_COMPARE_WITH_TIMEOUT(
            server->uploads(),
            (QStringList{"/upload/f1024", "/upload/f1500", "/upload/my page #1?.html"}),
            kLogTimeoutMs);
        // Byte-for-byte comparison of what arrived in the server's folder with the local source
        // file.
        for (const QString name : {"f1024", "f1500", "my page #1?.html"})
            QCOMPARE(account.arrived(name), readBytes(file(name)));
    }

    // Each row gives the agent a first file or a setting that must fail, followed by f1500 as a
    // second file. This shows whether the agent stops at the first failure or goes on to the next
    // file.
    void failures_data()
    {
        QTest::addColumn<bool>("localUser");
        QTest::addColumn<QStringList>("arguments"); // %PORT% is the server's port
        QTest::addColumn<QString>("message");
        const QString ftpu = QStringLiteral("ftpu");
        // The first argument becomes the first -s file; "%PORT%" is replaced in failures once the
        // row's server is running.
        auto args = [this](const QString &first, const QString &host, const QString &port) {
            return QStringList{"noWindow", "-s", first,    "-s", file("f1500"), "-command", "ftpu",
                               "-host",    host, "-rport", port, "-rpath",      "upload"};
        };
        QTest::newRow("missing local file")
            << false << args(file("missing.jpeg"), "127.0.0.1", "%PORT%") << kCheckSource;
        QTest::newRow("folder as local file")
            << false << args(m_files.path(), "127.0.0.1", "%PORT%") << kCheckSource;
        // Files under /proc report a size of 0 when stat'ed but return text when read, so the
        // bytes read differ from the size announced.
        QTest::newRow("file not matching its size")
            << false << args("/proc/self/status", "127.0.0.1", "%PORT%")
            << "An error occurred while reading the source file.";
        // The port comes from TestServers::freePort instead of "%PORT%", so the agent does not
        // dial the server that failures starts.
        QTest::newRow("unreachable host")
            << false << args(file("f1024"), "127.0.0.1", QString::number(TestServers::freePort()))
            << kCheckConnection;
        // A space in the host.
        QTest::newRow("host that forms no URL")
            << false << args(file("f1024"), "bad host", "%PORT%") << kCheckHost;
        // "2l" is not a number, so no URL can be built from it.
        QTest::newRow("port that forms no URL")
            << false << args(file("f1024"), "127.0.0.1", "2l") << kCheckHost;
        // No -host option at all, and only one file.
        QTest::newRow("no host") << false
                                 << QStringList{"noWindow", "-s", file("f1024"), "-command", ftpu}
                                 << kCheckHost;
        // "-password -" makes the agent read the password from standard input, where failures
        // writes a wrong one. Only this row also gets "-user", appended by failures.
        QTest::newRow("wrong password")
            << true << args(file("f1024"), "127.0.0.1", "%PORT%") + QStringList{"-password", "-"}
            << kCheckConnection;
    }
    void failures()
    {
        QFETCH(bool, localUser);
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // Only the wrong password row needs a server that requires login.
        const Kind kind = localUser ? Kind::LocalUserFtp : Kind::AnonymousFtp;
        KP_START_SKIFFER_SERVER(m_servers, kind);
        const VsftpdServer *server = m_servers.ftp(kind);
        // Done only after the server has started, because the port is known only then.
        arguments.replaceInStrings(QStringLiteral("%PORT%"), QString::number(server->port()));
        if (localUser)
            arguments << QStringLiteral("-user") << server->user();

        // Every row gets this standard input line, including the rows that never ask for a
        // password.
        const SkifferRun run = runSkiffer(arguments, "not the password\n");
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lastInfo(), message);
        // The run must end on the failure message, with no progress line printed after it.
        QVERIFY2(run.lines.last().startsWith(u"INFO : "), "nothing after the failure");
        QCOMPARE(run.strayLines(), QStringList());
        // The next file was not even tried.
        QCOMPARE(run.lines.count(QStringLiteral("INFO : ") + message), 1);
        // "At most one" rather than exactly one, because rows such as a missing source file or a
        // bad host may fail before any connection is attempted.
        QVERIFY(run.lines.count(QStringLiteral("INFO : Connecting to host...")) <= 1);
        // An FTP upload cut short leaves what arrived; the next file never comes.
        QVERIFY(!server->uploads().contains(QStringLiteral("/upload/f1500")));
        QVERIFY(!QFile::exists(server->uploadDir() + QStringLiteral("/f1500")));
        // The check that the server is empty applies only to rows that fail before any byte could
        // be sent: source and host errors, and the wrong password. Other rows may have started the
        // first file, so the slot returns before that check.
        if (message != kCheckSource && message != kCheckHost && !localUser)
            return;
        QCOMPARE(server->uploads(), QStringList());
    }

    void serverStoppedInTheMiddle()
    {
        // Skips the slot when vsftpd cannot be used, since this slot creates its own server.
        KP_REQUIRE_SERVER(VsftpdServer::unavailableReason());
        // A server of its own: this one is stopped.
        VsftpdServer server(VsftpdServer::Login::Anonymous);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString big = file("f32m");
        // 32 MiB, so the transfer is still running when the server is stopped.
        QVERIFY(writeBytes(big, randomBytes(32 * 1024 * 1024)));

        QProcess process;
        process.start(skifferProgram(),
                      {"noWindow", "-s", big, "-s", file("f1500"), "-command", "ftpu", "-host",
                       "127.0.0.1", "-rport", QString::number(server.port()), "-rpath", "upload"});
        QVERIFY(process.waitForStarted());
        // The agent gets end of input at once and never waits on standard input.
        process.closeWriteChannel();
        // Stop the server once data flows; our output pipe, read by nobody
        // meanwhile, holds the agent back long before 32 MiB are sent.
        QByteArray output;
        // Waits until the big file has reported its first 1024 bytes. If no output comes for 30 s,
        // the slot fails instead of hanging.
        while (!output.contains("PROGRESS : 1024.0/")) {
            QVERIFY(process.waitForReadyRead(30000));
            output += process.readAllStandardOutput();
        }
        // Stopped while the first file is still being sent, so the agent sees the connection drop
        // partway through the transfer.
        server.stop();
        // Keeps reading so the pipe never fills up; a full pipe could block the agent and keep it
        // from exiting.
        while (process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(1000);
            output += process.readAllStandardOutput();
        }
        // Collects anything written between the last read and the process exit.
        output += process.readAllStandardOutput();

        // Built by hand from standard output only, so its log stays empty and only lines and
        // lastInfo are checked.
        SkifferRun run;
        run.lines = outputLines(output);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(run.lastInfo(), kCheckConnection);
        QVERIFY(!output.contains("INFO : Done."));
        QCOMPARE(run.lines.count(QStringLiteral("INFO : Connecting to host...")), 1);
        // A partial file may remain on the server, but it must be smaller than the source.
        QVERIFY(QFileInfo(server.uploadDir() + QStringLiteral("/f32m")).size() < 32 * 1024 * 1024);
        QVERIFY(!QFile::exists(server.uploadDir() + QStringLiteral("/f1500")));
        // Removed here; otherwise the 32 MiB file would stay in m_files until the test object is
        // destroyed.
        QFile::remove(big);
    }

    void commandLineErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("logged");
        // A bare "-" with no option name in front of it.
        QTest::newRow("lone dash") << QStringList{"-s",       "%FILE%", "-",     "noWindow",
                                                  "-command", "ftpu",   "-host", "127.0.0.1"}
                                   << "Invalid arguments array : '-' without name";
        // -host as the last argument, with no value after it.
        QTest::newRow("trailing -host")
            << QStringList{"-s", "%FILE%", "noWindow", "-command", "ftpu", "-host"}
            << "Invalid arguments array : not enough parameters to "
               "-host";
        QTest::newRow("no command")
            << QStringList{"-s", "%FILE%", "noWindow", "-host", "h"} << "No command specified";
        // "command" without a dash is not read as the -command option.
        QTest::newRow("command without value")
            << QStringList{"-s", "%FILE%", "noWindow", "command", "ftpu"} << "No command specified";
        // No display needed to say so.
        QTest::newRow("with window")
            << QStringList{"-s", "%FILE%", "-"} << "Invalid arguments array : '-' without name";
    }
    void commandLineErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, logged);
        arguments.replaceInStrings(QStringLiteral("%FILE%"), file("f1024"));
        // DISPLAY and QT_QPA_PLATFORM are removed, so the rows without noWindow run with no
        // display configured at all.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        const SkifferRun run = runSkiffer(arguments, {}, environment);
        QVERIFY(run.finished);
        // Exit code 2 and no INFO or PROGRESS lines: the agent stops before doing any work.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.lines, QStringList());
        QVERIFY2(run.log.contains(logged), qPrintable(run.log));
        // Every row also logs "No command specified", including the rows whose failure is a
        // parsing error logged earlier.
        QVERIFY(run.log.contains(QStringLiteral("No command specified")));
    }

    void endsWithoutUploading_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");
        // No -s file: the agent exits with 0 and prints nothing.
        QTest::newRow("no file") << QStringList{"noWindow", "-command", "ftpu", "-host", "h"} << 0
                                 << QStringList();
        QTest::newRow("no file, with window")
            << QStringList{"-command", "ftpu", "-host", "h"} << 0 << QStringList();
        // "ftpd" is not a known command; the agent exits with 1 and prints exactly one INFO line.
        QTest::newRow("unknown command")
            << QStringList{"noWindow", "-s", "a", "-command", "ftpd", "-host", "h"} << 1
            << QStringList{"INFO : Unknown command : ftpd"};
    }
    void endsWithoutUploading()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the rows without noWindow start without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const SkifferRun run = runSkiffer(arguments, {}, environment);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.lines, lines);
        // "Nothing to do" is expected only for the rows that exit with 0.
        if (exitCode == 0)
            QVERIFY(run.log.contains(QStringLiteral("Nothing to do")));
    }

    void defaults_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("url");
        // An empty -rport falls back to port 21, and "www" becomes the first part of the path.
        QTest::newRow("rpath www, empty rport")
            << QStringList{"-rpath", "www", "-rport", ""} << "ftp://127.0.0.1:21/www/f1024";
        // Without -rpath the file goes into the root folder.
        QTest::newRow("neither given") << QStringList() << "ftp://127.0.0.1:21/f1024";
    }
    void defaults()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, url);
        // No server is started, and the exit code is not checked. Only the URL written to the log
        // before connecting matters here.
        const SkifferRun run = runSkiffer(
            QStringList{"noWindow", "-s", file("f1024"), "-command", "ftpu", "-host", "127.0.0.1"} +
            extra);
        QVERIFY(run.finished);
        QVERIFY2(run.log.contains(QStringLiteral("destURL : ") + url), qPrintable(run.log));
    }

    // While the agent waits for a server that never greets, the password and
    // the trust files are nowhere to be seen; a termination signal then
    // cancels the upload.
    void secretsNeverShown_data()
    {
        // True: the secrets are passed as "-" and then written on standard input. False: they are
        // given as option values on the command line.
        QTest::addColumn<bool>("onStandardInput");
        QTest::newRow("-password -") << true;
        QTest::newRow("-password TEXT, the old form") << false;
    }
    void secretsNeverShown()
    {
        QFETCH(bool, onStandardInput);
        // Every hidden value starts with "Zq7", which makes it easy to find in ps output and in
        // logs.
        const QString secret = QStringLiteral("Zq7-secret-%1").arg(QTest::currentDataTag()[1]);
        const QString caFile = file(QStringLiteral("Zq7-authority.pem"));
        const QString knownHosts = file(QStringLiteral("Zq7-known-hosts"));
        QTcpServer silent; // the kernel accepts; nobody ever answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));

        // "-" means the agent reads the value from standard input; otherwise the text itself goes
        // on the command line.
        const auto value = [onStandardInput](const QString &text) {
            return onStandardInput ? QStringLiteral("-") : text;
        };
        QProcess process;
        process.start(skifferProgram(),
                      {"noWindow", "-s", file("f1024"), "-command", "ftpu", "-host", "127.0.0.1",
                       "-rport", QString::number(silent.serverPort()), "-user", "someone",
                       "-password", value(secret), "-cafile", value(caFile), "-knownhosts",
                       value(knownHosts)});
        QVERIFY(process.waitForStarted());
        // One line each, in the same order as -password, -cafile and -knownhosts appear on the
        // command line.
        if (onStandardInput)
            process.write(QStringList{secret, caFile, knownHosts}.join(u'\n').toUtf8() + '\n');
        process.closeWriteChannel();
        QByteArray output;
        while (!output.contains("PROGRESS : ???")) {
            QVERIFY(process.waitForReadyRead(30000));
            output += process.readAllStandardOutput();
        }

        QByteArray processList;
        QCOMPARE(TestServers::run("ps", {"-eo", "pid,args"}, {}, &processList), 0);
        // Checks that ps really listed the agent: its arguments include paths inside m_files.
        QVERIFY(processList.contains(QFile::encodeName(m_files.path())));
        const QByteArray commandLine =
            readBytes(QStringLiteral("/proc/%1/cmdline").arg(process.processId()));
        // In the row without standard input, these values were passed as arguments. For the check
        // to pass there, the agent must have removed them from its own visible command line.
        for (const QByteArray &hidden :
             {secret.toUtf8(), QByteArray("Zq7-authority"), QByteArray("Zq7-known-hosts")}) {
            QVERIFY2(!processList.contains(hidden), processList.constData());
            QVERIFY(!commandLine.contains(hidden));
        }

        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(30000));
        output += process.readAllStandardOutput();
        const QByteArray log = process.readAllStandardError();
        QCOMPARE(process.exitCode(), 1);
        // Cancelling by signal must end the output with this line and exit with 1.
        QVERIFY(output.endsWith("INFO : Transfer cancelled.\n"));
        // The log shows that a password was set without showing its value.
        QVERIFY(log.contains("password = (\""));
        QVERIFY2(!log.contains(secret.toUtf8()), log.constData());
        QVERIFY(!output.contains(secret.toUtf8()));
    }

    // The application's side: the agent started with the password on its
    // standard input, its output read into info and progress.
    void agentProcess_data()
    {
        QTest::addColumn<bool>("localUser");
        QTest::newRow("local user") << true;
        QTest::newRow("anonymous") << false;
    }
    void agentProcess()
    {
        QFETCH(bool, localUser);
        const Kind kind = localUser ? Kind::LocalUserFtp : Kind::AnonymousFtp;
        KP_START_SKIFFER_SERVER(m_servers, kind);
        const VsftpdServer *server = m_servers.ftp(kind);
        const SkifferAccount account = m_servers.account(kind);
        const QStringList files{file("f200k"), file("my page #1?.html")};
        // An anonymous login ignores the password, but any non-empty text still checks that it
        // stays out of the arguments.
        const QString password = localUser ? account.password : QStringLiteral("ignored");
        const AgentProcess::Command command = AgentProcess::ftpCommand(
            files, account.host, account.user, password, account.port, account.remotePath);
        // The command built for the agent must not carry the password as an argument.
        QVERIFY(!command.arguments.contains(password));

        AgentProcess agent;
        QSignalSpy infos(&agent, &AgentProcess::infoChanged);
        QSignalSpy progress(&agent, &AgentProcess::progressChanged);
        QSignalSpy indeterminate(&agent, &AgentProcess::progressIndeterminate);
        QVERIFY(agent.start(skifferProgram(), command));
        // Returns the agent's exit code; 60 s covers the 200 KiB file plus the 3000-byte one.
        QCOMPARE(agent.waitForFinished(60000), 0);

        QVERIFY(infos.size() >= 2);
        QCOMPARE(infos.last().at(0).toString(), QStringLiteral("Done."));
        QVERIFY(indeterminate.size() >= 1);
        // The last progress pair is the reset after the last file, 0 out of its 3000 bytes, the
        // same as the final line of linesForFile.
        QCOMPARE(progress.last().at(0).toDouble(), 0.0);
        QCOMPARE(progress.last().at(1).toDouble(), 3000.0);
        QTRY_COMPARE_WITH_TIMEOUT(server->uploads(),
                                  (QStringList{"/upload/f200k", "/upload/my page #1?.html"}),
                                  kLogTimeoutMs);
        // Only the first file's bytes are compared; the second one is checked only by name, in the
        // uploads list above.
        QCOMPARE(account.arrived("f200k"), readBytes(file("f200k")));
    }

    void cancelInProcess()
    {
        KP_START_SKIFFER_SERVER(m_servers, Kind::AnonymousFtp);
        const SkifferAccount account = m_servers.account(Kind::AnonymousFtp);
        FTPUpload upload(file("f200k"), account.host, account.remotePath, std::nullopt,
                         std::nullopt, account.port);
        upload.setWindowed(true);
        QStringList messages;
        // Direct: the worker cancels itself once 10 KiB went out.
        connect(
            &upload, &Uploader::piValueChanged, &upload,
            [&upload](double value, double) {
                // After the tenth 1024-byte step the value is 10240, so the cancel is requested
                // right after that step's progress.
                if (value >= 10 * 1024)
                    upload.cancelTransfer();
            },
            Qt::DirectConnection);
        // The messages are collected in this thread, in the order they were sent.
        connect(&upload, &Uploader::ilMessageChanged, this,
                [&messages](const QString &message) { messages.append(message); });
        // A cancelled upload must emit uploadFailed and must not emit uploadTerminated.
        QSignalSpy failed(&upload, &Uploader::uploadFailed);
        QSignalSpy terminated(&upload, &Uploader::uploadTerminated);
        // Starts the upload; failed.wait below runs the event loop until uploadFailed arrives or
        // 30 s pass.
        upload.doTransfer();
        QVERIFY(failed.wait(30000));
        QCOMPARE(terminated.size(), 0);
        QVERIFY(upload.transferFailed());
        QCOMPARE(messages.last(), QStringLiteral("Transfer cancelled."));
        QVERIFY(!messages.contains(QStringLiteral("Done.")));
        // Ten steps of 1024 bytes up to 10240 give exactly ten transfer messages before the
        // cancel.
        QCOMPARE(messages.count(QStringLiteral("Transferring file : 0.0 KiB/s")), 10);
    }
};

// Runs the slots with a QCoreApplication and no GUI application object.
QTEST_GUILESS_MAIN(tst_SkifferFtp)
#include "tst_skifferftp.moc"

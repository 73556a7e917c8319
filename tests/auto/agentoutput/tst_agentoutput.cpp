/*
 * Tests the reader of the agent's status lines and the process that runs the agent. The
 * data-driven chunk test feeds one buffer and checks the single update it yields: the last info
 * text and the last progress line of the buffer. Other tests cut lines and UTF-8 characters across
 * reads and check the command lines built for the FTP and .mac agents. A shell script run as the
 * agent checks the signals, the exit code and the password passed on standard input, and two more
 * tests cover a missing program and one that does not finish.
 */
#include "publishing/agentoutputreader.h"
#include "publishing/agentprocess.h"

#include "testskip.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using Progress = AgentOutputUpdate::Progress;
// Registers the enum so that QTest can store it in a data column.
Q_DECLARE_METATYPE(AgentOutputUpdate::Progress)

class tst_AgentOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chunk_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<QString>("info"); // "-" when there is none
        QTest::addColumn<Progress>("progress");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("maximum");

        QTest::newRow("fraction, info, then ???: indeterminate, the info shown")
            << QByteArray("PROGRESS : 10.0/20.0\nINFO : Connecting to host...\nPROGRESS : ???\n")
            << "Connecting to host..." << Progress::Indeterminate << 0.0 << 0.0;
        QTest::newRow("only info lines leave the bar")
            << QByteArray("INFO : first\nINFO : second\n") << "second" << Progress::Unchanged << 0.0
            << 0.0;
        // Only the last PROGRESS line counts, here 0.0 of 1500.0, even though a full bar came
        // before it.
        QTest::newRow("the last of each kind")
            << QByteArray("PROGRESS : 1024.0/1500.0\nINFO : Transferring file : 0.0 "
                          "KiB/s\nPROGRESS : 1500.0/1500.0\nINFO : Done.\nPROGRESS : 0.0/1500.0\n")
            << "Done." << Progress::Determinate << 0.0 << 1500.0;
        // A second prefix inside a line ends the first field, and the text after it is dropped
        // rather than read as a new line.
        QTest::newRow("up to the next prefix in the same line")
            << QByteArray("PROGRESS : 3/4PROGRESS : 5/6\nINFO : aINFO : b\n") << "a"
            << Progress::Determinate << 3.0 << 4.0;
        // A malformed PROGRESS line gives no progress at all, so the bar stays as it was.
        QTest::newRow("more than two parts leave the bar")
            << QByteArray("PROGRESS : 1/2/3\n") << "-" << Progress::Unchanged << 0.0 << 0.0;
        QTest::newRow("no slash leaves the bar")
            << QByteArray("PROGRESS : 12\n") << "-" << Progress::Unchanged << 0.0 << 0.0;
        // Each part is read as a number from its start and trailing text is ignored; a part
        // without a number reads as 0, which gives 7.5 of 0.
        QTest::newRow("numbers read from their start")
            << QByteArray("PROGRESS :  7.5 bytes/x\n") << "-" << Progress::Determinate << 7.5
            << 0.0;
        // A prefix must start the line and match case exactly; indented or lowercase lines are
        // skipped.
        QTest::newRow("other lines are ignored")
            << QByteArray("hello\n  INFO : indented\nINFO : kept\nprogress : 1/2\n") << "kept"
            << Progress::Unchanged << 0.0 << 0.0;
        // An empty info text is still an update, unlike a chunk without any info line.
        QTest::newRow("empty info text")
            << QByteArray("INFO : \n") << "" << Progress::Unchanged << 0.0 << 0.0;
        QTest::newRow("UTF-8 text") << QByteArray("INFO : Übertragung läuft\n")
                                    << "Übertragung läuft" << Progress::Unchanged << 0.0 << 0.0;
    }
    void chunk()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(QString, info);
        QFETCH(Progress, progress);
        QFETCH(double, value);
        QFETCH(double, maximum);
        AgentOutputReader reader;
        const AgentOutputUpdate update = reader.feed(chunk);
        // The "-" rows expect no info at all, which is not the same as an empty text.
        QCOMPARE(update.info.has_value(), info != u"-");
        if (update.info)
            QCOMPARE(*update.info, info);
        QCOMPARE(update.progress, progress);
        QCOMPARE(update.value, value);
        QCOMPARE(update.maximum, maximum);
        // Every chunk ends in a line break, so nothing is left over for finish.
        QVERIFY(reader.finish().isEmpty());
    }

    // A read may end in the middle of a line (or of a character): the piece
    // waits for the rest instead of being read as a line of its own.
    void lineCutBetweenReads()
    {
        AgentOutputReader reader;
        // Without a line break yet, the partial line yields nothing.
        AgentOutputUpdate update = reader.feed("INFO : Transferring file : 12.5 Ki");
        QVERIFY(update.isEmpty());
        update = reader.feed("B/s\nPROGRESS : 10");
        QCOMPARE(update.info, QString("Transferring file : 12.5 KiB/s"));
        QCOMPARE(update.progress, Progress::Unchanged);
        update = reader.feed("24.0/15");
        QVERIFY(update.isEmpty());
        // The trailing byte begins a two-byte UTF-8 character; it is held back until its second
        // byte arrives instead of being decoded on its own.
        update = reader.feed("00.0\nINFO : \xc3");
        QCOMPARE(update.progress, Progress::Determinate);
        QCOMPARE(update.value, 1024.0);
        QCOMPARE(update.maximum, 1500.0);
        QVERIFY(!update.info);
        update = reader.feed("\xa9t\xc3\xa9");
        QVERIFY(update.isEmpty());
        // The output ended without a last line break.
        update = reader.finish();
        QCOMPARE(update.info, QString("été"));
    }

    void commandLines()
    {
        const QStringList files{"/tmp/Plan.jpeg", "/tmp/Plan.html"};
        AgentProcess::Command ftp =
            AgentProcess::ftpCommand(files, "ftp.example.com", "joe", "s3cret", "2121", "/www");
        // The password never appears among the arguments: "-password -" is passed, and the real
        // one travels separately in Command::password.
        QCOMPARE(ftp.arguments,
                 (QStringList{"noWindow", "-s", "/tmp/Plan.jpeg", "-s", "/tmp/Plan.html",
                              "-command", "ftpu", "-host", "ftp.example.com", "-user", "joe",
                              "-password", "-", "-rport", "2121", "-rpath", "/www"}));
        QCOMPARE(ftp.password, QString("s3cret"));

        // No user: anonymous with an empty password, whatever was set; the
        // empty port and path get their defaults.
        ftp = AgentProcess::ftpCommand(files, "h", "", "ignored", "", "");
        // mid(7) skips noWindow, the two -s pairs, -command and ftpu.
        QCOMPARE(ftp.arguments.mid(7), (QStringList{"-host", "h", "-user", "anonymous", "-password",
                                                    "-", "-rport", "21", "-rpath", "/"}));
        QCOMPARE(ftp.password, QString(""));

        const AgentProcess::Command mac = AgentProcess::dotMacCommand(files);
        QCOMPARE(mac.arguments,
                 (QStringList{"noWindow", "-s", "/tmp/Plan.jpeg", "-s", "/tmp/Plan.html",
                              "-command", ".mac", "-rpath", "/Sites", "-appID", "----"}));
        // The .mac command carries no password.
        QVERIFY(!mac.password);
    }

    // A stand-in agent that writes in pieces, cut inside lines, and echoes
    // what it read on its standard input.
    void processFeedsSignals()
    {
        // The test is skipped where no sh is found on the search path.
        const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
        if (sh.isEmpty())
            KP_SKIP_WITHOUT_TOOL("no sh");
        // The script reads one line of standard input as the password, writes output cut inside
        // lines around the sleeps, and ends without a final line break and with exit code 3.
        const QString script = QStringLiteral(
            "read pw; printf 'INFO : Connecting to host...\\nPROGRESS : ???\\nPROGRESS : 10'; "
            "sleep 0.3; printf '24.0/2048.0\\nINFO : pw=%s' \"$pw\"; sleep 0.3; "
            "printf '\\nPROGRESS : 2048.0/2048.0\\nINFO : Done.'; exit 3");
        AgentProcess agent;
        QSignalSpy infos(&agent, &AgentProcess::infoChanged);
        QSignalSpy progress(&agent, &AgentProcess::progressChanged);
        QSignalSpy indeterminate(&agent, &AgentProcess::progressIndeterminate);
        QSignalSpy finished(&agent, &AgentProcess::finished);
        AgentProcess::Command command;
        command.arguments = QStringList{"-c", script};
        // The space checks that the password arrives as one line, not split.
        command.password = QStringLiteral("p w");
        QVERIFY(agent.start(sh, command));
        // waitForFinished returns the agent's exit code, 3 here.
        QCOMPARE(agent.waitForFinished(10000), 3);

        QStringList texts;
        for (const QList<QVariant> &signal : std::as_const(infos))
            texts.append(signal.at(0).toString());
        // The last info line, written without a line break, is still delivered when the output
        // ends.
        QCOMPARE(texts, (QStringList{"Connecting to host...", "pw=p w", "Done."}));
        QCOMPARE(indeterminate.size(), 1);
        QCOMPARE(progress.size(), 2);
        QCOMPARE(progress.at(0), (QList<QVariant>{1024.0, 2048.0}));
        QCOMPARE(progress.at(1), (QList<QVariant>{2048.0, 2048.0}));
        QCOMPARE(finished.size(), 1);
    }

    void missingAgent()
    {
        AgentProcess agent;
        // A program that cannot start makes start fail, and waitForFinished then reports -1.
        QVERIFY(!agent.start(QStringLiteral("/nonexistent/Skiffer"), {}));
        QCOMPARE(agent.waitForFinished(1000), -1);
    }

    void hangingAgentIsStopped()
    {
        AgentProcess agent;
        AgentProcess::Command command;
        // exec replaces the shell, so the sleeping process is the agent itself.
        command.arguments = QStringList{"-c", "exec sleep 30"};
        QVERIFY(agent.start(QStandardPaths::findExecutable(QStringLiteral("sh")), command));
        // A timeout of 200 ms against a 30 s sleep also reports -1.
        QCOMPARE(agent.waitForFinished(200), -1);
    }
};

QTEST_GUILESS_MAIN(tst_AgentOutput)
#include "tst_agentoutput.moc"

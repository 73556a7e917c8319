/*
 * Runs the upload controller together with a real status window through whole runs and checks what
 * the user sees and the exit code reported. The cases are a missing source file, a server that
 * never answers and is cancelled, an unknown command ended by closing the window, and a real
 * upload to a local vsftpd. `WindowedRun` joins controller and window the way the program does and
 * records `finished`. The controller works through the event loop, so every check on later state
 * waits with a `QTRY_` macro. The upload case skips when vsftpd cannot run, or fails in CI.
 */
#include "../skiffershared/skifferrun.h"
#include "../skiffershared/testservers.h"
#include "skiffer/curlsupport.h"
#include "skiffer/maincontroller.h"
#include "skiffer/statuswindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The controller with its window, as main puts them together.
struct WindowedRun
{
    // The program name is put first because the parser treats the first word as the program path.
    // The spy is built before any `start` call, so no `finished` emission can be missed.
    explicit WindowedRun(const QStringList &arguments)
        : controller(QStringList{QStringLiteral("Skiffer")} + arguments)
        , finished(&controller, &MainController::finished)
    {
        controller.setStatusDisplay(&window);
        // The window's one button, labelled Cancel or Close, is the only way the user reaches the
        // controller.
        QObject::connect(&window, &StatusWindow::buttonPressed, &controller,
                         &MainController::cancelPressed);
    }

    // The window is declared before the controller, so it is built first and destroyed last, and
    // it outlives the controller that writes to it.
    StatusWindow window;
    MainController controller;
    QSignalSpy finished;
};

class tst_SkifferWindow : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests: it holds plan.html with 3000 random bytes, written once in
    // `initTestCase`.
    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase()
    {
        // Curl's global setup is done once, before any test starts a transfer.
        ensureCurlGlobalInit();
        QVERIFY(writeBytes(m_files.filePath("plan.html"), randomBytes(3000)));
    }

    // A missing source file is reported in the window, and the run waits for the user instead of
    // ending. The exit code only arrives after the click on Close and is 1.
    void failureWaitsForClose()
    {
        WindowedRun run({"-s", "/nonexistent/plan.jpeg", "-command", "ftpu", "-host", "127.0.0.1"});
        QVERIFY(run.controller.needsWindow());
        run.controller.start();
        QTRY_COMPARE(run.window.cancelButton()->text(), QStringLiteral("Close"));
        QVERIFY(run.window.isVisible());
        QVERIFY(run.window.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(run.window.windowTitle(), QStringLiteral("Uploading plan.jpeg to 127.0.0.1"));
        QCOMPARE(run.window.infoField()->text(),
                 QStringLiteral("Please check your source file path."));
        // Indeterminate while connecting, and left so.
        QCOMPARE(run.window.progressIndicator()->maximum(), 0);

        // The detail area keeps every message; folding it keeps its height.
        QVERIFY(!run.window.isDetailShown());
        run.window.setDetailShown(true);
        QVERIFY(run.window.isDetailShown());
        QCOMPARE(run.window.detailBox()->toPlainText(),
                 QStringLiteral("Connecting to host...\nPlease check your source file path."));
        run.window.setDetailShown(false);
        QVERIFY(!run.window.isDetailShown());

        // The 200 ms pause shows that the run does not end by itself while the failure is on
        // screen.
        QTest::qWait(200);
        QCOMPARE(run.finished.size(), 0);
        QTest::mouseClick(run.window.cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(run.finished.size(), 1);
        QCOMPARE(run.finished.at(0).at(0).toInt(), 1);
    }

    void cancelWhileConnecting()
    {
        // It listens but the test never takes its connections or sends anything, so the upload
        // stays in the connecting state until cancelled.
        QTcpServer silent; // never greets
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        WindowedRun run({"-s", m_files.filePath("plan.html"), "-command", "ftpu", "-host",
                         "127.0.0.1", "-rport", QString::number(silent.serverPort())});
        run.controller.start();
        QTRY_COMPARE(run.window.infoField()->text(), QStringLiteral("Connecting to host..."));
        QCOMPARE(run.window.cancelButton()->text(), QStringLiteral("Cancel"));
        QTest::mouseClick(run.window.cancelButton(), Qt::LeftButton);
        // The long timeout leaves room for the transfer to stop after the cancel; the run then
        // ends with exit code 1.
        QTRY_COMPARE_WITH_TIMEOUT(run.finished.size(), 1, 15000);
        QCOMPARE(run.finished.at(0).at(0).toInt(), 1);
        QCOMPARE(run.window.infoField()->text(), QStringLiteral("Transfer cancelled."));
    }

    void closingTheWindowCancels()
    {
        WindowedRun run({"-s", "/nonexistent/a", "-command", "zip"});
        run.controller.start();
        QTRY_COMPARE(run.window.infoField()->text(), QStringLiteral("Unknown command : zip"));
        QCOMPARE(run.window.cancelButton()->text(), QStringLiteral("Close"));
        // `close()` returns false because the close is refused. The controller then finishes the
        // run itself with exit code 1.
        QVERIFY(!run.window.close()); // the controller ends the program, not the window
        QTRY_COMPARE(run.finished.size(), 1);
        QCOMPARE(run.finished.at(0).at(0).toInt(), 1);
    }

    void successEndsByItself()
    {
        // Skips when vsftpd cannot run here, and fails instead in CI.
        KP_REQUIRE_SERVER(VsftpdServer::unavailableReason());
        VsftpdServer server(VsftpdServer::Login::Anonymous);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // "upload" is a relative path; the server records it as "/upload/plan.html" from its
        // chroot root.
        WindowedRun run({"-s", m_files.filePath("plan.html"), "-command", "ftpu", "-host",
                         "127.0.0.1", "-rport", QString::number(server.port()), "-rpath",
                         "upload"});
        run.controller.start();
        // A successful run finishes with code 0 and no click. The bar then has a range of 1000,
        // unlike the indeterminate 0 seen while connecting.
        QTRY_COMPARE_WITH_TIMEOUT(run.finished.size(), 1, 30000);
        QCOMPARE(run.finished.at(0).at(0).toInt(), 0);
        QCOMPARE(run.window.windowTitle(), QStringLiteral("Uploading plan.html to 127.0.0.1"));
        QTRY_COMPARE(run.window.infoField()->text(), QStringLiteral("Done."));
        QCOMPARE(run.window.progressIndicator()->maximum(), 1000);
        // vsftpd may log the upload after the client saw it end.
        QTRY_COMPARE_WITH_TIMEOUT(server.uploads(), QStringList{"/upload/plan.html"}, 20000);
    }
};

// Widgets need a full application object, unlike the GUI-less unit tests.
QTEST_MAIN(tst_SkifferWindow)
#include "tst_skifferwindow.moc"

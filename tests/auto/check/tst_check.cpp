/*
 * Tests the KP_CHECK macro and KPResult by capturing what they log. recordMessage stores every Qt
 * message in s_logged. Each test installs it only around the code under test, then restores the
 * previous handler before comparing. init empties the list, so each test counts only its own
 * messages. The cases cover a passing check, a failing check's category, text and source location,
 * fallback statements that leave a loop, reading a failed KPResult, and a check inside a library
 * reporting under that library's category.
 */
#include "platform/kpcheck.h"
#include "platform/kpresult.h"
#include "scheduling/kpcalendar.h"

#include <QList>
#include <QTest>

namespace {

// One captured message; the category is turned from the context's Latin-1 name into a QString so
// tests can compare it as text.
struct Logged
{
    QtMsgType type;
    QString category;
    QString message;
};

// Shared by every test through recordMessage; only init clears it.
QList<Logged> s_logged;

// Does not pass the message on to the previous handler, so messages logged during a capture stay
// out of the test output.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    s_logged.append({type, QString::fromLatin1(context.category), message});
}

// __LINE__ + 3 lands on the KP_CHECK line inside halfOf, so adding or removing lines between here
// and there breaks the location test.
constexpr int halfOfCheckLine = __LINE__ + 3;
// Halves an even value; for an odd one the check fails, logs, and its fallback returns -1. For
// example, 8 gives 4 and 7 gives -1.
int halfOf(int value)
{
    KP_CHECK(value % 2 == 0, return -1);
    return value / 2;
}

} // namespace

class tst_Check : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { s_logged.clear(); }

    void passingCheckIsSilent()
    {
        // Capturing only around the call keeps the comparisons' own output out of s_logged.
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        const int half = halfOf(8);
        qInstallMessageHandler(previous);
        QCOMPARE(half, 4);
        QVERIFY(s_logged.isEmpty());
    }

    void failingCheckLogsWhereAndRunsTheFallback()
    {
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        const int half = halfOf(7);
        qInstallMessageHandler(previous);

        QCOMPARE(half, -1);
        QCOMPARE(s_logged.size(), 1);
        QCOMPARE(s_logged.first().type, QtWarningMsg);
        QCOMPARE(s_logged.first().category, QStringLiteral("keplan.ganttlayout"));
        const QString message = s_logged.first().message;
        QVERIFY2(message.startsWith(QStringLiteral("check failed: value % 2 == 0")),
                 qPrintable(message));
        // The message must name this file and the KP_CHECK line, not the line of the caller.
        QVERIFY2(message.contains(QStringLiteral("tst_check.cpp:%1").arg(halfOfCheckLine)),
                 qPrintable(message));
    }

    void fallbackMayLeaveTheCallersLoop()
    {
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        int kept = 0;
        // 1, 0, 2, 0, 3: both zeros fail and continue, so kept is 3 and two messages are logged.
        for (int value : {1, 0, 2, 0, 3}) {
            KP_CHECK(value != 0, continue);
            ++kept;
        }
        int seen = 0;
        // 1, 2, 0, 3: the zero fails and breaks, so seen is 2 and 3 is never reached; one more
        // message makes three.
        for (int value : {1, 2, 0, 3}) {
            KP_CHECK(value != 0, break);
            ++seen;
        }
        qInstallMessageHandler(previous);

        QCOMPARE(kept, 3);
        QCOMPARE(seen, 2);
        QCOMPARE(s_logged.size(), 3);
    }

    // Reading the value of a failed result is logged with the caller's place
    // and gives the default; a success reads silently.
    void resultValueOfAFailureIsLoggedAndDefault()
    {
        const KPResult<QByteArray> failed = KPFailure{QStringLiteral("no bytes")};
        const KPResult<QByteArray> good = QByteArray("abc");
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        // The value() call on the next line is the place the log must name.
        const int line = __LINE__ + 1;
        const QByteArray bytes = failed.value();
        const QByteArray goodBytes = good.value();
        qInstallMessageHandler(previous);

        QVERIFY(!failed.ok());
        QCOMPARE(failed.error(), QStringLiteral("no bytes"));
        QVERIFY(bytes.isEmpty());
        QCOMPARE(goodBytes, QByteArray("abc"));
        QVERIFY(good.error().isEmpty());
        QCOMPARE(s_logged.size(), 1);
        QCOMPARE(s_logged.first().category, QStringLiteral("keplan.platform"));
        const QString message = s_logged.first().message;
        QVERIFY2(message.contains(QStringLiteral("no bytes")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("tst_check.cpp:%1").arg(line)),
                 qPrintable(message));
    }

    // Success and failure are told apart by how the result was made, never
    // by whether a text is empty.
    void resultEmptyTextsKeepTheirMeaning()
    {
        const KPResult<QString> emptyValue = QString();
        QVERIFY(emptyValue.ok());
        // A failure with an empty text is still a failure.
        QVERIFY(!KPResult<QString>(KPFailure{}).ok());
        QVERIFY(!KPResult<void>::failure(QString()).ok());
        QVERIFY(KPResult<void>::success().ok());
    }

    // A library's own check goes to the category of its folder, whatever
    // the caller's.
    void libraryCheckLogsToItsFolder()
    {
        KPCalendar calendar(nullptr);
        const float scale = calendar.pixelsPerDay();
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        // Zero is refused by a check in kpcalendar.cpp, so the scale stays what it was before the
        // call.
        calendar.setPixelsPerDay(0.0f);
        qInstallMessageHandler(previous);

        QCOMPARE(calendar.pixelsPerDay(), scale);
        QCOMPARE(s_logged.size(), 1);
        QCOMPARE(s_logged.first().category, QStringLiteral("keplan.scheduling"));
        QVERIFY2(s_logged.first().message.contains(QStringLiteral("kpcalendar.cpp:")),
                 qPrintable(s_logged.first().message));
    }
};

QTEST_APPLESS_MAIN(tst_Check)
#include "tst_check.moc"

/*
 * Tests KPIcalTask::exportTaskToIcal, which writes one task's calendar into a private temporary
 * folder and hands a file URL to an opener callback. The first test checks where the file lands,
 * its content, the folder's permissions and that each export gets a fresh file. The second checks
 * that an opener returning false and a folder that cannot be written both come back as errors. In
 * the second case the opener is never called.
 */
#include "../exportshared/exportfixture.h"

#include "exchange/gui/icaltask.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace ExportFixture;

class tst_IcalTask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensTheWrittenCalendar();
    void failuresAreReturned();
};

void tst_IcalTask::opensTheWrittenCalendar()
{
    // The private temporary folder lies below TMPDIR.
    QTemporaryDir tmp;
    // Redirects the private folder into this test's own temporary directory so its location can be
    // checked.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const Rich rich = richProject();
    QList<QUrl> opened;
    const KPResult<void> result =
        KPIcalTask::exportTaskToIcal(*rich.build, {}, [&](const QUrl &url) {
            opened.append(url);
            return true;
        });
    QVERIFY2(result, qPrintable(result.error()));
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.first().isLocalFile());
    const QString path = opened.first().toLocalFile();
    // Either form is accepted because the temporary path may go through symbolic links.
    QVERIFY2(path.startsWith(QDir(tmp.path()).canonicalPath()) || path.startsWith(tmp.path()),
             qPrintable(path));
    QVERIFY(path.endsWith(u".ics"));
    const QByteArray ics = readFile(path);
    QCOMPARE(ics.count("BEGIN:VEVENT"), 1);
    QVERIFY(ics.contains("\r\nDTSTART;VALUE=DATE:20270304\r\nDTEND;VALUE=DATE:20270311\r\n"));
    // Private: only this user may read it.
    QCOMPARE(QFileInfo(QFileInfo(path).absolutePath()).permissions() & QFile::ReadOther,
             QFileDevice::Permissions());

    // Each export has a file of its own.
    QVERIFY(KPIcalTask::exportTaskToIcal(*rich.build, {}, [&](const QUrl &url) {
        opened.append(url);
        return true;
    }));
    QCOMPARE(opened.size(), 2);
    QVERIFY(opened.at(0) != opened.at(1));
    qunsetenv("TMPDIR");
}

void tst_IcalTask::failuresAreReturned()
{
    const Rich rich = richProject();
    QTemporaryDir dir;
    const KPResult<void> refused = KPIcalTask::exportTaskToIcal(
        *rich.design, {}, [](const QUrl &) { return false; }, dir.path());
    QVERIFY(!refused);
    // The opener's refusal is reported with the file's path.
    QVERIFY(refused.error().contains(u".ics"));

    bool called = false;
    const KPResult<void> unwritable = KPIcalTask::exportTaskToIcal(
        *rich.design, {},
        [&](const QUrl &) {
            called = true;
            return true;
        },
        QStringLiteral("/proc/no/such/folder"));
    QVERIFY(!unwritable);
    // The write fails before any URL exists, so the opener must not run.
    QVERIFY(!called);
}

QTEST_MAIN(tst_IcalTask)
#include "tst_icaltask.moc"

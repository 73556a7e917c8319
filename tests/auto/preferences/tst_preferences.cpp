/*
 * Checks the plist-backed preferences store end to end. Each test works in its own QTemporaryDir.
 * Values of every setter kind are written, the store is closed, and a fresh store on the same path
 * must return the same values from a file that grants no group or other permissions. Keys that are
 * absent or hold the wrong type read as zero, empty or null. Python's plistlib must see real bool,
 * array and date types in the file. A truncated file reads as empty and is copied aside before the
 * store first writes over it.
 */
#include "platform/plistvariant.h"
#include "platform/preferences.h"

#include "testskip.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class tst_Preferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first store lives only inside the inner block, so it is destroyed before the second
    // store opens the same path and must get every value from the file.
    void roundTripOfEveryKind()
    {
        QTemporaryDir dir;
        // The prefs subfolder does not exist in a fresh temporary directory, so synchronize can
        // only succeed if the store creates it.
        const QString path = dir.filePath(QStringLiteral("prefs/test.plist"));
        // Midnight UTC, so reading the date array back with the UTC zone cannot move it to a
        // neighbouring day whatever zone the machine uses.
        const QDateTime christmas(QDate(2004, 12, 25), QTime(0, 0), Qt::UTC);
        {
            Preferences prefs(path);
            prefs.setBool(QStringLiteral("auto save"), true);
            prefs.setInteger(QStringLiteral("no working days"), 3);
            prefs.setInteger(QStringLiteral("negative"), -7);
            prefs.setDouble(QStringLiteral("no working days color"), 0.2);
            prefs.setString(QStringLiteral("web path"), QStringLiteral("/srv/www é"));
            prefs.setColor(QStringLiteral("task color"), KPColor{1.0, 1.0, 0.0, 1.0});
            // The explicit length of 3 keeps the leading NUL byte and 0xff in the data instead of
            // stopping the literal at the first zero.
            prefs.setObject(QStringLiteral("data"), QByteArray("\x00\x01\xff", 3));
            prefs.setObject(
                QStringLiteral("styles"),
                QVariantList{QVariantMap{{QStringLiteral("id"), 31},
                                         {QStringLiteral("Name"), QStringLiteral("a")}}});
            prefs.setObject(QStringLiteral("dates"), QVariantList{christmas});
            // The later file checks depend on this call flushing the values to disk before the
            // store is destroyed.
            QVERIFY(prefs.synchronize());
        }
        const QFileDevice::Permissions groupAndOthers =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Masking with every group and other bit and comparing to empty requires a file readable
        // and writable by its owner alone.
        QCOMPARE(QFile::permissions(path) & groupAndOthers, QFileDevice::Permissions{});

        Preferences prefs(path);
        QVERIFY(prefs.boolForKey(QStringLiteral("auto save")));
        QCOMPARE(prefs.integerForKey(QStringLiteral("no working days")), 3);
        QCOMPARE(prefs.integerForKey(QStringLiteral("negative")), -7);
        QCOMPARE(prefs.doubleForKey(QStringLiteral("no working days color")), 0.2);
        QCOMPARE(prefs.stringForKey(QStringLiteral("web path")), QStringLiteral("/srv/www é"));
        // colorForKey returns a value that is tested for presence elsewhere, so it is dereferenced
        // here only after a colour was stored.
        QCOMPARE(*prefs.colorForKey(QStringLiteral("task color")), (KPColor{1.0, 1.0, 0.0, 1.0}));
        QCOMPARE(prefs.dataForKey(QStringLiteral("data")), QByteArray("\x00\x01\xff", 3));
        // value(0) gives an invalid variant on an empty list, so a lost array would show up as a
        // missing id rather than a crash.
        const QVariantMap style = prefs.arrayForKey(QStringLiteral("styles")).value(0).toMap();
        QCOMPARE(style.value(QStringLiteral("id")).toInt(), 31);
        const QList<CalendarDate> dates =
            prefs.dateArrayForKey(QStringLiteral("dates"), QTimeZone::utc());
        QCOMPARE(dates.size(), 1);
        QCOMPARE(dates.first().month(), 12);
        QCOMPARE(dates.first().day(), 25);
    }

    // The file does not exist yet, so every reader here must fall back to its default without any
    // file being read.
    void missingValuesReadAsDefaults()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.plist")));
        QVERIFY(!prefs.boolForKey(QStringLiteral("nothing")));
        QCOMPARE(prefs.integerForKey(QStringLiteral("nothing")), 0);
        QVERIFY(prefs.stringForKey(QStringLiteral("nothing")).isNull());
        QVERIFY(!prefs.colorForKey(QStringLiteral("nothing")));
        // A two-element list is too short to be a colour, so colorForKey must report nothing
        // rather than a partial colour.
        prefs.setObject(QStringLiteral("short colour"), QVariantList{1, 0});
        QVERIFY(!prefs.colorForKey(QStringLiteral("short colour")));
        prefs.setString(QStringLiteral("text"), QStringLiteral("abc"));
        // A string stored under the key reads as 0 through the integer reader and as an empty list
        // through the array reader.
        QCOMPARE(prefs.integerForKey(QStringLiteral("text")), 0);
        QVERIFY(prefs.arrayForKey(QStringLiteral("text")).isEmpty());
    }

    void independentReaderSeesTypes()
    {
        // The check compares the bytes on disk against an outside plist parser, so without python3
        // the test is skipped rather than failed.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            KP_SKIP_WITHOUT_TOOL("python3 is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.plist"));
        {
            Preferences prefs(path);
            // No synchronize call in this block: the file must be written when the store is
            // destroyed at the closing brace.
            prefs.setBool(QStringLiteral("monday first"), false);
            prefs.setInteger(QStringLiteral("default links Style"), 0);
            prefs.setObject(QStringLiteral("active days"), QVariantList{0, 1, 1, 1, 1, 1, 0});
            prefs.setObject(QStringLiteral("when"),
                            QDateTime(QDate(2004, 7, 4), QTime(12, 0), Qt::UTC));
        }
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import plistlib,sys\n"
                                     "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                                     "print(type(d['monday first']).__name__, d['active days'],"
                                     " d['when'].isoformat())"),
                      path});
        // 30000 ms covers a slow interpreter start; a hang or crash fails here before the output
        // is read.
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.exitCode(), 0);
        // "bool" shows that false is stored as a plist boolean and not as an integer. The date
        // prints without an offset, so the match holds only if noon UTC was stored.
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                 QStringLiteral("bool [0, 1, 1, 1, 1, 1, 0] 2004-07-04T12:00:00"));
    }

    void damagedFileReadsEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.plist"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The XML opens a dict and a key but never gives its value or closes the tags, so parsing
        // must fail.
        file.write("<?xml version=\"1.0\"?><plist><dict><key>a</key>");
        file.close();
        {
            Preferences prefs(path);
            // The unreadable file must load as an empty store rather than keep part of the dict.
            QVERIFY(!prefs.contains(QStringLiteral("a")));
            // Setting a value makes the store write at the end of the block, which is when the
            // damaged file has to be moved aside.
            prefs.setBool(QStringLiteral("b"), true);
        }
        // The damaged file is kept aside before the store writes over it.
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("p.plist.unreadable-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The kept copy ends with the original last bytes, so it was set aside unchanged and not
        // rewritten.
        QVERIFY(kept.readAll().endsWith("<key>a</key>"));
        QVERIFY(Preferences(path).boolForKey(QStringLiteral("b")));
        // fromPlistData must return an empty result for bytes that are not a plist at all.
        QVERIFY(!PlistVariant::fromPlistData(QByteArray("garbage")));
    }
};

// Uses a GUI-less application object, since the store needs no windows.
QTEST_GUILESS_MAIN(tst_Preferences)
#include "tst_preferences.moc"

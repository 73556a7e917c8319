/*
 * Checks CalendarDate's date arithmetic, field accessors, zone conversion and pattern-based
 * formatting and parsing against fixed expected values. Each data-driven test pairs a _data slot
 * that builds rows with a slot that fetches one row at a time. initTestCase runs before every
 * other slot and sets a US English default locale, so month and day names, AM/PM and numeric order
 * come out as the expected strings spell them.
 */
#include "platform/calendardate.h"

#include <QLocale>
#include <QTest>

class tst_CalendarDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each row gives year, month, day, hour, minute and second out of their usual ranges;
    // fromParts must carry the overflow into the larger fields. For example, day 121 of January
    // 2007 passes 31 January days and 28 February days, leaving 62, then 31 March days and 30
    // April days, which lands on 1 May.
    void normalisation_data()
    {
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("day 0 is last of previous month")
            << QList<int>{2008, 3, 0, 0, 0, 0} << "2008-02-29T00:00:00";
        QTest::newRow("day 0 of January")
            << QList<int>{2007, 1, 0, 0, 0, 0} << "2006-12-31T00:00:00";
        QTest::newRow("month 13") << QList<int>{2007, 13, 5, 0, 0, 0} << "2008-01-05T00:00:00";
        QTest::newRow("month 0") << QList<int>{2007, 0, 5, 0, 0, 0} << "2006-12-05T00:00:00";
        QTest::newRow("day 32") << QList<int>{2007, 1, 32, 0, 0, 0} << "2007-02-01T00:00:00";
        QTest::newRow("second 60") << QList<int>{2007, 12, 31, 23, 59, 60} << "2008-01-01T00:00:00";
        QTest::newRow("negative minutes")
            << QList<int>{2007, 1, 1, 0, -1, 0} << "2006-12-31T23:59:00";
        QTest::newRow("120 days 23:59:59 later")
            << QList<int>{2007, 1, 121, 23, 59, 59} << "2007-05-01T23:59:59";
    }
    void normalisation()
    {
        QFETCH(QList<int>, parts);
        QFETCH(QString, expected);
        const QTimeZone zone("Europe/Paris");
        // The list is indexed 0 to 5 in the fromParts argument order, so every row must hold all
        // six values.
        const CalendarDate d = CalendarDate::fromParts(parts[0], parts[1], parts[2], parts[3],
                                                       parts[4], parts[5], zone);
        QVERIFY(d.isValid());
        QCOMPARE(d.toIsoString(), expected);
    }

    // Spans the 2007 spring-forward change in New York. addDays keeps the wall-clock time rather
    // than adding 86400 seconds. The 10th to the 11th is a full day, but the 11th to the 12th is
    // 82800 seconds. daysTo counts whole 86400-second days, so it returns 0 for that pair.
    void addDaysKeepsWallClock()
    {
        const QTimeZone ny("America/New_York");
        // 2007-03-11: clocks jump from 02:00 to 03:00.
        const CalendarDate before = CalendarDate::fromParts(2007, 3, 10, 0, 0, 0, ny);
        const CalendarDate after = before.addDays(1);
        QCOMPARE(after.toIsoString(), QStringLiteral("2007-03-11T00:00:00"));
        QCOMPARE(before.secsTo(after), qint64(86400));
        const CalendarDate monday = after.addDays(1);
        QCOMPARE(after.secsTo(monday), qint64(82800)); // a 23-hour day
        QCOMPARE(after.daysTo(monday), qint64(0));     // truncated
        // Stepping back two days must rebuild the same instant, so addDays is expected to be
        // reversible across the change.
        QCOMPARE(monday.addDays(-2), before);
        // A wall time inside the gap moves forward.
        const CalendarDate gap = CalendarDate::fromParts(2007, 3, 10, 2, 30, 0, ny).addDays(1);
        QCOMPARE(gap.toIsoString(), QStringLiteral("2007-03-11T03:30:00"));
        // A zone whose midnight does not exist on the day of the change.
        const QTimeZone sp("America/Sao_Paulo");
        // In this zone, midnight on 4 November 2018 does not exist. The tests expect a valid date
        // on the 4th at 01:00 rather than an invalid one.
        const CalendarDate s = CalendarDate::fromParts(2018, 11, 3, 0, 0, 0, sp).addDays(1);
        QVERIFY(s.isValid());
        QCOMPARE(s.day(), 4);
        QCOMPARE(s.hour(), 1);
    }

    // dayOfWeek numbers Tuesday as 2, so Monday is 1. 25 December 2007 is day 334 + 25 = 359 of
    // the year. 1 March 1900 comes out as 4 (Thursday), because 1900 is not a leap year.
    void fields()
    {
        const CalendarDate d = CalendarDate::fromParts(2007, 12, 25, 13, 5, 9, QTimeZone::utc());
        QCOMPARE(d.dayOfWeek(), 2); // Tuesday
        QCOMPARE(d.dayOfYear(), 359);
        QCOMPARE(d.hour(), 13);
        // A reference interval counts seconds from 2001-01-01T00:00:00 in UTC. Here -31622460 is
        // 366 days of the leap year 2000 plus 60 seconds, which gives 23:59 on the last day of
        // 1999.
        QCOMPARE(CalendarDate::fromReferenceInterval(0, QTimeZone::utc()).toIsoString(),
                 QStringLiteral("2001-01-01T00:00:00"));
        // Whole seconds before 2001 stay whole; fractions round down.
        QCOMPARE(CalendarDate::fromReferenceInterval(-31622460.0, QTimeZone::utc()).toIsoString(),
                 QStringLiteral("1999-12-31T23:59:00"));
        QCOMPARE(CalendarDate::fromReferenceInterval(-0.5, QTimeZone::utc()).toIsoString(),
                 QStringLiteral("2000-12-31T23:59:59"));
        // inTimeZone keeps the instant and changes the wall clock: 13:05:09 UTC reads as 22:05:09
        // in Tokyo.
        QCOMPARE(d.inTimeZone(QTimeZone("Asia/Tokyo")).toIsoString(),
                 QStringLiteral("2007-12-25T22:05:09"));
        QCOMPARE(CalendarDate::fromParts(1900, 3, 1, 0, 0, 0, QTimeZone::utc()).dayOfWeek(), 4);
    }

    // Every row encodes 29 February 2008, so formatAndParse can check month and day whatever
    // directives the pattern uses. %j gives day 31 + 29 = 060, and %% stands for a literal percent
    // sign.
    void formatAndParse_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("iso") << "%Y-%m-%d %H:%M:%S"
                             << "2008-02-29 07:04:03";
        QTest::newRow("names") << "%A %e %B %Y"
                               << "Friday 29 February 2008";
        QTest::newRow("short names") << "%a %d %b %y"
                                     << "Fri 29 Feb 08";
        QTest::newRow("day of year") << "%Y/%j"
                                     << "2008/060";
        QTest::newRow("am pm") << "%I:%M %p %m/%d/%Y"
                               << "07:04 AM 02/29/2008";
        QTest::newRow("percent") << "%d%%%m"
                                 << "29%02";
    }
    void formatAndParse()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        const auto parsed = CalendarDate::parse(text, pattern, QTimeZone::utc());
        QVERIFY(parsed);
        // Formatting the parsed value with the same pattern must give back the exact input,
        // including zero padding and name spelling.
        QCOMPARE(parsed->format(pattern), text);
        QCOMPARE(parsed->month(), 2);
        QCOMPARE(parsed->day(), 29);
    }

    // Each row must make parse return an empty result. The rows cover an impossible date, an
    // out-of-range month, unconsumed trailing text, a field with no digits, empty input and a
    // month name the locale lacks.
    void parseRejects_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("29 Feb of a common year") << "%d/%m/%Y"
                                                 << "29/02/2007";
        QTest::newRow("month 13") << "%m/%d"
                                  << "13/01";
        QTest::newRow("trailing text") << "%m/%d"
                                       << "12/25x";
        QTest::newRow("missing field") << "%m/%d"
                                       << "12/";
        QTest::newRow("empty") << "%Y"
                               << "";
        QTest::newRow("unknown name") << "%B"
                                      << "Brumaire";
    }
    void parseRejects()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QVERIFY(!CalendarDate::parse(text, pattern, QTimeZone::utc()));
    }

    // Without a %Y field, parse must still accept 29 February, so the year it fills in has to
    // allow that day. This call also relies on the default zone argument.
    void parseWithoutYearTakesLeapYear()
    {
        const auto d = CalendarDate::parse(QStringLiteral("02/29"), QStringLiteral("%m/%d"));
        QVERIFY(d);
        QCOMPARE(d->day(), 29);
    }
};

// The guiless main is enough here because these tests create no widgets.
QTEST_GUILESS_MAIN(tst_CalendarDate)
#include "tst_calendardate.moc"

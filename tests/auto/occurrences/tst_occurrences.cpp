// The begin dates of a repeated new task, its duration rule, and the order
// of the alerts.

#include "model/kpoccurrences.h"

#include <QTest>

namespace {

// Every date in these tests is in Paris time, so spans such as January to May 2024 cross a
// daylight-saving change.
const QTimeZone kParis("Europe/Paris");

// Minutes and seconds are always zero and the hour defaults to midnight, so day(2024, 12, 31, 23)
// is 23:00 on the last day of 2024.
CalendarDate day(int year, int month, int d, int hour = 0)
{
    return CalendarDate::fromParts(year, month, d, hour, 0, 0, kParis);
}

// Keeps only year, month and day, so the list comparison ignores time and offset; the hour is
// checked on its own.
QStringList isoDays(const QList<CalendarDate> &dates)
{
    QStringList out;
    for (const CalendarDate &date : dates)
        out.append(date.format(QStringLiteral("%Y-%m-%d")));
    return out;
}

} // namespace

class TestOccurrences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beginDates_data();
    void beginDates();
    void tenYearsWeekly();
    void durationRule_data();
    void durationRule();
    void alertsSortedStably();
};

// The repeat column is cast to KPRepeat. The rows use 0 for no repetition, 1 for weekly and 2 for
// monthly, and a count of 0 with a repetition means up to the project end.
void TestOccurrences::beginDates_data()
{
    QTest::addColumn<CalendarDate>("first");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("count");
    QTest::addColumn<CalendarDate>("projectEnd");
    QTest::addColumn<QStringList>("expected");

    const CalendarDate end2024 = day(2024, 12, 31, 23);
    QTest::newRow("no repetition, count 0 is one")
        << day(2024, 3, 4) << 0 << 0 << end2024 << QStringList{"2024-03-04"};
    QTest::newRow("no repetition ignores the count")
        << day(2024, 3, 4) << 0 << 5 << end2024 << QStringList{"2024-03-04"};
    // From Monday 2 December, 30 December still begins before 23:00 on the 31st, so it is in; 6
    // January would be past the end.
    QTest::newRow("weekly count 0 runs to the project end")
        << day(2024, 12, 2) << 1 << 0 << end2024
        << QStringList{"2024-12-02", "2024-12-09", "2024-12-16", "2024-12-23", "2024-12-30"};
    QTest::newRow("weekly count 2")
        << day(2024, 12, 2) << 1 << 2 << end2024 << QStringList{"2024-12-02", "2024-12-09"};
    // The begin must be strictly before the end: a begin on the end is out.
    QTest::newRow("weekly stops at the end instant")
        << day(2024, 6, 3) << 1 << 0 << day(2024, 6, 17) << QStringList{"2024-06-03", "2024-06-10"};
    // Each date keeps the day of the first one. February clamps to the 29th of the leap year, yet
    // March goes back to the 31st instead of stepping on from the 29th.
    QTest::newRow("monthly from the 31st clamps, no drift")
        << day(2024, 1, 31) << 2 << 5 << end2024
        << QStringList{"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31"};
    QTest::newRow("monthly from the 31st, common year")
        << day(2023, 1, 31) << 2 << 3 << end2024
        << QStringList{"2023-01-31", "2023-02-28", "2023-03-31"};
    QTest::newRow("monthly across the year")
        << day(2024, 11, 30) << 2 << 3 << day(2025, 6, 1)
        << QStringList{"2024-11-30", "2024-12-30", "2025-01-30"};
    // A first begin already past the end gives an empty list, not the first date alone.
    QTest::newRow("first after the end gives none")
        << day(2025, 1, 6) << 1 << 0 << end2024 << QStringList{};
}

void TestOccurrences::beginDates()
{
    QFETCH(CalendarDate, first);
    QFETCH(int, repeat);
    QFETCH(int, count);
    QFETCH(CalendarDate, projectEnd);
    QFETCH(QStringList, expected);
    const QList<CalendarDate> dates =
        KPOccurrences::beginDates(first, KPRepeat(repeat), count, projectEnd);
    QCOMPARE(isoDays(dates), expected);
    // The time of day is kept (a begin at 00:00 stays there, across DST).
    for (const CalendarDate &date : dates)
        QCOMPARE(date.hour(), first.hour());
}

// Monday 31 December 2029 is 3647 days, exactly 521 weeks, after Monday 6 January 2020 and begins
// before 23:00, so 522 dates come back; each step must also be exactly seven calendar days.
void TestOccurrences::tenYearsWeekly()
{
    // Count 0 means 999: a ten-year project stops them first (about 520).
    const QList<CalendarDate> dates =
        KPOccurrences::beginDates(day(2020, 1, 6), KPRepeat::Weekly, 0, day(2029, 12, 31, 23));
    QCOMPARE(dates.size(), 522);
    for (qsizetype i = 1; i < dates.size(); ++i)
        QCOMPARE(dates.at(i - 1).addDays(7), dates.at(i));
}

// Durations are in days. Without repetition 1 to 36501 pass, a weekly repeat allows at most 5 and
// a monthly one at most 15.
void TestOccurrences::durationRule_data()
{
    QTest::addColumn<qint64>("days");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("zero") << qint64(0) << 0 << false;
    QTest::newRow("negative") << qint64(-3) << 0 << false;
    QTest::newRow("one") << qint64(1) << 0 << true;
    QTest::newRow("longest") << qint64(36501) << 0 << true;
    QTest::newRow("past longest") << qint64(36502) << 0 << false;
    QTest::newRow("weekly 5") << qint64(5) << 1 << true;
    QTest::newRow("weekly 6") << qint64(6) << 1 << false;
    QTest::newRow("monthly 15") << qint64(15) << 2 << true;
    QTest::newRow("monthly 16") << qint64(16) << 2 << false;
}

void TestOccurrences::durationRule()
{
    QFETCH(qint64, days);
    QFETCH(int, repeat);
    QFETCH(bool, accepted);
    QCOMPARE(KPOccurrences::durationAccepted(days, KPRepeat(repeat)), accepted);
}

void TestOccurrences::alertsSortedStably()
{
    auto alert = [](const QString &name, const CalendarDate &start) {
        KPAlertPtr a = KPAlert::create(start);
        a->setAlertName(name);
        return a;
    };
    // tie1 and tie2 share a start and are given in that order, so the expected result only holds
    // if the sort keeps equal starts in input order.
    QList<KPAlertPtr> alerts{alert("late", day(2024, 5, 2, 9)), alert("tie1", day(2024, 5, 1, 9)),
                             alert("early", day(2024, 4, 30, 9)),
                             alert("tie2", day(2024, 5, 1, 9))};
    KPOccurrences::sortAlerts(alerts);
    QStringList names;
    for (const KPAlertPtr &a : alerts)
        names.append(a->alertName());
    QCOMPARE(names, (QStringList{"early", "tie1", "tie2", "late"}));
}

QTEST_GUILESS_MAIN(TestOccurrences)
#include "tst_occurrences.moc"

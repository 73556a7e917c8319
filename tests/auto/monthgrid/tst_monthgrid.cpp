/*
 * Checks the KPMonthGrid calendar helpers under both Gregorian and Historic rules. monthGrid must
 * place the 1st at the right slot and list the month's days, including the historic September 1752
 * gap. dayOfWeek must agree with QDate, clampDay must pull a day into its month, and addMonths
 * must wrap across years.
 */
#include "platform/kpmonthgrid.h"

#include <QDate>
#include <QTest>

#include <algorithm>

using namespace KPMonthGrid;

namespace {

// startOffset is the slot of the 1st, counted from the first column of the chosen week start.
struct GridRow
{
    int year;
    int month;
    WeekStart start;
    Rules rules;
    int startOffset;
    // The shown days, in slot order from the 1st.
    QList<int> shown;
};

// Stops at the first -1 slot or at slotCount, so grid() also counts every filled slot to catch
// days placed after a gap.
QList<int> shownDays(const Grid &grid)
{
    QList<int> days;
    for (int slot = grid.startOffset; slot < slotCount && grid.days[size_t(slot)] != -1; ++slot)
        days << grid.days[size_t(slot)];
    return days;
}

// Both ends inclusive.
QList<int> range(int from, int to)
{
    QList<int> days;
    for (int d = from; d <= to; ++d)
        days << d;
    return days;
}

} // namespace

Q_DECLARE_METATYPE(GridRow)

class tst_MonthGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void grid_data()
    {
        QTest::addColumn<GridRow>("row");
        const auto S = WeekStart::Sunday;
        const auto M = WeekStart::Monday;
        const auto G = Rules::Gregorian;
        const auto H = Rules::Historic;
        // 1 Feb 2000 was a Tuesday; 1 Feb 1900 a Thursday.
        QTest::newRow("Feb 2000 matrix") << GridRow{2000, 2, S, G, 2, range(1, 29)};
        QTest::newRow("Feb 2000 control") << GridRow{2000, 2, S, H, 2, range(1, 29)};
        QTest::newRow("Feb 1900 matrix") << GridRow{1900, 2, S, G, 4, range(1, 28)};
        QTest::newRow("Feb 1900 control") << GridRow{1900, 2, S, H, 4, range(1, 28)};
        // 1700: not leap in the Gregorian count, leap in the historic one;
        // 1 Feb 1700 was a Monday (Gregorian) and a Thursday (Julian).
        QTest::newRow("Feb 1700 matrix") << GridRow{1700, 2, S, G, 1, range(1, 28)};
        QTest::newRow("Feb 1700 control") << GridRow{1700, 2, S, H, 4, range(1, 29)};
        // 1 September 1752 was a Tuesday, the 14th the Thursday after the 2nd.
        QTest::newRow("Sep 1752 control")
            << GridRow{1752, 9, S, H, 2, QList<int>{1, 2} + range(14, 30)};
        // Gregorian rules keep all 30 days; offset 5 is Friday with Sunday first.
        QTest::newRow("Sep 1752 matrix") << GridRow{1752, 9, S, G, 5, range(1, 30)};
        // 1 June 2025 is a Sunday: last column of row 0 with Monday first.
        QTest::newRow("Sunday 1st, Monday first") << GridRow{2025, 6, M, G, 6, range(1, 30)};
        QTest::newRow("Sunday 1st, Monday first control")
            << GridRow{2025, 6, M, H, 6, range(1, 30)};
        QTest::newRow("Sunday 1st, Sunday first") << GridRow{2025, 6, S, G, 0, range(1, 30)};
        // A 31-day month starting on Saturday needs the sixth row.
        QTest::newRow("six rows") << GridRow{2025, 3, S, G, 6, range(1, 31)};
    }
    void grid()
    {
        QFETCH(GridRow, row);
        const Grid grid = monthGrid(row.year, row.month, row.start, row.rules);
        QCOMPARE(grid.startOffset, row.startOffset);
        QCOMPARE(shownDays(grid), row.shown);
        // Nothing outside the month's run of slots.
        const int filled =
            int(std::count_if(grid.days.begin(), grid.days.end(), [](int d) { return d != -1; }));
        // Any filled slot outside the shown run would make this count larger.
        QCOMPARE(filled, row.shown.size());
    }

    // The Gregorian weekday agrees with Qt's over four centuries, and the
    // historic one from the switch on.
    void weekdaysAgreeWithQDate()
    {
        // Steps of 37 days drift through every weekday and month. QDate numbers Monday 1 to Sunday
        // 7, so % 7 maps Sunday to 0 and minus 1 maps Monday to 0. Historic rules are only checked
        // from 14 September 1752.
        for (QDate d(1600, 1, 1); d.year() < 2100; d = d.addDays(37)) {
            const int expected = d.dayOfWeek() % 7;
            QCOMPARE(dayOfWeek(d.year(), d.month(), d.day(), Rules::Gregorian), expected);
            if (d >= QDate(1752, 9, 14))
                QCOMPARE(dayOfWeek(d.year(), d.month(), d.day(), Rules::Historic), expected);
            QCOMPARE(dayOfWeek(d.year(), d.month(), d.day(), Rules::Gregorian, WeekStart::Monday),
                     d.dayOfWeek() - 1);
        }
    }

    void clamp_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("expected");
        QTest::newRow("31st into April") << 2025 << 4 << 31 << 30;
        QTest::newRow("31st into Feb leap") << 2024 << 2 << 31 << 29;
        QTest::newRow("29th into Feb 1900") << 1900 << 2 << 29 << 28;
        QTest::newRow("29th into Feb 1700 (historic leap)") << 1700 << 2 << 29 << 29;
        QTest::newRow("missing September 1752 days") << 1752 << 9 << 5 << 14;
        QTest::newRow("kept") << 2025 << 5 << 31 << 31;
    }
    void clamp()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, expected);
        // Days past the month's end become its last day, and a day inside the dropped run of
        // September 1752 becomes the 14th.
        QCOMPARE(clampDay(year, month, day, Rules::Historic), expected);
    }

    void monthsWrapYears_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("toYear");
        QTest::addColumn<int>("toMonth");
        QTest::newRow("December to January") << 2025 << 12 << 1 << 2026 << 1;
        QTest::newRow("January to December") << 2025 << 1 << -1 << 2024 << 12;
        QTest::newRow("a year on") << 2025 << 3 << 12 << 2026 << 3;
        QTest::newRow("a year back") << 2025 << 3 << -12 << 2024 << 3;
        QTest::newRow("within the year") << 2025 << 6 << 1 << 2025 << 7;
    }
    void monthsWrapYears()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, delta);
        QFETCH(int, toYear);
        QFETCH(int, toMonth);
        // December plus 1 becomes January of the next year, and March minus 12 becomes March of
        // the year before.
        QCOMPARE(addMonths({year, month}, delta), (YearMonth{toYear, toMonth}));
    }
};

// No application object is created; the tests use only plain calendar functions.
QTEST_APPLESS_MAIN(tst_MonthGrid)
#include "tst_monthgrid.moc"

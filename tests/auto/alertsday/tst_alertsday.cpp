/*
 * Tests the layout helpers of the daily alerts view. Overlapping alerts are sorted into columns,
 * the shown hour range is clamped, and hour labels and alert blocks are placed on a 440-point-high
 * area. Alerts are also filtered to one date, and click points are mapped back to blocks. The
 * helpers at the top build alerts from "HH:MM-HH:MM" text on one fixed UTC day. describe()
 * flattens block rectangles into one string, so a whole layout is checked with a single QCOMPARE.
 * KPAlertsDay::blocks() takes the Columns computed by columns() for the same list, so each test
 * derives both from one list.
 */
#include "ganttlayout/kpalertsday.h"

#include <QTest>

namespace {

// All times are in UTC, so no zone offset or summer-time change can move an hour. Seconds are
// always 0, and minutes default to 0.
CalendarDate at(int day, int hour, int minute = 0)
{
    return CalendarDate::fromParts(2007, 3, day, hour, minute, 0, QTimeZone::utc());
}

// "HH:MM-HH:MM" on 20 March 2007; an end "+HH:MM" is on the next day.
KPAlertPtr alert(const QString &span, const QString &name = QStringLiteral("A"))
{
    auto a = std::make_shared<KPAlert>();
    a->setAlertName(name);
    const QString from = span.section(u'-', 0, 0);
    QString to = span.section(u'-', 1, 1);
    // A leading '+' on the end moves it to the following day. For example, "17:00-+02:00" starts
    // at 17:00 on day 20 and ends at 02:00 on day 21.
    const int endDay = to.startsWith(u'+') ? 21 : 20;
    to.remove(u'+');
    // section(':', 1) takes everything after the first colon, so "9:00" gives hour 9 and minute 0.
    // A missing or unparsable part reads as 0 through toInt().
    a->setStartHour(at(20, from.section(u':', 0, 0).toInt(), from.section(u':', 1).toInt()));
    a->setEndHour(at(endDay, to.section(u':', 0, 0).toInt(), to.section(u':', 1).toInt()));
    return a;
}

KPAlertList alerts(const QStringList &spans)
{
    KPAlertList list;
    for (const QString &span : spans)
        list.append(alert(span));
    return list;
}

// Each block becomes "x,y,width,height", and blocks are joined by single spaces. An empty list
// gives an empty string, which is what the "not drawn" row expects.
QString describe(const QList<KPAlertsDay::Block> &blocks)
{
    QStringList out;
    for (const KPAlertsDay::Block &b : blocks)
        out.append(QStringLiteral("%1,%2,%3,%4")
                       .arg(b.rect.x())
                       .arg(b.rect.y())
                       .arg(b.rect.width())
                       .arg(b.rect.height()));
    return out.join(u' ');
}

} // namespace

class tst_AlertsDay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columns_data();
    void columns();
    void hourSpan_data();
    void hourSpan();
    void labels_data();
    void labels();
    void blocks_data();
    void blocks();
    void dayChoice();
    void clicks();
};

void tst_AlertsDay::columns_data()
{
    QTest::addColumn<QStringList>("spans");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<int>("level");
    // In every row, level is the highest column index used: 1 here because the second alert moves
    // to column 1, and 0 when there are no alerts.
    QTest::newRow("overlapping") << QStringList{"10:00-12:00", "11:00-13:00"} << QList<int>{0, 1}
                                 << 1;
    // An end equal to the next start is not an overlap, so both alerts stay in column 0.
    QTest::newRow("touching share a column")
        << QStringList{"10:00-11:00", "11:00-12:00"} << QList<int>{0, 0} << 0;
    // The third alert overlaps the first (9-12) but only touches the second (10-11), so it reuses
    // the second's column 1.
    QTest::newRow("two passes, then only touching")
        << QStringList{"9:00-12:00", "10:00-11:00", "11:00-13:00"} << QList<int>{0, 1, 1} << 1;
    QTest::newRow("three deep") << QStringList{"9:00-12:00", "10:00-12:00", "11:00-12:00"}
                                << QList<int>{0, 1, 2} << 2;
    QTest::newRow("none") << QStringList{} << QList<int>{} << 0;
}

void tst_AlertsDay::columns()
{
    QFETCH(QStringList, spans);
    QFETCH(QList<int>, positions);
    QFETCH(int, level);
    const KPAlertsDay::Columns c = KPAlertsDay::columns(alerts(spans));
    QCOMPARE(c.positions, positions);
    QCOMPARE(c.level, level);
}

void tst_AlertsDay::hourSpan_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("shownStart");
    QTest::addColumn<int>("shownEnd");
    // A start and end outside 0..24, or a start not below the end, fall back to the whole day
    // 0..24. An end of 0 is shown as 24.
    QTest::newRow("defaults") << 9 << 19 << 9 << 19;
    QTest::newRow("both 00: whole day") << 0 << 0 << 0 << 24;
    QTest::newRow("start not below end") << 15 << 10 << 0 << 24;
    QTest::newRow("equal") << 10 << 10 << 0 << 24;
    QTest::newRow("out of range") << -3 << 40 << 0 << 24;
    QTest::newRow("end 0 is 24") << 20 << 0 << 20 << 24;
}

void tst_AlertsDay::hourSpan()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, shownStart);
    QFETCH(int, shownEnd);
    const auto span = KPAlertsDay::HourSpan::fromHours(start, end);
    QCOMPARE(span.start, shownStart);
    QCOMPARE(span.end, shownEnd);
    // Every row, including the fallbacks, must leave at least one hour to show.
    QVERIFY(span.count() > 0);
}

void tst_AlertsDay::labels_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("hourType");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<double>("secondTop");
    // The labels sit 2 points below their hour lines. With 9..19 in 440 points, hours are 40
    // points apart, so the second label is at 22 + 40 = 62. For the whole day, hours are 400 / 24
    // points apart, so the second label is at about 38.7.
    QTest::newRow("24 h") << 9 << 19 << 1 << QStringList{"9 h",  "10 h", "11 h", "12 h", "13 h",
                                                         "14 h", "15 h", "16 h", "17 h", "18 h"}
                          << 62.0;
    QTest::newRow("12 h") << 9 << 19 << 0 << QStringList{"9 AM", "10 AM", "11 AM", "12 AM", "1 PM",
                                                         "2 PM", "3 PM",  "4 PM",  "5 PM",  "6 PM"}
                          << 62.0;
    QTest::newRow("whole day, 12 h")
        << 0 << 0 << 2
        << QStringList{"0 AM", "1 AM", "2 AM",  "3 AM",  "4 AM",  "5 AM", "6 AM",  "7 AM",
                       "8 AM", "9 AM", "10 AM", "11 AM", "12 AM", "1 PM", "2 PM",  "3 PM",
                       "4 PM", "5 PM", "6 PM",  "7 PM",  "8 PM",  "9 PM", "10 PM", "11 PM"}
        << 22 + 400.0 / 24;
}

void tst_AlertsDay::labels()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, hourType);
    QFETCH(QStringList, texts);
    QFETCH(double, secondTop);
    const auto labels =
        KPAlertsDay::hourLabels(KPAlertsDay::HourSpan::fromHours(start, end), hourType, 440);
    QStringList got;
    for (const auto &label : labels)
        got.append(label.text);
    QCOMPARE(got, texts);
    // The first label is always 30 by 16 points at y 22, which is 2 points below the hour area's
    // top at 20.
    QCOMPARE(labels[0].rect, QRectF(0, 22, 30, 16));
    QCOMPARE(labels[1].rect.y(), secondTop);
}

void tst_AlertsDay::blocks_data()
{
    QTest::addColumn<QStringList>("spans");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("rects");
    // S 9, E 19, H 440: 40 points an hour, the hour area from 20 to 420.
    QTest::newRow("two columns in 436")
        << QStringList{"10:00-12:00", "11:00-13:00"} << 436.0 << "33,60,200,80 236,100,200,80";
    // 18:00 starts at 20 + 9 * 40 = 380. The end, 21:00, is past 19, so the block stops at 420 and
    // is 40 high.
    QTest::newRow("end past E stops at the bottom line")
        << QStringList{"18:00-21:00"} << 436.0 << "33,380,400,40";
    // 19:30 keeps its half hour: 1.5 * 40 = 60, so the block reaches 440.
    QTest::newRow("end within hour E keeps its minutes")
        << QStringList{"18:00-19:30"} << 436.0 << "33,380,400,60";
    QTest::newRow("before S starts at S") << QStringList{"8:30-10:00"} << 436.0 << "33,20,400,40";
    QTest::newRow("whole hours decide: 8:00-9:30 not drawn")
        << QStringList{"8:00-9:30"} << 436.0 << "";
    // The 02:00 end on the next day is treated as 19, so the block runs from 340 to 420 and is 80
    // high.
    QTest::newRow("end on the next day counts as E")
        << QStringList{"17:00-+02:00"} << 436.0 << "33,340,400,80";
    // The start of 12:00 gives y 140. The end is earlier than the start, and the height stays 0.
    QTest::newRow("end before start: no negative height")
        << QStringList{"12:00-10:00"} << 436.0 << "33,140,400,0";
}

void tst_AlertsDay::blocks()
{
    QFETCH(QStringList, spans);
    QFETCH(double, width);
    QFETCH(QString, rects);
    const KPAlertList list = alerts(spans);
    // Every row uses 9..19 and height 440, the values the numbers in blocks_data are worked out
    // from.
    const auto span = KPAlertsDay::HourSpan::fromHours(9, 19);
    QCOMPARE(describe(KPAlertsDay::blocks(list, KPAlertsDay::columns(list), span, width, 440)),
             rects);
}

void tst_AlertsDay::dayChoice()
{
    // The list holds two alerts on the test day, one alert moved wholly to the next day, and one
    // with no dates set. All four are selected first, so the test can check that alertsOnDate
    // clears every selection.
    KPAlertList all = alerts({"10:00-11:00", "12:00-13:00"});
    auto other = alert(QStringLiteral("10:00-11:00"));
    other->setStartHour(at(21, 10));
    other->setEndHour(at(21, 11));
    auto broken = std::make_shared<KPAlert>(); // from a file, without dates
    all.append(other);
    all.append(broken);
    for (const KPAlertPtr &a : all)
        a->setSelected(true);

    // The moment passed is 8:00, before either kept alert starts, yet both are kept. The next-day
    // alert and the undated one are dropped.
    const KPAlertList kept = KPAlertsDay::alertsOnDate(all, at(20, 8));
    QCOMPARE(kept, (KPAlertList{all[0], all[1]}));
    // Dropped alerts are deselected as well as kept ones.
    for (const KPAlertPtr &a : all)
        QVERIFY(!a->isSelected());
    QCOMPARE(KPAlertsDay::countLine(0), QStringLiteral("No daily events"));
    QCOMPARE(KPAlertsDay::countLine(2), QStringLiteral("2 Daily events"));
}

void tst_AlertsDay::clicks()
{
    // In width 436, blocks start at x 33. One column gets 400 points; two columns get 200 each,
    // with the second starting at 236, so x 233 to 236 belongs to neither. The first block covers
    // y 60..140 and the second y 100..180.
    const KPAlertList list = alerts({"10:00-12:00", "11:00-13:00"});
    const auto blocks = KPAlertsDay::blocks(list, KPAlertsDay::columns(list),
                                            KPAlertsDay::HourSpan::fromHours(9, 19), 436, 440);
    QCOMPARE(KPAlertsDay::blockAt(blocks, {40, 70}), 0);
    QCOMPARE(KPAlertsDay::blockAt(blocks, {240, 150}), 1);
    // 234.5 lies between the first block's right edge at 233 and the second's left edge at 236.
    QCOMPARE(KPAlertsDay::blockAt(blocks, {234.5, 110}), -1); // between the columns
    QCOMPARE(KPAlertsDay::blockAt({}, {40, 70}), -1);
}

// The test runs without a display, because only geometry and text are checked.
QTEST_GUILESS_MAIN(tst_AlertsDay)
#include "tst_alertsday.moc"

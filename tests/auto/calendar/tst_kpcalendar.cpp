/*
 * Tests the working-day calendar against a preferences store kept in a temporary directory, with
 * init giving every test function a new store file and a new calendar so no preference written by
 * one test reaches the next. Each test writes the active-day mask, the closed-day selector or the
 * closed-day lists, then asks the calendar for working-day arithmetic, ruler bounds, scale, or
 * date-to-position mapping, and compares the answer with dates traced by hand. The tests show that
 * the mask is read only at creation or on reloadActiveDays, while the closed lists and the
 * selector are read at every question. A seeded random test checks the calendar's counting against
 * the plain day walks of daywalk.h, using a lambda that reads the same mask and list.
 */
#include "daywalk.h"

#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Default zone of day(); all the ruler strings below are wall-clock times in this zone.
const QTimeZone kParis("Europe/Paris");

// Builds a date at the given wall-clock time, midnight in Paris by default, so the data rows can
// state dates briefly.
CalendarDate day(int y, int m, int d, int h = 0, int min = 0, int s = 0,
                 const QTimeZone &zone = kParis)
{
    return CalendarDate::fromParts(y, m, d, h, min, s, zone);
}

// Closed entries are stored in 2000, a leap year, so 29 February is a valid entry; the tests show
// that only month and day are matched (USA Christmas matches 1999 and 2006). Noon keeps the day of
// month unchanged if it is read in a zone a few hours away.
QList<CalendarDate> closedList(const QList<QPair<int, int>> &monthDays)
{
    QList<CalendarDate> dates;
    for (const auto &md : monthDays)
        dates.append(CalendarDate::fromParts(2000, md.first, md.second, 12, 0, 0));
    return dates;
}

// Sunday is index 0; any character other than '1' gives 0, so "0111110" is Monday to Friday. A
// string of another length gives a list of that length, which maskReadOnReload uses to test the
// fallback.
QVariantList mask(const QString &sundayFirst)
{
    QVariantList list;
    for (QChar c : sundayFirst)
        list.append(c == u'1' ? 1 : 0);
    return list;
}

// Writes the mask back as text in the same Sunday-first order for the failure message of the
// random test.
QString maskText(const std::array<bool, 7> &active)
{
    QString text;
    for (bool a : active)
        text += a ? u'1' : u'0';
    return text;
}

} // namespace

// Owns one store and one calendar at a time; freshCalendar replaces both before each test
// function.
class tst_KPCalendar : public QObject
{
    Q_OBJECT

private:
    // QTemporaryDir removes its directory when destroyed, so the numbered store files do not
    // outlive the run.
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs;
    // Declared after m_prefs so it is destroyed first: the calendar holds a raw pointer to the
    // store.
    std::unique_ptr<KPCalendar> m_cal;
    // Gives each fresh store a new file name, so a new store never opens the file the previous
    // test wrote.
    int m_prefsCount = 0;

    // A fresh store with the USA list {25 December, 4 July} in force.
    void freshCalendar(const CalendarDate &now = day(2007, 6, 13, 15, 30))
    {
        // The old calendar goes first because it points at the store that the next assignment
        // destroys.
        m_cal.reset();
        m_prefs = std::make_unique<Preferences>(
            m_dir.filePath(QStringLiteral("prefs%1.plist").arg(m_prefsCount++)));
        // The four lists answer to "no working days" selector values 0 (USA), 1 (FR), 2 (GR) and 3
        // (the user's own list); the selector itself is left unset here.
        m_prefs->setDateArray(QStringLiteral("USA no working days list"),
                              closedList({{12, 25}, {7, 4}}));
        m_prefs->setDateArray(QStringLiteral("FR no working days list"), closedList({{7, 14}}));
        m_prefs->setDateArray(QStringLiteral("GR no working days list"), closedList({{3, 25}}));
        m_prefs->setDateArray(QStringLiteral("no working days list"),
                              closedList({{2, 29}, {8, 15}}));
        // Built after the lists are written; `now` sets the ruler range and the date origin tested
        // in creation.
        m_cal = std::make_unique<KPCalendar>(m_prefs.get(), now);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // QtTest calls init before every test function, so each one starts from the defaults.
    void init() { freshCalendar(); }

    void creation()
    {
        // Created on 13 June 2007 at 15:30: yesterday 00:00 to 120 days later 23:59:59.
        QCOMPARE(m_cal->rulerViewBeginDate().toIsoString(), QStringLiteral("2007-06-12T00:00:00"));
        // The end day is 120 days after the begin day: 18 days left in June after the 12th, plus
        // 31, 31, 30 and 10.
        QCOMPARE(m_cal->rulerViewEndDate().toIsoString(), QStringLiteral("2007-10-10T23:59:59"));
        QCOMPARE(m_cal->pixelsPerDay(), 35.0f);
        QCOMPARE(m_cal->dateOrigin(), day(2007, 6, 13, 15, 30));
        // An absent "monday first" reads as false.
        QVERIFY(!m_cal->mondayFirst());
        // The absent mask becomes Monday to Friday and is written back at once.
        QCOMPARE(m_prefs->arrayForKey(QStringLiteral("active days")),
                 (QVariantList{false, true, true, true, true, true, false}));
        // With Sunday as 0, only indices 1 to 5 are active.
        for (int d = 0; d < 7; ++d)
            QCOMPARE(m_cal->isActifDay(d), d >= 1 && d <= 5);

        // The first of the month is a valid "yesterday" too.
        freshCalendar(day(2008, 3, 1, 9, 0));
        // The day before 1 March 2008 is the leap day, so the begin date comes from real date
        // arithmetic, not from day number minus one.
        QCOMPARE(m_cal->rulerViewBeginDate().toIsoString(), QStringLiteral("2008-02-29T00:00:00"));
    }

    // The stored mask and flag are read by the constructor; a second calendar is built on the same
    // store because m_cal was created before they were written.
    void creationReadsStoredMaskAndMondayFirst()
    {
        m_prefs->setObject(QStringLiteral("active days"), mask(QStringLiteral("1000001")));
        m_prefs->setBool(QStringLiteral("monday first"), true);
        KPCalendar cal(m_prefs.get(), day(2007, 6, 13));
        QVERIFY(cal.mondayFirst());
        QVERIFY(cal.isActifDay(0));
        QVERIFY(cal.isActifDay(6));
        QVERIFY(!cal.isActifDay(3));
    }

    // The selector picks a list (0 USA, 1 FR, 2 GR, 3 own), and every other value, negative ones
    // too, falls back to USA. Month and day are read in the date's own zone: 25 December 01:00 in
    // Tokyo is 24 December 17:00 in Paris, yet it is closed.
    void closedDayList_data()
    {
        QTest::addColumn<qint64>("selector");
        QTest::addColumn<CalendarDate>("date");
        QTest::addColumn<bool>("closed");
        QTest::newRow("USA by default: Christmas") << qint64(0) << day(2006, 12, 25) << true;
        QTest::newRow("USA: any year, any time") << qint64(0) << day(1999, 12, 25, 23, 59) << true;
        QTest::newRow("USA: the day before") << qint64(0) << day(2006, 12, 24) << false;
        QTest::newRow("USA: 14 July open") << qint64(0) << day(2006, 7, 14) << false;
        QTest::newRow("FR list: 14 July") << qint64(1) << day(2006, 7, 14) << true;
        QTest::newRow("FR list: Christmas open") << qint64(1) << day(2006, 12, 25) << false;
        QTest::newRow("GR list") << qint64(2) << day(2006, 3, 25) << true;
        QTest::newRow("own list") << qint64(3) << day(2006, 8, 15) << true;
        // The own list's 29 February matches 2008; in 2005 neither 28 February nor 1 March takes
        // its place.
        QTest::newRow("own list: 29 Feb 2008") << qint64(3) << day(2008, 2, 29) << true;
        QTest::newRow("own list: 28 Feb 2005") << qint64(3) << day(2005, 2, 28) << false;
        QTest::newRow("own list: 1 Mar 2005") << qint64(3) << day(2005, 3, 1) << false;
        QTest::newRow("any other value: USA") << qint64(7) << day(2006, 12, 25) << true;
        QTest::newRow("negative value: USA") << qint64(-1) << day(2006, 7, 4) << true;
        // Month and day are read in the date's own zone.
        QTest::newRow("own zone: Christmas in Tokyo")
            << qint64(0) << day(2006, 12, 25, 1, 0, 0, QTimeZone("Asia/Tokyo")) << true;
    }
    // The selector is written after the calendar exists, and the answer follows it at once.
    void closedDayList()
    {
        QFETCH(qint64, selector);
        QFETCH(CalendarDate, date);
        QFETCH(bool, closed);
        m_prefs->setInteger(QStringLiteral("no working days"), selector);
        QCOMPARE(m_cal->isClosedDay(date), closed);
    }

    void closedDaysReadAtEveryQuestion()
    {
        const CalendarDate christmasEve = day(2007, 12, 24); // a Monday
        QVERIFY(m_cal->isWorkingDay(christmasEve));
        m_prefs->setDateArray(QStringLiteral("USA no working days list"), closedList({{12, 24}}));
        QVERIFY(!m_cal->isWorkingDay(christmasEve));
        // The USA list now holds only 24 December, so 25 December is open: from Friday 21,
        // Saturday and Sunday are inactive and 24 is closed, which leaves Tuesday 25.
        QCOMPARE(m_cal->endDateWithBeginDate(day(2007, 12, 21), 1), day(2007, 12, 25));
        m_prefs->setInteger(QStringLiteral("no working days"), 1);
        // Selector 1 uses the FR list (14 July only), so Monday 24 is the first working day.
        QCOMPARE(m_cal->endDateWithBeginDate(day(2007, 12, 21), 1), day(2007, 12, 24));
    }

    void maskReadOnReload()
    {
        m_prefs->setObject(QStringLiteral("active days"), mask(QStringLiteral("0111111")));
        // The store has changed but the calendar still uses the mask it read at creation.
        QVERIFY(!m_cal->isActifDay(6)); // not before reloadActiveDays
        m_cal->reloadActiveDays();
        QVERIFY(m_cal->isActifDay(6));
        // Any non-zero number means working.
        m_prefs->setObject(QStringLiteral("active days"), QVariantList{0, 2, 0, 0, 0, 0, true});
        m_cal->reloadActiveDays();
        QVERIFY(m_cal->isActifDay(1));
        QVERIFY(!m_cal->isActifDay(2));
        QVERIFY(m_cal->isActifDay(6));
        // Saving writes booleans, not the numbers that were read.
        m_cal->saveActiveDaysPreferences();
        QCOMPARE(m_prefs->arrayForKey(QStringLiteral("active days")),
                 (QVariantList{false, true, false, false, false, false, true}));
        // A value that is not seven numbers reads as Monday to Friday.
        m_prefs->setObject(QStringLiteral("active days"), QVariantList{1, 1});
        m_cal->reloadActiveDays();
        QVERIFY(m_cal->isActifDay(1) && !m_cal->isActifDay(0) && !m_cal->isActifDay(6));
    }

    // As in walkEndDate, the duration counts working days after begin, and a non-working begin
    // costs one extra step: Saturday + 0 walks Sunday (no) then Monday (yes). Durations of zero or
    // less on a working day, and -1 on a non-working day, leave no steps, so begin comes back
    // unchanged.
    void endDate_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<qint64>("selector");
        QTest::addColumn<CalendarDate>("begin");
        QTest::addColumn<int>("duration");
        QTest::addColumn<CalendarDate>("expected");
        const QString week = QStringLiteral("0111110");
        // 2007-06-11 is a Monday.
        QTest::newRow("Monday + 4 = Friday")
            << week << qint64(0) << day(2007, 6, 11) << 4 << day(2007, 6, 15);
        QTest::newRow("Monday + 5 = next Monday")
            << week << qint64(0) << day(2007, 6, 11) << 5 << day(2007, 6, 18);
        QTest::newRow("Monday + 0 = Monday")
            << week << qint64(0) << day(2007, 6, 11) << 0 << day(2007, 6, 11);
        QTest::newRow("Saturday + 0 = Monday")
            << week << qint64(0) << day(2007, 6, 16) << 0 << day(2007, 6, 18);
        QTest::newRow("Saturday + 1 = Tuesday")
            << week << qint64(0) << day(2007, 6, 16) << 1 << day(2007, 6, 19);
        QTest::newRow("time of day kept")
            << week << qint64(0) << day(2007, 6, 15, 23, 59) << 1 << day(2007, 6, 18, 23, 59);
        QTest::newRow("negative on a working day")
            << week << qint64(0) << day(2007, 6, 11) << -3 << day(2007, 6, 11);
        QTest::newRow("-1 on a Saturday stays")
            << week << qint64(0) << day(2007, 6, 16) << -1 << day(2007, 6, 16);
        // 25 December: Tuesday 2007, Saturday 2010, Monday 2006.
        QTest::newRow("Christmas 2007 + 0")
            << week << qint64(0) << day(2007, 12, 25) << 0 << day(2007, 12, 26);
        QTest::newRow("Christmas 2006 + 2")
            << week << qint64(0) << day(2006, 12, 25) << 2 << day(2006, 12, 28);
        QTest::newRow("Christmas Eve 2007 + 1 skips it")
            << week << qint64(0) << day(2007, 12, 24) << 1 << day(2007, 12, 26);
        // A Christmas on Saturday is not moved to a weekday: from Friday 24, + 1 skips 25 and 26
        // and lands on Monday 27.
        QTest::newRow("Christmas 2010 on a Saturday")
            << week << qint64(0) << day(2010, 12, 24) << 1 << day(2010, 12, 27);
        QTest::newRow("FR list ignores Christmas")
            << week << qint64(1) << day(2007, 12, 24) << 1 << day(2007, 12, 25);
        // Thursday 28 + 1: the closed 29 February 2008, then the weekend, gives Monday 3 March.
        QTest::newRow("29 Feb closed in 2008 (a Friday)")
            << week << qint64(3) << day(2008, 2, 28) << 1 << day(2008, 3, 3);
        QTest::newRow("no 29 Feb in 2005")
            << week << qint64(3) << day(2005, 2, 28) << 1 << day(2005, 3, 1);
        // Only Sunday and Saturday work; Monday is not working, so two steps: Saturday 16, then
        // Sunday 17.
        QTest::newRow("weekend-only week")
            << QStringLiteral("1000001") << qint64(0) << day(2007, 6, 11) << 1 << day(2007, 6, 17);
        // The stored all-zero mask becomes Monday to Friday; from Monday 11, six steps give 12,
        // 13, 14, 15, 18 and 19.
        QTest::newRow("stored week without a working day reads Monday to Friday")
            << QStringLiteral("0000000") << qint64(1) << day(2007, 6, 11) << 6 << day(2007, 6, 19);
        // 2007 begins on a Monday and has 261 weekdays; less Christmas and 4 July that is 259,
        // counting 1 January, so the 259th working day after it is Tuesday 1 January 2008.
        QTest::newRow("a year of working days")
            << week << qint64(0) << day(2007, 1, 1) << 259 << day(2008, 1, 1);
    }
    void endDate()
    {
        QFETCH(QString, active);
        QFETCH(qint64, selector);
        QFETCH(CalendarDate, begin);
        QFETCH(int, duration);
        QFETCH(CalendarDate, expected);
        m_prefs->setObject(QStringLiteral("active days"), mask(active));
        m_prefs->setInteger(QStringLiteral("no working days"), selector);
        // Needed because the mask is read only here or at creation.
        m_cal->reloadActiveDays();
        QCOMPARE(m_cal->endDateWithBeginDate(begin, duration).toIsoString(),
                 expected.toIsoString());
    }

    // The direct setter takes the all-false mask as it is, unlike the stored path, which reads it
    // as Monday to Friday.
    void maskWithoutWorkingDayNeverHangs()
    {
        // Set directly (not through the preference): every weekday works,
        // closed days stay closed.
        m_prefs->setInteger(QStringLiteral("no working days"), 1);
        m_cal->setActiveDays({false, false, false, false, false, false, false});
        // Every weekday works, so six steps from Monday 11 June end on Sunday 17.
        QCOMPARE(m_cal->endDateWithBeginDate(day(2007, 6, 11), 6).toIsoString(),
                 day(2007, 6, 17).toIsoString());
        // From Friday 13 July, the closed 14 July (FR list) is skipped and Sunday 15 counts.
        QCOMPARE(m_cal->endDateWithBeginDate(day(2007, 7, 13), 1).toIsoString(),
                 day(2007, 7, 15).toIsoString());
    }

    // The mirror of walkEndDate, stepping back: Saturday - 0 takes one step to Friday, and
    // Saturday - 4 needs five steps, 15 down to 11. A negative duration leaves the end date
    // unchanged.
    void beginDate_data()
    {
        QTest::addColumn<CalendarDate>("end");
        QTest::addColumn<int>("duration");
        QTest::addColumn<CalendarDate>("expected");
        QTest::newRow("Friday - 4 = Monday")
            << day(2007, 6, 15, 23, 59) << 4 << day(2007, 6, 11, 23, 59);
        QTest::newRow("Saturday - 4 = Monday") << day(2007, 6, 16) << 4 << day(2007, 6, 11);
        QTest::newRow("Saturday - 0 = Friday") << day(2007, 6, 16) << 0 << day(2007, 6, 15);
        QTest::newRow("Monday - 1 = Friday") << day(2007, 6, 18) << 1 << day(2007, 6, 15);
        // From Wednesday 26, the closed 25 is skipped and Monday 24 is the one step.
        QTest::newRow("over Christmas") << day(2007, 12, 26) << 1 << day(2007, 12, 24);
        QTest::newRow("negative stays") << day(2007, 6, 16) << -2 << day(2007, 6, 16);
    }
    void beginDate()
    {
        QFETCH(CalendarDate, end);
        QFETCH(int, duration);
        QFETCH(CalendarDate, expected);
        QCOMPARE(m_cal->beginDateWithEndDate(end, duration).toIsoString(), expected.toIsoString());
    }

    // Counts the days begin, begin + 1 day, ... while before end, as walkWorkingDaysBetween does,
    // so the time of day decides the last day: Friday 00:00 is not before Friday 00:00 (4), while
    // Friday 00:00 is before Friday 23:59 (5).
    void workingDaysBetween_data()
    {
        QTest::addColumn<CalendarDate>("begin");
        QTest::addColumn<CalendarDate>("end");
        QTest::addColumn<int>("expected");
        QTest::newRow("Monday to Friday 00:00") << day(2007, 6, 11) << day(2007, 6, 15) << 4;
        QTest::newRow("Monday to Friday 23:59")
            << day(2007, 6, 11) << day(2007, 6, 15, 23, 59) << 5;
        QTest::newRow("end before begin") << day(2007, 6, 15) << day(2007, 6, 11) << 0;
        QTest::newRow("same instant") << day(2007, 6, 11) << day(2007, 6, 11) << 0;
        // Starting at 23:59 moves every step to 23:59, and Friday 23:59 is not before Friday
        // 12:00, so Friday drops out.
        QTest::newRow("later time of day on the end day")
            << day(2007, 6, 11, 23, 59) << day(2007, 6, 15, 12, 0) << 4;
        QTest::newRow("over a weekend") << day(2007, 6, 15) << day(2007, 6, 19) << 2;
        QTest::newRow("over Christmas 2007")
            << day(2007, 12, 24) << day(2007, 12, 31) << 4; // 24, 26, 27, 28
        // Saturday and Sunday count nothing; Monday 00:00 is before Monday 01:00, so Monday
        // counts.
        QTest::newRow("a non-working begin day") << day(2007, 6, 16) << day(2007, 6, 18, 1) << 1;
        // 14 June 23:30 UTC is 15 June 01:30 in Paris (UTC+2 in summer), so Friday 00:00 Paris is
        // before it.
        QTest::newRow("end in another zone")
            << day(2007, 6, 11) << CalendarDate::fromParts(2007, 6, 14, 23, 30, 0, QTimeZone::utc())
            << 5; // 15 June 01:30 in Paris
        QTest::newRow("year 2007") << day(2007, 1, 1) << day(2008, 1, 1) << 259;
    }
    void workingDaysBetween()
    {
        QFETCH(CalendarDate, begin);
        QFETCH(CalendarDate, end);
        QFETCH(int, expected);
        QCOMPARE(m_cal->workingDaysNumberBetween(begin, end), expected);
    }

    // 1900 is a century year not divisible by 400, so February has 28 days; 2000 is divisible by
    // 400 and has 29.
    void nbDaysInMonth_data()
    {
        QTest::addColumn<CalendarDate>("date");
        QTest::addColumn<int>("days");
        QTest::newRow("February 1900") << day(1900, 2, 10) << 28;
        QTest::newRow("February 2000") << day(2000, 2, 1) << 29;
        QTest::newRow("February 2004") << day(2004, 2, 29) << 29;
        QTest::newRow("February 2007") << day(2007, 2, 1) << 28;
        QTest::newRow("November") << day(2007, 11, 30) << 30;
        QTest::newRow("December") << day(2007, 12, 31) << 31;
        QTest::newRow("August") << day(2007, 8, 1) << 31;
    }
    void nbDaysInMonth()
    {
        QFETCH(CalendarDate, date);
        QFETCH(int, days);
        QCOMPARE(KPCalendar::nbDaysInMonth(date), days);
    }

    // x is the time since the ruler begin in days, times 35, and below zero it is clamped to 0: 13
    // June 12:00 is 1.5 days in, so 52.5. Nothing is clamped past the ruler end: 12 June 2008 is
    // 366 days in because of the leap day.
    void pixelMapping_data()
    {
        QTest::addColumn<CalendarDate>("date");
        QTest::addColumn<float>("x");
        // The ruler begins on 12 June 2007 at 00:00 (Paris), 35 points a day.
        QTest::newRow("the origin") << day(2007, 6, 12) << 0.0f;
        QTest::newRow("before the begin") << day(2007, 6, 1) << 0.0f;
        QTest::newRow("one second before") << day(2007, 6, 11, 23, 59, 59) << 0.0f;
        QTest::newRow("one day") << day(2007, 6, 13) << 35.0f;
        QTest::newRow("half a day") << day(2007, 6, 13, 12) << 52.5f;
        QTest::newRow("past the end") << day(2008, 6, 12) << 35.0f * 366.0f;
    }
    void pixelMapping()
    {
        QFETCH(CalendarDate, date);
        QFETCH(float, x);
        QCOMPARE(m_cal->positionForDate(date), x);
    }

    // The inverse of positionForDate; negative values and NaN give the ruler begin. One point is
    // 86400 / 35 seconds, so 1.0 gives 2468 seconds once truncated: 41 minutes 8 seconds.
    void dateForPosition_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0f << QStringLiteral("2007-06-12T00:00:00");
        QTest::newRow("negative") << -100.0f << QStringLiteral("2007-06-12T00:00:00");
        QTest::newRow("NaN") << std::nanf("") << QStringLiteral("2007-06-12T00:00:00");
        QTest::newRow("one day") << 35.0f << QStringLiteral("2007-06-13T00:00:00");
        // 1 point = 2468.571... seconds: truncated.
        QTest::newRow("truncated") << 1.0f << QStringLiteral("2007-06-12T00:41:08");
    }
    void dateForPosition()
    {
        QFETCH(float, x);
        QFETCH(QString, expected);
        QCOMPARE(m_cal->dateForPosition(x).toIsoString(), expected);
    }

    // 1 July is 19 days after 12 June (18 days left in June, plus one).
    void monthPositions()
    {
        // June 2007 begins before the ruler (clamped to 0); July begins 19 days in.
        QCOMPARE(m_cal->positionForBeginningOfMonth(day(2007, 6, 20)), 0.0f);
        QCOMPARE(m_cal->positionForBeginningOfMonth(day(2007, 7, 31, 18)), 19.0f * 35.0f);
        const CalendarDate december = CalendarDate::fromParts(2007, 12, 5, 0, 0, 0);
        const CalendarDate nextJanuary = CalendarDate::fromParts(2008, 1, 1, 0, 0, 0);
        // The end of December falls on the position of 1 January.
        QCOMPARE(m_cal->positionForEndOfMonth(december), m_cal->positionForDate(nextJanuary));
    }

    void rangeAndScale()
    {
        QSignalSpy resized(m_cal.get(), &KPCalendar::frameResized);
        // A begin at 1 March 15:00 becomes the day before at 00:00, and an end at 31 March 08:00
        // becomes the day after at 23:59:59.
        m_cal->setBeginDate(day(2008, 3, 1, 15));
        QCOMPARE(m_cal->rulerViewBeginDate().toIsoString(), QStringLiteral("2008-02-29T00:00:00"));
        m_cal->setEndDate(day(2008, 3, 31, 8));
        QCOMPARE(m_cal->rulerViewEndDate().toIsoString(), QStringLiteral("2008-04-01T23:59:59"));
        // One resize signal is seen across both range changes.
        QCOMPARE(resized.count(), 1);
        // 32 whole days (29 Feb 00:00 .. 1 Apr 23:59:59), so 33 x 35 points.
        QCOMPARE(m_cal->frameWidth(), 33.0f * 35.0f);

        // A wide window fills: 32 days in 3200 points make 100 points a day.
        m_cal->setVisibleWidth(3200.0f);
        // A scale that would not fill the visible width is raised to 3200 / 32 = 100.
        m_cal->setPixelsPerDay(10.0f);
        QCOMPARE(m_cal->pixelsPerDay(), 100.0f);
        // 200 points a day already fill the width, so it is kept.
        m_cal->changeScale(200.0f);
        QCOMPARE(m_cal->pixelsPerDay(), 200.0f);
        QCOMPARE(m_cal->frameWidth(), 33.0f * 200.0f);

        // A zero or negative scale is refused: it would divide by zero.
        m_cal->setPixelsPerDay(0.0f);
        m_cal->setPixelsPerDay(-5.0f);
        QCOMPARE(m_cal->pixelsPerDay(), 200.0f);

        // An empty range does not divide by zero either.
        m_cal->setEndDate(day(2008, 2, 20));
        m_cal->setPixelsPerDay(10.0f);
        QCOMPARE(m_cal->pixelsPerDay(), 10.0f);
        QCOMPARE(m_cal->frameWidth(), 0.0f);
    }

    // A hang shows as the test run's timeout.
    void neverHangs()
    {
        // Every day of the year closed (the user's own list): the list is
        // ignored, otherwise no working day would ever come.
        QList<CalendarDate> all;
        // Every date of 2008 at noon, 366 entries, so every month and day pair is in the list.
        for (CalendarDate d = CalendarDate::fromParts(2008, 1, 1, 12, 0, 0); d.year() == 2008;
             d = d.addDays(1))
            all.append(d);
        m_prefs->setDateArray(QStringLiteral("no working days list"), all);
        m_prefs->setInteger(QStringLiteral("no working days"), 3);
        // With the whole list ignored, plain Monday to Friday: Monday 11 + 4 is Friday 15.
        QCOMPARE(m_cal->endDateWithBeginDate(day(2007, 6, 11), 4), day(2007, 6, 15));
        // Everything but 29 February closed: only leap days on a working weekday work.
        all.removeAt(59);
        m_prefs->setDateArray(QStringLiteral("no working days list"), all);
        // 29 Feb 2008 is a Friday; the next on a weekday is 2012 (Wednesday).
        QCOMPARE(m_cal->endDateWithBeginDate(day(2007, 6, 11), 1), day(2012, 2, 29));
        QCOMPARE(m_cal->workingDaysNumberBetween(day(2000, 1, 1), day(2100, 1, 1)), 18);

        // Durations from outside are bounded.
        m_prefs->setInteger(QStringLiteral("no working days"), 0);
        // INT_MAX is cut to kMaxDuration, so both calls reach the same date, some 135 to 150 years
        // after 2007.
        const CalendarDate far = m_cal->endDateWithBeginDate(day(2007, 6, 11), INT_MAX);
        QCOMPARE(far, m_cal->endDateWithBeginDate(day(2007, 6, 11), KPCalendar::kMaxDuration));
        QVERIFY(far.year() > 2140 && far.year() < 2160);
        // Backwards the same bound ends between 1851 and 1869.
        const CalendarDate early = m_cal->beginDateWithEndDate(day(2007, 6, 11), INT_MAX);
        QVERIFY(early.year() > 1850 && early.year() < 1870);
    }

    // The fast counting must give exactly what the day-by-day walk gives.
    void agreesWithTheDayWalk()
    {
        // A fixed seed replays the same cases on every run, so a failure message points to a case
        // that can be run again.
        QRandomGenerator rng(20071225);
        const QList<QTimeZone> zones{kParis, QTimeZone::utc(), QTimeZone("America/New_York"),
                                     QTimeZone("Asia/Kolkata"), QTimeZone("Australia/Sydney")};
        // Sanitizer builds run fewer cases, 800 instead of 3000, to keep the run time down.
        const bool sanitized = qEnvironmentVariableIsSet("KP_SANITIZER_BUILD");
        const int cases = sanitized ? 800 : 3000;
        for (int c = 0; c < cases; ++c) {
            // A mask with at least one working day, a closed list of 0-12
            // entries, 29 February often among them.
            QVariantList maskList;
            std::array<bool, 7> active{};
            // Drawn again until at least one day works; with none, walkEndDate would never lower k
            // and would loop forever. Each day works with a chance of 65 in 100.
            do {
                maskList.clear();
                for (int i = 0; i < 7; ++i) {
                    active[i] = rng.bounded(100) < 65;
                    maskList.append(active[i] ? 1 : 0);
                }
            } while (active == std::array<bool, 7>{});
            QList<CalendarDate> closed;
            // Zero to twelve entries. About one in five is 29 February; the others give a day
            // number from 1 to 365 in January 2001, and both the calendar and the reference read
            // it back through month() and day().
            const int entries = int(rng.bounded(13));
            for (int i = 0; i < entries; ++i) {
                if (rng.bounded(5) == 0)
                    closed.append(CalendarDate::fromParts(2004, 2, 29, 10, 0, 0));
                else
                    closed.append(
                        CalendarDate::fromParts(2001, 1, 1 + int(rng.bounded(365)), 10, 0, 0));
            }
            m_prefs->setObject(QStringLiteral("active days"), maskList);
            // Selector 3 makes the calendar use the own list just written.
            m_prefs->setInteger(QStringLiteral("no working days"), 3);
            m_prefs->setDateArray(QStringLiteral("no working days list"), closed);
            // Required for the new mask; the list is read at each question anyway.
            m_cal->reloadActiveDays();

            // The reference reads the list once per case, then walks.
            QList<QPair<int, int>> monthDays;
            for (const CalendarDate &d : closed)
                monthDays.append({d.month(), d.day()});
            // Works for a date whose weekday is active and whose month and day match no entry, the
            // same rule the calendar is tested for.
            auto isWorking = [&](const CalendarDate &d) {
                if (!active[d.dayOfWeek()])
                    return false;
                for (const auto &md : monthDays) {
                    if (md.first == d.month() && md.second == d.day())
                        return false;
                }
                return true;
            };

            // Times of day away from the daylight-saving changes.
            static const int hours[] = {0, 0, 0, 12, 23, 9, 17};
            // The end is in UTC one time in four, otherwise in the begin's zone, so begin and end
            // can differ in zone.
            const QTimeZone &zone = zones.at(int(rng.bounded(zones.size())));
            const CalendarDate begin = CalendarDate::fromParts(
                1990 + int(rng.bounded(40)), 1 + int(rng.bounded(12)), 1 + int(rng.bounded(31)),
                hours[rng.bounded(7)], rng.bounded(2) ? 0 : 59, 0, zone);
            // Mostly -5 to 54 days, one time in ten -100 to 2899; negative spans test the empty
            // count.
            const int span =
                rng.bounded(10) == 0 ? int(rng.bounded(3000)) - 100 : int(rng.bounded(60)) - 5;
            const CalendarDate end = CalendarDate::fromParts(
                begin.year(), begin.month(), begin.day() + span, hours[rng.bounded(7)],
                rng.bounded(2) ? 0 : 59, 0, rng.bounded(4) == 0 ? QTimeZone::utc() : zone);
            // Mostly -3 to 36, one time in ten -5 to 694, so negative and zero durations are
            // covered too.
            const int duration =
                rng.bounded(10) == 0 ? int(rng.bounded(700)) - 5 : int(rng.bounded(40)) - 3;

            const QByteArray where = QStringLiteral("case %1: %2 .. %3, duration %4, mask %5")
                                         .arg(c)
                                         .arg(begin.toIsoString(), end.toIsoString())
                                         .arg(duration)
                                         .arg(maskText(active))
                                         .toUtf8();
            QVERIFY2(m_cal->workingDaysNumberBetween(begin, end) ==
                         walkWorkingDaysBetween(begin, end, isWorking),
                     where.constData());
            QVERIFY2(m_cal->endDateWithBeginDate(begin, duration) ==
                         walkEndDate(begin, duration, isWorking),
                     where.constData());
            QVERIFY2(m_cal->beginDateWithEndDate(end, duration) ==
                         walkBeginDate(end, duration, isWorking),
                     where.constData());
            // Every 50th case also checks ten single days, starting from begin, against the
            // reference.
            if (c % 50 == 0) {
                // The spot checks of single days ask the preferences directly.
                for (int i = 0; i < 10; ++i) {
                    const CalendarDate d = begin.addDays(i);
                    QCOMPARE(m_cal->isWorkingDay(d), isWorking(d));
                }
            }
        }
    }

    void sharedInstance()
    {
        // No calendar is shared before setShared is called.
        QCOMPARE(KPCalendar::shared(), nullptr);
        {
            KPCalendar cal(m_prefs.get(), day(2007, 6, 13));
            // Shares a calendar that lives only in this block.
            KPCalendar::setShared(&cal);
            QCOMPARE(KPCalendar::shared(), &cal);
        }
        // A destroyed calendar is not left behind as the shared one.
        QCOMPARE(KPCalendar::shared(), nullptr);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_KPCalendar)
#include "tst_kpcalendar.moc"

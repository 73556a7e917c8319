/*
 * Qt Test cases for the Gantt ruler view. Each case runs against a fresh fixture calendar and
 * preferences built in init, with a 56-point-high ruler whose today is 20 March 2007 at 15:00.
 * Most cases read the ruler's scene, the list of text, line, fill and stroke-rectangle items that
 * scene() returns for a rectangle. They check those items' texts, colours and positions against
 * the calendar's positionForDate. Other cases switch view modes, watch signals with QSignalSpy or
 * send mouse events. The helpers textsAt and textNamed search a scene, and wholeScene asks for one
 * wide enough to hold every item.
 */
#include "ganttfixture.h"

#include "eventqueue.h"
#include "gantt/kpchartstyle.h"
#include "gantt/kprulerview.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// Wraps the fixture's day builder so cases can write date(2007, 3, 20), with the hour defaulting
// to midnight.
CalendarDate date(int y, int m, int d, int h = 0)
{
    return GanttFixture::day(y, m, d, h);
}

// Ruler height used by every case. The bands are fractions of it: day numbers fill y 0 to 14
// (kHeight / 4), a 10-point strip follows, and the week band starts at 24.
constexpr int kHeight = 56;

// Texts of the scene whose rectangle lies in a band starting at y.
QList<KPRulerItem> textsAt(const KPRulerScene &scene, qreal y)
{
    QList<KPRulerItem> texts;
    for (const KPRulerItem &item : scene) {
        // Adding 1 to both sides lets qFuzzyCompare work for the band at y 0, since Qt's fuzzy
        // compare does not work when either value is zero.
        if (item.kind == KPRulerItem::Text && qFuzzyCompare(item.rect.y() + 1, y + 1))
            texts.append(item);
    }
    return texts;
}

// Returns the first text item whose text matches exactly, or null when there is none.
const KPRulerItem *textNamed(const KPRulerScene &scene, const QString &text)
{
    for (const KPRulerItem &item : scene) {
        if (item.kind == KPRulerItem::Text && item.text == text)
            return &item;
    }
    return nullptr;
}

} // namespace

class tst_Ruler : public QObject
{
    Q_OBJECT

private:
    // Holds the calendar and preferences that the ruler is built on.
    std::unique_ptr<GanttFixture> f;
    // Built on raw pointers into the fixture, so cleanup destroys it first.
    std::unique_ptr<KPRulerView> ruler;

    // A rectangle 100000 points wide covers every item of the ranges these cases set, at their
    // pixels-per-day values.
    KPRulerScene wholeScene() { return ruler->scene(QRectF(0, 0, 100000, kHeight)); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<GanttFixture>();
        ruler = std::make_unique<KPRulerView>(f->calendar.get(), f->prefs.get());
        ruler->resize(800, kHeight);
        // A fixed today keeps today-dependent colouring independent of the clock.
        ruler->setToday(date(2007, 3, 20, 15));
    }
    void cleanup()
    {
        // The ruler goes first because it still points at the fixture's calendar and preferences.
        ruler.reset();
        f.reset();
    }

    void weekNumbers_data();
    void weekNumbers();
    void weekLabelsOnTheRuler_data();
    void weekLabelsOnTheRuler();
    void dayNumbers_data();
    void dayNumbers();
    void todayAndNonWorkingDays();
    void monthLabelThatDoesNotFit();
    void oneDayHeader_data();
    void oneDayHeader();
    void yearRuler_data();
    void yearRuler();
    void weekRuler();
    void monthRuler();
    void narrowRulerAsksToFitLater();
    void noScaleFromAnEmptyWidth();
    void dragScrollsInTheContinuousModeOnly();
    void alertClick();
    void paintsWithoutChangingTheRange();
};

// The expected numbers match counting weeks from the year's first Monday, with days before it in
// week 0. For example, 31 December 2012 is 364 days after Monday 2 January, and 364 / 7 + 1 = 53.
void tst_Ruler::weekNumbers_data()
{
    QTest::addColumn<CalendarDate>("day");
    QTest::addColumn<int>("number");
    QTest::newRow("1 January 2007, a Monday") << date(2007, 1, 1) << 1;
    QTest::newRow("Monday 8 January 2007") << date(2007, 1, 8) << 2;
    QTest::newRow("1 January 2010, a Friday") << date(2010, 1, 1) << 0;
    QTest::newRow("Monday 4 January 2010") << date(2010, 1, 4) << 1;
    QTest::newRow("31 December 2010") << date(2010, 12, 31) << 52;
    QTest::newRow("31 December 2012") << date(2012, 12, 31) << 53;
}

void tst_Ruler::weekNumbers()
{
    QFETCH(CalendarDate, day);
    QFETCH(int, number);
    QCOMPARE(KPRulerView::weekNumber(day), number);
}

void tst_Ruler::weekLabelsOnTheRuler_data()
{
    QTest::addColumn<bool>("mondayFirst");
    QTest::addColumn<bool>("firstWeekOnMonday");
    QTest::addColumn<CalendarDate>("from");
    QTest::addColumn<QStringList>("labels"); // "day:text", text empty for a label without text
    // Days of January that must get no black tick reaching the week band.
    QTest::addColumn<QList<int>>("unlabelled");

    // Each row starts on 29 December and spans 40 days at 30 points per day, so the first weeks of
    // the next January are on the ruler.
    QTest::newRow("2007, Monday weeks, first week any day")
        << true << false << date(2006, 12, 29)
        << QStringList{QStringLiteral("1:Week 1"), QStringLiteral("8:Week 2"),
                       QStringLiteral("15:Week 3")}
        << QList<int>{7};
    // With the first week required to start on a Monday, 1 January 2007 loses its tick even though
    // it is a Monday.
    QTest::newRow("2007, first week on Monday: 1 January has none")
        << true << true << date(2006, 12, 29)
        << QStringList{QStringLiteral("8:Week 2"), QStringLiteral("15:Week 3")} << QList<int>{1};
    // Sunday weeks in 2010: Friday 1 January still gets a tick but no text, because its week
    // number is 0. Sunday 3 January opens week 1.
    QTest::newRow("2010, Sunday weeks: 1 January is week 0, no text")
        << false << false << date(2009, 12, 29)
        << QStringList{QStringLiteral("1:"), QStringLiteral("3:Week 1"),
                       QStringLiteral("10:Week 2")}
        << QList<int>{4};
    QTest::newRow("2010, Monday weeks") << true << false << date(2009, 12, 29)
                                        << QStringList{QStringLiteral("4:Week 1")} << QList<int>{3};
}

void tst_Ruler::weekLabelsOnTheRuler()
{
    QFETCH(bool, mondayFirst);
    QFETCH(bool, firstWeekOnMonday);
    QFETCH(CalendarDate, from);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, unlabelled);

    f->prefs->setBool(QStringLiteral("monday first"), mondayFirst);
    f->prefs->setBool(QStringLiteral("first week on monday"), firstWeekOnMonday);
    f->setRange(from, from.addDays(40), 30.0f);
    const KPRulerScene scene = wholeScene();
    // Top of the week band: 14 for the day band plus 10 for the strip gives 24.
    const qreal weekBand = kHeight / 4.0 + 10;
    const QList<KPRulerItem> texts = textsAt(scene, weekBand);
    // Ten days after 29 December is always in January of the next year, 2007 or 2010.
    const int year = from.addDays(10).year();
    // A labelled day has a black tick up to the top of the week band.
    auto blackTickAt = [&](qreal x) {
        // A tick counts only if it is black and reaches down to y 39 (14 + 25) or further.
        for (const KPRulerItem &item : scene) {
            if (item.kind == KPRulerItem::Line && item.line.x1() == x &&
                item.color == QColor(Qt::black) && item.line.y2() >= kHeight / 4.0 + 25)
                return true;
        }
        return false;
    };
    for (const QString &label : labels) {
        // "8:Week 2" gives day 8 and text "Week 2"; "1:" gives day 1 and an empty text.
        const int d = label.section(u':', 0, 0).toInt();
        const QString text = label.section(u':', 1);
        const qreal x = f->calendar->positionForDate(date(year, 1, d));
        QVERIFY2(blackTickAt(x), qPrintable(label));
        const auto found = std::find_if(texts.begin(), texts.end(), [&](const KPRulerItem &item) {
            // A week label's rectangle starts exactly at its day's tick.
            return item.rect.x() == x;
        });
        // An empty expected text means the day has a tick but no text item at that x.
        if (text.isEmpty()) {
            QVERIFY2(found == texts.end(), qPrintable(label));
        } else {
            QVERIFY2(found != texts.end(), qPrintable(label));
            QCOMPARE(found->text, text);
            QCOMPARE(found->color, KPChartStyle::gray());
        }
    }
    for (int d : unlabelled)
        QVERIFY(!blackTickAt(f->calendar->positionForDate(date(year, 1, d))));
}

// Day numbers appear only above 10 points per day: exactly 10 hides them and 10.5 shows them.
void tst_Ruler::dayNumbers_data()
{
    QTest::addColumn<float>("ppd");
    QTest::addColumn<bool>("numbers");
    QTest::newRow("10 points per day") << 10.0f << false;
    QTest::newRow("10.5 points per day") << 10.5f << true;
}

void tst_Ruler::dayNumbers()
{
    QFETCH(float, ppd);
    QFETCH(bool, numbers);
    f->setRange(date(2007, 3, 1), date(2007, 4, 30), ppd);
    const QList<KPRulerItem> days = textsAt(wholeScene(), 0);
    QCOMPARE(!days.isEmpty(), numbers);
    if (numbers) {
        // The range starts on 1 March, but the ruler begins one spare day earlier, so the first
        // box shows 28.
        QCOMPARE(days.first().text, QStringLiteral("28")); // the spare day before 1 March
        // Boxes start at x 0, are one day wide and fill the 14-point day band.
        QCOMPARE(days.first().rect, QRectF(0, 0, ppd, kHeight / 4.0));
    }
}

void tst_Ruler::todayAndNonWorkingDays()
{
    // Monday to Friday; today is Sunday 18 March 2007.
    f->prefs->setObject(QStringLiteral("active days"), QVariantList{0, 1, 1, 1, 1, 1, 0});
    // Makes the calendar take up the new active-days preference before the range is laid out.
    f->calendar->reloadActiveDays();
    // Today moves to a non-working Sunday, so the case checks that today's colouring is used
    // there. Saturday 17 gets the grid colour and Monday 19 stays black.
    ruler->setToday(date(2007, 3, 18, 11));
    f->setRange(date(2007, 3, 1), date(2007, 3, 31), 20.0f);
    const KPRulerScene scene = wholeScene();
    const qreal x = f->calendar->positionForDate(date(2007, 3, 18));
    bool orange = false;
    // Keeps the colour of the last fill that covers today's day box.
    for (const KPRulerItem &item : scene) {
        if (item.kind == KPRulerItem::Fill && item.rect == QRectF(x, 0, 20, kHeight / 4.0))
            orange = item.color == KPChartStyle::orange();
    }
    QVERIFY(orange);
    QCOMPARE(textNamed(scene, QStringLiteral("18"))->color, QColor(Qt::white));
    QCOMPARE(textNamed(scene, QStringLiteral("17"))->color, KPChartStyle::grid());
    QCOMPARE(textNamed(scene, QStringLiteral("19"))->color, QColor(Qt::black));
}

void tst_Ruler::monthLabelThatDoesNotFit()
{
    // At 2 points per day, September spans 30 × 2 = 60 points.
    f->setRange(date(2007, 8, 25), date(2007, 11, 30), 2.0f);
    const QString september = date(2007, 9, 10).format(QStringLiteral("%B %Y"));
    // Checks the premise: the label at 9 points is at least as wide as the month, so it does not
    // fit.
    QVERIFY(QFontMetricsF(KPChartStyle::systemFont(9)).horizontalAdvance(september) >= 60);
    QVERIFY(!textNamed(wholeScene(), september));
    // When printing, the label is drawn even though it does not fit.
    ruler->setPrinting(true);
    QVERIFY(textNamed(wholeScene(), september));
    ruler->setPrinting(false);
    // Wide enough at 4 points per day, and placed one point past the month's tick.
    f->calendar->setPixelsPerDay(4.0f);
    const KPRulerItem *label = textNamed(wholeScene(), september);
    QVERIFY(label);
    QCOMPARE(label->rect.x(), f->calendar->positionForDate(date(2007, 9, 1)) + 1.0);
    // At 4 points per day, the label box is the month's full 30 × 4 = 120 points.
    QCOMPARE(label->rect.width(), 30 * 4.0);
}

// The rows fit a third of the width held between 166 and 300. For example, 900 / 3 = 300 stays,
// 400 / 3 ≈ 133 rises to 166, and 500 / 3 ≈ 166.67 is kept.
void tst_Ruler::oneDayHeader_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("box");
    QTest::newRow("1000") << 1000 << 300.0;
    QTest::newRow("900") << 900 << 300.0;
    QTest::newRow("600") << 600 << 200.0;
    // Computed in float so it equals the float that dayHeaderBoxWidth returns.
    QTest::newRow("500") << 500 << qreal(500.0f / 3.0f);
    QTest::newRow("400") << 400 << 166.0;
}

void tst_Ruler::oneDayHeader()
{
    QFETCH(int, width);
    QFETCH(qreal, box);
    QCOMPARE(qreal(KPRulerView::dayHeaderBoxWidth(float(width))), box);
    ruler->resize(width, kHeight);
    ruler->setViewMode(KPRulerView::OneDay);
    // Monday 8 January 2007 at 10:00.
    ruler->setDayToDisplay(date(2007, 1, 8, 10));
    const KPRulerScene scene = wholeScene();
    bool boxFound = false;
    for (const KPRulerItem &item : scene) {
        // Only the last stroke rectangle decides, and it must span the whole 56-point height.
        if (item.kind == KPRulerItem::StrokeRect)
            boxFound = qFuzzyCompare(item.rect.width(), box) && item.rect.height() == kHeight;
    }
    QVERIFY(boxFound);
    // Monday 8 January 2007: week 2 with Sunday weeks (1 January a Monday).
    QVERIFY(textNamed(scene, QStringLiteral("Week 2")));
    QCOMPARE(KPRulerView::dayHeaderWeekNumber(date(2007, 1, 8), false), 2);
    // 1 January 2007 is a Monday, so with Sunday weeks it falls in week 1.
    QCOMPARE(KPRulerView::dayHeaderWeekNumber(date(2007, 1, 1), false), 1);
}

void tst_Ruler::yearRuler_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("width");
    QTest::addColumn<float>("days");
    QTest::addColumn<QString>("september");
    // Both widths give 4 points per day: 1464 / 366 = 1460 / 365 = 4.
    QTest::newRow("2008, leap") << 2008 << 1464 << 366.0f << date(2008, 9, 1).format("%B");
    QTest::newRow("2007") << 2007 << 1460 << 365.0f << date(2007, 9, 1).format("%B");
    // At 240 points, about 20 points per month, month names are cut to their first three letters.
    QTest::newRow("narrow: three letters")
        << 2007 << 240 << 365.0f << date(2007, 9, 1).format("%B").left(3);
}

void tst_Ruler::yearRuler()
{
    QFETCH(int, year);
    QFETCH(int, width);
    QFETCH(float, days);
    QFETCH(QString, september);
    ruler->resize(width, kHeight);
    // An origin in mid-June; the year view must still begin on 1 January.
    ruler->setDateOrigin(date(year, 6, 15));
    ruler->setViewMode(KPRulerView::OneYear);
    QCOMPARE(f->calendar->pixelsPerDay(), float(width) / days);
    QCOMPARE(f->calendar->rulerViewBeginDate(), date(year, 1, 1));
    const KPRulerScene scene = wholeScene();
    QVERIFY(textNamed(scene, QString::number(year)));
    const KPRulerItem *name = textNamed(scene, september);
    QVERIFY(name);
    // September follows eight months, so its label starts at 8 twelfths of the width, for example
    // 8 × 1460 / 12 ≈ 973.3.
    QCOMPARE(name->rect.x(), qreal(8 * (float(width) / 12.0f)));
}

void tst_Ruler::weekRuler()
{
    ruler->resize(700, kHeight);
    // Wednesday 14 March 2007, Sunday weeks.
    ruler->setDateOrigin(date(2007, 3, 14, 9));
    ruler->setViewMode(KPRulerView::OneWeek);
    // Seven days across 700 points gives 100 points per day.
    QCOMPARE(f->calendar->pixelsPerDay(), 100.0f);
    QCOMPARE(f->calendar->rulerViewBeginDate(), date(2007, 3, 11));
    QVERIFY(textNamed(wholeScene(), QStringLiteral("Week 11")));
    // Monday weeks: a Sunday belongs to the week that began the Monday before.
    f->prefs->setBool(QStringLiteral("monday first"), true);
    ruler->setDateOrigin(date(2007, 3, 18, 9));
    QCOMPARE(f->calendar->rulerViewBeginDate(), date(2007, 3, 12));
    // A week across two months names both.
    ruler->setDateOrigin(date(2007, 3, 28));
    const KPRulerScene scene = wholeScene();
    QVERIFY(textNamed(scene, date(2007, 3, 28).format("%B %Y")));
    QVERIFY(textNamed(scene, date(2007, 4, 1).format("%B %Y")));
}

// The view covers 33 days across 660 points, which gives 20 points per day.
void tst_Ruler::monthRuler()
{
    ruler->resize(660, kHeight);
    ruler->setDateOrigin(date(2007, 3, 14));
    ruler->setViewMode(KPRulerView::OneMonth);
    // 31 days and one on each side.
    QCOMPARE(f->calendar->pixelsPerDay(), 20.0f);
    QCOMPARE(f->calendar->rulerViewBeginDate(), date(2007, 2, 28));
    const KPRulerScene scene = wholeScene();
    QVERIFY(textNamed(scene, date(2007, 3, 1).format("%B %Y")));
    // 28 February is week 9 (by the continuous ruler's rule), then 10 to 14.
    for (int week = 9; week <= 14; ++week)
        QVERIFY2(textNamed(scene, QStringLiteral("Week %1").arg(week)),
                 qPrintable(QString::number(week)));
    QVERIFY(!textNamed(scene, QStringLiteral("Week 15")));
}

void tst_Ruler::narrowRulerAsksToFitLater()
{
    // A visible width of 0 leaves the ruler's own width as the only width to fit.
    f->calendar->setVisibleWidth(0);
    f->setRange(date(2007, 3, 1), date(2007, 3, 10), 20.0f); // 240 points
    QSignalSpy spy(ruler.get(), &KPRulerView::switchDisplayRequested);
    // 240 points of content cannot fill a 900-point ruler, so the ruler asks to switch display
    // with argument 0.
    ruler->resize(900, kHeight);
    // Never from within the resize (nor a paint): only once the event is over.
    QCOMPARE(spy.count(), 0);
    QImage image(900, kHeight, QImage::Format_ARGB32);
    ruler->render(&image);
    QCOMPARE(spy.count(), 0);
    // QTRY_COMPARE spins the event loop until the queued request arrives.
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toInt(), 0);
    // Wide enough: nothing.
    f->calendar->setPixelsPerDay(100.0f);
    ruler->resize(901, kHeight);
    // Lets any queued request arrive before counting.
    drainEventQueue();
    QCOMPARE(spy.count(), 1);
}

void tst_Ruler::noScaleFromAnEmptyWidth()
{
    // A ruler of zero width: per-day scales for the week, month and year modes would come from
    // dividing that empty width.
    KPRulerView hidden(f->calendar.get(), f->prefs.get());
    hidden.resize(0, kHeight);
    f->setRange(date(2007, 3, 1), date(2007, 3, 10), 20.0f);
    hidden.setViewMode(KPRulerView::OneWeek);
    hidden.setViewMode(KPRulerView::OneMonth);
    hidden.setViewMode(KPRulerView::OneYear);
    // The 20 points per day set through the range stay unchanged.
    QCOMPARE(f->calendar->pixelsPerDay(), 20.0f);
    // The size can never be negative; the check exercises scene() on the zero-width ruler.
    QVERIFY(hidden.scene(QRectF(0, 0, 10, kHeight)).size() >= 0);
}

void tst_Ruler::dragScrollsInTheContinuousModeOnly()
{
    f->setRange(date(2007, 1, 1), date(2007, 12, 31), 20.0f);
    ruler->show();
    QVERIFY(QTest::qWaitForWindowExposed(ruler.get()));
    QSignalSpy spy(ruler.get(), &KPRulerView::scrolled);
    ruler->scrollViewToPoint(200);
    // In the month band (not the alert strip): a drag 40 points to the left.
    QTest::mousePress(ruler.get(), Qt::LeftButton, {}, QPoint(300, 5));
    QTest::mouseMove(ruler.get(), QPoint(260, 5));
    QTest::mouseRelease(ruler.get(), Qt::LeftButton, {}, QPoint(260, 5));
    // Dragging 40 points to the left moves the scroll position from 200 to 240.
    QCOMPARE(ruler->scrollX(), 240.0f);
    QCOMPARE(spy.count(), 1);

    ruler->setDateOrigin(date(2007, 3, 14));
    ruler->setViewMode(KPRulerView::OneWeek);
    QTest::mousePress(ruler.get(), Qt::LeftButton, {}, QPoint(300, 5));
    QTest::mouseMove(ruler.get(), QPoint(200, 5));
    QTest::mouseRelease(ruler.get(), Qt::LeftButton, {}, QPoint(200, 5));
    // In the one-week mode the same kind of drag emits no further scrolled signal.
    QCOMPARE(spy.count(), 1);
}

void tst_Ruler::alertClick()
{
    f->setRange(date(2007, 3, 1), date(2007, 3, 31), 20.0f);
    auto alert = KPAlert::create(date(2007, 3, 10, 14));
    f->project->addAlert(alert);
    ruler->setProject(f->project.get());
    QSignalSpy spy(ruler.get(), &KPRulerView::alertDayClicked);
    // 56 − (14 + 5) = 37, the y used for clicks on the alert strip.
    const int strip = kHeight - (kHeight / 4 + 5);
    // Noon of 10 March, the middle of that day's cell; 40 points further right at 20 points per
    // day is 12 March, which has no alert.
    const int xAlert = int(f->calendar->positionForDate(date(2007, 3, 10, 12)));
    // The strip cell of the alert's day is painted in the alert colour.
    bool painted = false;
    for (const KPRulerItem &item : wholeScene()) {
        // Strip cells are the 10-point fills that start at y 14; only the last one found decides.
        if (item.kind == KPRulerItem::Fill && item.rect.y() == kHeight / 4.0 &&
            item.rect.height() == 10)
            painted = item.rect.x() == f->calendar->positionForDate(date(2007, 3, 10));
    }
    QVERIFY(painted);
    // A day without an alert: nothing.
    QTest::mouseClick(ruler.get(), Qt::LeftButton, {}, QPoint(xAlert + 40, strip));
    QCOMPARE(spy.count(), 0);
    QTest::mouseClick(ruler.get(), Qt::LeftButton, {}, QPoint(xAlert, strip));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().value<CalendarDate>().day(), 10);
    // A click on an alert day also sets that day as the date to display.
    QCOMPARE(ruler->dateToDisplay().day(), 10);
}

void tst_Ruler::paintsWithoutChangingTheRange()
{
    ruler->resize(700, kHeight);
    ruler->setDateOrigin(date(2007, 3, 14));
    ruler->setViewMode(KPRulerView::OneWeek);
    QImage image(700, kHeight, QImage::Format_ARGB32);
    // The first render lays out the week ruler.
    ruler->render(&image);
    // Something else moves the range; painting must not set it back.
    f->calendar->setBeginDate(date(2007, 1, 1));
    const CalendarDate begin = f->calendar->rulerViewBeginDate();
    ruler->render(&image);
    // Painting reads the current range and does not put back the week it laid out.
    QCOMPARE(f->calendar->rulerViewBeginDate(), begin);
    // Printing keeps the picture of the week ruler.
    ruler->setPrinting(true);
    ruler->render(&image);
    QVERIFY(!ruler->getLastPrintImage().isNull());
}

QTEST_MAIN(tst_Ruler)
#include "tst_ruler.moc"

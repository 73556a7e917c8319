/*
 * Draws Gantt charts built on a GanttFixture into images and checks pixels and layout geometry:
 * anchors, corners, arrow heads, bar styles, closed-day shading, completion, partial repaints, hit
 * tests, the one-day view, locks, widget sizes and the cached paint path. Chart ties a
 * KPProjectView to the fixture's calendar, preferences and project, setting the task colour to
 * pure yellow, the project colour to white and both style lists to empty, so pixel checks compare
 * against kYellow and kWhite. Its render sets the rows again and lays them out before every paint,
 * so model changes made between renders show up. BusyChart builds a dense, seeded chart on which
 * the Plain and Cached paint paths are compared pixel by pixel.
 */
#include "ganttfixture.h"

#include "gantt/kpganttview.h"
#include "gantt/kpprojectview.h"
#include "gantt/kprulerview.h"
#include "model/kpstylecolor.h"

#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

// A day of March in the fixture's fixed year, at hour h.
CalendarDate march(int d, int h = 0)
{
    return GanttFixture::day(2007, 3, d, h);
}

// The task colour and project colour that Chart sets: plain bars are pure yellow on a white chart.
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);

// Compares red, green and blue channel by channel within the tolerance and ignores alpha; the
// default of 6 absorbs small differences from anti-aliasing and blending.
bool same(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// "r,g,b" text for QVERIFY2 failure messages.
QByteArray describe(const QColor &c)
{
    return QByteArray::number(c.red()) + "," + QByteArray::number(c.green()) + "," +
           QByteArray::number(c.blue());
}

// One entry of the "actions Styles" preference list: the style id, the border width, content as 0
// or 1, and both colours in the form KPStyleColor::toData stores.
QVariantMap actionStyle(int id, int border, bool content, const KPColor &borderColor,
                        const KPColor &contentColor)
{
    QVariantMap style;
    style.insert(QStringLiteral("id"), id);
    style.insert(QStringLiteral("border"), border);
    style.insert(QStringLiteral("content"), content ? 1 : 0);
    style.insert(QStringLiteral("border color"), KPStyleColor::toData(borderColor));
    style.insert(QStringLiteral("content color"), KPStyleColor::toData(contentColor));
    return style;
}

// A chart on the fixture's project, drawn into images.
class Chart
{
public:
    explicit Chart(GanttFixture &fixture)
        : f(fixture)
        , view(fixture.calendar.get(), fixture.prefs.get())
    {
        // Set before setProject, so the first layout and paint already see these colours and the
        // empty style lists.
        f.prefs->setColor(QStringLiteral("task color"), KPColor{1, 1, 0, 1});
        f.prefs->setObject(QStringLiteral("actions Styles"), QVariantList{});
        f.prefs->setObject(QStringLiteral("links Styles"), QVariantList{});
        f.project->setColor(KPColor{1, 1, 1, 1});
        view.setProject(f.project.get());
    }

    QImage render(const QSize &size = QSize(400, 80))
    {
        // Rows and layout are redone on every render, so a change made to the model after the
        // previous render is drawn.
        view.setRows(f.rows());
        view.ensureLayout();
        QImage image(size, QImage::Format_ARGB32);
        // The white fill means any area the view leaves unpainted reads as kWhite in the checks.
        image.fill(Qt::white);
        QPainter painter(&image);
        view.paint(&painter, QRectF(QPointF(0, 0), size));
        painter.end();
        dump(image);
        return image;
    }

    // Set KP_DUMP_DIR to look at the pictures.
    static void dump(const QImage &image, const QString &suffix = {})
    {
        // Nothing is written unless KP_DUMP_DIR is set.
        const QByteArray dir = qgetenv("KP_DUMP_DIR");
        if (dir.isEmpty())
            return;
        QString name = QString::fromLatin1(QTest::currentTestFunction());
        if (QTest::currentDataTag())
            name += u'-' + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        name += suffix;
        // The file is named after the test function, the data tag with spaces turned into
        // underscores, and the suffix; the image is saved three times larger so that single pixels
        // can be seen.
        image.scaled(image.size() * 3)
            .save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
    }

    GanttFixture &f;
    KPProjectView view;
};

// A busy chart for comparing the two ways of painting: bars, milestones and
// links of every look (straight, curved, right-angled, dashed, thick, with
// arrows) over closed days, with the project's marks, row lines and a
// selected row.
struct BusyChart
{
    explicit BusyChart(GanttFixture &f)
        : chart(f)
    {
        // The first and last days of the active-days list are marked closed, and one more date is
        // added to the closed list; reloadActiveDays makes the calendar pick both up before any
        // layout.
        f.prefs->setObject(QStringLiteral("active days"), QVariantList{0, 1, 1, 1, 1, 1, 0});
        f.prefs->setDateArray(QStringLiteral("USA no working days list"), {march(14)});
        f.calendar->reloadActiveDays();
        KPRessourceList people;
        for (int i = 0; i < 12; ++i)
            people.append(f.addResource(QStringLiteral("P%1").arg(i)));
        // The fixed seed gives the same chart on every run, so a pixel mismatch can be reproduced.
        QRandomGenerator random(3);
        KPTaskList tasks;
        const CalendarDate start = march(1);
        // 90 tasks start within the first 60 days and last 0 to 5 extra days, each with one of the
        // 12 people; about one in eight is a milestone.
        for (int i = 0; i < 90; ++i) {
            const int first = random.bounded(0, 60);
            tasks.append(
                f.addTask(QStringLiteral("T%1").arg(i), start.addDays(first),
                          start.addDays(first + random.bounded(0, 6)), {people[random.bounded(12)]},
                          random.bounded(8) == 0 ? KPTask::MilestoneType : KPTask::TaskType));
        }
        // 70 links join random pairs of tasks (a pair may repeat or be the same task) with style
        // ids 0 to 4, while the style list below defines ids 1 to 6.
        for (int i = 0; i < 70; ++i)
            f.link(tasks[random.bounded(90)], tasks[random.bounded(90)], {}, {}, random.bounded(5));
        // One selected dependency, so the selected look of a link is also part of the comparison.
        f.project->projectDependencies()[3]->setSelected(true);
        // Alone on the last row: moving it changes no row.
        solo = f.addTask(QStringLiteral("Solo"), march(5), march(8),
                         {f.addResource(QStringLiteral("Solo"))});
        f.project->setBeginDate(march(4));
        f.project->setEndDate(start.addDays(40));
        QVariantList links;
        // Six link styles, id = 1 + direction + 3 * dashed: directions 0 to 2 with thickness 1 to
        // 3, each one plain and dashed, with the colour also changing by direction.
        for (int direction : {0, 1, 2}) {
            for (int dashed : {0, 1}) {
                QVariantMap style;
                style.insert(QStringLiteral("id"), 1 + direction + 3 * dashed);
                style.insert(QStringLiteral("thickness"), 1 + direction);
                style.insert(QStringLiteral("style"), dashed);
                style.insert(QStringLiteral("direction"), direction);
                style.insert(QStringLiteral("arrow"), 1);
                style.insert(QStringLiteral("color"),
                             KPStyleColor::toData(KPColor{0.1 * direction, 0, 0.8, 1}));
                links.append(style);
            }
        }
        f.prefs->setObject(QStringLiteral("links Styles"), links);
        // Seventy days at 20 points per day.
        f.setRange(start, start.addDays(70), 20.0f);
        chart.view.setDisplayDivider(true);
        chart.view.setSelectedRow(2);
        chart.view.setRows(f.rows());
        chart.view.ensureLayout();
        // The view is made as large as the whole chart, so any area a test asks for lies inside
        // it.
        chart.view.resize(int(f.calendar->frameWidth()), int(chart.view.totalHeight()));
    }

    // The image is cleared to transparent rather than white, so anything one path paints and the
    // other does not shows up as a differing pixel; the translation puts the area's top-left
    // corner at the image's origin.
    QImage paint(const QRect &area, KPProjectView::PaintPath path)
    {
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-area.topLeft());
        chart.view.paint(&painter, area, path);
        return image;
    }

    Chart chart;
    KPTaskPtr solo;
};

// Exact count of pixels that differ, with no tolerance; both images must have the same size.
int differingPixels(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return differing;
}

} // namespace

class tst_GanttDrawing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anchors_data();
    void anchors();
    void squareCornersAtFourPointsPerDay_data();
    void squareCornersAtFourPointsPerDay();
    void arrowHeadOfRightAngledLinks_data();
    void arrowHeadOfRightAngledLinks();
    void styledBars_data();
    void styledBars();
    void noColorOutlinesDefaultBars();
    void nonWorkingDaysShading_data();
    void nonWorkingDaysShading();
    void completionBeforeTheRuler();
    void repaintingPartsGivesTheSamePicture();
    void paintingLeavesTheModelAlone();
    void withoutStyleListsTheIdsStay();
    void hitTestsAndTooltips();
    void oneDayViewColumn();
    void lockOnNarrowBars();
    void chartSizeFollowsTheDisplay();
    void cachedPaintingIsThePlainPicture_data();
    void cachedPaintingIsThePlainPicture();
    void staticLayersDrawnAgainOnlyWhenTheyChange();
};

// A one-day bar of 20 points wide gets no anchors; one of 21 points gets them.
void tst_GanttDrawing::anchors_data()
{
    QTest::addColumn<float>("width");
    QTest::addColumn<bool>("anchors");
    QTest::newRow("20 points") << 20.0f << false;
    QTest::newRow("21 points") << 21.0f << true;
}

void tst_GanttDrawing::anchors()
{
    QFETCH(float, width);
    QFETCH(bool, anchors);
    GanttFixture f;
    const auto ann = f.addResource(QStringLiteral("Ann"));
    const auto task = f.addTask(QString(), march(2), march(2), {ann});
    f.setRange(march(2), march(31), 20.0f);
    // The scale that makes the one-day bar exactly that wide (or, for 20,
    // at most that wide).
    float ppd = width * 86400.0f / 86340.0f;
    // Each call sets the scale on the calendar, so the last call made by the loops below leaves
    // the calendar at the final ppd.
    auto barWidth = [&]() {
        f.calendar->setPixelsPerDay(ppd);
        return f.calendar->positionForDate(task->taskEndDate()) -
               f.calendar->positionForDate(task->taskBeginDate());
    };
    // Stepping one float at a time: first down until the bar is no wider than width, then up until
    // it is at least width, so it ends at the smallest scale giving width or more; for the 20 row
    // it then steps back down until the bar is at most 20 points.
    while (barWidth() > width)
        ppd = std::nextafter(ppd, 0.0f);
    while (barWidth() < width)
        ppd = std::nextafter(ppd, 100.0f);
    if (!anchors) {
        while (barWidth() > 20.0f)
            ppd = std::nextafter(ppd, 0.0f);
    }
    // Built after the scale is settled; render lays out with the calendar as it stands now.
    Chart chart(f);
    const QImage image = chart.render();
    const KPRect bar = *chart.view.ganttLayout().rectFor(task.get(), ann.get());
    QVERIFY(anchors ? bar.width > 20.0f : bar.width <= 20.0f);
    // The top of the left anchor's ring (radius 3, line width 2).
    const QColor ring = image.pixelColor(int(bar.x + 5), int(bar.y + bar.height / 2 - 3));
    QVERIFY2(anchors ? ring.red() < 220 : same(ring, kYellow), describe(ring).constData());
    const QColor right =
        image.pixelColor(int(bar.x + bar.width - 5), int(bar.y + bar.height / 2 - 3));
    QVERIFY2(anchors ? right.red() < 220 : same(right, kYellow), describe(right).constData());
}

void tst_GanttDrawing::squareCornersAtFourPointsPerDay_data()
{
    QTest::addColumn<float>("ppd");
    QTest::addColumn<bool>("square");
    // At exactly 4 points per day the bar's corners are square; at 4.5 they are rounded, so the
    // corner pixel shows the white chart behind.
    QTest::newRow("4 points per day") << 4.0f << true;
    QTest::newRow("4.5 points per day") << 4.5f << false;
}

void tst_GanttDrawing::squareCornersAtFourPointsPerDay()
{
    QFETCH(float, ppd);
    QFETCH(bool, square);
    GanttFixture f;
    const auto ann = f.addResource(QStringLiteral("Ann"));
    const auto task = f.addTask(QString(), march(3), march(12), {ann});
    f.setRange(march(2), march(31), ppd);
    Chart chart(f);
    const QImage image = chart.render();
    const KPRect bar = *chart.view.ganttLayout().rectFor(task.get(), ann.get());
    // The task starts two days' width from x = 0: the chart begins one day before the start given
    // to setRange, as completionBeforeTheRuler also relies on.
    QCOMPARE(bar.x, 2 * ppd);
    const QColor corner = image.pixelColor(int(bar.x), int(bar.y));
    QVERIFY2(same(corner, square ? kYellow : kWhite, 40), describe(corner).constData());
    // Three points below the middle of the top edge the bar is yellow whatever its corners.
    QVERIFY(same(image.pixelColor(int(bar.x + bar.width / 2), int(bar.y + 3)), kYellow));
    // The chart without resources always rounds.
    if (square) {
        // Without resources, with task rows, the same corner must be white even at 4 points per
        // day.
        chart.view.setDrawingMode(DrawingMode::WithoutRessources);
        chart.view.setRows(f.taskRows());
        chart.view.ensureLayout();
        QImage second(400, 80, QImage::Format_ARGB32);
        second.fill(Qt::white);
        QPainter painter(&second);
        chart.view.paint(&painter, QRectF(0, 0, 400, 80));
        painter.end();
        QVERIFY(same(second.pixelColor(int(bar.x), int(bar.y)), kWhite, 40));
    }
}

void tst_GanttDrawing::arrowHeadOfRightAngledLinks_data()
{
    QTest::addColumn<float>("ppd");
    QTest::addColumn<bool>("arrow");
    // Milestones two days apart: 30 and 31 points from anchor to anchor.
    QTest::newRow("30 points") << 15.0f << false;
    QTest::newRow("31 points") << 15.5f << true;
}

void tst_GanttDrawing::arrowHeadOfRightAngledLinks()
{
    QFETCH(float, ppd);
    QFETCH(bool, arrow);
    GanttFixture f;
    const auto ann = f.addResource(QStringLiteral("Ann"));
    const auto bob = f.addResource(QStringLiteral("Bob"));
    const auto a = f.addMilestone(QStringLiteral("a"), march(2), {ann});
    const auto b = f.addMilestone(QStringLiteral("b"), march(4), {bob});
    // Style id 41 matches the style entry set below, whose direction 2 gives the right-angled look
    // this test is about.
    f.link(a, b, {}, {}, 41);
    f.setRange(march(2), march(31), ppd);
    Chart chart(f);
    QVariantMap style;
    style.insert(QStringLiteral("id"), 41);
    style.insert(QStringLiteral("thickness"), 1);
    style.insert(QStringLiteral("style"), 0);
    style.insert(QStringLiteral("direction"), 2);
    style.insert(QStringLiteral("arrow"), 1);
    style.insert(QStringLiteral("color"), KPStyleColor::toData(KPColor{0, 0, 0, 1}));
    // Set after Chart is built, because its constructor empties the links style list.
    f.prefs->setObject(QStringLiteral("links Styles"), QVariantList{style});
    const QImage image = chart.render();
    const KPGanttLayout::Link &link = chart.view.ganttLayout().links().first();
    // Two days apart gives 30 points at 15 per day and 31 at 15.5.
    QCOMPARE(link.end.x - link.start.x, 2 * ppd);
    // Inside the head, 11 points back from its tip and 2.5 off the line.
    const QColor head = image.pixelColor(int(std::floor(link.end.x - 11)), int(link.end.y - 2.5f));
    QVERIFY2(arrow ? head.red() < 100 : same(head, kWhite, 10), describe(head).constData());
    // The line itself is there either way.
    QVERIFY(image.pixelColor(int(link.end.x - 8), int(link.end.y)).red() < 200);
}

void tst_GanttDrawing::styledBars_data()
{
    QTest::addColumn<int>("border");
    QTest::addColumn<bool>("content");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("critical");
    QTest::addColumn<QColor>("outside"); // just above the bar's top edge
    QTest::addColumn<QColor>("inside");

    const QColor green(0, 255, 0);
    const QColor blue(0, 0, 255);
    QTest::newRow("filled, no border") << 0 << true << false << false << kWhite << blue;
    QTest::newRow("filled, selected: border + 2") << 0 << true << true << false << green << blue;
    QTest::newRow("critical: red, not the border colour")
        << 0 << true << true << true << QColor(Qt::red) << blue;
    QTest::newRow("border only") << 3 << false << false << false << green << kWhite;
}

void tst_GanttDrawing::styledBars()
{
    QFETCH(int, border);
    QFETCH(bool, content);
    QFETCH(bool, selected);
    QFETCH(bool, critical);
    QFETCH(QColor, outside);
    QFETCH(QColor, inside);
    GanttFixture f;
    // An empty resource first puts Ann's bar on the second row, so the pixel above the bar still
    // lies inside the image.
    f.addResource(QStringLiteral("Empty"));
    const auto ann = f.addResource(QStringLiteral("Ann"));
    const auto task = f.addTask(QString(), march(3), march(12), {ann});
    task->setTaskStyle(50);
    task->setSelected(selected);
    task->setPartOfCriticalPath(critical);
    f.setRange(march(2), march(31), 6.0f);
    Chart chart(f);
    // Style 50 matches setTaskStyle(50) above: green border, blue content, border width and fill
    // from the row.
    f.prefs->setObject(
        QStringLiteral("actions Styles"),
        QVariantList{actionStyle(50, border, content, KPColor{0, 1, 0, 1}, KPColor{0, 0, 1, 1})});
    const QImage image = chart.render();
    const KPRect bar = *chart.view.ganttLayout().rectFor(task.get(), ann.get());
    const int mid = int(bar.x + bar.width / 2);
    const QColor above = image.pixelColor(mid, int(bar.y) - 1);
    QVERIFY2(same(above, outside, 40), describe(above).constData());
    const QColor centre = image.pixelColor(mid, int(bar.y + bar.height / 2));
    QVERIFY2(same(centre, inside, 40), describe(centre).constData());
    // An id that is present in the style list is left as it is by layout and drawing.
    QCOMPARE(task->taskStyle(), 50);
}

void tst_GanttDrawing::noColorOutlinesDefaultBars()
{
    GanttFixture f;
    const auto ann = f.addResource(QStringLiteral("Ann"));
    const auto task = f.addTask(QString(), march(3), march(12), {ann});
    f.setRange(march(2), march(31), 6.0f);
    Chart chart(f);
    // In no-colour mode a default bar is drawn as an outline: white inside, a mid-grey top edge
    // whose red falls between 120 and 235.
    chart.view.setNoColor(true);
    QImage image = chart.render();
    const KPRect bar = *chart.view.ganttLayout().rectFor(task.get(), ann.get());
    const int mid = int(bar.x + bar.width / 2);
    QVERIFY(same(image.pixelColor(mid, int(bar.y + 8)), kWhite));
    const QColor edge = image.pixelColor(mid, int(bar.y));
    QVERIFY2(edge.red() < 235 && edge.red() > 120, describe(edge).constData());
    // Selected: a black outline over it.
    task->setSelected(true);
    image = chart.render();
    // Selecting the task must darken that edge compared with the unselected render.
    QVERIFY(image.pixelColor(mid, int(bar.y)).red() < edge.red());
}

void tst_GanttDrawing::nonWorkingDaysShading_data()
{
    QTest::addColumn<float>("ppd");
    QTest::addColumn<bool>("closedDaysUp");
    QTest::addColumn<QColor>("onBar");  // Saturday over the bar
    QTest::addColumn<QColor>("offBar"); // Saturday below every row
    // The shading darkens by a fifth: 255 * 0.8 = 204, for the yellow bar and for the white chart
    // alike.
    const QColor shadedYellow(204, 204, 0);
    const QColor shadedWhite(204, 204, 204);
    QTest::newRow("under the bars") << 20.0f << false << kYellow << shadedWhite;
    QTest::newRow("over the bars") << 20.0f << true << shadedYellow << shadedWhite;
    // At 10 points per day no closed-day shading is drawn, even with closedDaysUp.
    QTest::newRow("10 points per day: none") << 10.0f << true << kYellow << kWhite;
}

void tst_GanttDrawing::nonWorkingDaysShading()
{
    QFETCH(float, ppd);
    QFETCH(bool, closedDaysUp);
    QFETCH(QColor, onBar);
    QFETCH(QColor, offBar);
    GanttFixture f;
    // The first and last days of the list are closed; reloadActiveDays applies this before the
    // task is added.
    f.prefs->setObject(QStringLiteral("active days"), QVariantList{0, 1, 1, 1, 1, 1, 0});
    f.calendar->reloadActiveDays();
    const auto ann = f.addResource(QStringLiteral("Ann"));
    // Thursday 8 to Tuesday 13 March 2007 (duration: 3 working days + 1).
    const auto task = f.addTask(QString(), march(8), march(13), {ann});
    task->setDuration(3);
    f.setRange(march(2), march(31), ppd);
    Chart chart(f);
    chart.view.setClosedDaysUp(closedDaysUp);
    const QImage image = chart.render(QSize(400, 60));
    // After layout the end stays at 23:59 of the given end day.
    QCOMPARE(task->taskEndDate(), march(13, 23).withTime(23, 59, 0));
    // Midday of the Saturday inside the task; y = 8 lies on the bar in the only row, y = 45 below
    // every row of the 60-point image.
    const int saturday = int(f.calendar->positionForDate(march(10, 12)));
    const QColor a = image.pixelColor(saturday, 8);
    QVERIFY2(same(a, onBar), describe(a).constData());
    const QColor b = image.pixelColor(saturday, 45);
    QVERIFY2(same(b, offBar), describe(b).constData());
}

void tst_GanttDrawing::completionBeforeTheRuler()
{
    GanttFixture f;
    const auto ann = f.addResource(QStringLiteral("Ann"));
    // Ten days from 1 March; the ruler starts on 5 March (its begin, 4 March).
    const auto task = f.addTask(QString(), march(1), march(10), {ann});
    task->setCompletion(50);
    f.setRange(march(5), march(31), 20.0f);
    Chart chart(f);
    const QImage image = chart.render();
    // Half of ten days is five: the first two and a bit lie before the ruler,
    // so the darker part runs from 0 to 2 days' width only.
    const qreal v = 50.0 * (10 * 20.0) / 100.0 - 3 * 20.0;
    QVERIFY(image.pixelColor(int(v) - 3, 10).red() < 230);
    QVERIFY(same(image.pixelColor(int(v) + 3, 10), kYellow));
}

// Only the area asked for is drawn, long links included: drawing the chart
// piece by piece (as scrolling does) gives the picture drawn at once.
void tst_GanttDrawing::repaintingPartsGivesTheSamePicture()
{
    GanttFixture f;
    KPRessourceList people;
    // Twelve resources give twelve rows, so the links below cross many rows and many of the pieces
    // painted separately.
    for (int i = 0; i < 12; ++i)
        people.append(f.addResource(QStringLiteral("P%1").arg(i)));
    const auto a = f.addTask(QStringLiteral("First"), march(2), march(4), {people[0]});
    const auto b = f.addTask(QStringLiteral("Second"), march(12), march(15), {people[11]});
    const auto c = f.addTask(QStringLiteral("Third"), march(20), march(22), {people[5]});
    const auto m = f.addMilestone(QStringLiteral("Gate"), march(25), {people[1]});
    // Links with ids 61 to 63 get the three styles built below; the last link is left with its
    // default style.
    f.link(a, b, {}, {}, 61);
    f.link(b, c, {}, {}, 62);
    f.link(a, m, {}, {}, 63);
    f.link(c, m);
    f.setRange(march(2), march(31), 14.0f);
    Chart chart(f);
    QVariantList links;
    int id = 61;
    for (int direction : {0, 1, 2}) {
        QVariantMap style;
        style.insert(QStringLiteral("id"), id++);
        style.insert(QStringLiteral("thickness"), 1 + direction);
        style.insert(QStringLiteral("style"), 1);
        style.insert(QStringLiteral("direction"), direction);
        style.insert(QStringLiteral("arrow"), 1);
        style.insert(QStringLiteral("color"), KPStyleColor::toData(KPColor{0, 0, 0.8, 1}));
        links.append(style);
    }
    f.prefs->setObject(QStringLiteral("links Styles"), links);
    const QSize size(460, 250);
    const QImage whole = chart.render(size);
    QImage pieces(size, QImage::Format_ARGB32);
    pieces.fill(Qt::white);
    QPainter painter(&pieces);
    // The 83 by 37 pieces divide neither 460 nor 250, so the pieces start at uneven offsets and
    // the last ones are cut by the image edge.
    for (int y = 0; y < size.height(); y += 37) {
        for (int x = 0; x < size.width(); x += 83) {
            const QRect area(x, y, 83, 37);
            painter.save();
            // The clip keeps each paint inside its piece, so anything drawn outside the asked area
            // cannot cover up a gap in a neighbouring piece.
            painter.setClipRect(area);
            chart.view.paint(&painter, area);
            painter.restore();
        }
    }
    painter.end();
    Chart::dump(pieces, QStringLiteral("-pieces"));
    int differing = 0;
    int worst = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QColor p = whole.pixelColor(x, y);
            const QColor q = pieces.pixelColor(x, y);
            // Largest channel difference of the pixel; only differences above 40 count, and the
            // worst one is reported in the failure message.
            const int d = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue())});
            worst = std::max(worst, d);
            if (d > 40)
                ++differing;
        }
    }
    QVERIFY2(differing == 0,
             qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(differing).arg(worst)));

    // An area drawn into a picture of its own (image export) is the same.
    const QRect area(97, 45, 211, 160);
    QImage alone(area.size(), QImage::Format_ARGB32);
    alone.fill(Qt::white);
    QPainter p(&alone);
    // Translating makes the area's top-left corner the image's origin, as when an image is
    // exported from the chart.
    p.translate(-area.topLeft());
    chart.view.paint(&p, area);
    p.end();
    // (Anti-aliasing may round a level differently at another origin.)
    int off = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            if (!same(alone.pixelColor(x, y), whole.pixelColor(x + area.x(), y + area.y()), 4))
                ++off;
        }
    }
    QCOMPARE(off, 0);
}

// Painting must neither run a layout pass nor write to the model: stale values set after the last
// layout survive two paints, and the pass counter stays the same.
void tst_GanttDrawing::paintingLeavesTheModelAlone()
{
    GanttFixture f;
    const auto ann = f.addResource(QStringLiteral("Ann"));
    const auto task = f.addTask(QStringLiteral("a"), march(3), march(5), {ann});
    f.setRange(march(2), march(31), 20.0f);
    Chart chart(f);
    // A list of styles that lacks the id set below.
    f.prefs->setObject(
        QStringLiteral("actions Styles"),
        QVariantList{actionStyle(1, 1, false, KPColor{0, 0, 0, 1}, KPColor{0, 0, 0, 1})});
    chart.render();
    const int passes = chart.view.layoutPasses();

    // Dates and style ids that a layout pass would set right.
    task->storeEndDate(march(20, 23).withTime(23, 59, 0));
    task->setTaskStyle(999);
    QImage image(400, 80, QImage::Format_ARGB32);
    QPainter painter(&image);
    chart.view.paint(&painter, QRectF(0, 0, 400, 80));
    chart.view.paint(&painter, QRectF(100, 0, 50, 80));
    painter.end();
    QCOMPARE(task->taskEndDate(), march(20, 23).withTime(23, 59, 0));
    QCOMPARE(task->taskStyle(), 999);
    QCOMPARE(chart.view.layoutPasses(), passes);

    // The next pass, run from the event loop, does it.
    chart.view.refreshView();
    QCOMPARE(chart.view.layoutPasses(), passes);
    QTRY_COMPARE(chart.view.layoutPasses(), passes + 1);
    QCOMPARE(task->taskEndDate(), march(5, 23).withTime(23, 59, 0));
    // The pass brings the end back to the task's own end day and resets 999, an id absent from the
    // style list, to 0.
    QCOMPARE(task->taskStyle(), 0);
}

void tst_GanttDrawing::withoutStyleListsTheIdsStay()
{
    GanttFixture f;
    const auto ann = f.addResource(QStringLiteral("Ann"));
    const auto task = f.addTask(QString(), march(3), march(12), {ann});
    const auto other = f.addTask(QString(), march(14), march(16), {ann});
    const auto dependency = f.link(task, other, {}, {}, 12);
    task->setTaskStyle(77);
    f.setRange(march(2), march(31), 6.0f);
    Chart chart(f);
    // With both style lists removed, drawing must keep the task and dependency ids untouched and
    // fall back to the default yellow bar.
    f.prefs->removeObject(QStringLiteral("actions Styles"));
    f.prefs->removeObject(QStringLiteral("links Styles"));
    // The warning is declared as expected; if it is not emitted, QTest reports the test as failed.
    QTest::ignoreMessage(QtWarningMsg, "we don't have the task style array");
    const QImage image = chart.render();
    QCOMPARE(task->taskStyle(), 77);
    QCOMPARE(dependency->style(), 12);
    const KPRect bar = *chart.view.ganttLayout().rectFor(task.get(), ann.get());
    QVERIFY(same(image.pixelColor(int(bar.x + bar.width / 2), int(bar.y + 5)), kYellow));
}

void tst_GanttDrawing::hitTestsAndTooltips()
{
    GanttFixture f;
    const auto team = f.addGroup(QStringLiteral("Team"));
    const auto ann = f.addResource(QStringLiteral("Ann"));
    const auto bob = f.addResource(QStringLiteral("Bob"), team);
    const auto a = f.addTask(QStringLiteral("Design"), march(3), march(6), {ann});
    const auto b = f.addTask(QStringLiteral("Build"), march(9), march(12), {ann});
    f.addTask(QStringLiteral("Hidden"), march(3), march(4), {bob});
    const auto dependency = f.link(a, b);
    f.setRange(march(2), march(31), 20.0f);
    Chart chart(f);
    // The team is passed when building the rows; the checks below rely on its row showing one
    // summary item in place of Bob's task.
    chart.view.setRows(f.rows({team.get()}));
    chart.view.ensureLayout();

    const KPGanttLayout &layout = chart.view.ganttLayout();
    const KPRect bar = *layout.rectFor(a.get(), ann.get());
    const QPointF inside(bar.x + 10, bar.y + 5);
    QCOMPARE(chart.view.taskAt(inside), a);
    QCOMPARE(chart.view.toolTipAt(inside), QStringLiteral("Design"));
    QVERIFY(chart.view.toolTipAt(QPointF(bar.x + bar.width + 10, bar.y + 5)).isEmpty());
    // The summary on the collapsed group's row has no tooltip nor hit.
    const KPRect summary = layout.items().at(layout.summaries().first()).rect;
    QVERIFY(chart.view.toolTipAt(QPointF(summary.x + 5, summary.y + 5)).isEmpty());
    QVERIFY(!chart.view.taskAt(QPointF(summary.x + 5, summary.y + 5)));

    // Only Design and Build count as visible tasks, not the one hidden in the team.
    QCOMPARE(chart.view.visibleTasksArray().size(), 2);
    QCOMPARE(chart.view.visibleDependenciesArray().size(), 1);
    const KPGanttLayout::Link &link = layout.links().first();
    const QPointF middle((link.start.x + link.end.x) / 2, (link.start.y + link.end.y) / 2);
    QCOMPARE(chart.view.dependencyAt(middle), dependency);
    // Three points off the line's middle is already outside the link's hit zone.
    QVERIFY(!chart.view.dependencyAt(middle + QPointF(0, 3)));
    // The row tops the outline takes.
    QCOMPARE(chart.view.projectRowForPosition(25), 1);
    QCOMPARE(chart.view.projectRessourcesGetPositionOfRow(1), 20.0f);
}

void tst_GanttDrawing::oneDayViewColumn()
{
    GanttFixture f;
    const auto ann = f.addResource(QStringLiteral("Ann"));
    const auto task = f.addTask(QStringLiteral("Today's work"), march(5), march(9), {ann});
    task->setLocked(true);
    f.setRange(march(2), march(31), 20.0f);
    Chart chart(f);
    chart.view.resize(600, 200);
    // The one-day view shows one day over the widget's width; the bar fills the column of the
    // shown day, from x = 0 to 200.
    chart.view.setDisplayByDay(true);
    chart.view.setDateToDisplay(march(6, 10));
    const QImage image = chart.render(QSize(600, 200));
    QCOMPARE(chart.view.dayColumnWidth(), 200.0f);
    QCOMPARE(*chart.view.ganttLayout().rectFor(task.get(), ann.get()), (KPRect{0, 1, 200, 19}));
    // x = 200 is the bar's right edge and reads dark; x = 400 lies in an empty column and stays
    // white.
    QVERIFY(image.pixelColor(200, 100).red() < 160);
    QVERIFY(same(image.pixelColor(400, 100), kWhite));
    QVERIFY(same(image.pixelColor(100, 16), kYellow));
    // The lock sits at L - 21.
    bool lock = false;
    for (int x = 179; x < 190; ++x) {
        if (!same(image.pixelColor(x, 9), kYellow, 30))
            lock = true;
    }
    QVERIFY(lock);
}

void tst_GanttDrawing::lockOnNarrowBars()
{
    GanttFixture f;
    const auto ann = f.addResource(QStringLiteral("Ann"));
    const auto wide = f.addTask(QString(), march(3), march(6), {ann});
    const auto narrow = f.addTask(QString(), march(12), march(12), {ann});
    wide->setLocked(true);
    narrow->setLocked(true);
    f.setRange(march(2), march(31), 16.0f);
    Chart chart(f);
    const QImage image = chart.render();
    // True when any pixel in [from, to) on the line y = 9 is neither yellow nor white, that is,
    // when part of a lock is drawn there.
    auto lockBetween = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            if (!same(image.pixelColor(x, 9), kYellow, 30) &&
                !same(image.pixelColor(x, 9), kWhite, 30))
                return true;
        }
        return false;
    };
    // 21 points before the end of a wide bar; at the start of a narrow one,
    // never left of it.
    const KPRect w = *chart.view.ganttLayout().rectFor(wide.get(), ann.get());
    QVERIFY(lockBetween(int(w.x + w.width - 21), int(w.x + w.width - 10)));
    const KPRect n = *chart.view.ganttLayout().rectFor(narrow.get(), ann.get());
    // At 16 points per day a one-day bar is narrower than the 21 points a lock sits back from the
    // end.
    QVERIFY(n.width < 21);
    QVERIFY(lockBetween(int(n.x), int(n.x + 11)));
    QVERIFY(!lockBetween(int(n.x) - 8, int(n.x) - 1));
}

void tst_GanttDrawing::chartSizeFollowsTheDisplay()
{
    GanttFixture f;
    for (int i = 0; i < 50; ++i)
        f.addResource(QStringLiteral("R%1").arg(i));
    f.setRange(march(1), march(31), 20.0f);
    // A real widget that is shown on screen, which is why this file uses QTEST_MAIN rather than
    // the display-free main.
    KPGanttView area(f.calendar.get(), f.prefs.get());
    area.resize(500, 400);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setProject(f.project.get());
    area.projectView()->setRows(f.rows());
    area.projectView()->ensureLayout();
    const int visible = area.viewport()->width();
    // The calendar's visible width follows the viewport width.
    QCOMPARE(f.calendar->visibleWidth(), float(visible));
    QCOMPARE(area.projectView()->width(), int(std::ceil(f.calendar->frameWidth())));
    // 50 resources in rows 20 points high.
    QCOMPARE(area.projectView()->height(), 50 * 20);
    // The ruler follows the horizontal scroll bar.
    area.scrollViewToPoint(120);
    QCOMPARE(area.rulerView()->scrollX(), 120.0f);
    QCOMPARE(area.rulerView()->width(), visible);
    // Week, month and year: as wide as the visible area.
    area.projectView()->setCanScroll(false);
    QCOMPARE(area.projectView()->width(), area.viewport()->width());
    // The one-day header follows the day the chart shows.
    area.projectView()->setDateToDisplay(march(6, 10));
    QCOMPARE(area.rulerView()->dateToDisplay(), march(6, 10));
}

// The tiles of the static layers and the index of the links change how a
// redraw finds its work, never what it paints: each area, at each scale, is
// the picture of the plain way, pixel for pixel, on the first paint (tiles
// drawn) and the next (tiles copied).
void tst_GanttDrawing::cachedPaintingIsThePlainPicture_data()
{
    QTest::addColumn<float>("ppd");
    QTest::addColumn<QRect>("area");
    QTest::newRow("whole chart") << 20.0f << QRect(0, 0, 1400, 250);
    QTest::newRow("strip across tiles") << 20.0f << QRect(100, 230, 700, 40);
    // Tiles are taken as 256 points square on multiples of 256, so this area is exactly one tile
    // and the strip above crosses tile edges.
    QTest::newRow("one tile exactly") << 20.0f << QRect(256, 0, 256, 256);
    QTest::newRow("odd area") << 13.0f << QRect(13, 77, 333, 111);
    QTest::newRow("no day grid") << 6.0f << QRect(0, 0, 420, 250);
    QTest::newRow("whole range in view") << 4.4f << QRect(0, 0, 320, 250);
}

void tst_GanttDrawing::cachedPaintingIsThePlainPicture()
{
    QFETCH(float, ppd);
    QFETCH(QRect, area);
    GanttFixture f;
    BusyChart busy(f);
    // The scale changes after BusyChart is built, so the layout and the view size are redone
    // before painting.
    f.calendar->setPixelsPerDay(ppd);
    busy.chart.view.ensureLayout();
    busy.chart.view.resize(int(f.calendar->frameWidth()), int(busy.chart.view.totalHeight()));
    QVERIFY(!busy.chart.view.ganttLayout().links().isEmpty());
    // The plain picture comes first; the first cached paint then draws the tiles and the second
    // copies them, and both must match it with no tolerance.
    const QImage plain = busy.paint(area, KPProjectView::PaintPath::Plain);
    const QImage first = busy.paint(area, KPProjectView::PaintPath::Cached);
    const QImage second = busy.paint(area, KPProjectView::PaintPath::Cached);
    Chart::dump(plain, QStringLiteral("-plain"));
    Chart::dump(first, QStringLiteral("-cached"));
    QCOMPARE(differingPixels(first, plain), 0);
    QCOMPARE(differingPixels(second, plain), 0);
}

void tst_GanttDrawing::staticLayersDrawnAgainOnlyWhenTheyChange()
{
    GanttFixture f;
    BusyChart busy(f);
    KPProjectView &view = busy.chart.view;
    const QRect area(0, 0, 600, 200);
    busy.paint(area, KPProjectView::PaintPath::Cached);
    // backdropTilesDrawn counts tiles drawn since the view was made; it serves as the baseline for
    // one full draw of this area.
    const int tiles = view.backdropTilesDrawn();
    QVERIFY(tiles > 0);

    // A task moved within its row: the tiles stay.
    busy.solo->storeBeginDate(march(6));
    view.refreshView();
    view.ensureLayout();
    const QImage moved = busy.paint(area, KPProjectView::PaintPath::Cached);
    QCOMPARE(view.backdropTilesDrawn(), tiles);
    QCOMPARE(differingPixels(moved, busy.paint(area, KPProjectView::PaintPath::Plain)), 0);

    // Another closed day, another scale, another selected row: drawn again.
    f.prefs->setDateArray(QStringLiteral("USA no working days list"), {march(14), march(7)});
    view.refreshView();
    view.ensureLayout();
    const QImage closed = busy.paint(area, KPProjectView::PaintPath::Cached);
    QCOMPARE(view.backdropTilesDrawn(), 2 * tiles);
    QCOMPARE(differingPixels(closed, busy.paint(area, KPProjectView::PaintPath::Plain)), 0);
    // A new scale and then a new selected row each redraw every tile of the area once more.
    f.calendar->setPixelsPerDay(30.0f);
    view.ensureLayout();
    busy.paint(area, KPProjectView::PaintPath::Cached);
    QCOMPARE(view.backdropTilesDrawn(), 3 * tiles);
    view.setSelectedRow(4);
    busy.paint(area, KPProjectView::PaintPath::Cached);
    QCOMPARE(view.backdropTilesDrawn(), 4 * tiles);
}

// QTEST_MAIN creates a full application, which chartSizeFollowsTheDisplay needs to show its
// widget.
QTEST_MAIN(tst_GanttDrawing)
#include "tst_ganttdrawing.moc"

#include "loadfixture.h"

#include "gantt/kpprojectview.h"
#include "model/kpstylecolor.h"

#include <QPainter>
#include <QTest>

namespace {

constexpr float H = KPProjectView::kLoadRowHeight;

// Plans of January 2007 (the 1st a Monday) on the chart in load mode.
class LoadChart
{
public:
    explicit LoadChart(LoadFixture &fixture)
        : f(fixture)
        , view(fixture.calendar.get(), fixture.prefs.get())
    {
        f.prefs->setObject(QStringLiteral("actions Styles"), QVariantList{});
        f.prefs->setObject(QStringLiteral("links Styles"), QVariantList{});
    }

    // The ruler from `first` to `last` (plus its spare days) at `ppd`.
    QImage render(int first, int last, float ppd, const QSize &size = QSize(500, 160))
    {
        f.calendar->setBeginDate(LoadFixture::day(first));
        f.calendar->setEndDate(LoadFixture::day(last));
        f.calendar->setPixelsPerDay(ppd);
        view.setProject(f.projects.value(0));
        view.setDrawingMode(DrawingMode::RessourceLoad);
        view.setRessourcesLoad(f.gather());
        view.ensureLayout();
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.paint(&painter, QRectF(QPointF(0, 0), size));
        return image;
    }

    // The centre of day n in row r, dy points below the row's middle.
    QPoint at(int n, int row, float dy = 0) const
    {
        const float x =
            f.calendar->positionForDate(LoadFixture::day(n)) + f.calendar->pixelsPerDay() / 2;
        return QPoint(int(x), int(row * H + H / 2 + dy));
    }

    LoadFixture &f;
    KPProjectView view;
};

QColor pixel(const QImage &image, const QPoint &p)
{
    return QColor(image.pixel(p));
}

} // namespace

class tst_LoadDrawing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colours_data();
    void colours();
    void closedDaysAreStrips();
    void dayGridAboveTenPointsPerDay_data();
    void dayGridAboveTenPointsPerDay();
    void periodCrossingTheRulersBegin();
    void toolTipsFollowTheBars();
    void nameWithoutRowGetsNoBar();
};

void tst_LoadDrawing::colours_data()
{
    QTest::addColumn<bool>("preferences");
    QTest::addColumn<QList<QColor>>("expected"); // background, 1, 2, 5 tasks
    QTest::newRow("preferences") << true
                                 << QList<QColor>{QColor(0, 0, 255), QColor(255, 255, 0),
                                                  QColor(0, 255, 255), QColor(255, 128, 0)};
    QTest::newRow("fallbacks") << false
                               << QList<QColor>{Qt::green, Qt::magenta, Qt::red, Qt::black};
}

void tst_LoadDrawing::colours()
{
    QFETCH(bool, preferences);
    QFETCH(QList<QColor>, expected);
    LoadFixture f;
    if (preferences) {
        const char *keys[] = {"KPRessourcesViewBackgroundColor", "KPBusyRessourceColor",
                              "KPVeryBusyRessourceColor", "KPTooBusyRessourceColor"};
        for (int i = 0; i < 4; ++i) {
            const QColor c = expected[i];
            f.prefs->setColor(QString::fromLatin1(keys[i]),
                              KPColor{float(c.redF()), float(c.greenF()), float(c.blueF()), 1});
        }
    }
    KPProject *p = f.addProject(QStringLiteral("P"));
    const auto one = LoadFixture::addResource(p, QStringLiteral("a one"));
    const auto two = LoadFixture::addResource(p, QStringLiteral("b two"));
    const auto five = LoadFixture::addResource(p, QStringLiteral("c five"));
    LoadFixture::addResource(p, QStringLiteral("d none")); // a row, no bar
    f.addTask(p, QStringLiteral("A"), 2, 4, {one});
    for (int i = 0; i < 2; ++i)
        f.addTask(p, QStringLiteral("B"), 2, 4, {two});
    for (int i = 0; i < 5; ++i)
        f.addTask(p, QStringLiteral("C"), 2, 4, {five});
    f.addTask(p, QStringLiteral("process"), 2, 4,
              {LoadFixture::addResource(p, QStringLiteral("e process"))}, KPTask::ProcessType);

    LoadChart chart(f);
    const QImage image = chart.render(1, 10, 20);
    QCOMPARE(pixel(image, chart.at(3, 0)), expected[1]);
    QCOMPARE(pixel(image, chart.at(3, 1)), expected[2]);
    QCOMPARE(pixel(image, chart.at(3, 2)), expected[3]);
    // Rows without a bar, and the days around the bars, show the background.
    QCOMPARE(pixel(image, chart.at(3, 3)), expected[0]);
    QCOMPARE(pixel(image, chart.at(3, 4)), expected[0]);
    QCOMPARE(pixel(image, chart.at(6 - 1, 0)), expected[0]);
}

void tst_LoadDrawing::closedDaysAreStrips()
{
    LoadFixture f({0, 1, 1, 1, 1, 1, 0}); // Saturday and Sunday off
    KPProject *p = f.addProject(QStringLiteral("P"));
    const auto r = LoadFixture::addResource(p, QStringLiteral("R"));
    f.addTask(p, QStringLiteral("A"), 5, 8, {r}); // Friday to Monday
    LoadChart chart(f);
    const QImage image = chart.render(1, 14, 10); // no grid at 10
    const QColor busy(Qt::magenta);
    for (int day : {5, 8}) { // working days: the whole height
        QCOMPARE(pixel(image, chart.at(day, 0, -H / 2 + 1)), busy);
        QCOMPARE(pixel(image, chart.at(day, 0, H / 2 - 2)), busy);
    }
    for (int day : {6, 7}) { // the weekend: a 4-point strip in the middle
        QCOMPARE(pixel(image, chart.at(day, 0, 0)), busy);
        QCOMPARE(pixel(image, chart.at(day, 0, 1)), busy);
        QCOMPARE(pixel(image, chart.at(day, 0, -3)), QColor(Qt::green));
        QCOMPARE(pixel(image, chart.at(day, 0, 3)), QColor(Qt::green));
    }
    // The bar keeps one rectangle for the tooltip over all four days.
    const auto &bars = chart.view.loadGeometry().bars();
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars[0].bounds.width(), 4 * 10.0);
    QCOMPARE(bars[0].bounds.height(), H - 1);
}

void tst_LoadDrawing::dayGridAboveTenPointsPerDay_data()
{
    QTest::addColumn<float>("ppd");
    QTest::addColumn<bool>("grid");
    QTest::newRow("10") << 10.0f << false;
    QTest::newRow("11") << 11.0f << true;
}

void tst_LoadDrawing::dayGridAboveTenPointsPerDay()
{
    QFETCH(float, ppd);
    QFETCH(bool, grid);
    LoadFixture f({0, 1, 1, 1, 1, 1, 0});
    KPProject *p = f.addProject(QStringLiteral("P"));
    LoadFixture::addResource(p, QStringLiteral("R"));
    LoadChart chart(f);
    const QImage image = chart.render(1, 14, ppd);
    // A line at the start of Wednesday 3, dashed: some of the first pixels
    // of its column differ from the background.
    const int x = int(f.calendar->positionForDate(LoadFixture::day(3)));
    int marked = 0;
    for (int y = 0; y < 8; ++y)
        marked += pixel(image, QPoint(x, y)) != QColor(Qt::green);
    QCOMPARE(marked > 0, grid);
    // Saturday's band is shaded only with the grid.
    const QColor saturday = pixel(image, chart.at(6, 2));
    QCOMPARE(saturday != QColor(Qt::green), grid);
}

void tst_LoadDrawing::periodCrossingTheRulersBegin()
{
    LoadFixture f;
    KPProject *p = f.addProject(QStringLiteral("P"));
    const auto r = LoadFixture::addResource(p, QStringLiteral("R"));
    f.addTask(p, QStringLiteral("A"), 1, 8, {r});
    f.addTask(p, QStringLiteral("B"), 12, 30, {r});
    LoadChart chart(f);
    // The ruler shows the 5th to the 15th, with a spare day on each side.
    const QImage image = chart.render(5, 15, 20);
    const auto &bars = chart.view.loadGeometry().bars();
    QCOMPARE(bars.size(), 2);
    QCOMPARE(bars[0].bounds, QRectF(0, 0, 5 * 20, H - 1)); // the 4th to the 8th
    const CalendarDate rulerEnd = f.calendar->rulerViewEndDate();
    // Clipped at the ruler's last day.
    QCOMPARE(bars[1].bounds.right(),
             f.calendar->positionForDate(rulerEnd.withTime(0, 0, 0)) + 20.0);
    QCOMPARE(pixel(image, chart.at(4, 0)), QColor(Qt::magenta));
    QCOMPARE(pixel(image, chart.at(9, 0)), QColor(Qt::green));
    QVERIFY(chart.view.busyInfosAt(chart.at(4, 0)));
}

void tst_LoadDrawing::toolTipsFollowTheBars()
{
    LoadFixture f;
    KPProject *p = f.addProject(QStringLiteral("Moon"));
    KPProject *q = f.addProject(QStringLiteral("Mars"));
    const auto r = LoadFixture::addResource(p, QStringLiteral("R"));
    const auto r2 = LoadFixture::addResource(q, QStringLiteral("R"));
    LoadFixture::addResource(q, QStringLiteral("Q"));
    f.addTask(p, QStringLiteral("dig"), 2, 5, {r});
    f.addTask(q, QStringLiteral("fly"), 4, 6, {r2});
    LoadChart chart(f);
    chart.view.setSelectedRow(0);
    const QImage image = chart.render(1, 10, 20);
    // Row 0 is "Q", selected and empty; "R" is row 1.
    const QColor selected = pixel(image, chart.at(3, 0));
    QVERIFY(selected.red() > 100 && selected.red() < 160);
    QCOMPARE(selected.green(), selected.red());
    QCOMPARE(chart.view.toolTipAt(chart.at(3, 1)), QStringLiteral("Project:Moon\n  Task:dig"));
    QCOMPARE(chart.view.toolTipAt(chart.at(4, 1)),
             QStringLiteral("Project:Moon\n  Task:dig\nProject:Mars\n  Task:fly"));
    QCOMPARE(chart.view.toolTipAt(chart.at(8, 1)), QString());
    QCOMPARE(chart.view.toolTipAt(chart.at(3, 0)), QString());
    QCOMPARE(pixel(image, chart.at(5, 1)), QColor(Qt::red));
}

void tst_LoadDrawing::nameWithoutRowGetsNoBar()
{
    // A task on a record its project's tree does not hold (a damaged file):
    // its name has no row, so nothing is drawn for it, anywhere.
    LoadFixture f;
    KPProject *p = f.addProject(QStringLiteral("P"));
    const auto r = LoadFixture::addResource(p, QStringLiteral("R"));
    f.addTask(p, QStringLiteral("A"), 2, 3, {r});
    f.addTask(p, QStringLiteral("B"), 2, 3,
              {KPRessourceRecord::createResource(QStringLiteral("Z"))});
    LoadChart chart(f);
    const QImage image = chart.render(1, 10, 20);
    QCOMPARE(chart.view.ressourcesLoad().ressourcesUsedInfos.size(), 2);
    QCOMPARE(chart.view.loadGeometry().bars().size(), 1);
    QCOMPARE(pixel(image, chart.at(2, 0)), QColor(Qt::magenta));
    QCOMPARE(pixel(image, chart.at(2, 1)), QColor(Qt::green));
}

QTEST_MAIN(tst_LoadDrawing)
#include "tst_loaddrawing.moc"

// The PERT chart's boxes, bands, links and canvas, laid out without
// drawing from the PERT values of small plans.

#include "model/kpproject.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kppertlayout.h"
#include "scheduling/kpscheduling.h"
#include "tests/shared/projectbuilder.h"

#include <QDate>
#include <QTest>

#include <memory>

namespace {

const QTimeZone kParis("Europe/Paris");

// Midnight in Paris time on the given day, so the day numbers in the tests are days of June 2024.
CalendarDate at(QDate date)
{
    return CalendarDate::fromParts(date.year(), date.month(), date.day(), 0, 0, 0, kParis);
}

// A project of June 2024 (from Monday 3), Monday to Friday.
struct Plan
{
    // The project runs from Monday 3 June to 23:59 on Friday 28 June, so a task ending on the 28th
    // ends with the project.
    Plan()
        : calendar(nullptr, at(QDate(2024, 6, 1)))
    {
        project = std::make_unique<KPProject>(QStringLiteral("Plan"), KPProjectServices());
        project->setBeginDate(at(QDate(2024, 6, 3)));
        project->setEndDate(at(QDate(2024, 6, 28)).withTime(23, 59, 0));
    }

    // Type and begin are set before the end, which the calendar derives from the begin and the
    // duration; the task is added to the project only after its dates are set.
    KPTaskPtr task(const QString &name, int day, int duration, int type = KPTask::TaskType)
    {
        const KPTaskPtr t = KPTask::create(name);
        t->setType(type);
        t->setBeginDate(at(QDate(2024, 6, day)), false);
        t->setDuration(duration);
        t->setEndDate(calendar.endDateWithBeginDate(t->taskBeginDate(), duration));
        project->addTaskToProject(t);
        return t;
    }

    // Dependencies here link tasks only, with no resource on either side.
    void link(const KPTaskPtr &from, const KPTaskPtr &to)
    {
        project->addDependencyToProject(KPDependency::create(from, to, nullptr, nullptr));
    }

    // As the chart does on entering PERT.
    KPPertLayout layout(const KPPertOptions &options, const QString &format = "%d/%m/%Y")
    {
        // Both scheduling passes run on the project before the layout is built from it.
        KPScheduling::calcPertValues(*project, calendar);
        KPScheduling::calcEarAndLatDates(*project, calendar);
        return KPPertLayout(*project, options, format);
    }

    KPCalendar calendar;
    std::unique_ptr<KPProject> project;
};

// The options after the controller's initializePert: no bands but the name.
KPPertOptions initialOptions()
{
    // Only the name band stays, which gives the 25-high boxes that the layout tests measure.
    KPPertOptions options;
    options.setCP(false);
    options.setEL(false);
    options.setBD(false);
    return options;
}

// Turns a KPRect into a QRectF, so comparisons use Qt's operators and failures print readable
// values.
QRectF toQRect(const KPRect &r)
{
    return QRectF(r.x, r.y, r.width, r.height);
}

} // namespace

class tst_PertLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A -> B -> C and a loose D after A in the list: A and D share column
    // 0, B and C follow; two lines join the boxes' middles.
    void chainAndLooseTask()
    {
        Plan plan;
        const KPTaskPtr a = plan.task("A", 3, 1);
        const KPTaskPtr b = plan.task("B", 5, 1);
        const KPTaskPtr c = plan.task("C", 7, 1);
        const KPTaskPtr d = plan.task("D", 3, 0);
        plan.link(a, b);
        plan.link(b, c);
        const KPPertLayout layout = plan.layout(initialOptions());

        // Initial box 144 x 25, gap 40, first box at (40, 40).
        QCOMPARE(layout.boxes().size(), size_t(4));
        // The column step is 144 + 40 = 184, so B sits at x 224 and C at 408; the row step is 25 +
        // 40 = 65, so D sits at y 105.
        QCOMPARE(toQRect(a->pertRect()), QRectF(40, 40, 144, 25));
        QCOMPARE(toQRect(d->pertRect()), QRectF(40, 105, 144, 25));
        QCOMPARE(toQRect(b->pertRect()), QRectF(224, 40, 144, 25));
        QCOMPARE(toQRect(c->pertRect()), QRectF(408, 40, 144, 25));
        // Three columns of 184 plus the left gap give a width of 592; two rows of 65 plus the top
        // gap give a height of 170.
        QCOMPARE(layout.width(), 40.0f + 3 * 184.0f);
        QCOMPARE(layout.height(), 2 * 65.0f + 40.0f);

        QCOMPARE(layout.links().size(), size_t(2));
        const KPPertLink &ab = layout.links().front();
        // The link leaves A's right edge at 40 + 144 = 184 and enters B's left edge at 224, both
        // at A's middle height, 40 + 12.5 = 52.5.
        QCOMPARE(QPointF(ab.from.x, ab.from.y), QPointF(184, 52.5));
        QCOMPARE(QPointF(ab.to.x, ab.to.y), QPointF(224, 52.5));
    }

    // The bands of a box at factor 1, by the options shown.
    void bands_data()
    {
        // Bands start 5 below the box top. The begin-date row splits the 144 width into 96 and 48,
        // and the earliest and latest row splits it into two halves of 72. With more rows shown,
        // the name band and the rows grow: 32.5 and 17.5 with one row, 35 and 20 with two. The
        // earliest and latest dates use a two-digit year, while the begin date keeps four digits.
        QTest::addColumn<bool>("bd");
        QTest::addColumn<bool>("el");
        QTest::addColumn<float>("vert");
        QTest::addColumn<QList<QRectF>>("rects");
        QTest::addColumn<QStringList>("texts");
        // The box is at (40, 40), 144 wide.
        QTest::newRow("name only")
            << false << false << 25.0f << QList<QRectF>{{40, 45, 144, 25}} << QStringList{"A"};
        QTest::newRow("begin date")
            << true << false << 50.0f
            << QList<QRectF>{{40, 45, 144, 32.5}, {40, 72.5, 96, 17.5}, {136, 72.5, 48, 17.5}}
            << QStringList{"A", "04/06/2024", "3"};
        QTest::newRow("both") << true << true << 75.0f
                              << QList<QRectF>{{40, 45, 144, 35},
                                               {40, 75, 96, 20},
                                               {136, 75, 48, 20},
                                               {40, 95, 72, 20},
                                               {112, 95, 72, 20}}
                              << QStringList{"A", "04/06/2024", "3", "03/06/24", "26/06/24"};
        QTest::newRow("earliest and latest")
            << false << true << 50.0f
            << QList<QRectF>{{40, 45, 144, 32.5}, {40, 72.5, 72, 17.5}, {112, 72.5, 72, 17.5}}
            << QStringList{"A", "03/06/24", "26/06/24"};
    }
    void bands()
    {
        QFETCH(bool, bd);
        QFETCH(bool, el);
        QFETCH(float, vert);
        QFETCH(QList<QRectF>, rects);
        QFETCH(QStringList, texts);
        Plan plan;
        // Task A begins on Tuesday 4 June with duration 2; its box is the only one and shows that
        // begin date.
        plan.task("A", 4, 2);
        KPPertOptions options = initialOptions();
        options.setBD(bd);
        options.setEL(el);
        const KPPertLayout layout = plan.layout(options);
        const KPPertBox &box = layout.boxes().front();
        QCOMPARE(box.rect.height, vert);
        QList<QRectF> gotRects;
        QStringList gotTexts;
        for (const KPPertBand &band : box.bands) {
            gotRects.append(toQRect(band.rect));
            gotTexts.append(band.text);
        }
        QCOMPARE(gotRects, rects);
        QCOMPARE(gotTexts, texts);
    }

    // horz is 140 times the factor and vert 50 times it, e.g. 140 × 3 = 420 at scale 4. The line
    // width stays 1 up to factor 1 and is 1.5 times the factor above that: 4.5 at factor 3 and 6
    // at factor 4.
    void scale_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<float>("factor");
        QTest::addColumn<int>("font");
        QTest::addColumn<float>("horz");
        QTest::addColumn<float>("vert");
        QTest::addColumn<float>("lineWidth");
        // vert with the begin-date band shown (two bands).
        QTest::newRow("1") << 1 << 0.6666667f << 8 << 93.333336f << 33.333336f << 1.0f;
        QTest::newRow("2") << 2 << 1.0f << 10 << 140.0f << 50.0f << 1.0f;
        QTest::newRow("4") << 4 << 3.0f << 30 << 420.0f << 150.0f << 4.5f;
        QTest::newRow("5") << 5 << 4.0f << 40 << 560.0f << 200.0f << 6.0f;
    }
    void scale()
    {
        QFETCH(int, scale);
        KPPertOptions options;
        options.setScale(scale);
        QFETCH(float, factor);
        QFETCH(int, font);
        QFETCH(float, horz);
        QFETCH(float, vert);
        QFETCH(float, lineWidth);
        QCOMPARE(options.mCoef(), factor);
        QCOMPARE(options.policeSize(), font);
        QCOMPARE(options.horz(), horz);
        QCOMPARE(options.vert(), vert);
        // The margin follows the factor too: 50 at scale 2 and 200 at scale 5.
        QCOMPARE(options.margin(), 50.0f * factor);
        QCOMPARE(options.lineWidth(), lineWidth);
    }

    // "%Y" becomes "%y" only inside the first 8 characters.
    void shortYear_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("day month year") << "%d/%m/%Y"
                                        << "%d/%m/%y";
        QTest::newRow("year first") << "%Y-%m-%d"
                                    << "%y-%m-%d";
        QTest::newRow("short") << "%m%Y"
                               << "%m%y";
        QTest::newRow("year late") << "%A %d %B %Y"
                                   << "%A %d %B %Y";
        QTest::newRow("year then time") << "%d.%m.%Y %H"
                                        << "%d.%m.%y %H";
    }
    void shortYear()
    {
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QCOMPARE(KPPertLayout::shortYearFormat(format), shown);
    }

    // Only links between two boxes are drawn; red only on the critical path
    // with CP on.
    void linksAndCriticalPath()
    {
        // Milestone M and process P get no box, so of the four dependencies only A -> C joins two
        // boxes and is laid out.
        Plan plan;
        const KPTaskPtr a = plan.task("A", 3, 1);
        const KPTaskPtr m = plan.task("M", 5, 0, KPTask::MilestoneType);
        const KPTaskPtr p = plan.task("P", 5, 1, KPTask::ProcessType);
        const KPTaskPtr c = plan.task("C", 5, 17); // ends with the project: critical
        plan.link(a, m);
        plan.link(m, c);
        plan.link(p, c);
        plan.link(a, c);

        KPPertOptions options = initialOptions();
        // A is on the critical path after scheduling, yet with CP off neither its box nor its link
        // is marked critical.
        KPPertLayout layout = plan.layout(options);
        QCOMPARE(layout.boxes().size(), size_t(2));
        QCOMPARE(layout.links().size(), size_t(1));
        QVERIFY(a->isPartOfCriticalPath());
        QVERIFY(!layout.links().front().critical);
        for (const KPPertBox &box : layout.boxes())
            QVERIFY(!box.critical);

        options.setCP(true);
        // Rebuilt from the values already on the tasks, without scheduling again; only the option
        // differs.
        layout = KPPertLayout(*plan.project, options, "%d/%m/%Y");
        QVERIFY(layout.links().front().critical);
        for (const KPPertBox &box : layout.boxes())
            QVERIFY(box.critical);
    }

    // The exposed-area lookups find exactly the boxes and links a full scan
    // finds, on a plan of many columns and rows.
    void exposedArea()
    {
        // 600 tasks with 900 links and one milestone in ten, at scale 3, give a canvas over 2000
        // wide and high; only the PERT values are computed here.
        PlanShape shape;
        shape.tasks = 600;
        shape.links = 900;
        shape.milestoneOneIn = 10;
        const std::unique_ptr<KPProject> project = ProjectBuilder::build(shape);
        KPCalendar calendar(nullptr, project->projectBeginDate());
        KPScheduling::calcPertValues(*project, calendar);
        KPPertOptions options;
        options.setScale(3);
        const KPPertLayout layout(*project, options, "%d/%m/%Y");
        QVERIFY(layout.width() > 2000 && layout.height() > 2000);

        // The areas lie at the top-left, in the middle and over the bottom-right corner, and one
        // is a strip 3 wide crossing every row at x 650.
        const QList<QRectF> areas = {
            {0, 0, 1600, 1000},
            {layout.width() / 3, layout.height() / 4, 1600, 1000},
            {layout.width() - 500, layout.height() - 300, 1600, 1000},
            {650, 0, 3, layout.height()},
        };
        for (const QRectF &area : areas) {
            const KPRect r{float(area.x()), float(area.y()), float(area.width()),
                           float(area.height())};
            std::vector<int> expected;
            for (int i = 0; i < int(layout.boxes().size()); ++i) {
                if (toQRect(layout.boxes()[size_t(i)].rect).intersects(area))
                    expected.push_back(i);
            }
            std::vector<int> found = layout.boxesIn(r);
            // Sorted because std::includes needs both ranges ascending; the expected indices are
            // already pushed in ascending order.
            std::sort(found.begin(), found.end());
            // The lookup may add boxes touching the edge, never miss one.
            QVERIFY(std::includes(found.begin(), found.end(), expected.begin(), expected.end()));
            QVERIFY(found.size() <= expected.size() + 8);
            const std::vector<int> links = layout.linksIn(r);
            for (int i = 0; i < int(layout.links().size()); ++i) {
                const KPPertLink &l = layout.links()[size_t(i)];
                // Grown by 0.1 on each side because a horizontal or vertical link has a bounding
                // rectangle of zero height or width, which QRectF::intersects never reports as
                // overlapping.
                const QRectF bounds = QRectF(QPointF(l.from.x, l.from.y), QPointF(l.to.x, l.to.y))
                                          .normalized()
                                          .adjusted(-0.1, -0.1, 0.1, 0.1);
                // Only one direction is checked: every link crossing the area must be returned,
                // while extra links are allowed.
                if (bounds.intersects(area))
                    QVERIFY(std::find(links.begin(), links.end(), i) != links.end());
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_PertLayout)
#include "tst_pertlayout.moc"

// The PERT chart as drawn, and its toolbar strip and commands.

#include "app/kpartwork.h"
#include "app/kppertcontroller.h"
#include "model/kpproject.h"
#include "scheduling/kpcalendar.h"
#include "views/kpperttoolbar.h"
#include "views/kppertview.h"

#include <QComboBox>
#include <QDate>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

const QTimeZone kParis("Europe/Paris");

CalendarDate at(QDate date)
{
    return CalendarDate::fromParts(date.year(), date.month(), date.day(), 0, 0, 0, kParis);
}

// June 2024, Monday to Friday: A -> B -> C on three days in a row, C
// ending with the project, so
// the whole chain is critical.
struct Chain
{
    Chain()
        : calendar(nullptr, at(QDate(2024, 6, 1)))
        , project(std::make_unique<KPProject>(QStringLiteral("Chain"), KPProjectServices()))
    {
        project->setBeginDate(at(QDate(2024, 6, 3)));
        project->setEndDate(at(QDate(2024, 6, 5)).withTime(23, 59, 0));
        KPTaskPtr previous;
        for (int i = 0; i < 3; ++i) {
            const KPTaskPtr t = KPTask::create(QString(QChar(u'A' + i)));
            t->setBeginDate(at(QDate(2024, 6, 3 + i)), false);
            t->setDuration(0);
            t->setEndDate(calendar.endDateWithBeginDate(t->taskBeginDate(), 0));
            project->addTaskToProject(t);
            if (previous)
                project->addDependencyToProject(
                    KPDependency::create(previous, t, nullptr, nullptr));
            previous = t;
        }
    }
    KPCalendar calendar;
    std::unique_ptr<KPProject> project;
};

// The viewport as painted, over a green ground: whatever the view leaves
// alone stays green.
QImage painted(KPPertView &view)
{
    QImage image(view.viewport()->size(), QImage::Format_ARGB32);
    image.fill(Qt::green);
    view.viewport()->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

int count(const QImage &image, const std::function<bool(QColor)> &test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return n;
}

bool reddish(QColor c)
{
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

} // namespace

class tst_PertView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingWithoutProject()
    {
        KPPertView view;
        view.resize(400, 300);
        const QImage image = painted(view);
        QCOMPARE(count(image, [](QColor c) { return c != QColor(Qt::green); }), 0);
    }

    // Red boxes and links only with the critical path shown; a look image
    // fills each box, critical boxes with their own picture.
    void criticalPathAndLooks()
    {
        Chain chain;
        KPPertToolbar toolbar;
        KPPertView view;
        view.resize(700, 300);
        KPPertController controller(&view, &toolbar, nullptr, &chain.calendar);
        controller.setProject(chain.project.get());
        controller.viewSwitched(View::Pert);
        QVERIFY(chain.project->projectTasks().constLast()->isPartOfCriticalPath());
        QCOMPARE(chain.project->projectTasks().at(2)->pertLevel(), 2);

        const QImage off = painted(view);
        QCOMPARE(count(off, reddish), 0);
        QVERIFY(count(off, [](QColor c) { return c == QColor(Qt::black); }) > 100);

        toolbar.criticalPathButton()->click();
        QVERIFY(view.options().CP());
        const QImage on = painted(view);
        QVERIFY(count(on, reddish) > 100);

        // Look 5 (green): the box's middle shows the picture, in reds when
        // critical; the boxes stay where they were.
        const KPRect before = chain.project->projectTasks().front()->pertRect();
        toolbar.looksPopUp()->setCurrentIndex(5);
        Q_EMIT toolbar.looksPopUp()->activated(5);
        QCOMPARE(view.options().switchDraw(), 5);
        QCOMPARE(chain.project->projectTasks().front()->pertRect(), before);
        const QPoint middle(int(before.x + 8), int(before.y + before.height / 2));
        const QColor critical = painted(view).pixelColor(middle);
        toolbar.criticalPathButton()->click();
        const QColor normal = painted(view).pixelColor(middle);
        QVERIFY2(normal.green() > normal.red(), qPrintable(normal.name()));
        QVERIFY2(critical.red() > critical.green(), qPrintable(critical.name()));
        QCOMPARE(count(painted(view), reddish), 0);
    }

    // The strip: toggles cleared at start, each toggle and the scale reach
    // the chart.
    void toolbarDrivesTheChart()
    {
        Chain chain;
        KPPertToolbar toolbar;
        KPPertView view;
        KPPertController controller(&view, &toolbar, nullptr, &chain.calendar);
        QCOMPARE(toolbar.looksPopUp()->count(), 11);
        QCOMPARE(toolbar.looksPopUp()->itemText(0), QStringLiteral("Outline"));
        QCOMPARE(toolbar.scaleSlider()->value(), 2);
        for (QToolButton *b : {toolbar.criticalPathButton(), toolbar.earliestLatestButton(),
                               toolbar.beginDateButton()})
            QVERIFY(!b->isChecked());
        QVERIFY(!view.options().CP() && !view.options().EL() && !view.options().BD());
        QCOMPARE(view.options().vert(), 25.0f);

        controller.setProject(chain.project.get());
        controller.viewSwitched(View::Pert);
        toolbar.beginDateButton()->click();
        toolbar.earliestLatestButton()->click();
        QCOMPARE(view.options().vert(), 75.0f);
        QCOMPARE(view.chartLayout().boxes().front().bands.size(), 5);
        toolbar.scaleSlider()->setValue(4);
        QCOMPARE(view.options().mCoef(), 3.0f);
        QCOMPARE(view.options().policeSize(), 30);
        QCOMPARE(chain.project->projectTasks().front()->pertRect().height, 225.0f);
    }

    // A chain wider than any widget may be still scrolls to its last box.
    void canvasWiderThanAWidget()
    {
        auto project = std::make_unique<KPProject>(QStringLiteral("Long"), KPProjectServices());
        KPTaskList tasks;
        const int n = 23000;
        for (int i = 0; i < n; ++i) {
            const KPTaskPtr t = KPTask::create(QStringLiteral("T%1").arg(i));
            t->setPertLevel(i);
            tasks.append(t);
        }
        project->setProjectTasks(tasks);
        KPPertView view;
        view.resize(800, 400);
        KPPertOptions options;
        options.setScale(5);
        view.setOptions(options);
        view.setProject(project.get());
        QVERIFY(view.canvasSize().width() > 16777215);
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
        const QImage image = painted(view);
        // The last box's outline is drawn near the right end.
        QVERIFY(count(image, [](QColor c) { return c == QColor(Qt::black); }) > 100);
        QCOMPARE(tasks.constLast()->pertRect().x, float(n - 1) * 760.0f + 40.0f);
    }
};

QTEST_MAIN(tst_PertView)
#include "tst_pertview.moc"

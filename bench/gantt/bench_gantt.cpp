// The Gantt chart on a large generated project (10,000 tasks over 300
// resources in 10 groups, 3,000 links, each to a task that begins within
// three weeks, most in the same group):
//  - layout: the pairwise rule of the first version (every pair of tasks of a
//    resource, level by level; every row top summed again from the sub-rows
//    of the rows above it, for every bar) against ours (one pass per
//    resource, row tops as running sums), answers checked equal;
//  - one redraw of a 1600 x 1000 visible area into an image, at two scales,
//    and of a 40-point strip (what one scroll step exposes);
//  - the ruler over the same width.
// The reference's per-draw cost is measured on a sample of bars and scaled
// to all of them (running it whole takes a quarter of an hour). Times are the
// thread's CPU time, the best of several runs (and their median).
//
// bench_gantt [--dump DIR] writes pictures of the chart with its ruler.

#include "bench/benchtiming.h"
#include "ganttfixture.h"
#include "projectbuilder.h"
#include "referencelayout.h"

#include "gantt/kpganttview.h"
#include "gantt/kpprojectview.h"
#include "gantt/kprulerview.h"
#include "model/kpdefaults.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double median(int n, const std::function<void()> &call)
{
    return timeRuns(n, call).best;
}

struct Generated
{
    KPGanttRowList rows;
    int bars = 0;
};

// Tasks over one year, one in ten on a second resource, one in twenty a
// milestone; links as plans have them: to a task that begins within three
// weeks of the end of the first, most often in the same team.
Generated generate(GanttFixture &f, int taskCount, int resourceCount, int groupCount, quint32 seed)
{
    PlanShape shape;
    shape.tasks = taskCount;
    shape.links = taskCount * 3 / 10;
    shape.groups = groupCount;
    shape.resourcesPerGroup = resourceCount / groupCount;
    shape.beginSpreadDays = 350;
    shape.longestDuration = 11;
    shape.endSlackDays = 0;
    shape.seed = seed;
    shape.zone = GanttFixture::zone();
    shape.secondResourceEvery = 10;
    shape.milestoneOneIn = 20;
    shape.linkReachDays = 21;
    for (const QVariant &style : f.prefs->arrayForKey(QStringLiteral("links Styles")))
        shape.linkStyles.append(style.toMap().value(QStringLiteral("id")).toInt());
    f.project = ProjectBuilder::build(shape);
    Generated g;
    g.rows = f.rows();
    for (const KPTaskPtr &task : f.project->projectTasks())
        g.bars += int(task->taskRessources().size());
    return g;
}

void setUpPreferences(GanttFixture &f)
{
    int n = 0;
    const auto random = [&n]() { return (n++ * 7919) % 30000; };
    f.prefs->setObject(QStringLiteral("actions Styles"), KPDefaults::defaultActionStyles(random));
    f.prefs->setObject(QStringLiteral("links Styles"), KPDefaults::defaultLinkStyles(random));
    f.prefs->setColor(QStringLiteral("task color"), KPColor{1.0, 0.85, 0.3, 1.0});
    f.prefs->setObject(QStringLiteral("active days"), QVariantList{0, 1, 1, 1, 1, 1, 0});
    f.calendar->reloadActiveDays();
}

// The cost of one draw with the literal pairwise rule: every bar asks
// for its row top, which recomputes the sub-rows of every row above.
double referenceDrawLayout(GanttFixture &f, const KPGanttRowList &rows, int sample, int *measured)
{
    QRandomGenerator random(99);
    QHash<const KPRessourceRecord *, int> rowOf;
    for (int i = 0; i < int(rows.size()); ++i)
        rowOf.insert(rows[i].ressource.get(), i);
    const KPTaskList &tasks = f.project->projectTasks();
    const double t0 = cpuMs();
    int done = 0;
    for (int i = 0; i < sample; ++i) {
        const KPTaskPtr &task = tasks[random.bounded(int(tasks.size()))];
        const int row = rowOf.value(task->taskRessources().first().get(), -1);
        if (row < 0)
            continue;
        ReferenceLayout::barRect(*f.project, rows, *f.calendar, *task, row, 20.0f, 0.0f);
        ++done;
    }
    *measured = done;
    return cpuMs() - t0;
}

QImage renderArea(KPProjectView &view, const QRectF &area,
                  KPProjectView::PaintPath path = KPProjectView::PaintPath::Cached)
{
    QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.translate(-area.topLeft());
    view.paint(&painter, area, path);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString dumpDir;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--dump")); i >= 0 && i + 1 < args.size())
        dumpDir = args[i + 1];

    GanttFixture f;
    setUpPreferences(f);
    const Generated g = generate(f, 10000, 300, 10, 2007);
    f.setRange(GanttFixture::day(2007, 1, 1), GanttFixture::day(2007, 12, 31), 20.0f);
    std::printf("project: %lld tasks, %d bars, %lld links, %lld rows\n",
                qlonglong(f.project->projectTasks().size()), g.bars,
                qlonglong(f.project->projectDependencies().size()), qlonglong(g.rows.size()));

    // Layout ----------------------------------------------------------------
    KPGanttLayout::Options options;
    const KPGanttStyles styles =
        KPGanttStyles::fromPreferenceValues(f.prefs->objectForKey(QStringLiteral("actions Styles")),
                                            f.prefs->objectForKey(QStringLiteral("links Styles")));
    KPGanttLayout ours;
    const double prepare =
        median(5, [&]() { KPGanttLayout::prepare(*f.project, *f.calendar, options); });
    const double compute = median(5, [&]() {
        ours = KPGanttLayout::compute(*f.project, g.rows, *f.calendar, options, styles);
    });
    const double apply = median(5, [&]() { ours.apply(*f.project, styles, std::nullopt); });

    const double t0 = cpuMs();
    QList<int> referenceCounts;
    for (const KPGanttRow &row : g.rows)
        referenceCounts.append(ReferenceLayout::numberOfRowForRessource(*f.project, row));
    const double referenceHeader = cpuMs() - t0;
    bool equal = true;
    for (int i = 0; i < int(g.rows.size()); ++i)
        equal = equal && referenceCounts[i] == ours.subRowCount(i);
    for (const KPTaskPtr &task : f.project->projectTasks()) {
        for (const KPRessourceRecordPtr &record : task->taskRessources())
            equal = equal && task->subRow(record) == ours.subRow(task.get(), record.get());
    }
    int sampled = 0;
    const double sampleMs = referenceDrawLayout(f, g.rows, 40, &sampled);
    const double referenceDraw = sampleMs / std::max(1, sampled) * g.bars;

    std::printf("\nlayout (10,000 tasks, 300 resources)\n");
    std::printf("  reference, sub-rows of every row once:       %10.1f ms\n", referenceHeader);
    std::printf("  reference, one draw's row tops (%d bars x %.1f ms, from %d sampled): %.0f ms\n",
                g.bars, sampleMs / std::max(1, sampled), sampled, referenceDraw);
    std::printf("  ours, prepare (end dates):                   %10.2f ms\n", prepare);
    std::printf("  ours, compute (sub-rows, tops, bars, links): %10.2f ms\n", compute);
    std::printf("  ours, apply (write back into the model):     %10.2f ms\n", apply);
    std::printf("  ours, whole pass:                            %10.2f ms\n",
                prepare + compute + apply);
    std::printf("  same sub-rows as the reference: %s\n", equal ? "yes" : "NO");
    std::printf("  rows: %d, total height %.0f points\n", ours.rowCount(), ours.totalHeight());

    // Redraw ----------------------------------------------------------------
    KPGanttView area(f.calendar.get(), f.prefs.get());
    area.resize(1600 + area.verticalScrollBar()->sizeHint().width(),
                1000 + area.rulerHeight() + area.horizontalScrollBar()->sizeHint().height());
    area.setProject(f.project.get());
    KPProjectView &view = *area.projectView();
    view.setRows(g.rows);
    area.show();
    view.ensureLayout();
    std::printf("\nredraw of a 1600 x 1000 area into an image: plain (every static layer "
                "drawn, every link tested)\nagainst cached (static layers from tiles, links "
                "from their index); best (median) of 15 runs\n");
    for (float ppd : {40.0f, 20.0f, 10.0f, 4.4f}) {
        f.calendar->setPixelsPerDay(ppd);
        view.ensureLayout();
        const QRectF middle(std::floor(std::max(0.0, view.width() / 2.0 - 800)),
                            std::floor(view.height() / 3.0), 1600, 1000);
        const QRectF strip(middle.x(), middle.y(), 1600, 40);
        // The first redraw after the change of scale draws the tiles and
        // indexes the links.
        const double t1 = cpuMs();
        const QImage cachedPicture = renderArea(view, middle);
        const double first = cpuMs() - t1;
        const bool same =
            cachedPicture == renderArea(view, middle, KPProjectView::PaintPath::Plain);
        std::printf("  %5.2f points per day (%d links, first cached redraw %.2f ms, same "
                    "pixels: %s)\n",
                    double(f.calendar->pixelsPerDay()), int(view.ganttLayout().links().size()),
                    first, same ? "yes" : "NO");
        for (const auto path :
             {KPProjectView::PaintPath::Plain, KPProjectView::PaintPath::Cached}) {
            const Timing full = timeRuns(15, [&]() { renderArea(view, middle, path); });
            const Timing step = timeRuns(31, [&]() { renderArea(view, strip, path); });
            std::printf("    %-7s full area %6.2f ms (%6.2f), 40-point strip %5.2f ms (%5.2f)\n",
                        path == KPProjectView::PaintPath::Plain ? "plain" : "cached", full.best,
                        full.median, step.best, step.median);
        }
        equal = equal && same;
    }
    {
        // An edit in the view: its layout pass, then the first redraw (the
        // static tiles stay, the links' index is made again).
        f.calendar->setPixelsPerDay(20.0f);
        view.ensureLayout();
        const QRectF middle(std::floor(std::max(0.0, view.width() / 2.0 - 800)),
                            std::floor(view.height() / 3.0), 1600, 1000);
        renderArea(view, middle);
        const KPTaskPtr edited = f.project->projectTasks().at(777);
        bool back = false;
        const Timing pass = timeRuns(9, [&]() {
            edited->storeBeginDate(edited->taskBeginDate().addDays(back ? -1 : 1));
            back = !back;
            view.refreshView();
            view.ensureLayout();
            renderArea(view, middle);
        });
        std::printf("  20.00 points per day, a task moved in the view: layout pass and first "
                    "cached redraw %6.2f ms (%6.2f)\n",
                    pass.best, pass.median);
    }
    // Layout after one change --------------------------------------------
    // The whole pass (end dates, geometry, write-back over every task and
    // link) against the partial one, on the same changes; each change is
    // made and undone in turn.
    f.calendar->setPixelsPerDay(20.0f);
    const std::optional<KPColor> taskColor = KPColor{1.0, 0.85, 0.3, 1.0};
    KPGanttLayout partial;
    partial.relayout(*f.project, g.rows, *f.calendar, options, styles, taskColor);
    const KPTaskList tasks = f.project->projectTasks();
    const KPTaskPtr moved = tasks[1234];
    const KPTaskPtr other = tasks[4321];
    const KPRessourceRecordPtr home = moved->taskRessources().first();
    const KPRessourceRecordPtr away = other->taskRessources().first();
    struct Change
    {
        const char *name;
        std::function<void(bool)> make;
    };
    const QList<Change> changes{
        {"move a task by a day",
         [&](bool back) { moved->storeBeginDate(moved->taskBeginDate().addDays(back ? -1 : 1)); }},
        {"resize a task by a day",
         [&](bool back) { moved->setDuration(moved->duration() + (back ? -1 : 1)); }},
        {"reassign a task",
         [&](bool back) { moved->moveRemoveRessource(back ? away : home, back ? home : away); }},
        {"add a task, then delete it",
         [&](bool back) {
             KPTaskList list = f.project->projectTasks();
             if (back) {
                 list.removeLast();
             } else {
                 auto task = KPTask::create(QStringLiteral("New"));
                 task->storeBeginDate(moved->taskBeginDate());
                 task->storeEndDate(moved->taskEndDate());
                 task->setDuration(moved->duration());
                 task->addRessource(home, 0);
                 list.append(task);
             }
             f.project->setProjectTasks(list);
         }},
        {"add a link, then delete it",
         [&](bool back) {
             KPDependencyList list = f.project->projectDependencies();
             if (back)
                 list.removeLast();
             else
                 list.append(KPDependency::create(moved, other, home, away));
             f.project->setProjectDependencies(list);
         }},
    };
    std::printf("\nlayout pass after one change, 20 points per day: best (median) of 10\n");
    bool sameLayout = true;
    for (const Change &change : changes) {
        bool back = false;
        const Timing whole = timeRuns(10, [&]() {
            change.make(back);
            back = !back;
            KPGanttLayout::prepare(*f.project, *f.calendar, options);
            const KPGanttLayout layout =
                KPGanttLayout::compute(*f.project, g.rows, *f.calendar, options, styles);
            layout.apply(*f.project, styles, taskColor);
        });
        partial.relayout(*f.project, g.rows, *f.calendar, options, styles, taskColor);
        int partialPasses = 0;
        const Timing part = timeRuns(10, [&]() {
            change.make(back);
            back = !back;
            partialPasses += partial.relayout(*f.project, g.rows, *f.calendar, options, styles,
                                              taskColor) == KPGanttLayout::Pass::Partial;
        });
        std::printf("  %-28s whole %6.2f ms (%6.2f), partial %5.2f ms (%5.2f)%s\n", change.name,
                    whole.best, whole.median, part.best, part.median,
                    partialPasses == 10 ? "" : "  (some passes were whole)");
        const KPGanttLayout reference =
            KPGanttLayout::compute(*f.project, g.rows, *f.calendar, options, styles);
        sameLayout = sameLayout && reference.items().size() == partial.items().size() &&
                     reference.links().size() == partial.links().size();
        for (int i = 0; sameLayout && i < int(reference.items().size()); ++i)
            sameLayout = reference.items()[i].rect == partial.items()[i].rect &&
                         reference.items()[i].task == partial.items()[i].task;
        for (int i = 0; sameLayout && i < int(reference.links().size()); ++i)
            sameLayout = reference.links()[i].bounds == partial.links()[i].bounds;
    }
    std::printf("  partial layouts the same as the whole pass's: %s\n", sameLayout ? "yes" : "NO");
    equal = equal && sameLayout;

    KPRulerView &ruler = *area.rulerView();
    f.calendar->setPixelsPerDay(20.0f);
    const double rulerMs = median(21, [&]() {
        QImage image(1600, ruler.height(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.translate(-2000, 0);
        ruler.paint(&painter, QRectF(2000, 0, 1600, ruler.height()));
    });
    std::printf("  ruler, 1600 points at 20 points per day: %.2f ms\n", rulerMs);

    if (!dumpDir.isEmpty()) {
        QDir().mkpath(dumpDir);
        f.calendar->setPixelsPerDay(20.0f);
        view.ensureLayout();
        area.scrollViewToPoint(20 * 120);
        area.grab().save(QDir(dumpDir).filePath(QStringLiteral("gantt-20ppd.png")));
        f.calendar->setPixelsPerDay(4.0f);
        view.ensureLayout();
        area.grab().save(QDir(dumpDir).filePath(QStringLiteral("gantt-4ppd.png")));
    }
    return equal ? 0 : 1;
}

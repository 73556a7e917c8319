// The resource load view's data and drawing on large plans:
//  - gathering and merging 10,000 tasks over 300 resources, and 10,000
//    tasks on one resource (the sweep);
//  - the same at 1,000 tasks against the literal pairwise passes, where
//    they still finish; the periods are checked equal;
//  - one redraw of a 1600 x 1000 load area.
// Times are the thread's CPU time, the best of several runs (and their
// median), in milliseconds.

#include "bench/benchtiming.h"
#include "loadfixture.h"

#include "gantt/kpprojectview.h"

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Tasks of 1 to 10 days spread over `days`, each on one of `resources`
// resources, in two projects.
void fill(LoadFixture &f, int tasks, int resources, int days, quint32 seed)
{
    // The generator is seeded, so the same seed always builds the same plan; gatherCase passes 7
    // every time, and the main redraw does too.
    QRandomGenerator random(seed);
    KPProject *p = f.addProject(QStringLiteral("P"));
    KPProject *q = f.addProject(QStringLiteral("Q"));
    QList<KPRessourceRecordPtr> rp, rq;
    for (int r = 0; r < resources; ++r) {
        // Both projects get records with the same names R0, R1 and so on, each its own record; the
        // literal pass below keys by name, so tasks of P and Q on "R5" land in one entry.
        rp.append(LoadFixture::addResource(p, QStringLiteral("R%1").arg(r)));
        rq.append(LoadFixture::addResource(q, QStringLiteral("R%1").arg(r)));
    }
    KPTaskList lp, lq;
    for (int i = 0; i < tasks; ++i) {
        // Even indices go to P and odd ones to Q, so 10,000 tasks give 5,000 to each project.
        const bool first = i % 2 == 0;
        auto task = KPTask::create(QStringLiteral("T%1").arg(i));
        // bounded(days) gives 0 to days-1, so begins fall on days 1 to days.
        const int begin = 1 + random.bounded(days);
        task->storeBeginDate(LoadFixture::day(begin));
        // bounded(10) gives a stored duration of 0 to 9.
        task->setDuration(random.bounded(10));
        const int r = random.bounded(resources);
        // The index picks the record of the project the task is added to, so a task never holds a
        // record of the other project.
        task->addRessource(first ? rp[r] : rq[r], 0);
        (first ? lp : lq).append(task);
    }
    p->setProjectTasks(lp);
    q->setProjectTasks(lq);
}

// The literal passes over each name's single-task periods.
QList<KPRessourceLoadEntry> literal(const LoadFixture &f)
{
    QList<KPRessourceLoadEntry> entries;
    // Maps a resource name to its index in entries, so one name from either project shares a
    // single entry.
    QHash<QString, int> of;
    for (int pi = 0; pi < f.projects.size(); ++pi) {
        const KPTaskList &list = f.projects[pi]->projectTasks();
        for (int ti = 0; ti < list.size(); ++ti) {
            const KPTaskPtr &t = list[ti];
            const CalendarDate b = t->taskBeginDate();
            const CalendarDate e = f.calendar->endDateWithBeginDate(b, t->duration());
            for (const KPRessourceRecordPtr &r : t->taskRessources()) {
                auto it = of.constFind(r->name());
                if (it == of.constEnd()) {
                    // The index is the size before the append, which is where the new entry will
                    // sit.
                    it = of.insert(r->name(), int(entries.size()));
                    entries.append({r->name(), {}});
                }
                // Each task adds one unmerged period per resource, with its project, task and both
                // indices.
                entries[*it].periods.append(
                    KPRessourcesBusyInfos(b, e, KPTaskReference{f.projects[pi], t, pi, ti}));
            }
        }
    }
    // Merging runs per name only after every period is gathered.
    for (KPRessourceLoadEntry &entry : entries)
        entry.periods = literalMerge(entry.periods);
    return entries;
}

using Key = std::tuple<QString, qint64, qint64, std::vector<const KPTask *>>;
std::set<Key> keys(const QList<KPRessourceLoadEntry> &entries)
{
    std::set<Key> out;
    for (const KPRessourceLoadEntry &entry : entries) {
        for (const KPRessourcesBusyInfos &p : entry.periods) {
            std::vector<const KPTask *> tasks;
            for (const KPTaskReference &ref : p.projects())
                tasks.push_back(ref.task.get());
            std::sort(tasks.begin(), tasks.end());
            out.insert({entry.name, p.beginDate().toSecsSinceEpoch(),
                        p.endDate().toSecsSinceEpoch(), tasks});
        }
    }
    return out;
}

void gatherCase(const char *label, int tasks, int resources, int days, bool withReference)
{
    LoadFixture f;
    fill(f, tasks, resources, days, 7);
    KPRessourcesLoad load;
    // Five runs, each replacing load; the last run's result is the one counted.
    const Timing sweep = timeRuns(5, [&] { load = f.gather(); });
    qsizetype periods = 0;
    for (const KPRessourceLoadEntry &entry : load.ressourcesUsedInfos)
        periods += entry.periods.size();
    std::printf("%-44s sweep     best %8.2f  median %8.2f  (%lld periods)\n", label, sweep.best,
                sweep.median, static_cast<long long>(periods));
    // The pairwise reference runs only in the 1,000-task cases.
    if (!withReference)
        return;
    QList<KPRessourceLoadEntry> reference;
    // A single run, because the literal passes are slow.
    const Timing pairwise = timeRuns(1, [&] { reference = literal(f); });
    const bool same = keys(reference) == keys(load.ressourcesUsedInfos);
    // Dividing by at least 0.01 ms keeps a zero sweep time from giving an infinite ratio.
    std::printf("%-44s pairwise  best %8.2f  median %8.2f  x%.0f  periods %s\n", label,
                pairwise.best, pairwise.median, pairwise.best / std::max(sweep.best, 0.01),
                same ? "equal" : "DIFFER");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    gatherCase("1,000 tasks, 30 resources, 1 year", 1000, 30, 365, true);
    gatherCase("1,000 tasks, 1 resource, 10 years", 1000, 1, 3650, true);
    gatherCase("10,000 tasks, 300 resources, 10 years", 10000, 300, 3650, false);
    gatherCase("10,000 tasks, 1 resource, 10 years", 10000, 1, 3650, false);

    // A redraw of a 1600 x 1000 area at 20 points per day.
    LoadFixture f;
    fill(f, 10000, 300, 3650, 7);
    KPProjectView view(f.calendar.get(), f.prefs.get());
    // The style lists are emptied after the view is made and before its layout.
    f.prefs->setObject(QStringLiteral("actions Styles"), QVariantList{});
    f.prefs->setObject(QStringLiteral("links Styles"), QVariantList{});
    // The range runs from day 1 to day 3660, past the latest begin, day 3650.
    f.calendar->setBeginDate(LoadFixture::day(1));
    f.calendar->setEndDate(LoadFixture::day(3660));
    f.calendar->setPixelsPerDay(20);
    view.setProject(f.projects[0]);
    view.setDrawingMode(DrawingMode::RessourceLoad);
    view.setRessourcesLoad(f.gather());
    view.ensureLayout();
    // Sizing the bars is timed apart from drawing them.
    const Timing geometry = timeRuns(3, [&] { view.resizeProject(); });
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    // x = 20 × 1500 = 30,000 points, which is day 1500 at 20 points per day, in the middle of the
    // ten years.
    const QRectF area(20 * 1500, 0, 1600, 1000);
    const Timing redraw = timeRuns(10, [&] {
        // The painter is made inside each run, so it is set up and ended in every timing.
        QPainter painter(&image);
        // Shifting by the area's corner puts that corner at the image's (0,0).
        painter.translate(-area.topLeft());
        view.paint(&painter, area);
    });
    std::printf("%-44s geometry  best %8.2f  median %8.2f\n", "bars of 10,000 tasks, 20 pt/day",
                geometry.best, geometry.median);
    std::printf("%-44s redraw    best %8.2f  median %8.2f\n", "1600 x 1000 load area", redraw.best,
                redraw.median);
    return 0;
}

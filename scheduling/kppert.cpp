#include "scheduling/kppert.h"

#include "model/kpproject.h"
#include "scheduling/kpcriticalpath.h"
#include "scheduling/kpfastcalendar.h"
#include "scheduling/kplinkgraph.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// The links the passes follow, and the tasks in an order where those links
// all go forward: each value is then final when its turn comes, and one walk
// gives what passes repeated until nothing changes give.
struct PassGraph
{
    explicit PassGraph(const KPProject &project)
        : graph(project, KPLinkGraph::Scope::ListedTasks)
        , skipped(graph.loopLinks())
        , order(graph.topologicalOrder(skipped))
    {
    }

    bool follows(int link) const { return !skipped[size_t(link)]; }
    int duration(int task) const { return graph.task(task)->duration(); }

    KPLinkGraph graph;
    std::vector<char> skipped;
    std::vector<int> order;
};

// Earliest begins on day numbers. Dates built from the project's begin keep
// its time of day; while that time exists once on every day in use, days
// compare as the dates do. False when it does not (a clock change at that
// hour): the caller then takes the passes on dates.
bool earliestByDays(const PassGraph &g, KPFastCalendar &cal, const CalendarDate &begin,
                    std::vector<CalendarDate> &earliest)
{
    const int n = g.graph.taskCount();
    const qint64 first = begin.localDayNumber();
    const int time = KPFastCalendar::timeOfDay(begin);
    std::vector<qint64> day(size_t(n), first);
    qint64 last = first;
    for (const int v : g.order) {
        const std::span<const int> out = g.graph.outLinks(v);
        if (out.empty())
            continue;
        const qint64 end = cal.endDay(day[size_t(v)], g.duration(v));
        last = std::max(last, end + 1);
        for (const int l : out) {
            const int w = g.graph.to(l);
            if (g.follows(l) && end >= day[size_t(w)])
                day[size_t(w)] = end + 1;
        }
    }
    KPZoneClock &clock = cal.clock(begin.timeZone());
    if (clock.instant(first, time) != begin.toSecsSinceEpoch() ||
        !clock.isRegular(first, last, time))
        return false;
    for (int v = 0; v < n; ++v)
        earliest[size_t(v)] = day[size_t(v)] == first ? begin : clock.date(day[size_t(v)], time);
    return true;
}

bool latestByDays(const PassGraph &g, KPFastCalendar &cal, const CalendarDate &end,
                  std::vector<CalendarDate> &latest)
{
    const int n = g.graph.taskCount();
    const qint64 last = end.localDayNumber();
    const int time = KPFastCalendar::timeOfDay(end);
    std::vector<qint64> day(static_cast<size_t>(n));
    qint64 first = last;
    for (int v = 0; v < n; ++v)
        day[size_t(v)] = cal.beginDay(last, g.duration(v));
    for (auto it = g.order.rbegin(); it != g.order.rend(); ++it) {
        const int v = *it;
        for (const int l : g.graph.outLinks(v)) {
            const int w = g.graph.to(l);
            if (!g.follows(l))
                continue;
            first = std::min(first, day[size_t(w)] - 1);
            if (cal.endDay(day[size_t(v)], g.duration(v)) >= day[size_t(w)])
                day[size_t(v)] = cal.beginDay(day[size_t(w)] - 1, g.duration(v));
        }
        first = std::min(first, day[size_t(v)]);
    }
    KPZoneClock &clock = cal.clock(end.timeZone());
    if (clock.instant(last, time) != end.toSecsSinceEpoch() || !clock.isRegular(first, last, time))
        return false;
    for (int v = 0; v < n; ++v)
        latest[size_t(v)] = day[size_t(v)] == last ? end : clock.date(day[size_t(v)], time);
    return true;
}

// The passes themselves, on dates: for the days a clock change makes
// irregular. The links followed form no loop, so they end; the bound is a
// guard.
void earliestByPasses(const PassGraph &g, KPFastCalendar &cal, const CalendarDate &begin,
                      std::vector<CalendarDate> &earliest)
{
    std::fill(earliest.begin(), earliest.end(), begin);
    const int n = g.graph.taskCount();
    bool changed = true;
    for (int pass = 0; changed && pass <= n; ++pass) {
        changed = false;
        for (int l = 0; l < g.graph.linkCount(); ++l) {
            if (!g.follows(l))
                continue;
            const int p = g.graph.from(l);
            const int f = g.graph.to(l);
            const CalendarDate finish =
                cal.endDateWithBeginDate(earliest[size_t(p)], g.duration(p));
            if (finish >= earliest[size_t(f)]) {
                const CalendarDate next = cal.addDays(finish, 1);
                changed = changed || next != earliest[size_t(f)];
                earliest[size_t(f)] = next;
            }
        }
    }
}

void latestByPasses(const PassGraph &g, KPFastCalendar &cal, const CalendarDate &end,
                    std::vector<CalendarDate> &latest)
{
    const int n = g.graph.taskCount();
    for (int v = 0; v < n; ++v)
        latest[size_t(v)] = cal.beginDateWithEndDate(end, g.duration(v));
    bool changed = true;
    for (int pass = 0; changed && pass <= n; ++pass) {
        changed = false;
        for (int l = 0; l < g.graph.linkCount(); ++l) {
            if (!g.follows(l))
                continue;
            const int p = g.graph.from(l);
            const int f = g.graph.to(l);
            const CalendarDate finish = cal.endDateWithBeginDate(latest[size_t(p)], g.duration(p));
            if (finish >= latest[size_t(f)]) {
                const CalendarDate next =
                    cal.beginDateWithEndDate(cal.addDays(latest[size_t(f)], -1), g.duration(p));
                changed = changed || next != latest[size_t(p)];
                latest[size_t(p)] = next;
            }
        }
    }
}

} // namespace

namespace KPScheduling {

void calcEarAndLatDates(KPProject &project, const KPCalendar &calendar)
{
    KPFastCalendar fast(calendar);
    calcEarAndLatDates(project, fast);
}

void calcEarAndLatDates(KPProject &project, KPFastCalendar &calendar)
{
    const PassGraph g(project);
    const int n = g.graph.taskCount();
    const CalendarDate begin = project.projectBeginDate();
    const CalendarDate end = project.projectEndDate();

    // Without a project begin (end) every earliest (latest) date stays absent.
    std::vector<CalendarDate> earliest(size_t(n), begin);
    if (begin.isValid() && !earliestByDays(g, calendar, begin, earliest))
        earliestByPasses(g, calendar, begin, earliest);
    std::vector<CalendarDate> latest(size_t(n), end);
    if (end.isValid() && !latestByDays(g, calendar, end, latest))
        latestByPasses(g, calendar, end, latest);

    for (int v = 0; v < n; ++v) {
        g.graph.task(v)->setEarliestDate(earliest[size_t(v)]);
        g.graph.task(v)->setLatestDate(latest[size_t(v)]);
    }
}

void calcPertValues(KPProject &project, const KPCalendar &calendar)
{
    KPFastCalendar fast(calendar);
    calcPertValues(project, fast);
}

void calcPertValues(KPProject &project, KPFastCalendar &calendar)
{
    printCriticalPath(project, calendar);

    // Levels: the longest chain of links leading to each task.
    const PassGraph g(project);
    std::vector<int> level(size_t(g.graph.taskCount()), 0);
    for (const int v : g.order) {
        for (const int l : g.graph.outLinks(v)) {
            const int w = g.graph.to(l);
            if (g.follows(l) && level[size_t(v)] >= level[size_t(w)])
                level[size_t(w)] = level[size_t(v)] + 1;
        }
    }
    for (int v = 0; v < g.graph.taskCount(); ++v) {
        g.graph.task(v)->setPertLevel(level[size_t(v)]);
        g.graph.task(v)->setPertPosition(0);
    }

    // Positions: plain tasks numbered per level, in task-list order.
    QHash<int, int> lastPosition;
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (!task || task->type() != KPTask::TaskType)
            continue;
        const auto found = lastPosition.constFind(task->pertLevel());
        const int position = found == lastPosition.constEnd() ? 0 : *found + 1;
        task->setPertPosition(position);
        lastPosition.insert(task->pertLevel(), position);
    }
}

} // namespace KPScheduling

#include "scheduling/kppropagation.h"

#include "model/kpproject.h"
#include "scheduling/kpfastcalendar.h"
#include "scheduling/kplinkgraph.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr int kEndOfDay = 23 * 3600 + 59 * 60;

// A milestone ends the day before it begins, wherever it is pushed.
bool isMilestone(const KPTask &task)
{
    return task.type() == KPTask::MilestoneType;
}

struct Walk
{
    Walk(const KPProject &project, const KPTask &root)
        : graph(project, KPLinkGraph::Scope::AllTasks)
    {
        // A link is followed when it closes no loop, leads to an unlocked
        // task, and starts at the task whose end was set or at a task of
        // this project: a moved task outside the task list has no project
        // to push its own successors in.
        follow = graph.loopLinks();
        for (int l = 0; l < graph.linkCount(); ++l) {
            const KPTask *from = graph.task(graph.from(l));
            follow[size_t(l)] = !follow[size_t(l)] && !graph.task(graph.to(l))->isLocked() &&
                                (from == &root || from->project() == &project);
        }
    }

    // The tasks reachable from root through followed links, root first and
    // every followed link going forward.
    std::vector<int> reachable(int root) const
    {
        std::vector<char> seen(size_t(graph.taskCount()), 0);
        std::vector<int> postorder;
        std::vector<std::pair<int, int>> frames{{root, 0}};
        seen[size_t(root)] = 1;
        while (!frames.empty()) {
            const int v = frames.back().first;
            const std::span<const int> out = graph.outLinks(v);
            if (frames.back().second == int(out.size())) {
                postorder.push_back(v);
                frames.pop_back();
                continue;
            }
            const int l = out[size_t(frames.back().second++)];
            const int w = graph.to(l);
            if (follow[size_t(l)] && !seen[size_t(w)]) {
                seen[size_t(w)] = 1;
                frames.emplace_back(w, 0);
            }
        }
        return {postorder.rbegin(), postorder.rend()};
    }

    KPLinkGraph graph;
    std::vector<char> follow;
};

struct Moves
{
    std::vector<int> tasks;
    std::vector<CalendarDate> begins;
    std::vector<CalendarDate> ends;
};

// Each reached task begins the day after the latest end among the tasks
// that push it, when it begins on or before that end: with every end at
// 23:59 of its day in one zone, that is where the depth-first walk leaves
// it, whatever the order of the pushes. Worked out on day numbers; false
// when the zone's clock changes at midnight or at 23:59 on a day in use,
// where dates stop following their days.
bool moveByDays(const Walk &walk, const std::vector<int> &order, int root, KPFastCalendar &cal,
                Moves &moves)
{
    const KPLinkGraph &g = walk.graph;
    const CalendarDate rootEnd = g.task(root)->taskEndDate();
    const CalendarDate rootNext = cal.withTime(cal.addDays(rootEnd, 1), 0, 0, 0);
    if (KPFastCalendar::timeOfDay(rootNext) != 0 ||
        rootNext.localDayNumber() != rootEnd.localDayNumber() + 1)
        return false;
    KPZoneClock &clock = cal.clock(rootEnd.timeZone());

    const size_t n = size_t(g.taskCount());
    std::vector<qint64> bestAt(n, LLONG_MIN);
    std::vector<int> bestFrom(n, -1);
    std::vector<qint64> beginDay(n, 0);
    std::vector<qint64> endDay(n, 0);
    std::vector<qint64> endAt(n, 0);
    endAt[size_t(root)] = rootEnd.toSecsSinceEpoch();
    qint64 low = rootNext.localDayNumber();
    qint64 high = low;
    std::vector<int> moved;
    for (const int v : order) {
        if (v != root) {
            const int from = bestFrom[size_t(v)];
            if (from < 0 || g.task(v)->taskBeginDate().toSecsSinceEpoch() > bestAt[size_t(v)])
                continue;
            const qint64 begin =
                from == root ? rootNext.localDayNumber() : endDay[size_t(from)] + 1;
            beginDay[size_t(v)] = begin;
            endDay[size_t(v)] =
                isMilestone(*g.task(v)) ? begin - 1 : cal.endDay(begin, g.task(v)->duration());
            endAt[size_t(v)] = clock.instant(endDay[size_t(v)], kEndOfDay);
            low = std::min(low, begin);
            high = std::max(high, endDay[size_t(v)]);
            moved.push_back(v);
        }
        for (const int l : g.outLinks(v)) {
            const int w = g.to(l);
            if (walk.follow[size_t(l)] && endAt[size_t(v)] > bestAt[size_t(w)]) {
                bestAt[size_t(w)] = endAt[size_t(v)];
                bestFrom[size_t(w)] = v;
            }
        }
    }
    if (!clock.isRegular(low - 1, high + 1, 0) || !clock.isRegular(low - 1, high + 1, kEndOfDay))
        return false;
    for (const int v : moved) {
        moves.tasks.push_back(v);
        moves.begins.push_back(bestFrom[size_t(v)] == root ? rootNext
                                                           : clock.date(beginDay[size_t(v)], 0));
        moves.ends.push_back(clock.date(endDay[size_t(v)], kEndOfDay));
    }
    return true;
}

// The depth-first walk itself, on dates, for the days a clock change makes
// irregular. The links followed form no loop, so it ends.
void moveByWalk(const Walk &walk, int root, KPFastCalendar &cal, Moves &moves)
{
    const KPLinkGraph &g = walk.graph;
    const size_t n = size_t(g.taskCount());
    std::vector<CalendarDate> begin(n);
    std::vector<CalendarDate> end(n);
    std::vector<char> known(n, 0);
    auto load = [&](int v) {
        if (!known[size_t(v)]) {
            known[size_t(v)] = 1;
            begin[size_t(v)] = g.task(v)->taskBeginDate();
            end[size_t(v)] = g.task(v)->taskEndDate();
        }
    };
    std::vector<char> moved(n, 0);
    std::vector<int> order;
    load(root);
    std::vector<std::pair<int, int>> frames{{root, 0}};
    while (!frames.empty()) {
        const int t = frames.back().first;
        const std::span<const int> out = g.outLinks(t);
        if (frames.back().second == int(out.size())) {
            frames.pop_back();
            continue;
        }
        const int l = out[size_t(frames.back().second++)];
        if (!walk.follow[size_t(l)])
            continue;
        const int f = g.to(l);
        load(f);
        if (begin[size_t(f)] > end[size_t(t)])
            continue;
        begin[size_t(f)] = cal.withTime(cal.addDays(end[size_t(t)], 1), 0, 0, 0);
        end[size_t(f)] =
            cal.withTime(isMilestone(*g.task(f))
                             ? cal.addDays(begin[size_t(f)], -1)
                             : cal.endDateWithBeginDate(begin[size_t(f)], g.task(f)->duration()),
                         23, 59, 0);
        if (!moved[size_t(f)]) {
            moved[size_t(f)] = 1;
            order.push_back(f);
        }
        frames.emplace_back(f, 0);
    }
    for (const int v : order) {
        moves.tasks.push_back(v);
        moves.begins.push_back(begin[size_t(v)]);
        moves.ends.push_back(end[size_t(v)]);
    }
}

} // namespace

namespace KPScheduling {

KPPropagation propagateFrom(KPProject &project, KPTask &task, KPFastCalendar &calendar)
{
    KPPropagation result;
    // A task without an end pushes nothing; neither does one without links.
    if (!task.taskEndDate().isValid())
        return result;
    const KPDependencyList &links = project.projectDependencies();
    if (std::none_of(links.begin(), links.end(), [&](const KPDependencyPtr &link) {
            return link && link->dependencyPrecedingTask().get() == &task;
        }))
        return result;

    const Walk walk(project, task);
    const int root = walk.graph.indexOf(&task);
    if (root < 0)
        return result;
    const std::vector<int> order = walk.reachable(root);
    if (order.size() < 2)
        return result;
    Moves moves;
    if (!moveByDays(walk, order, root, calendar, moves)) {
        moves = Moves();
        moveByWalk(walk, root, calendar, moves);
    }
    for (size_t i = 0; i < moves.tasks.size(); ++i) {
        KPTask *moved = walk.graph.task(moves.tasks[i]);
        moved->storeBeginDate(moves.begins[i]);
        moved->storeEndDate(moves.ends[i]);
        // A task outside the project's list is moved, but has no project
        // whose ruler or critical path its dates would concern.
        if (moved->project() != &project)
            continue;
        ++result.moved;
        if (!result.latestEnd.isValid() || result.latestEnd < moves.ends[i])
            result.latestEnd = moves.ends[i];
    }
    return result;
}

} // namespace KPScheduling

/*
 * Builds a reproducible KPProject from a PlanShape, with every random choice drawn from one
 * generator seeded by the shape. build makes the resource groups first, then the tasks, each on a
 * random resource, then the links, and last the alerts. Links join any two tasks, or go through
 * nearLinks when linkReachDays is positive. nearLinks reads the tasks' begin and end dates and
 * first resources, so it must run after the tasks exist. Snapshots are suspended for the whole
 * construction and resumed just before the project is returned.
 */
#include "projectbuilder.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace ProjectBuilder {

namespace {

// Links to a task that begins within `reach` days after the end of the
// first, four times in five on the first one's group.
KPDependencyList nearLinks(const KPTaskList &tasks, int links, int reach,
                           const KPRessourceList &all, int perGroup, QRandomGenerator &rng)
{
    // Task indices sorted by begin date, so the begins list built next is sorted and binary
    // searches can find the tasks that begin inside a date window.
    QList<int> byBegin(tasks.size());
    std::iota(byBegin.begin(), byBegin.end(), 0);
    std::sort(byBegin.begin(), byBegin.end(),
              [&](int a, int b) { return tasks[a]->taskBeginDate() < tasks[b]->taskBeginDate(); });
    QList<CalendarDate> begins;
    begins.reserve(byBegin.size());
    for (int i : byBegin)
        begins.append(tasks[i]->taskBeginDate());
    // A task's group is the index of its first resource in `all` divided by perGroup: with
    // perGroup 10, resource 23 is in group 2. std::max keeps a zero perGroup from dividing by
    // zero.
    const auto groupOf = [&](const KPTaskPtr &task) {
        return all.indexOf(task->taskRessources().value(0)) / std::max(1, perGroup);
    };
    KPDependencyList dependencies;
    QSet<QPair<int, int>> seen;
    // A plan without such pairs ends the search instead of looping on.
    for (qint64 tries = qint64(links) * 20; dependencies.size() < links && tries > 0; --tries) {
        // Each try picks a random first task. The budget is twenty tries per link asked for, so
        // 150 links allow 3000 tries.
        const int a = int(rng.bounded(int(tasks.size())));
        // A successor must begin no earlier than midnight of the day after the first task ends,
        // and the window runs `reach` days from there.
        const CalendarDate from = tasks[a]->taskEndDate().addDays(1).withTime(0, 0, 0);
        // lo is the first sorted begin at or after `from`, and hi is one past the last begin at or
        // before from plus reach. An empty window skips this try.
        const qint64 lo = std::lower_bound(begins.begin(), begins.end(), from) - begins.begin();
        const qint64 hi =
            std::upper_bound(begins.begin(), begins.end(), from.addDays(reach)) - begins.begin();
        if (hi <= lo)
            continue;
        int b = -1;
        // Up to eight draws inside the window. A candidate is kept when it shares the first task's
        // group, or else with chance 2 in 10, and the eighth draw is kept regardless, so most
        // links stay within one group.
        for (int attempt = 0; attempt < 8 && b < 0; ++attempt) {
            const int candidate = byBegin[int(rng.bounded(lo, hi))];
            if (attempt == 7 || groupOf(tasks[candidate]) == groupOf(tasks[a]) ||
                rng.bounded(10) < 2)
                b = candidate;
        }
        // Self links and repeated ordered pairs are dropped, but they still use up a try.
        if (a == b || seen.contains({a, b}))
            continue;
        seen.insert({a, b});
        // Both ends of the link are on the tasks' first resources.
        dependencies.append(KPDependency::create(tasks[a], tasks[b],
                                                 tasks[a]->taskRessources().value(0),
                                                 tasks[b]->taskRessources().value(0)));
    }
    return dependencies;
}

} // namespace

std::unique_ptr<KPProject> build(const PlanShape &shape, const KPProjectServices &services)
{
    // Every random draw comes from this generator in a fixed order, which is what makes a seed
    // reproducible: adding a draw anywhere changes everything drawn after it.
    QRandomGenerator rng(shape.seed);
    auto project = std::make_unique<KPProject>(shape.name, services);
    // One snapshot for the whole construction, as an importer does.
    project->suspendSnapshots();
    const CalendarDate begin = CalendarDate::fromParts(shape.beginYear, 1, 1, 0, 0, 0, shape.zone);
    project->setBeginDate(begin);
    // The end is 3650 days after the begin, about ten years.
    project->setEndDate(begin.addDays(3650));
    project->setComment(QStringLiteral("A generated plan"));
    project->setProjectCost(1.5e6);
    project->setCurrencySymbol(QStringLiteral("€"));

    KPRessourceList all;
    // A reference, so the groups appended below land in the project's own tree.
    KPRessourceList &root = project->ressources().rootChilds();
    for (int g = 0; g < shape.groups; ++g) {
        KPRessourceRecordPtr group =
            KPRessourceRecord::createGroup(QStringLiteral("Team %1").arg(g));
        KPRessourceList members;
        for (int i = 0; i < shape.resourcesPerGroup; ++i) {
            KPRessourceRecordPtr r =
                KPRessourceRecord::createResource(QStringLiteral("Person %1-%2").arg(g).arg(i));
            r->setValue(QStringLiteral("Cost"), 100.0 + i);
            r->setValue(QStringLiteral("iconFile"), 8);
            if (shape.iconBytes > 0) {
                r->setValue(
                    QStringLiteral("Icon"),
                    QVariant::fromValue(KPImage{QByteArray(shape.iconBytes, char(g)), 32, 32}));
            }
            members.append(r);
            all.append(r);
        }
        group->setChilds(members);
        root.append(group);
    }

    KPTaskList tasks;
    tasks.reserve(shape.tasks);
    for (int i = 0; i < shape.tasks; ++i) {
        KPTaskPtr t = KPTask::create(QStringLiteral("Task number %1").arg(i));
        // bounded(n) yields 0 to n - 1, so every task begins within beginSpreadDays days of the
        // project begin.
        const CalendarDate b = begin.addDays(rng.bounded(shape.beginSpreadDays));
        t->storeBeginDate(b);
        t->setDuration(rng.bounded(shape.longestDuration + 1));
        // The end is the begin plus the duration plus endSlackDays, at 23:59. A 5-day task
        // beginning on 1 March with a slack of 2 ends on 8 March at 23:59.
        t->storeEndDate(b.addDays(t->duration() + shape.endSlackDays).withTime(23, 59, 0));
        if (shape.milestoneOneIn > 0 && rng.bounded(shape.milestoneOneIn) == 0) {
            t->setType(KPTask::MilestoneType);
            t->setDuration(0);
            // A milestone has no duration and ends at 23:59 on the day before it begins. The date
            // order check in ProjectInvariants accepts this, since it is less than a day before.
            t->storeEndDate(b.addDays(-1).withTime(23, 59, 0));
        }
        t->setColor(KPColor{1.0, 1.0, 0.0, 1.0});
        t->setNotes(QStringLiteral("Notes of task %1").arg(i));
        t->setCompletion(int(rng.bounded(101)));
        if (!all.isEmpty()) {
            // Every secondResourceEvery-th task, counting from task 0, also gets a second random
            // resource, unless the draw repeats the first.
            t->addRessource(all.at(rng.bounded(all.size())), 1);
            if (shape.secondResourceEvery > 0 && i % shape.secondResourceEvery == 0) {
                const KPRessourceRecordPtr second = all.at(rng.bounded(all.size()));
                if (!t->isRessourceUsedHere(second))
                    t->addRessource(second, 2);
            }
        }
        // x is the task index, and y steps by 20 and starts over every 500 tasks: task 503 sits at
        // y 60.
        t->addRect(KPRect{float(i), float(i % 500) * 20.0f, 80.0f, 18.0f});
        tasks.append(t);
    }
    project->setProjectTasks(tasks);

    // At most every ordered pair once: fewer tasks cap the links asked for.
    const qint64 pairs = qint64(shape.tasks) * (shape.tasks - 1);
    // With 5 tasks there are 20 ordered pairs, so asking for 150 links gives 20. The cap is also
    // what lets the any-pair loop below finish.
    const int links = int(std::min<qint64>(shape.links, pairs));
    KPDependencyList dependencies;
    QSet<QPair<int, int>> seen;
    if (shape.linkReachDays > 0)
        dependencies =
            nearLinks(tasks, links, shape.linkReachDays, all, shape.resourcesPerGroup, rng);
    // Any-pair mode: draws pairs until enough distinct ordered pairs of different tasks exist.
    while (shape.linkReachDays <= 0 && dependencies.size() < links) {
        const int a = int(rng.bounded(shape.tasks));
        const int b = int(rng.bounded(shape.tasks));
        if (a == b || seen.contains({a, b}))
            continue;
        seen.insert({a, b});
        dependencies.append(KPDependency::create(tasks.at(a), tasks.at(b),
                                                 tasks.at(a)->taskRessources().value(0),
                                                 tasks.at(b)->taskRessources().value(0)));
    }
    if (!shape.linkStyles.isEmpty()) {
        for (const KPDependencyPtr &link : std::as_const(dependencies)) {
            // With chance one in two, a link takes a random style from the list; otherwise it
            // keeps its own.
            if (rng.bounded(2))
                link->setStyleFast(shape.linkStyles[rng.bounded(int(shape.linkStyles.size()))]);
        }
    }
    // The whole list at once: adding links one by one checks each against
    // the others for duplicates.
    project->setProjectDependencies(dependencies);

    KPAlertList alerts;
    for (int i = 0; i < shape.alerts; ++i) {
        // Alerts are one week apart from the project begin, each at 9:30.
        KPAlertPtr a = KPAlert::create(begin.addDays(i * 7).withTime(9, 30, 0));
        a->setAlertName(QStringLiteral("Alert %1").arg(i));
        a->setAlertComment(QStringLiteral("Weekly review %1").arg(i));
        alerts.append(a);
    }
    project->setProjectAlerts(alerts);
    // Pairs with suspendSnapshots at the start.
    project->resumeSnapshots();
    return project;
}

} // namespace ProjectBuilder

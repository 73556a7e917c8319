/*
 * Builds, for a list of projects, a per-resource-name picture of when each name is busy and on
 * which tasks, plus the sorted list of every resource name. gather walks the projects in order and
 * collects the names from each project's resource records. For each plain task with a valid begin
 * date, it gives every assigned name one busy period from that begin to a calendar-computed end.
 * Each name's raw periods then go through merge, which cuts them into non-overlapping pieces that
 * list every covering task. Both lists are finally sorted with nameLess, and rowOfName relies on
 * that order for its binary search.
 */
#include "ganttlayout/kpressourcesload.h"

#include "model/kpproject.h"
#include "model/kptask.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpfastcalendar.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

bool KPRessourcesLoad::nameLess(const QString &a, const QString &b)
{
    // Case-folded comparison first; only when the lower-case forms tie do the exact strings
    // decide, so "Alice" sorts before "alice" and the order stays strict.
    const int folded = a.toLower().compare(b.toLower());
    return folded != 0 ? folded < 0 : a < b;
}

int KPRessourcesLoad::rowOfName(const QString &name) const
{
    // Binary search is valid only because gather sorted allProjetsRessources with this same
    // nameLess; the exact-equality test then rejects a name that merely folds to the same lower
    // case.
    const auto at = std::lower_bound(allProjetsRessources.cbegin(), allProjetsRessources.cend(),
                                     name, nameLess);
    if (at == allProjetsRessources.cend() || *at != name)
        return -1;
    return int(at - allProjetsRessources.cbegin());
}

KPRessourcesLoad KPRessourcesLoad::gather(const QList<KPProject *> &projects,
                                          const KPCalendar &calendar, const KPProject *skip)
{
    KPRessourcesLoad load;
    KPFastCalendar days(calendar);
    QSet<QString> names;
    QHash<QString, int> entryOfName;
    // Counts every list position, null and skipped projects included, so a task reference's
    // project index matches its position in `projects`.
    int projectIndex = -1;
    for (KPProject *project : projects) {
        ++projectIndex;
        if (!project || project == skip)
            continue;
        for (const KPRessourceRecordPtr &record : project->ressources().sons()) {
            const QString name = record->name();
            // The set keeps each name once even when several projects share it.
            if (!names.contains(name)) {
                names.insert(name);
                load.allProjetsRessources.append(name);
            }
        }
        const KPTaskList &tasks = project->projectTasks();
        for (int taskIndex = 0; taskIndex < tasks.size(); ++taskIndex) {
            const KPTaskPtr &task = tasks.at(taskIndex);
            // Only plain tasks with a begin date get periods; the end comes from the fast calendar
            // applied to the begin and the task's duration.
            if (!task || task->type() != KPTask::TaskType || !task->taskBeginDate().isValid())
                continue;
            const CalendarDate begin = task->taskBeginDate();
            const CalendarDate end = days.endDateWithBeginDate(begin, task->duration());
            const KPTaskReference ref{project, task, projectIndex, taskIndex};
            for (const KPRessourceRecordPtr &record : task->taskRessources()) {
                if (!record)
                    continue;
                const QString name = record->name();
                auto at = entryOfName.constFind(name);
                if (at == entryOfName.constEnd()) {
                    // The new entry's index is the current size, taken just before the append, so
                    // the hash always points at the entry it created.
                    at = entryOfName.insert(name, int(load.ressourcesUsedInfos.size()));
                    load.ressourcesUsedInfos.append(KPRessourceLoadEntry{name, {}});
                }
                load.ressourcesUsedInfos[*at].periods.append(
                    KPRessourcesBusyInfos(begin, end, ref));
            }
        }
    }
    // Merging runs before the sort below; the hash indices go stale after sorting but are not used
    // again.
    for (KPRessourceLoadEntry &entry : load.ressourcesUsedInfos)
        entry.periods = merge(entry.periods);
    std::sort(load.allProjetsRessources.begin(), load.allProjetsRessources.end(), nameLess);
    std::sort(load.ressourcesUsedInfos.begin(), load.ressourcesUsedInfos.end(),
              [](const KPRessourceLoadEntry &a, const KPRessourceLoadEntry &b) {
                  return nameLess(a.name, b.name);
              });
    return load;
}

QList<KPRessourcesBusyInfos> KPRessourcesLoad::merge(const QList<KPRessourcesBusyInfos> &periods)
{
    // Boundaries on local days: a period [b, e] starts at b and stops at
    // e + 1. Between two boundaries the covering periods do not change.
    struct Boundary
    {
        const KPRessourcesBusyInfos *starting = nullptr; // first period starting here
        const KPRessourcesBusyInfos *ending = nullptr;   // first period whose end + 1 is here
        QList<int> starts;
        QList<int> stops;
    };
    // Keyed by local day number, so the map iterates boundaries in day order and identical days
    // share one Boundary.
    std::map<qint64, Boundary> boundaries;
    for (int i = 0; i < periods.size(); ++i) {
        const KPRessourcesBusyInfos &p = periods.at(i);
        // Invalid dates or an end before the begin give the period no boundary, so it contributes
        // to no merged piece.
        if (!p.beginDate().isValid() || !p.endDate().isValid() || p.endDate() < p.beginDate())
            continue;
        Boundary &start = boundaries[p.beginDate().localDayNumber()];
        if (!start.starting)
            start.starting = &p;
        start.starts.append(i);
        // The stop sits on the day after the end, so a period ending on day 5 is still active on
        // day 5.
        Boundary &stop = boundaries[p.endDate().localDayNumber() + 1];
        if (!stop.ending)
            stop.ending = &p;
        stop.stops.append(i);
    }

    QList<KPRessourcesBusyInfos> result;
    QList<int> active; // counts per period index would do too; few are active
    for (auto it = boundaries.cbegin(); it != boundaries.cend(); ++it) {
        // Stops are applied before starts, so a period ending on day 5 and another starting on day
        // 6 never appear together in one piece.
        for (int i : it->second.stops)
            active.removeOne(i);
        active.append(it->second.starts);
        const auto next = std::next(it);
        // The last boundary only closes periods, and a gap with nothing active yields no piece.
        if (active.isEmpty() || next == boundaries.cend())
            continue;
        const Boundary &here = it->second;
        const Boundary &there = next->second;
        // Dates as the period cuts give them: a task's own date, or the day
        // after (before) another one's end (begin).
        const CalendarDate begin =
            here.starting ? here.starting->beginDate() : here.ending->endDate().addDays(1);
        // Example: A is days 1 to 5 and B is days 3 to 8, giving boundaries 1, 3, 6 and 9. This
        // yields [1,2] with A, then [3,5] with A and B, then [6,8] with B; the 6 comes from A's
        // end + 1 and the 2 from B's begin − 1.
        const CalendarDate end =
            there.ending ? there.ending->endDate() : there.starting->beginDate().addDays(-1);
        KPTaskReferences tasks;
        for (int i : std::as_const(active))
            tasks.append(periods.at(i).projects());
        result.append(KPRessourcesBusyInfos(begin, end, tasks));
    }
    return result;
}

std::optional<CalendarDate> beginDateOfFirstProject(const QList<KPProject *> &projects)
{
    std::optional<CalendarDate> first;
    for (const KPProject *project : projects) {
        // Null projects and invalid begin dates are ignored; the result is the earliest valid
        // date, or nullopt when no project has one.
        const CalendarDate date = project ? project->projectBeginDate() : CalendarDate();
        if (date.isValid() && (!first || date < *first))
            first = date;
    }
    return first;
}

std::optional<CalendarDate> endDateOfLastProject(const QList<KPProject *> &projects)
{
    std::optional<CalendarDate> last;
    for (const KPProject *project : projects) {
        // Mirrors the begin search, keeping the latest valid end date.
        const CalendarDate date = project ? project->projectEndDate() : CalendarDate();
        if (date.isValid() && (!last || *last < date))
            last = date;
    }
    return last;
}

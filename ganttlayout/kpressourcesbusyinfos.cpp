/*
 * Keeps a period of days together with the tasks that occupy a resource in it. The tasks are held
 * in project then task order with repeats removed, plus a grouping by project that every change to
 * the task list rebuilds. intersectWithInfos and minusInfos split and merge periods by date and
 * carry tasks into the results, and toolTip reads the grouping.
 */
#include "ganttlayout/kpressourcesbusyinfos.h"

#include "model/kptask.h"

#include <algorithm>

namespace {

// Orders the task list by project index, then by task index.
bool before(const KPTaskReference &a, const KPTaskReference &b)
{
    if (a.projectIndex != b.projectIndex)
        return a.projectIndex < b.projectIndex;
    return a.taskIndex < b.taskIndex;
}

} // namespace

KPRessourcesBusyInfos::KPRessourcesBusyInfos(const CalendarDate &begin, const CalendarDate &end,
                                             const KPTaskReference &task)
    : KPRessourcesBusyInfos(begin, end, KPTaskReferences{task})
{
}

KPRessourcesBusyInfos::KPRessourcesBusyInfos(const CalendarDate &begin, const CalendarDate &end,
                                             const KPTaskReferences &tasks)
    : m_beginDate(begin)
    , m_endDate(end)
{
    addProjects(tasks);
}

void KPRessourcesBusyInfos::setBeginDate(const CalendarDate &date)
{
    if (date.isValid())
        m_beginDate = date;
}

void KPRessourcesBusyInfos::setEndDate(const CalendarDate &date)
{
    if (date.isValid())
        m_endDate = date;
}

void KPRessourcesBusyInfos::addProjects(const KPTaskReferences &tasks)
{
    // stable_sort keeps equal-index references in insertion order. unique then removes a reference
    // equal to the one just before it, where equal means the same project and task whatever the
    // indexes.
    m_projects.append(tasks);
    std::stable_sort(m_projects.begin(), m_projects.end(), before);
    m_projects.erase(std::unique(m_projects.begin(), m_projects.end()), m_projects.end());
    organizeRessourcesInfos();
}

void KPRessourcesBusyInfos::organizeRessourcesInfos()
{
    m_groups.clear();
    for (const KPTaskReference &ref : std::as_const(m_projects)) {
        // A new group starts whenever the project pointer differs from the previous reference's,
        // so grouping follows the sorted order.
        if (m_groups.isEmpty() || m_groups.last().project != ref.project)
            m_groups.append(KPProjectTasksGroup{ref.project, ref.projectIndex, {}, {}});
        m_groups.last().tasks.append(ref.task);
        m_groups.last().taskIndexes.append(ref.taskIndex);
    }
}

std::optional<KPRessourcesBusyInfos>
KPRessourcesBusyInfos::intersectWithInfos(const KPRessourcesBusyInfos &other) const
{
    if (m_endDate < other.m_beginDate || other.m_endDate < m_beginDate)
        return std::nullopt;
    // The overlap runs from the later begin to the earlier end and carries the tasks of both,
    // merged and deduplicated by addProjects.
    KPRessourcesBusyInfos result(std::max(m_beginDate, other.m_beginDate),
                                 std::min(m_endDate, other.m_endDate), m_projects);
    result.addProjects(other.m_projects);
    return result;
}

QList<KPRessourcesBusyInfos>
KPRessourcesBusyInfos::minusInfos(const KPRessourcesBusyInfos &other) const
{
    const CalendarDate &b = m_beginDate;
    const CalendarDate &e = m_endDate;
    const CalendarDate &b2 = other.m_beginDate;
    const CalendarDate &e2 = other.m_endDate;
    QList<KPRessourcesBusyInfos> pieces;
    if (e < b2 || e2 < b)
        return pieces;
    // The pieces keep only this period's tasks. For example, days 1 to 10 minus days 4 to 6 gives
    // 1 to 3 and 7 to 10, and minus days 1 to 12 gives none.
    if (b < b2)
        pieces.append(KPRessourcesBusyInfos(b, b2.addDays(-1), m_projects));
    if (e2 < e)
        pieces.append(KPRessourcesBusyInfos(e2.addDays(1), e, m_projects));
    return pieces;
}

QString KPRessourcesBusyInfos::toolTip() const
{
    QString text;
    for (const KPProjectTasksGroup &group : m_groups) {
        text += (text.isEmpty() ? QStringLiteral("Project:") : QStringLiteral("\nProject:")) +
                group.project->projectName();
        for (const KPTaskPtr &task : group.tasks)
            text += QStringLiteral("\n  Task:") + task->taskName();
    }
    return text;
}

#pragma once

#include "model/kpproject.h"
#include "platform/calendardate.h"

#include <QList>
#include <QRectF>
#include <QString>

// One task that occupies a resource: the task and its project, with their
// places in the open-projects list and the project's task list, which give
// every set of tasks its order.
struct KPTaskReference
{
    KPProject *project = nullptr;
    KPTaskPtr task;
    int projectIndex = 0;
    int taskIndex = 0;

    friend bool operator==(const KPTaskReference &a, const KPTaskReference &b)
    {
        return a.project == b.project && a.task == b.task;
    }
};
using KPTaskReferences = QList<KPTaskReference>;

// The tasks of one project within a period.
struct KPProjectTasksGroup
{
    KPProject *project = nullptr;
    int projectIndex = 0;
    QList<KPTaskPtr> tasks;
    QList<int> taskIndexes;
};

// A stretch of days in which a resource works on the same tasks.
class KPRessourcesBusyInfos
{
public:
    KPRessourcesBusyInfos() = default;
    KPRessourcesBusyInfos(const CalendarDate &begin, const CalendarDate &end,
                          const KPTaskReference &task);
    KPRessourcesBusyInfos(const CalendarDate &begin, const CalendarDate &end,
                          const KPTaskReferences &tasks);

    CalendarDate beginDate() const { return m_beginDate; }
    CalendarDate endDate() const { return m_endDate; }
    // An invalid date keeps the old one.
    void setBeginDate(const CalendarDate &date);
    void setEndDate(const CalendarDate &date);

    // Project-list order, then task-list order; each task once.
    const KPTaskReferences &projects() const { return m_projects; }
    void addProjects(const KPTaskReferences &tasks);
    // Grouped by project identity (two projects of one name stay apart).
    const QList<KPProjectTasksGroup> &organizedRessourcesInfos() const { return m_groups; }

    // Both sets over the common days; nullopt when the days do not meet.
    std::optional<KPRessourcesBusyInfos>
    intersectWithInfos(const KPRessourcesBusyInfos &other) const;
    // The days of this period the other does not cover (0, 1 or 2 periods).
    QList<KPRessourcesBusyInfos> minusInfos(const KPRessourcesBusyInfos &other) const;

    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF &bounds) { m_bounds = bounds; }

    // "Project:NAME" per group (a line break before all but the first), then
    // "\n  Task:NAME" per task.
    QString toolTip() const;

private:
    void organizeRessourcesInfos();

    CalendarDate m_beginDate;
    CalendarDate m_endDate;
    KPTaskReferences m_projects;
    QList<KPProjectTasksGroup> m_groups;
    QRectF m_bounds;
};

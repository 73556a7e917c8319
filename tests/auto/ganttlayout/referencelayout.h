#pragma once

// The row layout exactly as first written: every pair of tasks compared,
// level by level, and every row top summed again from the sub-rows of the
// rows above it. Slow on purpose; the tests and the benchmark hold the real
// layout against it.

#include "ganttlayout/kpganttlayout.h"
#include "model/kpproject.h"
#include "scheduling/kpcalendar.h"

#include <cmath>

namespace ReferenceLayout {

inline bool collides(const KPSubRowTask &i, const KPSubRowTask &j)
{
    if (i.type == 4 && j.type == 4)
        return i.begin == j.begin;
    return i.begin < j.end && i.end > j.begin && (i.type == 0 || i.type == 4);
}

// The sub-rows of one resource's tasks (in project order).
inline QList<int> subRows(const QList<KPSubRowTask> &tasks, int *count)
{
    QList<int> sub(tasks.size(), 1);
    int k = 1;
    for (;;) {
        bool stable = true;
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            for (qsizetype j = i + 1; j < tasks.size(); ++j) {
                if (sub[i] != k || sub[j] != k)
                    continue;
                if (collides(tasks[i], tasks[j])) {
                    sub[j] = k + 1;
                    stable = false;
                }
            }
        }
        if (stable)
            break;
        ++k;
    }
    *count = k;
    return sub;
}

// numberOfRowForRessource: on the model, writing the sub-rows.
inline int numberOfRowForRessource(KPProject &project, const KPGanttRow &row)
{
    if (row.expandable || !row.ressource || row.ressource->isGroup())
        return 1;
    const KPRessourceRecordPtr &r = row.ressource;
    for (const KPTaskPtr &task : project.projectTasks())
        task->reInitPositionsForRessource(r);
    KPTaskList list;
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (task->isRessourceUsedHere(r))
            list.append(task);
    }
    int k = 1;
    for (;;) {
        bool stable = true;
        for (qsizetype i = 0; i < list.size(); ++i) {
            for (qsizetype j = i + 1; j < list.size(); ++j) {
                const KPTask &a = *list[i];
                KPTask &b = *list[j];
                if (a.subRow(r) != k || b.subRow(r) != k)
                    continue;
                bool collide;
                if (a.type() == 4 && b.type() == 4) {
                    collide = a.taskBeginDate() == b.taskBeginDate();
                } else {
                    collide = a.taskBeginDate() < b.taskEndDate() &&
                              a.taskEndDate() > b.taskBeginDate() &&
                              (a.type() == 0 || a.type() == 4);
                }
                if (collide) {
                    b.setSubRow(k + 1, r);
                    stable = false;
                }
            }
        }
        if (stable)
            return k;
        ++k;
    }
}

// projectRessourcesGetPositionOfRow: the rows above, recomputed.
inline float rowTop(KPProject &project, const KPGanttRowList &rows, int n, float R, float s)
{
    float y = 0.0f;
    for (int i = 0; i < n; ++i)
        y += float(numberOfRowForRessource(project, rows[i])) * R + s;
    return y;
}

// projectRowForPosition over the outline's heights.
inline int projectRowForPosition(const QList<float> &heights, float s, float y)
{
    float total = 0.0f;
    for (int i = 0; i < int(heights.size()); ++i) {
        total = std::trunc(total + heights[i] + s);
        if (total >= y)
            return i;
    }
    return int(heights.size()) - 1;
}

// The bar of a task on row n, from the sub-rows last written.
inline KPRect barRect(KPProject &project, const KPGanttRowList &rows, const KPCalendar &calendar,
                      const KPTask &task, int n, float R, float s)
{
    const KPGanttRow &row = rows[n];
    const int k = (row.expandable || row.ressource->isGroup()) ? 1 : task.subRow(row.ressource);
    const float y = rowTop(project, rows, n, R, s) + 1.0f + float(k - 1) * R;
    float x = calendar.positionForDate(task.taskBeginDate());
    const float xe = calendar.positionForDate(task.taskEndDate());
    if (task.taskBeginDate() < calendar.rulerViewBeginDate()) {
        const qint64 d =
            qint64(double(task.taskBeginDate().secsTo(task.taskEndDate())) / 86400.0 + 1.0);
        x = xe - float(d) * calendar.pixelsPerDay();
    }
    return KPRect{x, y, xe - x, (y + R - 1.0f) - y};
}

} // namespace ReferenceLayout

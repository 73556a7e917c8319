/*
 * Brings a decoded project to the chart's rules in three passes that share the set of records
 * found in the resource tree. The first removes repeated places of a record in the tree and fills
 * that set. The second rewrites the rows of each task or milestone against the set, moving a task
 * with no row left onto the nobody row along with its links. The third drops links from a task to
 * itself or with an end off its task's rows. Each pass adds a sentence to the result only when it
 * changed something.
 */
#include "model/kpprojectrepair.h"

#include "model/kpproject.h"

#include <QMultiHash>
#include <QSet>

namespace {

using RecordSet = QSet<const KPRessourceRecord *>;

// Removes every later place of a record already met, depth-first in list
// order, and collects the records kept. Returns how many places went.
int keepFirstPlaces(KPRessourceList &list, RecordSet &kept, int depth)
{
    // Below maxDepth nothing is scanned or collected, so records placed that deep count as outside
    // the tree in the later passes.
    if (depth > KPRessourcesTree::maxDepth)
        return 0;
    int removed = 0;
    // `i` advances only when the entry stays: after `removeAt` the next entry has moved into place
    // `i`.
    for (qsizetype i = 0; i < list.size();) {
        const KPRessourceRecordPtr &record = list.at(i);
        // Null entries stay in place and are not counted.
        if (!record) {
            ++i;
            continue;
        }
        if (kept.contains(record.get())) {
            list.removeAt(i);
            ++removed;
            continue;
        }
        kept.insert(record.get());
        // Members are walked right after their group, so a record first met inside a group keeps
        // that place over a later place higher up.
        if (KPRessourceList *childs = record->childs())
            removed += keepFirstPlaces(*childs, kept, depth + 1);
        ++i;
    }
    return removed;
}

bool hasRows(const KPTask &task)
{
    return task.type() == KPTask::TaskType || task.type() == KPTask::MilestoneType;
}

// An end of a link lies on a row of its task (a process has no rows).
bool endOnRow(const KPTaskPtr &task, const KPRessourceRecordPtr &record)
{
    if (!task)
        return false;
    // A process always passes; on a task or milestone a null record fails.
    return !hasRows(*task) || (record && task->isRessourceUsedHere(record));
}

} // namespace

QStringList KPProjectRepair::putTasksOnRows(KPProject &project)
{
    QStringList repairs;

    RecordSet inTree;
    const int doubled = keepFirstPlaces(project.ressources().ressourcesTree(), inTree, 0);
    if (doubled)
        repairs << QStringLiteral("%1 resource(s) placed twice in the tree kept once").arg(doubled);

    // The project's resources are set again unchanged with no nobody record, so a nobody outside
    // the tree is no longer kept.
    if (project.nobody() && !inTree.contains(project.nobody().get())) {
        project.setRessources(project.ressources(), nullptr);
        repairs << QStringLiteral("a nobody resource outside the tree forgotten");
    }

    // Tasks first, moving their links along; then the links still off a row.
    int rowsLost = 0;
    int movedToNobody = 0;
    // A working copy of the links, indexed by both end tasks before any task changes, so each
    // task's links can be found when its records are replaced; a link whose two ends are one task
    // is entered once.
    KPDependencyList links = project.projectDependencies();
    QMultiHash<const KPTask *, KPDependency *> linksOf;
    for (const KPDependencyPtr &link : std::as_const(links)) {
        linksOf.insert(link->dependencyPrecedingTask().get(), link.get());
        if (link->dependencyFollowingTask() != link->dependencyPrecedingTask())
            linksOf.insert(link->dependencyFollowingTask().get(), link.get());
    }
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (!hasRows(*task))
            continue;
        KPRessourceList rows;
        QList<int> positions;
        QList<NSRectObject> rects;
        KPRessourceList lost;
        // Positions and rects are kept in step with the surviving records: a missing position
        // gives 0, and a missing rect is simply not carried over.
        for (qsizetype i = 0; i < task->taskRessources().size(); ++i) {
            const KPRessourceRecordPtr &record = task->taskRessources().at(i);
            if (!inTree.contains(record.get())) {
                lost << record;
                continue;
            }
            rows << record;
            positions << task->taskPositions().value(i);
            if (i < task->taskRects().size())
                rects << task->taskRects().at(i);
        }
        // A task whose every record is in the tree is left as it is.
        if (!rows.isEmpty() && lost.isEmpty())
            continue;
        rowsLost += int(lost.size());
        KPRessourceRecordPtr nobody;
        // For a task on records A and B, both outside the tree: nothing is left, so it gets the
        // nobody row at position 0 with no rects, and its links on A or B are moved to nobody for
        // this task.
        if (rows.isEmpty()) {
            nobody = project.createNobody();
            // Added to the set so that later tasks already on this nobody keep it as a row.
            inTree.insert(nobody.get());
            rows << nobody;
            positions << 0;
            rects.clear();
            ++movedToNobody;
        }
        task->setRessources(rows, positions);
        task->setRects(rects);
        // When some rows survive, links on the lost records stay as they are; the last pass drops
        // those whose end is no longer on a row.
        if (!nobody)
            continue;
        const QList<KPDependency *> taskLinks = linksOf.values(task.get());
        for (const KPRessourceRecordPtr &record : std::as_const(lost)) {
            for (KPDependency *link : taskLinks)
                link->replaceRessource(record, nobody, task);
        }
    }
    if (rowsLost)
        repairs << QStringLiteral("%1 task resource(s) outside the tree dropped").arg(rowsLost);
    if (movedToNobody)
        repairs
            << QStringLiteral("%1 task(s) without a row put on the nobody row").arg(movedToNobody);

    int selfLinks = 0;
    int offRow = 0;
    // Backwards, so `removeAt` never shifts an entry not yet visited.
    for (qsizetype i = links.size() - 1; i >= 0; --i) {
        const KPDependency &link = *links.at(i);
        const KPTaskPtr &from = link.dependencyPrecedingTask();
        const KPTaskPtr &to = link.dependencyFollowingTask();
        // A self-link is counted only as such, even when its ends are also off a row.
        if (from && from == to) {
            ++selfLinks;
        } else if (!endOnRow(from, link.precedingTaskRessource()) ||
                   !endOnRow(to, link.followingTaskRessource())) {
            ++offRow;
        } else {
            continue;
        }
        links.removeAt(i);
    }
    // The project's links are replaced only when something was dropped.
    if (selfLinks || offRow)
        project.setProjectDependencies(links);
    if (selfLinks)
        repairs << QStringLiteral("%1 link(s) from a task to itself dropped").arg(selfLinks);
    if (offRow)
        repairs
            << QStringLiteral("%1 link(s) with an end on no row of its task dropped").arg(offRow);
    return repairs;
}

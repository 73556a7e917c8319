/*
 * Checks a project against structural promises and against a save-and-read round trip, returning
 * the first fault as a sentence and an empty string when there is none. brokenPromise first
 * gathers the records reachable from the resource tree through collectRecords, then walks the
 * tasks, then the links. roundTripFault encodes with KPProjectFile and decodes, then compares line
 * digests of the two projects. It then saves the copy twice more and requires the two files to be
 * byte-identical. digest walks the records depth-first in list order, so equal trees give equal
 * lines.
 */
#include "projectinvariants.h"

#include "model/kpproject.h"
#include "model/kpprojectfile.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace ProjectInvariants {

namespace {

QString describe(const KPTask &task)
{
    // Names are cut to 40 characters to keep messages short.
    return u'"' + task.taskName().left(40) + u'"';
}

// Every record of the tree, or why the tree is no tree.
QString collectRecords(const KPProject &project, QSet<const KPRessourceRecord *> &records)
{
    // An explicit stack that holds, for each record, the chain of records above it. A record met
    // again below itself is reported instead of walked forever.
    QList<std::pair<KPRessourceRecordPtr, QList<const KPRessourceRecord *>>> stack;
    for (const KPRessourceRecordPtr &r : project.ressources().ressourcesTree())
        stack.append({r, {}});
    while (!stack.isEmpty()) {
        auto [record, above] = stack.takeLast();
        if (!record)
            return QStringLiteral("a null record in the resource tree");
        // Only ancestors are checked: a record shared by two branches is accepted and stored once
        // in the set.
        if (above.contains(record.get()))
            return u"the record " + record->name() + u" is below itself";
        // Stops the walk once more than a million distinct records have been seen.
        if (records.size() > 1000000)
            return QStringLiteral("the resource tree does not end");
        records.insert(record.get());
        if (const KPRessourceList *childs = record->childs()) {
            above.append(record.get());
            for (const KPRessourceRecordPtr &c : *childs)
                stack.append({c, above});
        }
    }
    // The nobody record is not in the tree, but it is added so that tasks and links on it pass the
    // row checks.
    if (project.nobody())
        records.insert(project.nobody().get());
    return {};
}

// The stored content in lines, to compare a project with its copy read back.
QStringList digest(const KPProject &project)
{
    // Invalid dates print as a dash, so both digests still line up.
    const auto date = [](const CalendarDate &d) {
        return d.isValid() ? d.toIsoString() : QStringLiteral("-");
    };
    const auto name = [](const KPRessourceRecordPtr &r) {
        return r ? r->name() : QStringLiteral("-");
    };
    QStringList lines{u"project " + project.projectName() + u" | " + project.projectComment() +
                      u" | " + date(project.projectBeginDate()) + u" | " +
                      date(project.projectEndDate())};
    // Each record carries its depth. Children are pushed in reverse so they pop in list order,
    // giving a pre-order walk.
    QList<std::pair<KPRessourceRecordPtr, int>> stack;
    for (const KPRessourceRecordPtr &r : project.ressources().ressourcesTree())
        stack.append({r, 0});
    // The walk also stops at a million lines.
    while (!stack.isEmpty() && lines.size() < 1000000) {
        const auto [record, depth] = stack.takeLast();
        lines.append(QStringLiteral("record %1 %2 %3 cost %4")
                         .arg(depth)
                         .arg(name(record), record->isGroup() ? u"group" : u"resource",
                              record->value(QStringLiteral("Cost")).toString()));
        if (const KPRessourceList *childs = record->childs()) {
            for (qsizetype i = childs->size() - 1; i >= 0; --i)
                stack.append({childs->at(i), depth + 1});
        }
    }
    lines.append(u"nobody " + name(project.nobody()));
    for (const KPTaskPtr &t : project.projectTasks()) {
        QStringList rows;
        // Each row is a resource name with its matching position, e.g. Person 1-2@1. value(i)
        // gives 0 where the positions are shorter than the rows.
        for (qsizetype i = 0; i < t->taskRessources().size(); ++i)
            rows.append(name(t->taskRessources()[i]) + u'@' +
                        QString::number(t->taskPositions().value(i)));
        lines.append(QStringLiteral("task %1 | %2 | %3 | %4 days | type %5 | %6% | %7 | %8")
                         .arg(t->taskName(), date(t->taskBeginDate()), date(t->taskEndDate()))
                         .arg(t->duration())
                         .arg(t->type())
                         .arg(t->taskCompletion())
                         .arg(t->isLocked() ? u"locked" : u"free", rows.join(u", ")));
    }
    const KPTaskList &tasks = project.projectTasks();
    for (const KPDependencyPtr &d : project.projectDependencies()) {
        // Links name their ends by index in the task list, -1 for a task not listed, so digests of
        // different objects can compare.
        lines.append(QStringLiteral("link %1 -> %2 | %3 -> %4 | style %5")
                         .arg(tasks.indexOf(d->dependencyPrecedingTask()))
                         .arg(tasks.indexOf(d->dependencyFollowingTask()))
                         .arg(name(d->precedingTaskRessource()), name(d->followingTaskRessource()))
                         .arg(d->style()));
    }
    for (const KPAlertPtr &a : project.projectAlerts())
        lines.append(u"alert " + a->alertName() + u" | " + a->alertComment() + u" | " +
                     date(a->alertStartHour()));
    return lines;
}

} // namespace

// The checks run in order and stop at the first fault. The tree comes first because the row checks
// need its records, and tasks come before links because links are checked against the set of
// listed tasks.
QString brokenPromise(const KPProject &project, const Checks &checks)
{
    QSet<const KPRessourceRecord *> records;
    if (const QString fault = collectRecords(project, records); !fault.isEmpty())
        return fault;

    QSet<const KPTask *> tasks;
    for (const KPTaskPtr &t : project.projectTasks()) {
        if (!t)
            return QStringLiteral("a null task in the task list");
        if (tasks.contains(t.get()))
            return u"task " + describe(*t) + u" is listed twice";
        tasks.insert(t.get());
        const CalendarDate begin = t->taskBeginDate();
        const CalendarDate end = t->taskEndDate();
        // Dates are required only when the project itself has a valid begin date.
        if (project.projectBeginDate().isValid() && (!begin.isValid() || !end.isValid()))
            return u"task " + describe(*t) + u" has no begin or end date";
        // The end may fall up to a day before the begin. With a begin of 10 March 00:00, an end of
        // 9 March 23:59 passes and an end of 8 March 23:59 fails.
        if (checks.dateOrder && begin.isValid() && end.isValid() && end < begin.addDays(-1)) {
            return u"task " + describe(*t) + u" ends on " + end.toIsoString() +
                   u", more than a day before it begins on " + begin.toIsoString();
        }
        if (t->duration() < 0 || t->duration() > KPTask::kMaxDuration)
            return u"task " + describe(*t) + u" lasts " + QString::number(t->duration());
        if (t->taskCompletion() < 0 || t->taskCompletion() > 100)
            return u"task " + describe(*t) + u" is " + QString::number(t->taskCompletion()) +
                   u"% done";
        // Positions and resources are parallel lists with one entry per row.
        if (t->taskPositions().size() != t->taskRessources().size())
            return u"task " + describe(*t) + u" has not one position per row";
        // Process tasks may be on no row. With taskRows off, rows are only checked for being
        // non-null.
        if (checks.taskRows && t->type() != KPTask::ProcessType && t->taskRessources().isEmpty())
            return u"task " + describe(*t) + u" is on no row";
        for (const KPRessourceRecordPtr &r : t->taskRessources()) {
            if (!r || (checks.taskRows && !records.contains(r.get())))
                return u"task " + describe(*t) + u" is on a row the project does not hold";
        }
    }
    for (const KPDependencyPtr &d : project.projectDependencies()) {
        if (!d)
            return QStringLiteral("a null link");
        const KPTaskPtr from = d->dependencyPrecedingTask();
        const KPTaskPtr to = d->dependencyFollowingTask();
        if (!from || !to || !tasks.contains(from.get()) || !tasks.contains(to.get()))
            return QStringLiteral("a link to a task that is not in the task list");
        const KPRessourceRecordPtr fromRow = d->precedingTaskRessource();
        const KPRessourceRecordPtr toRow = d->followingTaskRessource();
        // A null row end is accepted, but a set one must be among its own task's rows.
        if (checks.linkRows && ((fromRow && !from->taskRessources().contains(fromRow)) ||
                                (toRow && !to->taskRessources().contains(toRow)))) {
            return u"the link from " + describe(*from) + u" to " + describe(*to) +
                   u" starts or ends on a row its task is not on";
        }
    }
    return {};
}

QString roundTripFault(const KPProject &project)
{
    const KPResult<QByteArray> saved = KPProjectFile::encode(project);
    if (!saved.ok())
        return u"saving failed: " + saved.error();
    const KPProjectFile::ReadResult read = KPProjectFile::decode(*saved);
    if (!read.ok())
        return u"what was saved does not read back: " + read.error;
    const QStringList before = digest(project);
    const QStringList after = digest(*read.project);
    // Lines are compared pairwise over the longer digest. value(i) gives an empty string past the
    // end, so a lost or extra line shows up against an empty one.
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
        if (before.value(i) != after.value(i)) {
            return u"read back, the project differs: \"" + before.value(i) + u"\" became \"" +
                   after.value(i) + u'"';
        }
    }
    // What was read back saves to a file that reads back to the same bytes.
    const KPResult<QByteArray> again = KPProjectFile::encode(*read.project);
    if (!again.ok())
        return u"saving what was read back failed: " + again.error();
    const KPProjectFile::ReadResult reread = KPProjectFile::decode(*again);
    if (!reread.ok())
        return u"saved a second time, it does not read back: " + reread.error;
    const KPResult<QByteArray> third = KPProjectFile::encode(*reread.project);
    // The second and third files, both written from read projects, must match byte for byte. The
    // first file only has to match them in content.
    if (!third.ok() || *third != *again)
        return QStringLiteral("saved a second time and read back, the file differs");
    return {};
}

} // namespace ProjectInvariants

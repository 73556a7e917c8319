#include "projectinvariants.h"

#include "model/kpprojectfile.h"

#include <QSet>

namespace ProjectInvariants {

namespace {

QString describe(const KPTask &task)
{
    return u'"' + task.taskName().left(40) + u'"';
}

// Every record of the tree, or why the tree is no tree.
QString collectRecords(const KPProject &project, QSet<const KPRessourceRecord *> &records)
{
    QList<std::pair<KPRessourceRecordPtr, QList<const KPRessourceRecord *>>> stack;
    for (const KPRessourceRecordPtr &r : project.ressources().ressourcesTree())
        stack.append({r, {}});
    while (!stack.isEmpty()) {
        auto [record, above] = stack.takeLast();
        if (!record)
            return QStringLiteral("a null record in the resource tree");
        if (above.contains(record.get()))
            return u"the record " + record->name() + u" is below itself";
        if (records.size() > 1000000)
            return QStringLiteral("the resource tree does not end");
        records.insert(record.get());
        if (const KPRessourceList *childs = record->childs()) {
            above.append(record.get());
            for (const KPRessourceRecordPtr &c : *childs)
                stack.append({c, above});
        }
    }
    if (project.nobody())
        records.insert(project.nobody().get());
    return {};
}

} // namespace

QString brokenPromise(const KPProject &project)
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
        if (project.projectBeginDate().isValid() && (!begin.isValid() || !end.isValid()))
            return u"task " + describe(*t) + u" has no begin or end date";
        if (begin.isValid() && end.isValid() && end < begin.addDays(-1)) {
            return u"task " + describe(*t) + u" ends on " + end.toIsoString() +
                   u", more than a day before it begins on " + begin.toIsoString();
        }
        if (t->duration() < 0 || t->duration() > KPTask::kMaxDuration)
            return u"task " + describe(*t) + u" lasts " + QString::number(t->duration());
        if (t->taskCompletion() < 0 || t->taskCompletion() > 100)
            return u"task " + describe(*t) + u" is " + QString::number(t->taskCompletion()) +
                   u"% done";
        if (t->taskPositions().size() != t->taskRessources().size())
            return u"task " + describe(*t) + u" has not one position per row";
        if (t->type() != KPTask::ProcessType && t->taskRessources().isEmpty())
            return u"task " + describe(*t) + u" is on no row";
        for (const KPRessourceRecordPtr &r : t->taskRessources()) {
            if (!r || !records.contains(r.get()))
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
        if ((fromRow && !from->taskRessources().contains(fromRow)) ||
            (toRow && !to->taskRessources().contains(toRow))) {
            return u"the link from " + describe(*from) + u" to " + describe(*to) +
                   u" starts or ends on a row its task is not on";
        }
    }
    return {};
}

QString roundTripFault(const KPProject &project)
{
    const ArchiveResult<QByteArray> saved = KPProjectFile::encode(project);
    if (!saved.ok())
        return u"saving failed: " + saved.error();
    const KPProjectFile::ReadResult read = KPProjectFile::decode(*saved);
    if (!read.ok())
        return u"what was saved does not read back: " + read.error;
    const ArchiveResult<QByteArray> again = KPProjectFile::encode(*read.project);
    if (!again.ok())
        return u"saving what was read back failed: " + again.error();
    if (*again != *saved)
        return QStringLiteral("saved again after reading back, the file differs");
    return {};
}

} // namespace ProjectInvariants

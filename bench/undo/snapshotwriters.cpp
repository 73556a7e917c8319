#include "snapshotwriters.h"

#include "model/kpprojectsnapshotwriter.h"

#include "model/kpproject.h"
#include "model/kpprojectarchiving.h"
#include "model/kpressourcewalk.h"
#include "platform/fileservices.h"
#include "platform/keyedarchiver.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>

namespace {

void writeDate(QDataStream &out, const CalendarDate &date)
{
    out << date.toSecsSinceEpoch() << date.timeZone().id();
}

// Each list as its size, then each record's values followed by its member
// list, or -1 for a record without members.
void writeRecords(QDataStream &out, const KPRessourceList &list)
{
    out << qint32(list.size());
    KPRessourceWalk::walk(list, [&](const auto &visit) {
        out << visit.record->values();
        if (const KPRessourceList *childs = visit.record->childs())
            out << qint32(childs->size());
        else
            out << qint32(-1);
        return KPRessourceWalk::Step::Continue;
    });
}

// Every stored field of the graph, records and tasks by index where they
// recur (as an archive stores a shared object once).
class FlatDumpWriter : public KPSnapshotWriter
{
public:
    // atomic: through the file services (a temporary file, flushed to disk,
    // renamed); otherwise one plain write, which is enough for a work file.
    explicit FlatDumpWriter(bool atomic)
        : m_atomic(atomic)
    {
    }

    bool writeSnapshot(const KPProject &p, const QString &path) override
    {
        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        out << p.saveName() << p.projectName() << p.projectComment();
        writeDate(out, p.projectBeginDate());
        writeDate(out, p.projectEndDate());
        out << p.projectPassword() << p.currencySymbol() << p.styles();
        writeRecords(out, p.ressources().ressourcesTree());
        QHash<const KPRessourceRecord *, qint32> recordIndex;
        QHash<const KPTask *, qint32> taskIndex;
        out << qint32(p.projectTasks().size());
        for (const KPTaskPtr &t : p.projectTasks()) {
            taskIndex.insert(t.get(), qint32(taskIndex.size()));
            writeDate(out, t->taskBeginDate());
            writeDate(out, t->taskEndDate());
            out << qint32(t->taskRessources().size());
            for (const KPRessourceRecordPtr &r : t->taskRessources()) {
                auto it = recordIndex.find(r.get());
                if (it == recordIndex.end())
                    it = recordIndex.insert(r.get(), qint32(recordIndex.size()));
                out << *it;
            }
            out << t->taskPositions();
            for (const NSRectObject &rect : t->taskRects())
                out << rect.rect().x << rect.rect().y << rect.rect().width << rect.rect().height;
            out << t->taskName() << t->taskNotes() << t->taskAttachedFiles();
            const KPColor color = t->taskColor().value_or(KPColor{});
            out << color.red << color.green << color.blue << color.alpha;
            out << t->taskNameAttributes().font.family << t->taskNameAttributes().font.pointSize;
            out << qint32(t->duration()) << qint32(t->taskCompletion()) << qint32(t->taskStyle())
                << qint32(t->displayPriority()) << qint32(t->type()) << t->isLocked()
                << t->isPartOfCriticalPath();
        }
        out << qint32(p.projectDependencies().size());
        for (const KPDependencyPtr &d : p.projectDependencies()) {
            out << taskIndex.value(d->dependencyPrecedingTask().get(), -1)
                << taskIndex.value(d->dependencyFollowingTask().get(), -1)
                << recordIndex.value(d->precedingTaskRessource().get(), -1)
                << recordIndex.value(d->followingTaskRessource().get(), -1)
                << d->isPartOfCriticalPath() << d->isSelected() << qint32(d->style());
        }
        if (m_atomic)
            return FileServices::writeFileAtomically(path, data).ok();
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

private:
    bool m_atomic;
};

// An empty file: the ring's own bookkeeping.
class EmptyFileWriter : public KPSnapshotWriter
{
public:
    bool writeSnapshot(const KPProject &, const QString &path) override
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    }
};

// The application's format written on the main thread, for comparison.
class SynchronousProjectWriter : public KPProjectSnapshotWriter
{
public:
    std::function<bool()> prepareSnapshot(const KPProject &, const QString &) override
    {
        return {};
    }
};

// The way before archived objects were kept: the whole graph built on the
// main thread at every change, the rest on the worker.
class FullGraphProjectWriter : public KPProjectSnapshotWriter
{
public:
    std::function<bool()> prepareSnapshot(const KPProject &project, const QString &path) override
    {
        return [graph = KPProjectArchiving::encode(project), path]() mutable {
            const KPResult<QByteArray> bytes = KeyedArchiver::archive(graph);
            graph = ArchiveValue();
            QFile file(path);
            return bytes && file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                   file.write(*bytes) == bytes->size();
        };
    }
};

} // namespace

std::vector<NamedSnapshotWriter> snapshotWriters()
{
    return {
        {"ring bookkeeping only (empty file)", std::make_shared<EmptyFileWriter>()},
        {"placeholder flat dump, plain write", std::make_shared<FlatDumpWriter>(false)},
        {"placeholder flat dump, atomic write", std::make_shared<FlatDumpWriter>(true)},
        {"project file format, all on the main thread",
         std::make_shared<SynchronousProjectWriter>()},
        {"project file format, full graph each change", std::make_shared<FullGraphProjectWriter>()},
        {"project file format, kept objects (the app's)",
         std::make_shared<KPProjectSnapshotWriter>()}};
}

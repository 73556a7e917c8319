#include "model/kpprojectsnapshotwriter.h"

#include "model/kpproject.h"
#include "model/kpprojectarchiving.h"
#include "model/kpprojectfile.h"
#include "platform/keyedarchiver.h"

#include <QFile>

namespace {

bool writeWorkFile(const QString &path, const QByteArray &bytes)
{
    // A work file in the private temporary folder: no rename dance, the ring
    // marks a snapshot complete only after this returns true.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

} // namespace

KPProjectSnapshotWriter::KPProjectSnapshotWriter()
    : m_watcher(std::make_unique<QObject>())
{
}

KPProjectSnapshotWriter::~KPProjectSnapshotWriter() = default;

bool KPProjectSnapshotWriter::writeSnapshot(const KPProject &project, const QString &path)
{
    const KPResult<QByteArray> bytes = KPProjectFile::encode(project);
    return bytes && writeWorkFile(path, *bytes);
}

KPProjectArchiving::EncodeCache &KPProjectSnapshotWriter::cacheFor(const KPProject &project)
{
    std::shared_ptr<KPProjectArchiving::EncodeCache> &cache = m_caches[&project];
    if (!cache) {
        cache = std::make_shared<KPProjectArchiving::EncodeCache>();
        // The cache holds the project's tasks: it goes with the project, and
        // the address cannot meet another project's cache.
        QObject::connect(&project, &QObject::destroyed, m_watcher.get(),
                         [this, key = &project] { m_caches.remove(key); });
    }
    return *cache;
}

std::function<bool()> KPProjectSnapshotWriter::prepareSnapshot(const KPProject &project,
                                                               const QString &path)
{
    // The graph shares nothing mutable with the project: its strings and
    // lists are copies (implicitly shared, safe to read on another thread),
    // and the objects kept for reuse are never changed once built.
    return [graph = KPProjectArchiving::encode(project, cacheFor(project)), path]() mutable {
        const KPResult<QByteArray> bytes = KeyedArchiver::archive(graph);
        graph = ArchiveValue(); // what only this graph held is freed here
        return bytes && writeWorkFile(path, *bytes);
    };
}

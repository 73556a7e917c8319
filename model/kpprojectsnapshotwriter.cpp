#include "model/kpprojectsnapshotwriter.h"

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

bool KPProjectSnapshotWriter::writeSnapshot(const KPProject &project, const QString &path)
{
    const ArchiveResult<QByteArray> bytes = KPProjectFile::encode(project);
    return bytes && writeWorkFile(path, *bytes);
}

std::function<bool()> KPProjectSnapshotWriter::prepareSnapshot(const KPProject &project,
                                                               const QString &path)
{
    // The graph shares nothing mutable with the project: its strings and
    // lists are copies (implicitly shared, safe to read on another thread).
    return [graph = KPProjectArchiving::encode(project), path]() mutable {
        const ArchiveResult<QByteArray> bytes = KeyedArchiver::archive(graph);
        graph = ArchiveValue(); // freed here, not on the project's thread
        return bytes && writeWorkFile(path, *bytes);
    };
}

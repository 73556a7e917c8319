#include "model/kpprojectsnapshotwriter.h"

#include "model/kpprojectfile.h"

#include <QFile>

bool KPProjectSnapshotWriter::writeSnapshot(const KPProject &project, const QString &path)
{
    const ArchiveResult<QByteArray> bytes = KPProjectFile::encode(project);
    if (!bytes)
        return false;
    // A work file in the private temporary folder: no rename dance, the ring
    // marks a snapshot complete only after this returns true.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    const bool written = file.write(*bytes) == bytes->size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

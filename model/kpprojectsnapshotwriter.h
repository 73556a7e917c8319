#pragma once

#include "model/kpsnapshotwriter.h"

#include <QHash>

#include <memory>

class QObject;

namespace KPProjectArchiving {
class EncodeCache;
}

// Undo snapshots in the project file format. The controller puts one in the
// default project services at start-up.
class KPProjectSnapshotWriter : public KPSnapshotWriter
{
public:
    KPProjectSnapshotWriter();
    ~KPProjectSnapshotWriter() override;

    bool writeSnapshot(const KPProject &project, const QString &path) override;
    // Builds the archive's object graph here, reusing the archived objects
    // of the tasks, links, alerts and records that did not change since the
    // project's last snapshot; the property list, the file and dropping the
    // graph are left to the worker.
    std::function<bool()> prepareSnapshot(const KPProject &project, const QString &path) override;

private:
    KPProjectArchiving::EncodeCache &cacheFor(const KPProject &project);

    // One cache per project, dropped when the project goes.
    QHash<const KPProject *, std::shared_ptr<KPProjectArchiving::EncodeCache>> m_caches;
    // Receives the projects' destruction; gone with the writer.
    std::unique_ptr<QObject> m_watcher;
};

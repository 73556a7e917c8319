#pragma once

#include "model/kpsnapshotwriter.h"

// Undo snapshots in the project file format. The controller puts one in the
// default project services at start-up.
class KPProjectSnapshotWriter : public KPSnapshotWriter
{
public:
    bool writeSnapshot(const KPProject &project, const QString &path) override;
    // Builds the archive's object graph here; the property list, the file
    // and freeing the graph are left to the worker.
    std::function<bool()> prepareSnapshot(const KPProject &project, const QString &path) override;
};

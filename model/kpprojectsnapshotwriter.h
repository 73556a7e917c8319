#pragma once

#include "model/kpsnapshotwriter.h"

// Undo snapshots in the project file format. The controller puts one in the
// default project services at start-up.
class KPProjectSnapshotWriter : public KPSnapshotWriter
{
public:
    bool writeSnapshot(const KPProject &project, const QString &path) override;
};

#pragma once

#include <QString>

class KPProject;

// Writes a whole project as an undo snapshot. The project file format plugs
// its writer in here; the model does not know the format.
class KPSnapshotWriter
{
public:
    virtual ~KPSnapshotWriter() = default;
    // Writes the project to that path (nothing is there when called);
    // false when it could not be written.
    virtual bool writeSnapshot(const KPProject &project, const QString &path) = 0;
};

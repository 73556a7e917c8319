#pragma once

#include <QString>

#include <functional>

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

    // Splits a snapshot in two so that a change stays quick on a large plan:
    // what must read the project happens here, on the project's thread; the
    // returned work writes the file to `path` later, on a worker thread, and
    // must not touch the project. Empty: write here with writeSnapshot().
    virtual std::function<bool()> prepareSnapshot(const KPProject &project, const QString &path)
    {
        Q_UNUSED(project);
        Q_UNUSED(path);
        return {};
    }
};

#pragma once

#include <QString>

#include <memory>

class KPIconProvider;
class KPScheduler;
class KPSnapshotWriter;

// What a project needs from the layers around it, handed to it rather than
// reached through globals. The controller fills the defaults once at
// start-up (the scheduling layer, the file format's snapshot writer, the
// GUI's icons); every project created afterwards starts with a copy, and
// tests or tools give a project their own.
struct KPProjectServices
{
    // Date rules; none: dates are only stored.
    std::shared_ptr<KPScheduler> scheduler;
    // Undo snapshots; none: no snapshot is written.
    std::shared_ptr<KPSnapshotWriter> snapshotWriter;
    // Folder of the undo snapshots; empty: a private folder that the
    // project's undo ring chooses (see KPUndoRing).
    QString snapshotFolder;
    // Images of the resource icons (must outlive the projects); none leaves
    // the "Icon" of new resources empty.
    const KPIconProvider *iconProvider = nullptr;

    static KPProjectServices defaults();
    static void setDefaults(const KPProjectServices &services);
};

#pragma once

#include <QString>

// Where an undo ring keeps its snapshots: a folder no other local user can
// enter, and whose name nobody can take first.
// - The per-user runtime folder ($XDG_RUNTIME_DIR), when it is a real folder
//   of ours closed to everyone else: its "keplan-undo" folder.
// - Otherwise a fresh folder made for the ring alone (mkdtemp, mode 0700)
//   below the temporary directory; the ring removes it when it ends.
struct KPSnapshotFolder
{
    QString path;           // empty when no folder could be had
    bool madeFresh = false; // the ring's own: removed when the ring ends
    QString error;          // why there is none

    static KPSnapshotFolder choose();
};

#pragma once

class KPProject;

// A second copy of a file another open project already has: its undo ring
// keys on the copy's own temporary name instead of the path, so the two
// copies never read or overwrite each other's snapshots. Undo and redo hand
// the choice on with the ring (KPProject::continueUndoRing).
namespace KPProjectCopies {

// The dynamic property that marks such a copy.
inline constexpr char kOwnUndoRingProperty[] = "kpOwnUndoRing";

void useOwnUndoRing(KPProject &project);
bool hasOwnUndoRing(const KPProject &project);

} // namespace KPProjectCopies

#pragma once

#include <QStringList>

class KPProject;

// What a damaged or foreign project file may hold that the model itself
// never makes, brought back to a project whose every task can be seen in the
// chart by resource and whose every link joins two rows:
// - a record placed twice in the tree is kept at its first place;
// - a nobody record outside the tree is forgotten;
// - a task or milestone whose resources are not in the tree loses them; one
//   left without any row goes to the nobody row (made when needed), and its
//   links on the lost records follow it there;
// - a link from a task to itself, or with an end on no row of its task, is
//   dropped (a process has no rows: its ends are left as they are).
// The project is not marked. Returns one sentence per kind of repair made,
// for the log.
namespace KPProjectRepair {

QStringList putTasksOnRows(KPProject &project);

} // namespace KPProjectRepair

#pragma once

#include "model/kpressourcerecord.h"

#include <QSet>
#include <QString>

class KPProject;
class KPRessourcesTree;

// The tick marks of the library list in the project inspector: "activated"
// is 1 on a library resource when the open project has a resource of that
// name, 0 when not, and a group follows its members (1, 0, or -1 when they
// differ).
namespace KPRessourceTicks {

inline const QString activatedKey = QStringLiteral("activated");

// The names of the resources (not the groups) at or below the list.
QSet<QString> ressourceNames(const KPRessourceList &list);

// Sets "activated" on every library record from a name index of the
// project's resources: one walk over each tree, no search per record. No
// project unticks everything. An empty group is 0.
void updateActivated(KPRessourcesTree &library, const KPProject *project);

// Ticking (on) or unticking a library record. A resource joins the
// project's root group unless the project has a resource of its name;
// unticking removes the project's resource of that name (with its place on
// the tasks). A group does so for every resource below it; groups
// themselves are never added or removed. One change of the project (one
// snapshot) when anything changed; the ticks are brought up to date.
bool setActivated(KPRessourcesTree &library, KPProject &project, const KPRessourceRecordPtr &record,
                  bool on);

} // namespace KPRessourceTicks

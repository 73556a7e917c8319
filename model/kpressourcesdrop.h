#pragma once

#include "model/kpressourcerecord.h"

class KPProject;

// Records dropped on a project's resource rows: resources from the library
// join the project, rows of the project move between its groups. The
// receiving group's members are then sorted by the insertion rule
// (KPRessourcesOrder).
namespace KPRessourcesDrop {

// Where the dropped records come from.
enum class Source
{
    Library, // the resources library: records are added to the project
    Project, // the project's own rows: records are moved
};

// The group of the project's tree that takes a drop on `target`: a group
// itself, a resource's group, the root for none; null when `target` is not
// in the project's tree.
KPRessourceRecordPtr receivingGroup(KPProject &project, const KPRessourceRecordPtr &target);

// Whether the drop would change anything.
bool canDrop(KPProject &project, const KPRessourceList &records, Source source,
             const KPRessourceRecordPtr &target);

// Applies the drop as one change of the project (one snapshot); false, with
// nothing changed, when it does nothing. Left out: a library resource whose
// name the project already has (a library group brings its resources), a
// row that is not the project's, the root, a group dropped into itself or
// one of its members, a row dropped on its own group.
bool drop(KPProject &project, const KPRessourceList &records, Source source,
          const KPRessourceRecordPtr &target);

} // namespace KPRessourcesDrop

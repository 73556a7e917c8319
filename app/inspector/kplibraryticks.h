#pragma once

#include "model/kpressourcestree.h"

// The library's "activated" ticks for a project: 1 on a resource whose name
// the project's tree has, else 0; groups 1, 0 or -1 from their members.
// The project's names are gathered once, so a tick is one look-up.
void updateLibraryTicks(KPRessourcesTree &library, const KPRessourcesTree &project);

inline const QString kActivatedKey = QStringLiteral("activated");

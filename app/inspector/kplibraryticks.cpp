/*
 * Sets the library's activated ticks from a project in two walks. The first collects the names of
 * the project's non-group resources. The second marks each non-group library record 1 or 0 by that
 * name, and the library then derives the group states.
 */
#include "app/inspector/kplibraryticks.h"

#include "model/kpressourcewalk.h"

#include <QSet>

void updateLibraryTicks(KPRessourcesTree &library, const KPRessourcesTree &project)
{
    using KPRessourceWalk::Step;
    QSet<QString> names;
    KPRessourceWalk::walk(project.ressourcesTree(), [&](const auto &visit) {
        if (!visit.record->isGroup())
            names.insert(visit.record->name());
        return Step::Continue;
    });
    KPRessourceWalk::walk(library.ressourcesTree(), [&](const auto &visit) {
        if (visit.record->isGroup())
            return Step::Continue;
        // Records are shared with the projects: leave unchanged ones untouched.
        const int tick = names.contains(visit.record->name()) ? 1 : 0;
        // The value is written when it differs or when the key is missing, so an absent key still
        // gets an explicit 0.
        if (KPRessourcesTree::state(visit.record, kActivatedKey) != tick ||
            !visit.record->contains(kActivatedKey))
            visit.record->setValue(kActivatedKey, tick);
        return Step::Continue;
    });
    library.updateStates(kActivatedKey);
}

/*
 * Decides whether menu items and toolbar items are enabled, from a State snapshot. The instance
 * methods fetch State from the stored callback, or use a default State when there is none, and
 * pass it to the static methods, which hold all the rules. A default State has no project, so any
 * rule that needs an open project comes out false. Most rules build on two conditions: a project
 * is open, and that project is not locked.
 */
#include "app/kpcommandrules.h"

#include "model/kpproject.h"

#include <utility>

namespace {

bool isGanttView(View view)
{
    return view == View::GanttWithRessources || view == View::GanttWithoutRessources;
}

bool hasSelectedObject(const KPProject &project)
{
    // selectedObject() holds std::monostate when nothing is selected.
    return !std::holds_alternative<std::monostate>(project.selectedObject());
}

} // namespace

KPCommandRules::KPCommandRules(std::function<State()> state)
    : m_state(std::move(state))
{
}

bool KPCommandRules::validateMenuItem(int tag) const
{
    return validateMenuItem(tag, m_state ? m_state() : State());
}

bool KPCommandRules::validateToolbarItem(const QString &identifier) const
{
    return validateToolbarItem(identifier, m_state ? m_state() : State());
}

bool KPCommandRules::validateMenuItem(int tag, const State &state)
{
    // Tags outside 0 to 104 are enabled at once, before the project is examined.
    if (tag < 0 || tag > 104)
        return true;
    const KPProject *project = state.project;
    const bool open = project != nullptr;
    const bool unlocked = open && !project->isLocked();
    const bool byRessource = state.drawing == DrawingMode::ByRessource;
    const int row = state.selectedRow;

    // Tags not listed fall to the default and are enabled even when no project is open.
    switch (tag) {
    case 0:
    case 2:
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
    case 18:
    case 20:
    case 50:
    case 51:
    case 52:
    case 53:
    case 60:
    case 61:
    case 62:
    case 100:
    case 101:
    case 102:
    case 103:
    case 104:
        return open;
    case 1:
    case 3:
    case 4:
    case 19:
    case 21:
    case 22:
        return unlocked;
    case 15:
        return unlocked && isGanttView(state.view);
    case 14:
        // Besides an unlocked Gantt view, tag 14 needs resource-grouped drawing and either no
        // selected row or a group row.
        return unlocked && isGanttView(state.view) && byRessource &&
               (row < 0 || state.groupRowSelected);
    case 7:
        return open && byRessource && row >= 0 && !state.nobodyRowSelected;
    case 17:
        return open && byRessource && row >= 0;
    case 8:
        // Only a task selection counts. The && order means project is dereferenced only once open
        // is true.
        return open && std::holds_alternative<KPTaskPtr>(project->selectedObject());
    case 13:
        // This rule uses row > 0, unlike row >= 0 elsewhere, so a row selection alone does not
        // enable the tag when row 0 is selected.
        return open && (hasSelectedObject(*project) || (row > 0 && !state.nobodyRowSelected));
    case 24:
        return unlocked && state.canUndo;
    case 25:
        return unlocked && state.canRedo;
    case 26:
        return open;
    case 23:
        return open && state.view == View::GanttWithoutRessources;
    case 54:
        return open && !state.globalProjectDisplayed;
    default:
        return true;
    }
}

bool KPCommandRules::validateToolbarItem(const QString &identifier, const State &state)
{
    const KPProject *project = state.project;
    const bool open = project != nullptr;
    const bool unlocked = open && !project->isLocked();
    // Identifiers must match exactly; unknown identifiers reach the final return and are enabled.
    if (identifier == u"AddGroup")
        return unlocked && isGanttView(state.view) && state.drawing == DrawingMode::ByRessource;
    if (identifier == u"AddTask" || identifier == u"AddProcess")
        return unlocked && isGanttView(state.view);
    if (identifier == u"AddDaily" || identifier == u"AddDaily2")
        return unlocked;
    if (identifier == u"Print" || identifier == u"resourcePalette")
        return open;
    if (identifier == u"DeleteItem")
        return open && (hasSelectedObject(*project) ||
                        (state.selectedRow >= 0 && !state.nobodyRowSelected));
    return true;
}

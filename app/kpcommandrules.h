#pragma once

#include "gantt/kpviewmodes.h"

#include <QString>

#include <functional>

class KPProject;

// The enabling rules of the menu items (told apart by their tags) and of
// the toolbar items (by identifier), from what the window shows and what is
// selected there. The controller says where that state comes from.
class KPCommandRules
{
public:
    struct State
    {
        // The project shown; none when no project is open.
        const KPProject *project = nullptr;
        bool globalProjectDisplayed = false;
        View view = View::GanttWithRessources;
        DrawingMode drawing = DrawingMode::ByRessource;
        // The outline's selected row (-1: none) and whether it is a group.
        int selectedRow = -1;
        bool groupRowSelected = false;
        // The selected row is the row of the tasks without a resource.
        bool nobodyRowSelected = false;
        // The project's ring offers a step back (forward).
        bool canUndo = false;
        bool canRedo = false;
    };

    explicit KPCommandRules(std::function<State()> state);

    // Tags outside 0-104, and tags without a rule, are always enabled.
    bool validateMenuItem(int tag) const;
    bool validateToolbarItem(const QString &identifier) const;

    static bool validateMenuItem(int tag, const State &state);
    static bool validateToolbarItem(const QString &identifier, const State &state);

private:
    std::function<State()> m_state;
};

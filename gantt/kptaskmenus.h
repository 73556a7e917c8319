#pragma once

#include "model/kpdependency.h"
#include "model/kptask.h"

#include <QVariantList>

#include <functional>

class QMenu;
class QWidget;

// The chart's context menus for a selected task or link. The caller owns
// the menu and says what deleting and renaming do.
class KPTaskMenus
{
public:
    // What the task menu's items do besides renaming and locking.
    struct TaskActions
    {
        std::function<void()> showInspector;
        // Unset: no "Remove from this resource" (the view without resources).
        std::function<void()> removeFromRessource;
    };
    // "Show inspector", "Rename", "Locked" (checked when locked), "Remove
    // from this resource" (when given), then "Delete".
    static QMenu *taskMenu(const KPTaskPtr &task, const std::function<void()> &rename,
                           const std::function<void()> &remove, QWidget *parent = nullptr,
                           const TaskActions &actions = {});
    // "Delete link", a separator, "Default" (id 0), then one entry per link
    // style of the list (the "Name" of each, by "id"), the link's own style
    // checked; choosing one sets the link's style. Each style item carries
    // its id as its data.
    static QMenu *linkMenu(const KPDependencyPtr &dependency, const QVariantList &linkStyles,
                           const std::function<void()> &remove, QWidget *parent = nullptr);
};

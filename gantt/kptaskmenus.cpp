/*
 * Builds the chart's context menus for a task or a link and wires each item either to a caller's
 * callback or straight to the model object. Every connection uses the menu as its context object,
 * so the handlers are disconnected when the menu is destroyed. The task and the dependency are
 * captured as weak pointers: the menu never keeps them alive, and an item chosen after the object
 * is gone does nothing. All labels are translated in the "KPTaskMenus" context.
 */
#include "gantt/kptaskmenus.h"

#include "model/kpproject.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

namespace {

QString trMenu(const char *text)
{
    return QCoreApplication::translate("KPTaskMenus", text);
}

} // namespace

QMenu *KPTaskMenus::taskMenu(const KPTaskPtr &task, const std::function<void()> &rename,
                             const std::function<void()> &remove, QWidget *parent,
                             const TaskActions &actions)
{
    auto *menu = new QMenu(parent);
    QAction *inspect = menu->addAction(trMenu("Show inspector"));
    // Callbacks may be empty; each lambda checks before calling, so an unset one leaves a visible
    // but inert item.
    QObject::connect(inspect, &QAction::triggered, menu, [show = actions.showInspector] {
        if (show)
            show();
    });
    QAction *renameAction = menu->addAction(trMenu("Rename"));
    QObject::connect(renameAction, &QAction::triggered, menu, [rename] {
        if (rename)
            rename();
    });
    QAction *locked = menu->addAction(trMenu("Locked"));
    locked->setCheckable(true);
    // A null task shows the item unchecked.
    locked->setChecked(task && task->isLocked());
    std::weak_ptr<KPTask> weak = task;
    QObject::connect(locked, &QAction::toggled, menu, [weak](bool on) {
        if (const KPTaskPtr t = weak.lock()) {
            t->setLocked(on);
            // The project is marked modified only when the task belongs to one; the lock itself is
            // set either way.
            if (KPProject *project = t->project())
                project->projectHasBeenModified();
        }
    });
    if (actions.removeFromRessource) {
        QAction *off = menu->addAction(trMenu("Remove from this resource"));
        // Connected directly rather than through a checking lambda, because this item only exists
        // when the callback is set.
        QObject::connect(off, &QAction::triggered, menu, actions.removeFromRessource);
    }
    menu->addSeparator();
    QAction *removeAction = menu->addAction(trMenu("Delete"));
    QObject::connect(removeAction, &QAction::triggered, menu, [remove] {
        if (remove)
            remove();
    });
    return menu;
}

QMenu *KPTaskMenus::linkMenu(const KPDependencyPtr &dependency, const QVariantList &linkStyles,
                             const std::function<void()> &remove, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QAction *removeAction = menu->addAction(trMenu("Delete link"));
    QObject::connect(removeAction, &QAction::triggered, menu, [remove] {
        if (remove)
            remove();
    });
    // The styles start at the third item, whatever the menu had before.
    menu->addSeparator();
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    // A null dependency counts as style 0, so only "Default" ends up checked.
    const int current = dependency ? dependency->style() : 0;
    std::weak_ptr<KPDependency> weak = dependency;
    auto addStyle = [&](const QString &name, int id) {
        QAction *action = menu->addAction(name);
        action->setCheckable(true);
        action->setData(id);
        group->addAction(action);
        return action;
    };
    QAction *defaultStyle = addStyle(trMenu("Default"), 0);
    bool found = false;
    for (const QVariant &entry : linkStyles) {
        const QVariantMap style = entry.toMap();
        if (!style.contains(QStringLiteral("id")))
            continue;
        const int id = style.value(QStringLiteral("id")).toInt();
        QAction *action = addStyle(style.value(QStringLiteral("Name")).toString(), id);
        // The current > 0 test keeps an entry with id 0 from being checked; "Default" covers that
        // case. With ids 2 and 5 and current 5, entry 5 is checked, found is true and "Default" is
        // left unchecked.
        if (id == current && current > 0) {
            action->setChecked(true);
            found = true;
        }
    }
    // An id that is no longer in the list draws the default look.
    defaultStyle->setChecked(!found);
    QObject::connect(group, &QActionGroup::triggered, menu, [weak](QAction *action) {
        const KPDependencyPtr d = weak.lock();
        // Re-choosing the already checked style does not call setStyle.
        if (d && d->style() != action->data().toInt())
            d->setStyle(action->data().toInt());
    });
    return menu;
}

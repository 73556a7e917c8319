#pragma once

#include <functional>

class KPController;
class QAction;
class QMenu;
class QString;

// The File menu's items for the recent files, home projects, Save All,
// Close All and the Import and Export submenus, made by the main window
// through its tagged-item maker so the enabling rules reach them.
namespace KPFileMenus {

using ItemMaker = std::function<QAction *(QMenu *menu, const QString &title, int tag)>;

// "Open Recent" (filled when shown, ending with "Clear Menu") and
// "Open Home Project…", after Open.
void addOpenItems(QMenu *file, KPController *controller, const ItemMaker &item);
// "Save All" and "Close All".
void addSaveItems(QMenu *file, KPController *controller, const ItemMaker &item);
// The "Import" and "Export" submenus.
void addExchangeMenus(QMenu *file, KPController *controller, const ItemMaker &item);

} // namespace KPFileMenus

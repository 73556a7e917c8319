/*
 * Builds three groups of File menu entries for the controller: the "Open Recent" submenu with
 * "Open Home Project…", "Save All" with "Close All", and the Import and Export submenus. Every
 * entry except "Clear Menu" and the submenus themselves is made through the caller's item maker,
 * so it carries its tag and is enabled by the window's rules. Entries are wired to the file
 * commands, the controller or the exchange commands. The recent submenu is rebuilt from the
 * recent-file list each time it is about to show, so it reflects the list at each opening.
 */
#include "app/kpfilemenus.h"

#include "app/kpcontroller.h"
#include "app/kpexchangecommands.h"
#include "app/kpfilecommands.h"
#include "app/kpmenutags.h"
#include "platform/kprecentfiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>

namespace {

// Free functions have no QObject::tr, so this one translates under the "KPFileMenus" context.
QString tr(const char *text)
{
    return QCoreApplication::translate("KPFileMenus", text);
}

// Refilling starts with clear() so repeated calls don't pile up entries; only paths the recent
// list reports as existing are shown, each by file name with the full path as its tooltip.
void fillRecentMenu(QMenu *menu, KPController *c)
{
    menu->clear();
    KPRecentFiles &recent = c->fileCommands()->recentFiles();
    for (const QString &path : recent.existingPaths()) {
        QAction *entry = menu->addAction(QFileInfo(path).fileName());
        entry->setToolTip(path);
        // The path is captured by value, so each entry opens its own file even after the list
        // changes.
        QObject::connect(entry, &QAction::triggered, c, [c, path] {
            // A file that fails leaves the list.
            if (!c->fileCommands()->openFile(path))
                c->fileCommands()->recentFiles().remove(path);
        });
    }
    menu->addSeparator();
    QAction *clear = menu->addAction(tr("Clear Menu"));
    // This item is made directly, not through the item maker, so its tag-based object name is set
    // by hand and the window's enabling pass never sees it.
    clear->setObjectName(QStringLiteral("menuItem%1").arg(KPMenuTag::ClearRecent));
    QObject::connect(clear, &QAction::triggered, c,
                     [c] { c->fileCommands()->recentFiles().clear(); });
}

} // namespace

void KPFileMenus::addOpenItems(QMenu *file, KPController *c, const ItemMaker &item)
{
    using namespace KPMenuTag;
    QMenu *recent = file->addMenu(tr("Open Recent"));
    recent->setObjectName(QStringLiteral("openRecentMenu"));
    recent->menuAction()->setData(OpenRecent);
    // Filled once now so the submenu has content before its first opening, then again on every
    // aboutToShow.
    fillRecentMenu(recent, c);
    QObject::connect(recent, &QMenu::aboutToShow, c, [recent, c] { fillRecentMenu(recent, c); });
    QObject::connect(item(file, tr("Open Home Project…"), OpenHomeProject), &QAction::triggered,
                     c->fileCommands(), &KPFileCommands::openHomeProject);
}

void KPFileMenus::addSaveItems(QMenu *file, KPController *c, const ItemMaker &item)
{
    using namespace KPMenuTag;
    QObject::connect(item(file, tr("Save All"), SaveAll), &QAction::triggered, c->fileCommands(),
                     &KPFileCommands::saveAll);
    QObject::connect(item(file, tr("Close All"), CloseAll), &QAction::triggered, c,
                     [c] { c->closeAll(); });
}

void KPFileMenus::addExchangeMenus(QMenu *file, KPController *c, const ItemMaker &item)
{
    using namespace KPMenuTag;
    using Import = KPExchangeCommands::Import;
    using Export = KPExchangeCommands::Export;
    KPExchangeCommands *x = c->exchangeCommands();

    QMenu *imports = file->addMenu(tr("Import"));
    imports->setObjectName(QStringLiteral("importMenu"));
    // Each row pairs an import kind with an untranslated label and a menu tag; the label goes
    // through tr in the loop, and the lambda captures the kind by value so each item imports its
    // own format.
    const std::pair<Import, std::pair<const char *, int>> importItems[] = {
        {Import::Mspdi, {"Microsoft Project XML…", ImportMspdi}},
        {Import::Mpx, {"MPX…", ImportMpx}},
        {Import::LegacyKpm, {"Legacy Project (kpm)…", ImportKpm}},
        {Import::LegacyHpf, {"Legacy Project (hpf)…", ImportHpf}},
    };
    for (const auto &[kind, entry] : importItems) {
        QObject::connect(item(imports, tr(entry.first), entry.second), &QAction::triggered, x,
                         [x, kind] { x->importFile(kind); });
    }

    QMenu *exports = file->addMenu(tr("Export"));
    exports->setObjectName(QStringLiteral("exportMenu"));
    const std::pair<Export, std::pair<const char *, int>> exportItems[] = {
        {Export::IcalAllTasks, {"Export to iCal…", ExportIcalAllTasks}},
        {Export::IcalRessource, {"Export Resource to iCal…", ExportIcalRessource}},
        {Export::Text, {"Export to Text…", ExportText}},
        {Export::OwnXml, {"Export to XML…", ExportOwnXml}},
        {Export::Mspdi, {"Export to Microsoft Project XML…", ExportMspdi}},
        {Export::Ressources, {"Export Resources…", ExportRessources}},
    };
    for (const auto &[kind, entry] : exportItems) {
        QObject::connect(item(exports, tr(entry.first), entry.second), &QAction::triggered, x,
                         [x, kind] { x->exportFile(kind); });
    }
    // This export takes no kind, so it connects straight to its own slot instead of going through
    // exportFile.
    QObject::connect(item(exports, tr("Send Task to Calendar"), ExportTaskToCalendar),
                     &QAction::triggered, x, &KPExchangeCommands::exportTaskToCalendar);
}

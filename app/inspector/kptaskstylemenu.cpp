/*
 * Builds the task-style menu's items from the action styles, fills a combo box with them, and
 * chooses which style a task shows. "Default" with tag 0 is always the first item.
 */
#include "app/inspector/kptaskstylemenu.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QVariantMap>

QList<KPTaskStyleItem> taskStyleItems(const QVariantList &actionStyles)
{
    QList<KPTaskStyleItem> items;
    items.append({QCoreApplication::translate("KPTaskPage", "Default"), 0});
    int position = 0;
    for (const QVariant &entry : actionStyles) {
        const QVariantMap style = entry.toMap();
        // Positions count every entry from 1. For example, a second entry named "Bold" with id 7
        // gives "2 Bold" tagged 7.
        ++position;
        items.append({QStringLiteral("%1 %2").arg(position).arg(
                          style.value(QStringLiteral("Name")).toString()),
                      style.value(QStringLiteral("id")).toInt()});
    }
    return items;
}

int shownTaskStyle(const QList<KPTaskStyleItem> &items, int style)
{
    // Only "Default": the styles are unknown here, so the id stands.
    if (items.size() <= 1)
        return style;
    for (const KPTaskStyleItem &item : items) {
        if (item.tag == style)
            return style;
    }
    // A style id that no item carries falls back to 0, the "Default" tag.
    return 0;
}

void fillTaskStyleMenu(QComboBox *menu, const QList<KPTaskStyleItem> &items)
{
    menu->clear();
    for (const KPTaskStyleItem &item : items)
        menu->addItem(item.title, item.tag);
}

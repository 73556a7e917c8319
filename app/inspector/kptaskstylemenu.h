#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class QComboBox;

// The task-style menu: "Default" (tag 0), then one item per action style,
// titled "%d %@" with its position from 1 and its "Name", tagged with its "id".
struct KPTaskStyleItem
{
    QString title;
    int tag = 0;
};

QList<KPTaskStyleItem> taskStyleItems(const QVariantList &actionStyles);

// The style a task keeps when shown: its own when an item has that tag or
// there are no action styles at all (nothing to compare with), else 0.
int shownTaskStyle(const QList<KPTaskStyleItem> &items, int style);

// Fills the combo box, each item's data its tag.
void fillTaskStyleMenu(QComboBox *menu, const QList<KPTaskStyleItem> &items);

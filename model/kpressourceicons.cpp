#include "model/kpressourceicons.h"

namespace KPRessourceIcons {

QString iconName(int index)
{
    return QStringLiteral("icon_%1.tif").arg(index + 1, 2, 10, QLatin1Char('0'));
}

QStringList availableIcons()
{
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(iconName(i));
    return names;
}

namespace {

bool hasImage(const KPRessourceRecord &record)
{
    const QVariant icon = record.value(QStringLiteral("Icon"));
    return icon.canConvert<KPImage>() && !icon.value<KPImage>().isNull();
}

void restore(const KPRessourceList &list, const KPIconProvider &provider, bool force, int depth)
{
    // Records are shared, so a damaged graph could nest without end; a real
    // tree is never this deep.
    if (depth > 1000)
        return;
    for (const KPRessourceRecordPtr &record : list) {
        if (!record)
            continue;
        if (const KPRessourceList *childs = record->childs()) {
            restore(*childs, provider, force, depth + 1);
            continue;
        }
        if (!force && hasImage(*record))
            continue;
        bool ok = false;
        const int index = record->value(QStringLiteral("iconFile")).toInt(&ok);
        if (!ok)
            continue;
        const KPImage image = provider.iconForIndex(index);
        if (!image.isNull())
            record->setValue(QStringLiteral("Icon"), QVariant::fromValue(image));
    }
}

} // namespace

void restoreIcons(const KPRessourceList &list, const KPIconProvider *provider, bool force)
{
    if (provider)
        restore(list, *provider, force, 0);
}

} // namespace KPRessourceIcons

/*
 * Names the icon files and restores resource images from a provider: restoreIcons walks every
 * record below the list, skips groups, and sets each resource's "Icon" from its "iconFile" index
 * unless an image is already there and force is off.
 */
#include "model/kpressourceicons.h"

#include "model/kpressourcewalk.h"

namespace KPRessourceIcons {

QString iconName(int index)
{
    // Index 0 gives "icon_01.tif" and 169 gives "icon_170.tif": the zero padding only fills single
    // digits.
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

void restore(const KPRessourceRecordPtr &record, const KPIconProvider &provider, bool force)
{
    if (!force && hasImage(*record))
        return;
    bool ok = false;
    const int index = record->value(QStringLiteral("iconFile")).toInt(&ok);
    // A missing or non-numeric "iconFile" leaves the record untouched.
    if (!ok)
        return;
    const KPImage image = provider.iconForIndex(index);
    // A null image from the provider keeps whatever "Icon" held before.
    if (!image.isNull())
        record->setValue(QStringLiteral("Icon"), QVariant::fromValue(image));
}

} // namespace

void restoreIcons(const KPRessourceList &list, const KPIconProvider *provider, bool force)
{
    if (!provider)
        return;
    KPRessourceWalk::walk(list, [&](const auto &visit) {
        if (!visit.record->isGroup())
            restore(visit.record, *provider, force);
        return KPRessourceWalk::Step::Continue;
    });
}

} // namespace KPRessourceIcons

#pragma once

#include "model/kpressourcerecord.h"
#include "platform/valuetypes.h"

#include <QStringList>

// The resource icons: 170 named images. A resource stores the index of its
// icon ("iconFile") and the image itself ("Icon"); the images are drawn by
// the GUI, so the core reaches them through a provider it is given.
namespace KPRessourceIcons {

inline constexpr int count = 170;
// The icon of a new resource, and of the "Nobody" row.
inline constexpr int newRessourceIndex = 8;
inline constexpr int nobodyIndex = count - 1;

// "icon_01.tif" ... "icon_170.tif": the number is index + 1, two digits at least.
QString iconName(int index);
QStringList availableIcons();

} // namespace KPRessourceIcons

class KPIconProvider
{
public:
    virtual ~KPIconProvider() = default;
    // The image of the icon at that index; a null image when out of range.
    virtual KPImage iconForIndex(int index) const = 0;
};

namespace KPRessourceIcons {

// Sets "Icon" from "iconFile" on every resource at or below the list whose
// image is missing or empty (all of them with force). Does nothing without a
// provider.
void restoreIcons(const KPRessourceList &list, const KPIconProvider *provider, bool force = false);

} // namespace KPRessourceIcons

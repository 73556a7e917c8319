#pragma once

#include "model/kpressourceicons.h"

#include <QImage>

#include <vector>

// The 170 resource icons, drawn here: ten glyphs (a person, geometric shapes,
// a hollow person for "Nobody") in seventeen hues. Index i is glyph i / 17 in
// hue i % 17, so the icon of a new resource (8) is a person and the last one
// (169) the hollow person. Images are drawn once and kept as PNG bytes.
class KPGeneratedIcons : public KPIconProvider
{
public:
    static constexpr int size = 32;

    KPImage iconForIndex(int index) const override;
    // The picture itself; a null image when the index is out of range.
    static QImage render(int index);

private:
    mutable std::vector<KPImage> m_cache;
};

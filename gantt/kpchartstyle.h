#pragma once

#include "platform/valuetypes.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>

#include <optional>

// Fonts and named colours shared by the ruler and the chart. Sizes are in
// pixels: the chart's geometry is in points of one pixel, so a 9-point text
// must fit a 15-point band whatever the screen's resolution.
namespace KPChartStyle {

inline QFont systemFont(int pixels, bool bold = false)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(false);
    return font;
}

inline QFont fontOf(const KPFont &font)
{
    QFont result = systemFont(font.pointSize > 0 ? int(font.pointSize + 0.5) : 10);
    if (!font.family.isEmpty())
        result.setFamily(font.family);
    return result;
}

inline QColor toQColor(const KPColor &color)
{
    return QColor::fromRgbF(
        float(qBound(0.0, color.red, 1.0)), float(qBound(0.0, color.green, 1.0)),
        float(qBound(0.0, color.blue, 1.0)), float(qBound(0.0, color.alpha, 1.0)));
}

inline QColor toQColor(const std::optional<KPColor> &color, const QColor &fallback)
{
    return color ? toQColor(*color) : fallback;
}

inline QColor black(int percent = 100)
{
    return QColor(0, 0, 0, qBound(0, percent * 255 / 100, 255));
}

inline QColor gray()
{
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
}

inline QColor darkGray()
{
    return QColor::fromRgbF(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
}

// The light gray of table grids.
inline QColor grid()
{
    return QColor::fromRgbF(0.8f, 0.8f, 0.8f);
}

inline QColor orange()
{
    return QColor::fromRgbF(1.0f, 0.5f, 0.0f);
}

} // namespace KPChartStyle

#pragma once

#include <QByteArray>
#include <QString>

// Plain value types for what the windowing toolkit would hold: the core keeps
// colours, fonts and pictures without linking Qt Gui. The GUI converts them.

struct KPColor
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    friend bool operator==(const KPColor &, const KPColor &) = default;
};

struct KPFont
{
    QString family;
    double pointSize = 12.0;

    friend bool operator==(const KPFont &, const KPFont &) = default;
};

enum class KPTextAlignment
{
    Left = 0,
    Right = 1,
    Center = 2,
    Justified = 3,
    Natural = 4
};

// A text attribute map as the chart uses it: a font and a paragraph alignment.
struct KPTextAttributes
{
    KPFont font;
    KPTextAlignment alignment = KPTextAlignment::Natural;

    friend bool operator==(const KPTextAttributes &, const KPTextAttributes &) = default;
};

// A picture kept as its encoded bytes (TIFF or PNG); the GUI decodes it.
struct KPImage
{
    QByteArray data;
    int width = 0;
    int height = 0;

    bool isNull() const { return data.isEmpty(); }
    friend bool operator==(const KPImage &, const KPImage &) = default;
};

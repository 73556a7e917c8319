#pragma once

#include "gantt/kpviewmodes.h"
#include "platform/calendardate.h"
#include "platform/kpworkingdays.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <functional>

class QPainter;

// Everything the chart's static layers are drawn from: the layers are drawn
// again only when one of these changes.
struct KPGanttBackdropKey
{
    QSizeF viewSize;
    float pixelsPerDay = 0.0f;
    CalendarDate rulerBegin;
    std::array<bool, 7> activeDays{};
    QList<KPMonthDay> closedDays;
    double closedDaysAlpha = 0.0;
    QRgb background = 0;
    CalendarDate projectBegin;
    CalendarDate projectEnd;
    RulerMode rulerViewMode = RulerMode::Continuous;
    bool shading = false;
    bool dividers = false;
    int selectedRow = -1;
    // The rows' tops and the total height.
    QList<float> rowTops;

    friend bool operator==(const KPGanttBackdropKey &, const KPGanttBackdropKey &) = default;
};

// The static layers of the chart (background, selected row band, row lines,
// project marks, month lines, day grid and closed days) kept as square
// tiles between paints: a redraw copies the tiles it meets and draws only
// the tiles it has not seen since the last change of the key. Copies are
// exact, so only painters on whole device pixels use the tiles.
class KPGanttBackdrop
{
public:
    using PaintLayers = std::function<void(QPainter &, const QRectF &)>;

    // Paints area (chart coordinates) from the tiles, drawing the missing
    // ones with paintLayers (given a tile's painter and rectangle). False,
    // painting nothing, when the painter does not map the chart to whole
    // device pixels one to one, or area is not on whole points.
    bool paint(QPainter &painter, const QRectF &area, const KPGanttBackdropKey &key,
               const PaintLayers &paintLayers);
    void clear();

    // Tiles drawn since the backdrop was made (each one a draw of the
    // layers over its square).
    int tilesDrawn() const { return m_tilesDrawn; }

    static constexpr int kTileSize = 256;

private:
    KPGanttBackdropKey m_key;
    QHash<QPoint, QImage> m_tiles;
    int m_tilesDrawn = 0;
};

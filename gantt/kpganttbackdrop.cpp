/*
 * Caches the chart's static layers as 256-point tiles, keyed by tile column and row, and copies
 * them to the painter instead of redrawing. paint() first checks that the painter maps chart
 * points one to one onto whole device pixels. It then drops every tile when the key differs from
 * the one the tiles were drawn with, and trims tiles outside the requested area when the cache
 * would pass kMaxTiles. Finally it draws each missing tile through the caller's callback and
 * copies the part of each tile that overlaps the area.
 */
#include "gantt/kpganttbackdrop.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// About two screens of tiles (16 MB); beyond that the tiles away from the
// area being drawn go.
constexpr int kMaxTiles = 64;

bool isWhole(qreal value)
{
    // NaN and infinities fail the first test; 3.0 passes and 3.5 does not.
    return std::isfinite(value) && value == std::floor(value);
}

} // namespace

void KPGanttBackdrop::clear()
{
    m_tiles.clear();
    m_key = KPGanttBackdropKey();
}

bool KPGanttBackdrop::paint(QPainter &painter, const QRectF &area, const KPGanttBackdropKey &key,
                            const PaintLayers &paintLayers)
{
    const QPaintDevice *device = painter.device();
    // A ratio other than 1 would scale the copied tile pixels, so this case returns false and the
    // caller must draw directly.
    if (!device || device->devicePixelRatio() != 1.0)
        return false;
    const QTransform transform = painter.deviceTransform();
    // Only a pure translation by whole pixels is accepted. A scale, a rotation or an offset of 0.5
    // would blur or misplace the copied pixels.
    if (transform.type() > QTransform::TxTranslate || !isWhole(transform.dx()) ||
        !isWhole(transform.dy()))
        return false;
    if (!isWhole(area.x()) || !isWhole(area.y()) || !isWhole(area.width()) ||
        !isWhole(area.height()) || area.isEmpty())
        return false;

    // Any difference in the key makes every cached tile stale.
    if (!(key == m_key)) {
        m_tiles.clear();
        m_key = key;
    }
    const QRect pixels = area.toRect();
    // floor maps negative coordinates to negative tiles: with 256-point tiles, x from -10 to 300
    // gives columns -1 to 1. The last index uses the last pixel inside the area, so an area ending
    // exactly at 512 stops at column 1.
    const int tx0 = int(std::floor(qreal(pixels.left()) / kTileSize));
    const int tx1 = int(std::floor(qreal(pixels.left() + pixels.width() - 1) / kTileSize));
    const int ty0 = int(std::floor(qreal(pixels.top()) / kTileSize));
    const int ty1 = int(std::floor(qreal(pixels.top() + pixels.height() - 1) / kTileSize));
    const QRect wanted(tx0, ty0, tx1 - tx0 + 1, ty1 - ty0 + 1);
    // The count includes wanted tiles that are already cached, so trimming can start early. Only
    // tiles outside the wanted range are removed, so an area larger than kMaxTiles tiles still
    // keeps them all.
    if (m_tiles.size() + wanted.width() * wanted.height() > kMaxTiles) {
        for (auto it = m_tiles.begin(); it != m_tiles.end();) {
            if (wanted.contains(it.key()))
                ++it;
            else
                it = m_tiles.erase(it);
        }
    }

    for (int ty = ty0; ty <= ty1; ++ty) {
        for (int tx = tx0; tx <= tx1; ++tx) {
            const QRect tileRect(tx * kTileSize, ty * kTileSize, kTileSize, kTileSize);
            auto it = m_tiles.find(QPoint(tx, ty));
            if (it == m_tiles.end()) {
                QImage tile(kTileSize, kTileSize, QImage::Format_ARGB32_Premultiplied);
                tile.fill(Qt::transparent);
                QPainter tilePainter(&tile);
                // Each tile's painter takes the caller's render hints and is shifted so that
                // paintLayers draws in chart coordinates over the tile's square.
                tilePainter.setRenderHints(painter.renderHints());
                tilePainter.translate(-tileRect.topLeft());
                paintLayers(tilePainter, QRectF(tileRect));
                tilePainter.end();
                it = m_tiles.insert(QPoint(tx, ty), tile);
                ++m_tilesDrawn;
            }
            // Only the overlap with the area is copied, taken from the same offset within the
            // tile.
            const QRect part = tileRect.intersected(pixels);
            painter.drawImage(part.topLeft(), *it, part.translated(-tileRect.topLeft()));
        }
    }
    return true;
}

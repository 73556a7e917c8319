#pragma once

#include "ganttlayout/kpganttlayoutpath.h"

#include <QPainterPath>
#include <QRectF>

// Paths the chart and the panes draw with.
namespace KPBezierPath {

// The closed outline of r with its four corners rounded by quarter circles of
// radius q (centred on the corners inset by q), starting at the middle of the
// bottom edge. q is held to half the smaller side.
QPainterPath roundRect(const QRectF &r, qreal q);
// The same with only the two left corners rounded.
QPainterPath leftRoundRect(const QRectF &r, qreal q);
// A link's segments as one path; right-angle pieces stay separate subpaths.
QPainterPath fromLinkPath(const KPLinkPath &path);

} // namespace KPBezierPath

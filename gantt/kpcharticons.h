#pragma once

#include <QImage>

// The small pictures drawn on bars, 11 x 14 points, drawn here in code: a
// padlock for locked tasks, a page for one attached file, two pages for
// several. Rendered once at twice the resolution.
namespace KPChartIcons {

const QImage &lockImage();
const QImage &singleAttachedDocs();
const QImage &multipleAttachedDocs();

} // namespace KPChartIcons

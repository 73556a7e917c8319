#pragma once

#include "ganttlayout/kpressourcesload.h"

#include <QList>
#include <QPointF>
#include <QRectF>

class KPCalendar;

// Where the load bars go: computed when the load, the ruler's range or its
// scale change, and read by painting, tooltips and the context menu alike.
class KPLoadGeometry
{
public:
    // The level a set of tasks is drawn in.
    enum class Busy
    {
        Busy,     // 1 task
        VeryBusy, // 2 to 4
        TooBusy   // 5 or more
    };
    static Busy busyLevel(qsizetype tasks);

    struct Bar
    {
        int entry = 0;      // in ressourcesUsedInfos
        int period = 0;     // in the entry's periods
        QRectF bounds;      // the days drawn, the row's height less one point
        QList<QRectF> days; // full height on working days, a strip otherwise
        Busy busy = Busy::Busy;
    };

    // `rowHeight` is the height of a row; names without a row and periods
    // outside the ruler's range get no bar. A period crossing an edge of
    // the range is drawn from the range's first day, up to its last.
    static KPLoadGeometry compute(const KPRessourcesLoad &load, const KPCalendar &calendar,
                                  float rowHeight);

    const QList<Bar> &bars() const { return m_bars; }
    // The bar under a point, -1 when none.
    int barAt(const QPointF &point) const;

private:
    QList<Bar> m_bars;
};

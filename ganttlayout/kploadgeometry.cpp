/*
 * Lays out the resource-load view: each used resource's busy periods become bars in that
 * resource's row. Bars are clipped to the ruler's day range and placed by the calendar's date
 * positions. They are kept in entry order, then period order, and carry those indexes back into
 * the load, so barAt returns the first bar in that order containing the point.
 */
#include "ganttlayout/kploadgeometry.h"

#include "scheduling/kpcalendar.h"

KPLoadGeometry::Busy KPLoadGeometry::busyLevel(qsizetype tasks)
{
    // Counts of 0 and 1 both give Busy.
    if (tasks >= 5)
        return Busy::TooBusy;
    return tasks >= 2 ? Busy::VeryBusy : Busy::Busy;
}

KPLoadGeometry KPLoadGeometry::compute(const KPRessourcesLoad &load, const KPCalendar &calendar,
                                       float rowHeight)
{
    KPLoadGeometry geometry;
    const CalendarDate rulerBegin = calendar.rulerViewBeginDate();
    const CalendarDate rulerEnd = calendar.rulerViewEndDate();
    const float ppd = calendar.pixelsPerDay();
    // Invalid ruler dates, or a scale that is zero, negative or NaN, give no bars.
    if (!rulerBegin.isValid() || !rulerEnd.isValid() || !(ppd > 0))
        return geometry;
    const qint64 firstDay = rulerBegin.localDayNumber();
    const qint64 lastDay = rulerEnd.localDayNumber();
    const KPWorkingDays working = calendar.workingDays();
    for (int e = 0; e < load.ressourcesUsedInfos.size(); ++e) {
        const KPRessourceLoadEntry &entry = load.ressourcesUsedInfos.at(e);
        const int row = load.rowOfName(entry.name);
        if (row < 0)
            continue;
        const float y = row * rowHeight;
        for (int p = 0; p < entry.periods.size(); ++p) {
            const KPRessourcesBusyInfos &period = entry.periods.at(p);
            // Clips day numbers to the ruler. For example, a period over days 10 to 16 with the
            // ruler at 12 to 20 gives days 12 to 16, a bar five ppd wide.
            const qint64 from = std::max(period.beginDate().localDayNumber(), firstDay);
            const qint64 to = std::min(period.endDate().localDayNumber(), lastDay);
            if (to < from)
                continue;
            // Days before the ruler's begin would all map to x = 0.
            const CalendarDate first =
                period.beginDate().addDays(from - period.beginDate().localDayNumber());
            const float x = calendar.positionForDate(first);
            Bar bar{e,
                    p,
                    QRectF(x, y, (to - from + 1) * double(ppd), rowHeight - 1),
                    {},
                    busyLevel(period.projects().size())};
            for (qint64 day = from; day <= to; ++day) {
                const double dx = x + (day - from) * double(ppd);
                // Non-working days get a 4-point strip centred in the row instead of the full
                // height.
                if (working.isWorkingDay(day))
                    bar.days.append(QRectF(dx, y, ppd, rowHeight - 1));
                else
                    bar.days.append(QRectF(dx, y + rowHeight / 2 - 2, ppd, 4));
            }
            geometry.m_bars.append(bar);
        }
    }
    return geometry;
}

int KPLoadGeometry::barAt(const QPointF &point) const
{
    for (int i = 0; i < m_bars.size(); ++i) {
        if (m_bars.at(i).bounds.contains(point))
            return i;
    }
    return -1;
}

/*
 * Picks one day's alerts and computes the day view's layout without drawing it. The steps run in
 * order: alertsOnDate filters and deselects, columns spreads overlapping alerts sideways, HourSpan
 * gives the shown hours, and blocks turns each alert into a rectangle that blockAt hit-tests. The
 * geometry keeps fixed margins: 40 pixels of the height lie outside the hour area, which starts 20
 * below the top, and the blocks start 33 pixels from the left. Columns.positions is indexed like
 * the alert list, so both must come from the same list.
 */
#include "ganttlayout/kpalertsday.h"

#include "platform/preferences.h"

#include <QCoreApplication>

#include <algorithm>

namespace KPAlertsDay {

namespace {

const QString kDayPattern = QStringLiteral("%Y/%m/%d");

QString tr(const char *text)
{
    return QCoreApplication::translate("KPAlertsDay", text);
}

// The end as drawn: not before the start (a later day is read by the
// callers as E:00).
CalendarDate shownEnd(const KPAlert &alert)
{
    return std::max(alert.alertStartHour(), alert.alertEndHour());
}

bool overlap(const KPAlert &a, const KPAlert &b)
{
    // Strict comparisons: an alert ending at 10:00 and one starting at 10:00 do not overlap. The
    // raw ends are used here, not shownEnd.
    return a.alertStartHour() < b.alertEndHour() && b.alertStartHour() < a.alertEndHour();
}

} // namespace

KPAlertList alertsOnDate(const KPAlertList &alerts, const CalendarDate &date)
{
    KPAlertList kept;
    const QString day = date.format(kDayPattern);
    for (const KPAlertPtr &alert : alerts) {
        if (!alert)
            continue;
        // Deselection happens before the validity check, so skipped alerts are deselected too.
        alert->setSelected(false);
        if (!alert->alertStartHour().isValid() || !alert->alertEndHour().isValid())
            continue;
        // Only the formatted day is compared, so the time of day plays no part.
        if (alert->alertDate().format(kDayPattern) == day)
            kept.append(alert);
    }
    return kept;
}

QString countLine(qsizetype count)
{
    if (count == 0)
        return tr("No daily events");
    return QStringLiteral("%1 %2").arg(count).arg(tr("Daily events"));
}

Columns columns(const KPAlertList &alerts)
{
    Columns result;
    result.positions = QList<int>(alerts.size(), 0);
    int level = 0;
    bool changed = true;
    // Each pass pushes the later of any overlapping pair in the current column one column right,
    // until a pass changes nothing. For A 9–11, B 10–12 and C 10:30–11:30, the first pass moves B
    // and C to 1, the second moves C to 2, and the third ends with level 2.
    while (changed) {
        changed = false;
        for (qsizetype i = 0; i < alerts.size(); ++i) {
            for (qsizetype j = i + 1; j < alerts.size(); ++j) {
                if (result.positions[i] == level && result.positions[j] == level &&
                    overlap(*alerts[i], *alerts[j])) {
                    result.positions[j] = level + 1;
                    result.level = level + 1;
                    changed = true;
                }
            }
        }
        if (changed)
            ++level;
    }
    return result;
}

HourSpan HourSpan::fromHours(qint64 start, qint64 end)
{
    HourSpan span;
    span.start = int(std::clamp<qint64>(start, 0, 23));
    // For example, (8, 0) gives 8–24, (20, 18) falls back to 0–24 and (-3, 30) clamps to 0–24.
    span.end = end == 0 ? 24 : int(std::clamp<qint64>(end, 1, 24));
    if (span.start >= span.end) {
        span.start = 0;
        span.end = 24;
    }
    return span;
}

HourSpan HourSpan::fromPreferences(const Preferences &prefs)
{
    return fromHours(prefs.objectForKey(QStringLiteral("alerts start hour")).toInt(),
                     prefs.objectForKey(QStringLiteral("alerts end hour")).toInt());
}

double positionForHour(const CalendarDate &time, const HourSpan &span, double height)
{
    int h = time.hour();
    int m = time.minute();
    if (h < span.start) {
        h = span.start;
        m = 0;
    } else if (h > span.end) {
        h = span.end;
        m = 0;
    }
    // Converts minutes since S to the hour area's height. For span 9–19 and height 640, that is
    // 600 pixels for 600 minutes, so 10:30 lies at 90.
    return (60.0 * h + m - 60.0 * span.start) * (height - 40) / (60.0 * span.count());
}

bool isVisibleAlert(const KPAlert &alert, const HourSpan &span)
{
    const CalendarDate end = shownEnd(alert);
    // An end on a later day counts as hour 24, so such an alert stays visible when it starts
    // before E.
    const int endHour =
        end.localDayNumber() > alert.alertStartHour().localDayNumber() ? 24 : end.hour();
    // Only whole hours are compared. With span 9–19, an alert from 7:00 to 9:30 has endHour 9 and
    // is hidden.
    return alert.alertStartHour().hour() < span.end && endHour > span.start;
}

QString hourLabel(int hour, int hourType)
{
    if (hourType == 1)
        return QStringLiteral("%1 h").arg(hour);
    const int shown = hour == 12 ? 12 : hour % 12;
    // For example, 13 gives "1 PM".
    return (hour <= 12 ? QStringLiteral("%1 AM") : QStringLiteral("%1 PM")).arg(shown);
}

QList<HourLabel> hourLabels(const HourSpan &span, int hourType, double height)
{
    QList<HourLabel> labels;
    // Each hour takes an equal slice of the hour area; the label sits 22 pixels down in a
    // 30-pixel-wide left strip.
    const double hh = (height - 40) / span.count();
    for (int i = 0; i < span.count(); ++i)
        labels.append({QRectF(0, 22 + i * hh, 30, 16), hourLabel(span.start + i, hourType)});
    return labels;
}

QList<Block> blocks(const KPAlertList &alerts, const Columns &columns, const HourSpan &span,
                    double width, double height)
{
    QList<Block> result;
    // With width 336 and level 2, each column is 100 wide and column 1 starts at x 136, with 3
    // pixels between columns.
    const double cw = (width - 36) / (columns.level + 1);
    for (qsizetype i = 0; i < alerts.size(); ++i) {
        const KPAlertPtr &alert = alerts.at(i);
        if (!alert || !isVisibleAlert(*alert, span))
            continue;
        const double top = positionForHour(alert->alertStartHour(), span, height);
        const CalendarDate end = shownEnd(*alert);
        // An end past midnight reads as E:00 of the day.
        const double bottom = end.localDayNumber() > alert->alertStartHour().localDayNumber()
                                  ? (height - 40)
                                  : positionForHour(end, span, height);
        // value() returns column 0 when the Columns list is shorter than the alerts.
        const int c = columns.positions.value(i);
        result.append(
            {alert, QRectF(c * cw + 3 * c + 33, top + 20, cw, std::max(0.0, bottom - top))});
    }
    return result;
}

int blockAt(const QList<Block> &blocks, const QPointF &point)
{
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        // Searches in list order, so where blocks overlap the earlier block wins.
        if (blocks.at(i).rect.contains(point))
            return int(i);
    }
    return -1;
}

} // namespace KPAlertsDay

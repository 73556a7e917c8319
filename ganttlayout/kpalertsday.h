#pragma once

#include "model/kpproject.h"

#include <QCoreApplication>
#include <QList>
#include <QRectF>
#include <QString>

class Preferences;

// The alerts of one day and the geometry of the day view, without drawing.
namespace KPAlertsDay {

// The alerts of the list on the day of `date` ("%Y/%m/%d" in each date's
// own zone), in list order; alerts without a start or an end are left out.
// Every alert of the list is deselected first.
KPAlertList alertsOnDate(const KPAlertList &alerts, const CalendarDate &date);

// "No daily events", or the count followed by "Daily events".
QString countLine(qsizetype count);

struct Columns
{
    QList<int> positions; // column of each alert, 0 = leftmost
    int level = 0;        // highest column in use
};
// Overlapping alerts move right pass by pass; touching ones do not overlap.
Columns columns(const KPAlertList &alerts);

// The hour span shown: S and E, clamped so that E > S (start 0-23, end
// 1-24 with 0 read as 24; a start not below the end shows the whole day).
struct HourSpan
{
    int start = 9;
    int end = 19;
    static HourSpan fromHours(qint64 start, qint64 end);
    static HourSpan fromPreferences(const Preferences &prefs);
    int count() const { return end - start; }
};

// Offset of the time of day below the top of the hour area, for a view
// `height` high.
double positionForHour(const CalendarDate &time, const HourSpan &span, double height);
bool isVisibleAlert(const KPAlert &alert, const HourSpan &span);

struct HourLabel
{
    QRectF rect;
    QString text;
};
// One label per hour S..E-1; `hourType` 1: "%d h", otherwise AM/PM.
QList<HourLabel> hourLabels(const HourSpan &span, int hourType, double height);
QString hourLabel(int hour, int hourType);

struct Block
{
    KPAlertPtr alert;
    QRectF rect;
};
// The blocks of the visible alerts in drawing order, for a view of the
// given size. An end on a later day counts as E:00, an end before the
// start as the start.
QList<Block> blocks(const KPAlertList &alerts, const Columns &columns, const HourSpan &span,
                    double width, double height);

// The first block holding the point, or -1.
int blockAt(const QList<Block> &blocks, const QPointF &point);

} // namespace KPAlertsDay

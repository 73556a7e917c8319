#pragma once

#include "gantt/kpviewmodes.h"
#include "ganttlayout/kpganttlayout.h"
#include "model/kptask.h"
#include "platform/kpworkingdays.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <utility>

class KPCalendar;
class KPGanttBackdrop;
class KPGanttLinkIndex;
class KPLoadGeometry;
class KPProject;
struct KPGanttBackdropKey;
class Preferences;
class QPainter;

// What the chart shows besides the layout.
struct KPGanttPaintOptions
{
    bool noColor = false;
    bool isPrinting = false;
    bool closedDaysUp = false;
    bool displayRessourcesDetails = false;
    bool displayDivider = false;
    DisplayPeriod displayPeriod = DisplayPeriod::All;
    RulerMode rulerViewMode = RulerMode::Continuous;
    int selectedRow = -1;
    KPTaskPtr linkTarget;
    // The chart's own size and that of the area that encloses it.
    QSizeF viewSize;
    QSizeF enclosingSize;
    // Kept between paints by the view; without them every static layer is
    // drawn and every link tested (the plain way).
    KPGanttBackdrop *backdrop = nullptr;
    // Built for the layout being painted.
    const KPGanttLinkIndex *linkIndex = nullptr;
    // The resource load's bars and row height (drawing mode 2).
    const KPLoadGeometry *loadGeometry = nullptr;
    float loadRowHeight = 22.0f;
};

// Paints one area of the chart from a finished layout: reads the model and
// the preferences, changes nothing.
class KPGanttPainter
{
public:
    KPGanttPainter(const KPProject &project, const KPCalendar &calendar, const Preferences *prefs,
                   const KPGanttLayout &layout, const KPGanttStyles &styles,
                   const KPGanttPaintOptions &options);

    void paint(QPainter &painter, const QRectF &area);

private:
    struct Icon
    {
        QPointF at;
        const QImage *image = nullptr;
    };

    void paintGantt(QPainter &painter, const QRectF &D);
    void paintDayView(QPainter &painter, const QRectF &D);
    void paintRessourcesView(QPainter &painter, const QRectF &D);
    void paintLoadBars(QPainter &painter, const QRectF &D);
    void paintStaticLayers(QPainter &painter, const QRectF &D, const QColor &background);
    KPGanttBackdropKey backdropKey(const QColor &background) const;
    double closedDaysAlpha() const;
    void paintBackground(QPainter &painter, const QRectF &D, const QColor &color);
    void paintSelectedRow(QPainter &painter, const QRectF &D);
    void paintDividers(QPainter &painter, const QRectF &D);
    void paintProjectMarks(QPainter &painter, const QRectF &D);
    void paintYearLines(QPainter &painter, const QRectF &D);
    void paintDayGrid(QPainter &painter, const QRectF &D, bool lines, bool shading);
    void paintItems(QPainter &painter, const QRectF &D);
    void paintBar(QPainter &painter, const KPGanttLayout::Item &item);
    void paintProcess(QPainter &painter, const KPGanttLayout::Item &item);
    void paintMilestone(QPainter &painter, const KPGanttLayout::Item &item);
    void paintSummaries(QPainter &painter, const QRectF &D);
    void paintLinks(QPainter &painter, const QRectF &D);
    void paintLink(QPainter &painter, const KPGanttLayout::Link &link,
                   const QList<QPolygonF> &polylines, const QRectF &D);
    void paintRubberBands(QPainter &painter);
    void paintIcons(QPainter &painter);
    bool meets(const QRectF &rect, const QRectF &D) const;

    const KPProject &m_project;
    const KPCalendar &m_calendar;
    const Preferences *m_prefs = nullptr;
    const KPGanttLayout &m_layout;
    const KPGanttStyles &m_styles;
    KPGanttPaintOptions m_options;
    float m_ppd = 0.0f;
    QColor m_taskColor;
    QColor m_milestoneColor;
    QList<Icon> m_icons;
    // The font of the last name measured, most often that of every name.
    std::optional<std::pair<KPFont, QFont>> m_nameFont;
    std::optional<QFontMetricsF> m_nameMetrics;
    mutable std::optional<KPWorkingDays> m_workingDays;
    mutable std::optional<double> m_closedDaysAlpha;
};

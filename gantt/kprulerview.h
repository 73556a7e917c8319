#pragma once

#include "gantt/kpviewmodes.h"
#include "platform/calendardate.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class KPCalendar;
class KPProject;
class Preferences;
class QPainter;

// One thing the ruler draws, in ruler coordinates: x from 0 at the
// calendar's begin date, y from 0 at the bottom growing upwards (the ruler
// is not flipped, unlike the chart). Texts are laid out from the top edge
// of their rectangle downwards, wrapped to its width and centred.
struct KPRulerItem
{
    enum Kind
    {
        Fill,
        StrokeRect,
        Line,
        Text
    };
    Kind kind = Fill;
    QRectF rect;
    QLineF line;
    QColor color;
    qreal lineWidth = 1.0;
    QString text;
    QFont font;
};
using KPRulerScene = QList<KPRulerItem>;

// The time ruler above the chart: day numbers, week numbers, month and year
// names, today, the days with alerts and the non-working days, in five view
// modes. The date range, scale and date/pixel mapping are the calendar's;
// the chart places its bars with the same calendar, so columns line up.
//
// The widget is as wide as the visible area; in the continuous mode it shows
// the stretch of the ruler from scrollX(). In the week, month and year modes the
// range and scale follow the calendar's date origin and the width: they are
// set by relayout() (on a mode change, a resize or setDateOrigin), never
// while painting.
class KPRulerView : public QWidget
{
    Q_OBJECT

public:
    // The calendar and preferences must outlive the ruler.
    KPRulerView(KPCalendar *calendar, Preferences *prefs, QWidget *parent = nullptr);
    ~KPRulerView() override;

    KPCalendar *calendar() const { return m_calendar; }
    // The project whose alerts are marked; none marks nothing.
    void setProject(KPProject *project);
    KPProject *project() const;

    RulerMode viewMode() const { return m_viewMode; }
    void setViewMode(RulerMode mode);
    // Display by day: the continuous mode shows the one-day header.
    bool viewPerDays() const { return m_viewPerDays; }
    void setViewPerDays(bool on);
    CalendarDate dateToDisplay() const { return m_dateToDisplay; }
    // An invalid date is ignored.
    void setDayToDisplay(const CalendarDate &date);
    bool printing() const { return m_printing; }
    void setPrinting(bool on) { m_printing = on; }
    // The picture of the last printing draw of the week, month or year modes.
    QImage getLastPrintImage() const { return m_printImage; }

    // Navigation anchor of the week, month and year modes (the calendar's
    // date origin); re-lays the range out.
    void setDateOrigin(const CalendarDate &date);
    // Sets the range and scale of the week, month and year modes from the
    // date origin and the width; nothing in the other modes.
    void relayout();

    // Horizontal scrolling, in ruler coordinates.
    float scrollX() const { return m_scrollX; }
    void scrollViewToPoint(float x);
    // To that percentage (0-100) of the scrollable width.
    void scrollRulerView(int percent);
    // The width of the visible area.
    float superViewWidth() const { return float(width()); }
    void changeScale(float pixelsPerDay);

    // The day shown as today; an invalid date means the clock (tests fix it).
    void setToday(const CalendarDate &date) { m_today = date; }
    CalendarDate today() const;

    // The drawing of the area (ruler coordinates, y upwards) for the current
    // mode; in the continuous mode only the days that meet it, unless
    // printing.
    KPRulerScene scene(const QRectF &area);
    // Paints the scene of the area with the painter in ruler coordinates
    // (flipped to the painter's y downwards within the ruler's height).
    void paint(QPainter *painter, const QRectF &area);

    // Label rules.
    // The week number of a day's label in the continuous mode (0 to 53).
    static int weekNumber(const CalendarDate &date);
    // Whether a day carries a week label in the continuous mode.
    static bool startsLabelledWeek(const CalendarDate &date, bool mondayFirst,
                                   bool firstWeekOnMonday);
    // The week number of the one-day header.
    static int dayHeaderWeekNumber(const CalendarDate &date, bool mondayFirst);
    // The left box of the one-day header (and the one-day chart's column):
    // 300 over 900 points, a third from 500 to 900, 166 below 500.
    static float dayHeaderBoxWidth(float enclosingWidth);

    QSize sizeHint() const override;

Q_SIGNALS:
    // A drag on the ruler moved the visible area's left edge.
    void scrolled(float x);
    // The main window should switch to that display period (0 refits the
    // whole project when the chart became narrower than the visible area).
    // Always sent after the event that caused it has returned.
    void switchDisplayRequested(DisplayPeriod period);
    // A click on a day with an alert: the main window shows that day.
    void alertDayClicked(const CalendarDate &date);
    // setViewMode changed the mode.
    void viewModeChanged(RulerMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct DrawContext;
    void sceneContinuous(KPRulerScene &scene, const QRectF &area, DrawContext &ctx);
    void sceneDay(KPRulerScene &scene, const CalendarDate &date, DrawContext &ctx);
    void sceneWeek(KPRulerScene &scene, DrawContext &ctx);
    void sceneMonth(KPRulerScene &scene, DrawContext &ctx);
    void sceneYear(KPRulerScene &scene, DrawContext &ctx);
    void replay(QPainter *painter, const KPRulerScene &scene) const;
    bool drawsContinuous() const;
    void checkFit();
    QPointF toRuler(const QPointF &widgetPoint) const;

    KPCalendar *m_calendar = nullptr;
    Preferences *m_prefs = nullptr;
    QPointer<KPProject> m_project;
    RulerMode m_viewMode = RulerMode::Continuous;
    bool m_viewPerDays = false;
    CalendarDate m_dateToDisplay;
    bool m_printing = false;
    QImage m_printImage;
    float m_scrollX = 0.0f;
    bool m_dragging = false;
    QPointF m_startPt;
    float m_startOrigin = 0.0f;
    bool m_fitRequestPending = false;
    CalendarDate m_today;
};

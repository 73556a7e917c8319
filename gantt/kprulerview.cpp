/*
 * Builds and paints the date ruler above the chart in one of several modes: a scrolling continuous
 * ruler, a single-day header, or a fixed week, month or year span. Painting happens in two steps.
 * scene() first turns the calendar, preferences and project alerts into a flat list of fill,
 * stroke, line and text items, using coordinates whose y grows upward from the bottom edge.
 * replay() then flips those items onto a QPainter. relayout() must set the calendar's begin date,
 * end date and scale for the fixed modes before the scene is built, and checkFit() asks for a
 * refit when a continuous ruler is narrower than the widget. m_scrollX is shared by painting,
 * toRuler() and mouse dragging, and applies only while drawsContinuous() holds.
 */
#include "gantt/kprulerview.h"

#include "gantt/kpchartstyle.h"
#include "model/kpproject.h"
#include "platform/kpcheck.h"
#include "platform/kpworkingdays.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace KPChartStyle;

namespace {

// Packs a calendar day into one integer as year*10000 + month*100 + day, for example 2024-03-05
// gives 20240305. Two times on the same day give the same key, so it is used to compare against
// today and as the key of the alert-day set.
qint64 dayKey(const CalendarDate &date)
{
    return qint64(date.year()) * 10000 + date.month() * 100 + date.day();
}

// The same calendar day at 00:00 in the date's own time zone, so that day arithmetic starts from
// the start of the day.
CalendarDate midnight(const CalendarDate &date)
{
    return CalendarDate::fromParts(date.year(), date.month(), date.day(), 0, 0, 0, date.timeZone());
}

} // namespace

// A per-scene snapshot of sizes, preferences, alert days and fonts, filled once in scene() and
// passed to each scene builder. Its helpers only append KPRulerItem entries to the scene and never
// touch a painter.
struct KPRulerView::DrawContext
{
    // H and W are the widget height and width, ppd is the calendar's pixels per day, and
    // rulerWidth is the calendar's full frame width, which can exceed W in the continuous mode.
    float H = 0;
    float W = 0;
    float ppd = 0;
    float rulerWidth = 0;
    bool printing = false;
    bool mondayFirst = false;
    bool firstWeekOnMonday = false;
    // The dayKey of today, compared with dayKey of each drawn day.
    qint64 today = 0;
    QSet<qint64> alertDays;
    QColor alertColor;
    // An all-false placeholder that scene() replaces with the calendar's working days.
    KPWorkingDays workingDays{std::array<bool, 7>{}, {}};
    QFont font9 = systemFont(9);
    QFont bold9 = systemFont(9, true);
    QFont font10 = systemFont(10);
    QFont bold10 = systemFont(10, true);
    QFont bold12 = systemFont(12, true);

    // The current text font of the ruler's attributes.
    QFont text = font9;

    void fill(KPRulerScene &scene, const QRectF &rect, const QColor &color) const
    {
        KPRulerItem item;
        item.kind = KPRulerItem::Fill;
        item.rect = rect;
        item.color = color;
        scene.append(item);
    }
    void stroke(KPRulerScene &scene, const QRectF &rect, const QColor &color) const
    {
        KPRulerItem item;
        item.kind = KPRulerItem::StrokeRect;
        item.rect = rect;
        item.color = color;
        scene.append(item);
    }
    void line(KPRulerScene &scene, qreal x1, qreal y1, qreal x2, qreal y2,
              const QColor &color) const
    {
        KPRulerItem item;
        item.kind = KPRulerItem::Line;
        item.line = QLineF(x1, y1, x2, y2);
        item.color = color;
        scene.append(item);
    }
    void textIn(KPRulerScene &scene, const QRectF &rect, const QString &string, const QColor &color,
                const QFont &font) const
    {
        KPRulerItem item;
        item.kind = KPRulerItem::Text;
        item.rect = rect;
        item.text = string;
        item.color = color;
        item.font = font;
        scene.append(item);
    }
    qreal widthOf(const QString &string, const QFont &font) const
    {
        return QFontMetricsF(font).horizontalAdvance(string);
    }
    // Draws the four horizontal separators, measured from the bottom: the day row ends at H/4, a
    // 10-point alert strip runs to H/4+10, a 15-point week row to H/4+25, and the month band sits
    // above that. With H=56 the lines fall at 2, 14, 24 and 39.
    void bandLines(KPRulerScene &scene, qreal from, qreal to) const
    {
        for (qreal y : {qreal(H / 4 + 25), qreal(H / 4 + 10), qreal(H / 4), qreal(2)})
            line(scene, from, y, to, y, grid());
    }
    bool working(const CalendarDate &date) const
    {
        return workingDays.isWorkingDay(date.localDayNumber());
    }
    // The colour of a day number: black on a working day, grid on another,
    // white on another day that is today.
    QColor dayNumberColor(const CalendarDate &date) const
    {
        if (working(date))
            return Qt::black;
        return dayKey(date) == today ? QColor(Qt::white) : grid();
    }
};

// needsDisplay from the calendar only schedules a repaint, while frameResized re-runs the fit
// check because the ruler's width has changed. Every scene begins with white fills, which matches
// the opaque-paint attribute.
KPRulerView::KPRulerView(KPCalendar *calendar, Preferences *prefs, QWidget *parent)
    : QWidget(parent)
    , m_calendar(calendar)
    , m_prefs(prefs)
    , m_dateToDisplay(CalendarDate::now())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    if (m_calendar) {
        connect(m_calendar, &KPCalendar::needsDisplay, this, qOverload<>(&QWidget::update));
        connect(m_calendar, &KPCalendar::frameResized, this, [this](float) { checkFit(); });
    }
}

KPRulerView::~KPRulerView() = default;

void KPRulerView::setProject(KPProject *project)
{
    m_project = project;
    update();
}

KPProject *KPRulerView::project() const
{
    return m_project.data();
}

// An explicitly set m_today wins when it is valid; otherwise the current time is used.
CalendarDate KPRulerView::today() const
{
    return m_today.isValid() ? m_today : CalendarDate::now();
}

// The layout is redone even when the mode is unchanged, and relayout comes before checkFit because
// the fit test reads the frame width that relayout sets. The signal fires only on a real change.
void KPRulerView::setViewMode(RulerMode mode)
{
    const bool changed = m_viewMode != mode;
    m_viewMode = mode;
    relayout();
    checkFit();
    update();
    if (changed)
        Q_EMIT viewModeChanged(mode);
}

void KPRulerView::setViewPerDays(bool on)
{
    m_viewPerDays = on;
    update();
}

// An invalid date is ignored, so the previously displayed day stays.
void KPRulerView::setDayToDisplay(const CalendarDate &date)
{
    if (!date.isValid())
        return;
    m_dateToDisplay = date;
    update();
}

// The week, month and year spans are derived from the origin, so they are laid out again right
// away.
void KPRulerView::setDateOrigin(const CalendarDate &date)
{
    KP_CHECK(m_calendar, return );
    if (!date.isValid())
        return;
    m_calendar->setDateOrigin(date);
    relayout();
    update();
}

// Only this case scrolls, drags and uses the area-clipped continuous scene. The continuous mode
// with per-days on draws the single-day header instead, as scene() shows.
bool KPRulerView::drawsContinuous() const
{
    return m_viewMode == RulerMode::Continuous && !m_viewPerDays;
}

// The week, month and year rulers show a fixed span across the whole width:
// their range and scale follow the date origin. Set here, before painting.
void KPRulerView::relayout()
{
    // No layout is done without a calendar or before the widget has a width, since every scale is
    // width divided by a day count.
    if (!m_calendar || width() <= 0)
        return;
    const float W = float(width());
    const CalendarDate origin =
        m_calendar->dateOrigin().isValid() ? m_calendar->dateOrigin() : today();
    const CalendarDate d = midnight(origin);
    // The scale of these rulers is exact: the fill rule of the calendar
    // (which stretches a short range over the visible width) must not apply.
    auto setScale = [&](float ppd) {
        if (!(ppd > 0.0f))
            return;
        const float visible = m_calendar->visibleWidth();
        m_calendar->setVisibleWidth(0.0f);
        m_calendar->setPixelsPerDay(ppd);
        m_calendar->setVisibleWidth(visible);
    };
    const bool mondayFirst = m_prefs && m_prefs->boolForKey(QStringLiteral("monday first"));
    switch (m_viewMode) {
    case RulerMode::OneWeek: {
        // The week holding the origin (with Monday weeks a Sunday belongs to
        // the week that began six days earlier).
        const int back = mondayFirst ? (d.dayOfWeek() + 6) % 7 : d.dayOfWeek();
        const CalendarDate s = d.addDays(-back);
        m_calendar->setBeginDate(s.addDays(1));
        m_calendar->setEndDate(s.addDays(8));
        setScale(W / 7.0f);
        break;
    }
    case RulerMode::OneMonth: {
        // p is the last day of the previous month, for example March 14 minus 14 days. The scale
        // spreads n+2 day cells over the width, which matches the cells i = 0..n+1 drawn by
        // sceneMonth; for March with W=660 that gives 660/33 = 20 pixels per day.
        const int n = KPCalendar::nbDaysInMonth(d);
        const CalendarDate p = d.addDays(-d.day());
        m_calendar->setBeginDate(p.addDays(1));
        m_calendar->setEndDate(
            CalendarDate::fromParts(p.year(), p.month() + 1, p.day() + 2, 0, 0, 0, p.timeZone()));
        setScale(W / float(n + 2));
        break;
    }
    case RulerMode::OneYear: {
        // Gregorian leap rule: divisible by 4 but not by 100, or divisible by 400. The scale is
        // W/366 or W/365.
        const int y = d.year();
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        m_calendar->setBeginDate(CalendarDate::fromParts(y, 1, 2, 0, 0, 0, d.timeZone()));
        m_calendar->setEndDate(CalendarDate::fromParts(y, 12, 31, 0, 0, 0, d.timeZone()));
        setScale(W / (leap ? 366.0f : 365.0f));
        break;
    }
    default:
        break;
    }
}

// A continuous ruler narrower than the visible area asks the main window to
// fit the project again, once the current event is over.
void KPRulerView::checkFit()
{
    // The pending flag folds repeated triggers within one event into a single queued check. The
    // half-pixel margin keeps float rounding from causing requests.
    if (!m_calendar || !drawsContinuous() || width() <= 0 || m_fitRequestPending)
        return;
    if (!(m_calendar->frameWidth() < float(width()) - 0.5f))
        return;
    m_fitRequestPending = true;
    // The condition is tested again when the timer fires, because the mode, width or calendar may
    // have changed since the request was queued.
    QTimer::singleShot(0, this, [this]() {
        m_fitRequestPending = false;
        if (m_calendar && drawsContinuous() && m_calendar->frameWidth() < float(width()) - 0.5f)
            Q_EMIT switchDisplayRequested(DisplayPeriod::All);
    });
}

// Non-finite positions are ignored and negative ones clamp to 0; there is no upper clamp here, so
// callers bound the value themselves.
void KPRulerView::scrollViewToPoint(float x)
{
    if (!std::isfinite(x))
        return;
    m_scrollX = std::max(0.0f, x);
    update();
}

// The percent is clamped to 0..100 and applied to the part of the frame wider than the enclosing
// view. For example, frame 2000, view 800 and 50% scroll to trunc(50*1200/100) = 600.
void KPRulerView::scrollRulerView(int percent)
{
    KP_CHECK(m_calendar, return );
    const int p = std::clamp(percent, 0, 100);
    const float scrollable = std::max(0.0f, m_calendar->frameWidth() - superViewWidth());
    scrollViewToPoint(std::trunc(float(p) * scrollable / 100.0f));
}

void KPRulerView::changeScale(float pixelsPerDay)
{
    if (m_calendar)
        m_calendar->changeScale(pixelsPerDay);
    update();
}

QSize KPRulerView::sizeHint() const
{
    return QSize(400, 56);
}

// ---------------------------------------------------------------------------
// Week numbers.

int KPRulerView::weekNumber(const CalendarDate &date)
{
    const CalendarDate j =
        CalendarDate::fromParts(date.year(), 1, 1, 0, 0, 0, QTimeZone::systemTimeZone());
    const int dow = j.dayOfWeek();
    int n = dow <= 4 ? 1 : 0;
    int limit = 7 - dow;
    const int doy = date.dayOfYear();
    while (doy >= limit && n < 53) {
        ++n;
        limit += 7;
    }
    return n;
}

// Jan 1 always opens a labelled week unless "first week on monday" is set. Any other day opens one
// only when it is the week's first day: Monday (1) or Sunday (0).
bool KPRulerView::startsLabelledWeek(const CalendarDate &date, bool mondayFirst,
                                     bool firstWeekOnMonday)
{
    const bool firstOfYear = date.month() == 1 && date.day() == 1;
    if (firstOfYear)
        return !firstWeekOnMonday;
    return date.dayOfWeek() == (mondayFirst ? 1 : 0);
}

// The week number for the single-day header. For example, Jan 1 on a Wednesday (dow 3),
// day-of-year 10 and Monday weeks give m=10+3-9=4, so k=0, then +1 because dow<=5 and +1 because
// the day-of-year is past 1, which makes week 2.
int KPRulerView::dayHeaderWeekNumber(const CalendarDate &date, bool mondayFirst)
{
    const CalendarDate j = CalendarDate::fromParts(date.year(), 1, 1, 0, 0, 0, date.timeZone());
    const int dow = j.dayOfWeek();
    const int doy = date.dayOfYear();
    const int m = doy + dow - (mondayFirst ? 9 : 8);
    int k = m / 7;
    if (dow <= 5)
        ++k;
    if (doy > 1)
        ++k;
    return k;
}

// 300 above 900 pixels, a third of the width from 500 to 900 (600 gives 200), and 166 below 500.
float KPRulerView::dayHeaderBoxWidth(float enclosingWidth)
{
    if (enclosingWidth > 900.0f)
        return 300.0f;
    if (enclosingWidth >= 500.0f)
        return enclosingWidth / 3.0f;
    return 166.0f;
}

// ---------------------------------------------------------------------------
// Scenes.

KPRulerScene KPRulerView::scene(const QRectF &area)
{
    KPRulerScene scene;
    KP_CHECK(m_calendar, return scene);
    DrawContext ctx;
    ctx.H = float(height());
    ctx.W = float(width());
    ctx.ppd = m_calendar->pixelsPerDay();
    ctx.rulerWidth = m_calendar->frameWidth();
    ctx.printing = m_printing;
    ctx.mondayFirst = m_prefs && m_prefs->boolForKey(QStringLiteral("monday first"));
    ctx.firstWeekOnMonday = m_prefs && m_prefs->boolForKey(QStringLiteral("first week on monday"));
    ctx.today = dayKey(today());
    ctx.workingDays = m_calendar->workingDays();
    ctx.alertColor =
        toQColor(m_prefs ? m_prefs->colorForKey(QStringLiteral("alert color")) : std::nullopt,
                 QColor::fromRgbF(0.262f, 0.582f, 1.0f));
    if (m_project) {
        for (const KPAlertPtr &alert : m_project->projectAlerts()) {
            if (alert && alert->alertDate().isValid())
                ctx.alertDays.insert(dayKey(alert->alertDate()));
        }
    }
    if (m_viewPerDays && m_viewMode == RulerMode::Continuous) {
        sceneDay(scene, m_dateToDisplay, ctx);
        return scene;
    }
    switch (m_viewMode) {
    case RulerMode::OneDay:
        sceneDay(scene, m_dateToDisplay, ctx);
        break;
    case RulerMode::OneWeek:
        sceneWeek(scene, ctx);
        break;
    case RulerMode::OneMonth:
        sceneMonth(scene, ctx);
        break;
    case RulerMode::OneYear:
        sceneYear(scene, ctx);
        break;
    default:
        sceneContinuous(scene, area, ctx);
        break;
    }
    return scene;
}

void KPRulerView::sceneContinuous(KPRulerScene &scene, const QRectF &area, DrawContext &ctx)
{
    const float H = ctx.H;
    const float ppd = ctx.ppd;
    // C is the requested area at full height. When printing, the whole ruler width is filled and
    // drawn instead of C.
    const QRectF C(area.x(), 0, area.width(), H);
    const CalendarDate begin = m_calendar->rulerViewBeginDate();
    const CalendarDate end = m_calendar->rulerViewEndDate();
    if (!begin.isValid() || !end.isValid() || !(ppd > 0.0f))
        return;
    ctx.text = ctx.font9;

    if (ctx.printing)
        ctx.fill(scene, QRectF(0, 0, ctx.rulerWidth, H), Qt::white);
    else
        ctx.fill(scene, C, Qt::white);
    if (ctx.printing)
        ctx.bandLines(scene, 0, ctx.rulerWidth);
    else
        ctx.bandLines(scene, C.left(), C.right());

    // Month labels: each month's band from its first day (one point past
    // the month's tick), as wide as the month.
    const qint64 firstDay = begin.localDayNumber();
    const qint64 lastDay = end.localDayNumber();
    // k counts days after the ruler's begin date; loops use it as their offset.
    auto dayAt = [&](qint64 k) { return begin.addDays(k); };
    CalendarDate month =
        CalendarDate::fromParts(begin.year(), begin.month(), 1, 0, 0, 0, begin.timeZone());
    // Starting one month before the area's left edge keeps a label whose month began off to the
    // left but still reaches into the area.
    if (!ctx.printing) {
        // Start a month before the area: earlier months cannot meet it.
        const CalendarDate left = m_calendar->dateForPosition(float(C.left()));
        const CalendarDate from =
            CalendarDate::fromParts(left.year(), left.month() - 1, 1, 0, 0, 0, begin.timeZone());
        if (from > month)
            month = from;
    }
    const float bandY = H / 4 + 25;
    const float bandH = H - bandY - 3;
    // The walk is capped at 100000 months; it normally ends at the area's right edge or past the
    // end date.
    for (int guard = 0; guard < 100000; ++guard) {
        const bool first = month.year() == begin.year() && month.month() == begin.month();
        QRectF M;
        // The begin date's month uses the calendar's own start and end positions for that month.
        // Later months start one point past their tick and are ppd times the month's length wide,
        // for example 3 x 30 = 90.
        if (first) {
            const float x0 = m_calendar->positionForBeginningOfMonth(begin);
            M = QRectF(x0, bandY, m_calendar->positionForEndOfMonth(begin) - x0, bandH);
        } else {
            M = QRectF(m_calendar->positionForDate(month) + 1.0f, bandY,
                       ppd * float(KPCalendar::nbDaysInMonth(month)), bandH);
        }
        if (!ctx.printing && M.left() > C.right())
            break;
        // The label belongs to the first day of the walk that falls in M.
        qint64 k = std::max<qint64>(0, month.localDayNumber() - firstDay);
        CalendarDate d = dayAt(k);
        float x = m_calendar->positionForDate(d);
        while (x < M.left() && d <= end && k <= lastDay - firstDay + 1) {
            d = dayAt(++k);
            x = m_calendar->positionForDate(d);
        }
        // Past the end date, no later month can hold a day, so the walk stops.
        if (d > end)
            break;
        if (x < M.left() + M.width() && bandH > 0) {
            QRectF L = M;
            // The label box is clipped to 0..rulerWidth. For example, x=-20 with width 90 becomes
            // x=0 with width 70.
            if (L.x() < 0) {
                L.setWidth(L.x() + L.width());
                L.moveLeft(0);
            }
            if (L.x() + L.width() > ctx.rulerWidth)
                L.setWidth(ctx.rulerWidth - L.x());
            if (ctx.printing || L.intersects(C)) {
                const QString text = d.format(QStringLiteral("%B %Y"));
                // A label that does not fit its box is dropped on screen but always kept when
                // printing.
                if (ctx.printing || ctx.widthOf(text, ctx.text) < L.width())
                    ctx.textIn(scene, L, text, Qt::black, ctx.text);
            }
        }
        month =
            CalendarDate::fromParts(month.year(), month.month() + 1, 1, 0, 0, 0, begin.timeZone());
        if (month > end)
            break;
    }

    // The days that meet the area (all of them when printing).
    qint64 k = 0;
    // Starts one day before floor(left/ppd), for example left 305 and ppd 10 give k=29. The exact
    // position test below then skips days left of the area and stops past its right edge.
    if (!ctx.printing)
        k = std::max<qint64>(0, qint64(std::floor(C.left() / ppd)) - 1);
    for (; k <= lastDay - firstDay + 1; ++k) {
        const CalendarDate d = dayAt(k);
        if (d > end)
            break;
        const float x = m_calendar->positionForDate(d);
        if (!ctx.printing) {
            if (x < C.left())
                continue;
            if (x > C.right())
                break;
        }
        const QRectF D(x, 0, ppd, H / 4);
        // Tick height: the 1st of a month spans the full height, a labelled week start reaches
        // H/4+25, and any other day reaches H/4+10.
        float T = d.day() == 1 ? H : H / 4 + 10;
        QColor current = grid();
        if (dayKey(d) == ctx.today)
            ctx.fill(scene, D, orange());
        if (startsLabelledWeek(d, ctx.mondayFirst, ctx.firstWeekOnMonday)) {
            const int n = weekNumber(d);
            current = Qt::black;
            T = d.day() == 1 ? H : H / 4 + 25;
            // A label is normally 7 days wide. For week 53, or week 52 from the 24th, it is 32-day
            // days wide (Dec 28 gives 4). For week 1 it is 8-dayOfWeek days (a Wednesday, 3, gives
            // 5).
            float w = ppd * 7;
            if ((n == 52 && d.day() >= 24) || n == 53)
                w = ppd * float(32 - d.day());
            else if (n == 1)
                w = ppd * float(8 - d.dayOfWeek());
            const QRectF label(x, H / 4 + 10, w, 15);
            // Week 0 gets a tick but no label; "Week n" is shortened to the bare number when it is
            // wider than its box.
            if (n != 0) {
                const QString full = tr("Week") + u' ' + QString::number(n);
                const QString text =
                    ctx.widthOf(full, ctx.text) > label.width() ? QString::number(n) : full;
                ctx.textIn(scene, label, text, gray(), ctx.text);
            }
        }
        ctx.line(scene, x, 0, x, std::trunc(T), current);
        // Day numbers are drawn only when a day is wider than 10 pixels.
        if (ppd > 10.0f)
            ctx.textIn(scene, D, d.format(QStringLiteral("%d")), ctx.dayNumberColor(d), ctx.text);
        if (ctx.alertDays.contains(dayKey(d)))
            ctx.fill(scene, QRectF(x, H / 4, ppd, 10), ctx.alertColor);
    }
    ctx.stroke(scene, QRectF(0, 0, ctx.rulerWidth, H), Qt::black);
}

// Draws a fixed box of dayHeaderBoxWidth on the left and fills the rest of the width white. In
// scene coordinates, measured from the bottom, the date text takes the lowest two thirds of the
// box and the week label a fifth of the height near the top.
void KPRulerView::sceneDay(KPRulerScene &scene, const CalendarDate &date, DrawContext &ctx)
{
    const float Vw = ctx.W;
    const float Vh = ctx.H;
    const float B = dayHeaderBoxWidth(Vw);
    if (!date.isValid())
        return;
    const int k = dayHeaderWeekNumber(date, ctx.mondayFirst);
    ctx.fill(scene, QRectF(0, 0, B, Vh), Qt::white);
    ctx.textIn(scene, QRectF(0, 0, B, 2 * Vh / 3), date.format(QStringLiteral("%A %d %B %Y\n")),
               Qt::black, ctx.bold12);
    ctx.textIn(scene, QRectF(0, 4 * Vh / 5 - 5, B, Vh / 5), tr("Week") + u' ' + QString::number(k),
               grid(), ctx.bold10);
    ctx.stroke(scene, QRectF(0, 0, B, Vh), Qt::black);
    ctx.fill(scene, QRectF(B, 0, Vw - B, Vh), Qt::white);
}

void KPRulerView::sceneWeek(KPRulerScene &scene, DrawContext &ctx)
{
    const float W = ctx.W;
    const float H = ctx.H;
    const float ppd = ctx.ppd;
    const CalendarDate s = m_calendar->rulerViewBeginDate();
    if (!s.isValid())
        return;
    ctx.fill(scene, QRectF(0, 0, W, H), Qt::white);
    ctx.line(scene, 0, 0, W, 0, Qt::black);
    ctx.bandLines(scene, 0, W);
    ctx.text = ctx.font9;
    // Draws nine cells from the begin date, i = 0..8, each with its tick on its right edge. Alert
    // strips, today's orange fill and day numbers follow the same rules as the continuous ruler.
    for (int i = 0; i <= 8; ++i) {
        const CalendarDate e = s.addDays(i);
        const QRectF cell(i * ppd, 0, ppd, H / 4);
        if (ctx.alertDays.contains(dayKey(e)))
            ctx.fill(scene, QRectF(i * ppd, H / 4, ppd, 10), ctx.alertColor);
        ctx.line(scene, (i + 1) * ppd, 0, (i + 1) * ppd, std::trunc(H / 4 + 10), grid());
        if (dayKey(e) == ctx.today)
            ctx.fill(scene, cell, orange());
        if (ppd > 10.0f)
            ctx.textIn(scene, cell, e.format(QStringLiteral("%d")), ctx.dayNumberColor(e),
                       ctx.text);
    }
    ctx.textIn(scene, QRectF(0, H / 4 + 10, (7 - s.dayOfWeek()) * ppd, 15),
               tr("Week") + u' ' + QString::number(weekNumber(s)), Qt::black, ctx.bold9);
    ctx.text = ctx.font10;

    const float bandY = H / 4 + 25;
    const float bandH = H - bandY - 3;
    // i is the offset of the first day of a month within the first seven days, or 7 if there is
    // none. For example, a week starting Apr 28 gives i=3: April is labelled over 3 days, a black
    // line is drawn at 3*ppd, and May is labelled over 4 days.
    int i = 7;
    for (int k = 0; k <= 6; ++k) {
        if (s.addDays(k).day() == 1) {
            i = k;
            break;
        }
    }
    if (i == 0 || i == 7) {
        ctx.textIn(scene, QRectF(0, bandY, W, bandH), s.format(QStringLiteral("%B %Y")), gray(),
                   ctx.text);
    } else {
        // The same day one month earlier; only its month name and year are shown.
        const CalendarDate first = s.addDays(i);
        const CalendarDate before = CalendarDate::fromParts(first.year(), first.month() - 1,
                                                            first.day(), 0, 0, 0, first.timeZone());
        ctx.textIn(scene, QRectF(0, bandY, i * ppd, bandH), before.format(QStringLiteral("%B %Y")),
                   gray(), ctx.text);
        ctx.line(scene, i * ppd, 0, i * ppd, H, Qt::black);
        ctx.textIn(scene, QRectF(i * ppd, bandY, (7 - i) * ppd, bandH),
                   first.format(QStringLiteral("%B %Y")), gray(), ctx.text);
    }
    ctx.line(scene, 0, 0, W, 0, gray());
}

// p is the day before the month's first day, and cells i = 0..n+1 cover that day, the month and
// the day after it. Ticks are taller on the week's last day: Sunday (0) with Monday weeks,
// Saturday (6) otherwise.
void KPRulerView::sceneMonth(KPRulerScene &scene, DrawContext &ctx)
{
    const float W = ctx.W;
    const float H = ctx.H;
    const float ppd = ctx.ppd;
    const CalendarDate p = m_calendar->rulerViewBeginDate();
    if (!p.isValid())
        return;
    const CalendarDate firstOfMonth = p.addDays(1);
    const int n = KPCalendar::nbDaysInMonth(firstOfMonth);
    ctx.fill(scene, QRectF(0, 0, W, H), Qt::white);
    ctx.bandLines(scene, 0, W);
    ctx.text = ctx.font9;
    const int lastOfWeek = ctx.mondayFirst ? 0 : 6;
    for (int i = 0; i <= n + 1; ++i) {
        const CalendarDate e = p.addDays(i);
        const QRectF cell(i * ppd, 0, ppd, H / 4);
        if (ctx.alertDays.contains(dayKey(e)))
            ctx.fill(scene, QRectF(i * ppd, H / 4, ppd, 10), ctx.alertColor);
        const float top = e.dayOfWeek() == lastOfWeek ? H / 4 + 25 : H / 4 + 10;
        ctx.line(scene, (i + 1) * ppd, 0, (i + 1) * ppd, std::trunc(top), grid());
        if (dayKey(e) == ctx.today)
            ctx.fill(scene, cell, orange());
        if (ppd > 10.0f)
            ctx.textIn(scene, cell, e.format(QStringLiteral("%d")), ctx.dayNumberColor(e),
                       ctx.text);
    }

    // Week labels: the first (partial) week, then every following one.
    const int dowP = p.dayOfWeek();
    int number;
    if (firstOfMonth.month() == 1) {
        number = firstOfMonth.dayOfWeek() <= 4 ? 1 : 0;
        ctx.textIn(scene, QRectF(ppd, H / 4 + 10, (6 - dowP) * ppd, 15),
                   tr("Week") + u' ' + QString::number(number), Qt::black, ctx.text);
    } else {
        number = weekNumber(p);
        ctx.textIn(scene, QRectF(0, H / 4 + 10, (7 - dowP) * ppd, 15),
                   tr("Week") + u' ' + QString::number(number), Qt::black, ctx.text);
    }
    float x = (7 - dowP) * ppd;
    int r = n - (7 - dowP) + 2;
    while (r > 0) {
        number = number >= 53 ? 0 : number + 1;
        ctx.line(scene, x, 0, x, H / 4 + 25, Qt::black);
        const QString label = tr("Week") + u' ' + QString::number(number);
        if (r < 7) {
            ctx.textIn(scene, QRectF(x, H / 4 + 10, r * ppd, 15), label, Qt::black, ctx.text);
            break;
        }
        ctx.textIn(scene, QRectF(x, H / 4 + 10, 7 * ppd, 15), label, Qt::black, ctx.text);
        x += 7 * ppd;
        r -= 7;
    }

    const float bandY = H / 4 + 25;
    ctx.textIn(scene, QRectF(0, bandY, W, H - bandY - 3),
               firstOfMonth.format(QStringLiteral("%B %Y")), Qt::black, ctx.bold10);
    // Black lines at ppd and (n+1)*ppd bound the month itself, apart from the spare cell on each
    // side.
    ctx.line(scene, ppd, 0, ppd, H, Qt::black);
    ctx.line(scene, (n + 1) * ppd, 0, (n + 1) * ppd, H, Qt::black);
    ctx.line(scene, 0, 0, W, 0, gray());
}

void KPRulerView::sceneYear(KPRulerScene &scene, DrawContext &ctx)
{
    const float W = ctx.W;
    const float H = ctx.H;
    const CalendarDate begin = m_calendar->rulerViewBeginDate();
    if (!begin.isValid())
        return;
    const int year = begin.year();
    const float bandY = H / 4 + 25;
    ctx.fill(scene, QRectF(0, 0, W, H), Qt::white);
    ctx.line(scene, 0, 0, W, 0, Qt::black);
    ctx.bandLines(scene, 0, W);
    ctx.textIn(scene, QRectF(0, bandY, W, H - bandY - 3), QString::number(year), Qt::black,
               ctx.bold10);
    // Twelve equal columns, one per month; a month name wider than its column is cut to its first
    // three characters.
    const float column = W / 12;
    for (int m = 0; m < 12; ++m) {
        const CalendarDate last =
            CalendarDate::fromParts(year, m + 2, 0, 12, 0, 0, begin.timeZone());
        QString name = last.format(QStringLiteral("%B"));
        if (ctx.widthOf(name, ctx.font9) > column)
            name = name.left(3);
        ctx.textIn(scene, QRectF(m * column, H / 4 + 10, column, H - bandY - 3), name, Qt::black,
                   ctx.font9);
        ctx.line(scene, (m + 1) * column, 0, (m + 1) * column, H / 4 + 25, grid());
    }
    ctx.line(scene, 0, 0, W, 0, gray());
}

// ---------------------------------------------------------------------------
// Painting.

void KPRulerView::replay(QPainter *painter, const KPRulerScene &scene) const
{
    // Scene y grows upward from the bottom, so flip mirrors each rectangle, for example y=0 with
    // height H/4 becomes the bottom quarter. Antialiasing is off for crisp one-pixel lines, while
    // text stays antialiased.
    const qreal H = height();
    auto flip = [H](const QRectF &r) {
        return QRectF(r.x(), H - r.y() - r.height(), r.width(), r.height());
    };
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    for (const KPRulerItem &item : scene) {
        switch (item.kind) {
        case KPRulerItem::Fill:
            painter->fillRect(flip(item.rect), item.color);
            break;
        case KPRulerItem::StrokeRect: {
            const QRectF r = flip(item.rect);
            painter->setPen(QPen(item.color, item.lineWidth));
            painter->setBrush(Qt::NoBrush);
            // Shrinking by one pixel keeps the right and bottom edges of the stroke inside the
            // rectangle.
            painter->drawRect(r.adjusted(0, 0, -1, -1));
            break;
        }
        case KPRulerItem::Line: {
            painter->setPen(QPen(item.color, item.lineWidth));
            // A horizontal line on the bottom edge is drawn just inside.
            const qreal y1 = std::min(H - item.line.y1(), H - 1);
            const qreal y2 = std::min(H - item.line.y2(), H - 1);
            painter->drawLine(QLineF(item.line.x1(), y1, item.line.x2(), y2));
            break;
        }
        case KPRulerItem::Text:
            painter->setPen(item.color);
            painter->setFont(item.font);
            painter->drawText(flip(item.rect), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                              item.text);
            break;
        }
    }
}

void KPRulerView::paint(QPainter *painter, const QRectF &area)
{
    const KPRulerScene items = scene(area);
    // When printing the fixed modes, the scene is rendered into an image as wide as the calendar
    // frame, kept in m_printImage, and then drawn. Otherwise it is replayed directly, clipped to
    // the area except when printing.
    const bool offscreen =
        m_printing && (m_viewMode == RulerMode::OneWeek || m_viewMode == RulerMode::OneMonth ||
                       m_viewMode == RulerMode::OneYear);
    if (offscreen) {
        const int w = std::max(1, int(std::ceil(m_calendar ? m_calendar->frameWidth() : width())));
        QImage image(w, std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter imagePainter(&image);
        replay(&imagePainter, items);
        imagePainter.end();
        m_printImage = image;
        painter->drawImage(QPointF(0, 0), image);
        return;
    }
    painter->save();
    if (!m_printing)
        painter->setClipRect(QRectF(area.x(), 0, area.width(), height()));
    replay(painter, items);
    painter->restore();
}

void KPRulerView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (drawsContinuous()) {
        // The painter is shifted by the scroll offset, and the dirty rectangle is moved into ruler
        // coordinates. For example, a scroll of 300 with an event rect of x 0, width 400 asks for
        // x 300 to 700.
        painter.translate(-m_scrollX, 0);
        const QRect r = event->rect();
        paint(&painter, QRectF(r.x() + m_scrollX, 0, r.width(), height()));
    } else {
        paint(&painter, QRectF(rect()));
    }
}

void KPRulerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The fixed spans scale as width over a day count, so a resize lays them out again before the
    // fit check.
    relayout();
    checkFit();
}

QPointF KPRulerView::toRuler(const QPointF &widgetPoint) const
{
    // The inverse of replay's flip plus the scroll offset, giving a point in scene coordinates.
    const qreal x = drawsContinuous() ? widgetPoint.x() + m_scrollX : widgetPoint.x();
    return QPointF(x, height() - widgetPoint.y());
}

void KPRulerView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_calendar) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF p = toRuler(event->position());
    const float H = float(height());
    // The alert strip is the 10-point band at H/4 from the bottom, across the whole frame. In the
    // continuous ruler, a press outside it starts a drag; a press inside it, or any press in the
    // other modes, looks up the day under the cursor.
    const QRectF alertStrip(0, H / 4, m_calendar->frameWidth(), 10);
    const bool inStrip = p.y() >= alertStrip.top() && p.y() < alertStrip.bottom();
    if (drawsContinuous() && !inStrip) {
        m_dragging = true;
        m_startPt = event->globalPosition();
        m_startOrigin = m_scrollX;
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    const CalendarDate date = m_calendar->dateForPosition(float(p.x()));
    // Only a day that holds an alert reacts: it is announced and becomes the displayed day.
    if (m_project && m_project->isThereAnAlert(date)) {
        Q_EMIT alertDayClicked(date);
        setDayToDisplay(date);
    }
}

void KPRulerView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !drawsContinuous() || !m_calendar)
        return;
    setCursor(Qt::ClosedHandCursor);
    // Global positions are used so that scrolling the view does not change the measured distance.
    // The offset is clamped to 0..frame-view: with a start of 200 and a move 50 pixels right, it
    // scrolls to 150. The signal is sent only when the offset changes.
    const float dx = float(event->globalPosition().x() - m_startPt.x());
    const float limit = std::max(0.0f, m_calendar->frameWidth() - superViewWidth());
    const float x = std::clamp(m_startOrigin - dx, 0.0f, limit);
    if (x != m_scrollX) {
        scrollViewToPoint(x);
        Q_EMIT scrolled(x);
    }
}

void KPRulerView::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    m_dragging = false;
    unsetCursor();
}

#pragma once

#include "gantt/kpganttbackdrop.h"
#include "gantt/kpganttlinkindex.h"
#include "gantt/kpviewmodes.h"
#include "ganttlayout/kpganttlayout.h"
#include "ganttlayout/kploadgeometry.h"
#include "model/kpdependency.h"
#include "model/kptask.h"
#include "model/nsrectobject.h"
#include "platform/calendardate.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

class KPCalendar;
class KPProject;
class Preferences;
class QPainter;

// The Gantt chart of one project: tasks by resource (drawing mode 0), tasks
// without resources (1), the one-day view, over the project's colour with
// the day grid and the non-working days. The widget is the whole chart
// (as wide as the ruler, as high as the rows) and sits in a scroll area
// (see KPGanttView); it paints only the area asked for.
//
// Inputs: the project, the calendar (range, scale, working days), the
// preferences (colours, style lists), the rows of the resources outline
// (setRows) and the display options below. Any change of these, and the
// project's chartNeedsRedraw, schedules one layout pass (the model changes a
// layout makes, then the geometry) which runs before the next paint; paint
// events only read the last layout. ensureLayout() runs a pending pass now.
//
// The rows' heights come from the layout: after each pass layoutChanged()
// is sent and rowHeight()/rowTop() give what the outline must show.
class KPProjectView : public QWidget
{
    Q_OBJECT

public:
    // The calendar and preferences must outlive the view.
    KPProjectView(KPCalendar *calendar, Preferences *prefs, QWidget *parent = nullptr);
    ~KPProjectView() override;

    KPCalendar *calendar() const { return m_calendar; }
    Preferences *preferences() const { return m_prefs; }

    // Deselects everything in the project shown before (even when it is the
    // same one) and tells the editing to forget its selection.
    void setProject(KPProject *project);
    KPProject *project() const;

    // The outline's rows, top to bottom (see KPGanttRow).
    void setRows(const KPGanttRowList &rows);
    const KPGanttRowList &rows() const { return m_rows; }
    // The outline's selected row, painted as a gray band; -1 for none.
    void setSelectedRow(int row);
    int selectedRow() const { return m_selectedRow; }

    // Display options.
    // Tasks by resource, tasks without resources, or resource load (the
    // background only, for now).
    void setDrawingMode(DrawingMode mode);
    DrawingMode drawingMode() const { return m_drawingMode; }
    void setShowAllTask(bool on);
    bool showAllTask() const { return m_options.showAllTask; }
    // Display "All": the chart is as wide as the ruler and scrolls.
    void setCanScroll(bool on);
    bool canScroll() const { return m_canScroll; }
    // Non-working days shaded over the tasks instead of under them.
    void setClosedDaysUp(bool on);
    bool closedDaysUp() const { return m_closedDaysUp; }
    // Resource names after the bars in the chart without resources.
    void setDisplayRessourcesDetails(bool on);
    bool displayRessourcesDetails() const { return m_displayRessourcesDetails; }
    // Thin lines between the rows.
    void setDisplayDivider(bool on);
    bool displayDivider() const { return m_displayDivider; }
    // Black-and-white printing: no background, default bars outlined.
    void setNoColor(bool on) { m_noColor = on; }
    bool noColor() const { return m_noColor; }
    // Printing or image export: nothing skipped, the background everywhere.
    void setIsPrinting(bool on) { m_isPrinting = on; }
    bool isPrinting() const { return m_isPrinting; }
    // The main window's display period: resource names are written after
    // bars that end before the ruler only in "All".
    void setDisplayPeriod(DisplayPeriod period);
    // The ruler's view mode (the year display's month lines).
    void setRulerViewMode(RulerMode mode);
    // R and s of the layout.
    void setRowHeight(float height);
    void setRowSpacing(float spacing);

    // The resource load (drawing mode 2): the periods to draw, one row per
    // name of allProjetsRessources, each kLoadRowHeight high. The bars'
    // geometry follows the load, the ruler's range and its scale.
    static constexpr float kLoadRowHeight = 22.0f; // the rows' default 20 + 2
    void setRessourcesLoad(const KPRessourcesLoad &load);
    const KPRessourcesLoad &ressourcesLoad() const { return m_ressourcesLoad; }
    const KPLoadGeometry &loadGeometry() const { return m_loadGeometry; }
    // The period drawn at a point, null when none.
    const KPRessourcesBusyInfos *busyInfosAt(const QPointF &point) const;

    // The one-day view.
    void setDisplayByDay(bool on);
    bool isDisplayedByDay() const { return m_options.viewPerDays; }
    // An invalid date is ignored.
    void setDateToDisplay(const CalendarDate &date);
    CalendarDate currentDisplayedDate() const { return m_options.dayToDisplay; }
    void displayNextDay();
    void displayPreviousDay();
    // The left column of the one-day view (the ruler's header box rule).
    float dayColumnWidth() const;
    // A panel shown in the one-day view right of its column, over the rest
    // of the visible area (the chart takes it as a child); none for none.
    void setDayPanel(QWidget *panel);
    QWidget *dayPanel() const { return m_dayPanel; }

    // Interaction state drawn by the chart: the task under the mouse while
    // a link is dragged (outlined white).
    void setLinkTargetTask(const KPTaskPtr &task);

    // Layout.
    // Schedules a layout pass and a redraw ("MustRedrawProjectView").
    void refreshView();
    // Runs a pending layout pass now.
    void ensureLayout();
    // Sets the widget's size from the mode and the visible area, and redraws.
    void resizeProject();
    void pixelPerDayChanged() { resizeProject(); }
    const KPGanttLayout &ganttLayout() const { return m_layout; }
    int layoutPasses() const { return m_layoutPasses; }

    // Rows as laid out: heights the outline must take, tops, total height.
    // In the resource load, one row per name, each kLoadRowHeight high.
    float rowHeight(int row) const;
    float projectRessourcesGetPositionOfRow(int row) const;
    int projectRowForPosition(float y) const;
    float totalHeight() const;

    // The hit-test lists of the last layout: every rectangle in drawing
    // order, and every link path drawn with the width a click may land in.
    QList<std::pair<KPTaskPtr, NSRectObject>> visibleTasksArray() const;
    QList<std::pair<KPDependencyPtr, KPLinkPath>> visibleDependenciesArray() const;
    // The task drawn at a point (the last drawn wins), the link whose path
    // passes within its hit width of it.
    KPTaskPtr taskAt(const QPointF &point) const;
    KPDependencyPtr dependencyAt(const QPointF &point) const;
    // The text of the tooltip at a point; empty when no bar is there.
    QString toolTipAt(const QPointF &point) const;

    // How paint() finds what to draw: from the static layers kept as tiles
    // and the links' index, or by drawing every layer and testing every
    // link (the plain way, the same picture).
    enum class PaintPath
    {
        Cached,
        Plain
    };
    // Paints the area (chart coordinates) from the last layout.
    void paint(QPainter *painter, const QRectF &area, PaintPath path = PaintPath::Cached);
    // The tiles of the static layers drawn so far.
    int backdropTilesDrawn() const { return m_backdrop.tilesDrawn(); }

    QSize sizeHint() const override;

Q_SIGNALS:
    // A layout pass ended: row heights and the total height may have changed.
    void layoutChanged();
    // The one-day view moved to another day: its alerts are to be shown.
    void displayedDayChanged(const CalendarDate &date);
    // setProject was called: any selection is gone.
    void projectChanged(KPProject *project);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleLayout();
    void placeDayPanel();
    void runLayout();
    QSize enclosingSize() const;

    KPCalendar *m_calendar = nullptr;
    Preferences *m_prefs = nullptr;
    QPointer<KPProject> m_project;
    KPGanttRowList m_rows;
    KPGanttLayout::Options m_options;
    KPGanttLayout m_layout;
    KPGanttStyles m_styles;
    KPGanttBackdrop m_backdrop;
    KPGanttLinkIndex m_linkIndex;
    KPRessourcesLoad m_ressourcesLoad;
    KPLoadGeometry m_loadGeometry;
    KPTaskPtr m_linkTarget;
    QPointer<QWidget> m_dayPanel;
    int m_selectedRow = -1;
    bool m_canScroll = true;
    bool m_closedDaysUp = false;
    bool m_displayRessourcesDetails = false;
    bool m_displayDivider = false;
    bool m_noColor = false;
    bool m_isPrinting = false;
    DrawingMode m_drawingMode = DrawingMode::ByRessource;
    DisplayPeriod m_displayPeriod = DisplayPeriod::All;
    RulerMode m_rulerViewMode = RulerMode::Continuous;
    bool m_layoutPending = false;
    bool m_inLayout = false;
    int m_layoutPasses = 0;
    int m_chainedPasses = 0;
    bool m_warnedNoStyles = false;
};

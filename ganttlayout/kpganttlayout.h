#pragma once

#include "ganttlayout/kpganttlayoutpath.h"
#include "ganttlayout/kpganttlayoutstyles.h"
#include "model/kpdependency.h"
#include "model/kpgeometry.h"
#include "model/kpressourcerecord.h"
#include "model/kptask.h"
#include "platform/calendardate.h"

#include <QHash>
#include <QList>

#include <optional>
#include <utility>

class KPCalendar;
class KPProject;

// One row of the resources outline, as shown from top to bottom (the
// members of a collapsed group are not rows).
struct KPGanttRow
{
    // Chart by resource: the resource or group of the row.
    KPRessourceRecordPtr ressource;
    // Chart without resources: the task of the row.
    KPTaskPtr task;
    // The outline can expand the row: a group, one sub-row high whatever it
    // holds. A record with members counts as a group either way.
    bool expandable = false;
};
using KPGanttRowList = QList<KPGanttRow>;

// The plain inputs of the sub-row rule, for one task on one resource.
struct KPSubRowTask
{
    qint64 begin = 0; // seconds
    qint64 end = 0;   // seconds
    int type = 0;     // task kind
};

// The row layout of the Gantt chart: how many sub-rows every resource row
// takes, where every row starts, the rectangle of every bar, process,
// milestone and collapsed-group summary, and the links between them.
//
// A layout is computed once per change (tasks, rows, range or scale), never
// while painting: prepare() makes the changes to the model that a layout
// needs first (end dates), compute() is a pure function of the project,
// the rows and the calendar, and apply() writes the results back into the
// model (sub-rows, rectangles, displayed marks, link end points, style ids
// that do not exist any more, default colours).
class KPGanttLayout
{
public:
    // Drawing modes of the chart.
    static constexpr int ByRessource = 0;
    static constexpr int WithoutRessources = 1;
    static constexpr int RessourceLoad = 2;

    struct Options
    {
        int drawingMode = ByRessource;
        // Also lay out tasks whose displayPriority is not 0.
        bool showAllTask = false;
        // R: the height of a sub-row; s: the spacing below every row.
        float rowHeight = 20.0f;
        float rowSpacing = 0.0f;
        // The one-day view: the tasks of that day across a column.
        bool viewPerDays = false;
        CalendarDate dayToDisplay;
        float dayColumnWidth = 300.0f;
    };

    enum class ItemKind
    {
        Bar,
        Process,
        Milestone,
        Summary
    };

    struct Item
    {
        ItemKind kind = ItemKind::Bar;
        // For a summary, a temporary task holding the span and tasksCount.
        KPTaskPtr task;
        // The resource of the row; null in the chart without resources.
        KPRessourceRecordPtr ressource;
        int row = -1;
        // Bar, process or summary: (x, top, width, R - 1); milestone: the
        // 10 x 10 square of its circle.
        KPRect rect;
    };

    struct Link
    {
        KPDependencyPtr dependency;
        KPPoint start;
        KPPoint end;
        // The link style in force; nullopt draws the default look.
        std::optional<KPLinkStyle> style;
        KPLinkPath path;
        // Closed outline of the arrow head; empty when none.
        QList<KPPoint> arrow;
        // Stroke width, and the wider width a click may land within.
        float lineWidth = 1.0f;
        float hitWidth = 1.0f;
        // Everything the link paints, with its line width.
        KPRect bounds;
    };

    KPGanttLayout() = default;

    // The model changes a layout depends on: every task that will be laid
    // out gets the end date its begin and duration give (milestones keep
    // theirs). Only dates that differ are set.
    static void prepare(KPProject &project, const KPCalendar &calendar, const Options &options);

    // The layout itself; reads the model and changes nothing.
    static KPGanttLayout compute(const KPProject &project, const KPGanttRowList &rows,
                                 const KPCalendar &calendar, const Options &options,
                                 const KPGanttStyles &styles);

    // Writes the layout into the model: sub-rows on the rows' resources,
    // every task's rectangles (at the index of their resource), displayed
    // marks, the end points of the links drawn, style ids reset where the
    // style lists exist and lack them, and `taskColor` for bars without a
    // colour (none when `taskColor` is absent).
    void apply(KPProject &project, const KPGanttStyles &styles,
               const std::optional<KPColor> &taskColor) const;

    // The sub-row rule: tasks in project order, each on the first sub-row
    // where no earlier task of that sub-row collides with it. Returns each
    // task's sub-row (from 1) and the number of sub-rows in *count (1 for
    // no task).
    static QList<int> assignSubRows(const QList<KPSubRowTask> &tasks, int *count = nullptr);
    // Whether earlier task i and later task j collide on one sub-row.
    static bool collide(const KPSubRowTask &i, const KPSubRowTask &j);

    const Options &options() const { return m_options; }

    // Rows.
    int rowCount() const { return int(m_rowTops.size()) - 1 < 0 ? 0 : int(m_rowTops.size()) - 1; }
    // numberOfRowForRessource: 1 for groups and in the chart without resources.
    int subRowCount(int row) const;
    // The row's height (sub-rows x R), without the spacing.
    float rowHeight(int row) const;
    // projectRessourcesGetPositionOfRow: the top of a row; rowCount() gives
    // the bottom of the last one.
    float rowTop(int row) const;
    // Sum of every row's height and spacing.
    float totalHeight() const { return m_rowTops.isEmpty() ? 0.0f : m_rowTops.last(); }
    // projectRowForPosition: the first row whose running total (truncated at
    // each row) reaches y; the last row below them; -1 without rows.
    int projectRowForPosition(float y) const;
    // First and last rows that meet the band [top, bottom); (0, -1) when none.
    std::pair<int, int> rowsBetween(float top, float bottom) const;
    QList<float> rowHeights() const;
    // The row of a resource (by identity) or of a task; -1 when not shown.
    int rowOfRessource(const KPRessourceRecord *record) const;
    int rowOfTask(const KPTask *task) const;

    // Everything laid out, tasks in project order (each on its resources in
    // order), then the summaries.
    const QList<Item> &items() const { return m_items; }
    // The indexes into items() of one row, in drawing order, summaries left out.
    const QList<int> &itemsOfRow(int row) const;
    // The indexes of the summaries.
    const QList<int> &summaries() const { return m_summaries; }
    // Links to draw, in the project's order.
    const QList<Link> &links() const { return m_links; }

    // A task's sub-row on a resource as computed here (0 when not computed).
    int subRow(const KPTask *task, const KPRessourceRecord *record) const;
    // A task's rectangle on a resource row (any of its rectangles in the
    // chart without resources).
    std::optional<KPRect> rectFor(const KPTask *task, const KPRessourceRecord *record) const;
    // Laid out, with every one of its resources on a shown row.
    bool isDisplayed(const KPTask *task) const;
    // The tasks of the one-day view's day.
    const KPTaskList &tasksToDisplay() const { return m_tasksToDisplay; }

    // Index of the item at a point (bars, processes and milestones, not the
    // summaries); -1 when none. The last drawn wins.
    int itemAt(const KPPoint &point) const;

    // A task takes part in the layout of the given drawing mode.
    static bool takesPart(const KPTask &task, const Options &options);

private:
    struct Placement
    {
        int row = -1;
        int subRow = 0;
    };

    Options m_options;
    // rowCount() + 1 entries: the top of every row, then the total height.
    QList<float> m_rowTops;
    // The running totals, truncated at each row.
    QList<float> m_truncatedBottoms;
    QList<int> m_subRowCounts;
    QHash<const KPRessourceRecord *, int> m_rowOfRessource;
    QHash<const KPTask *, int> m_rowOfTask;

    QList<Item> m_items;
    QList<QList<int>> m_itemsOfRow;
    QList<int> m_summaries;
    QList<Link> m_links;
    KPTaskList m_tasksToDisplay;

    // (task, resource) -> sub-row, computed for the rows' resources.
    QHash<std::pair<const KPTask *, const KPRessourceRecord *>, int> m_subRows;
    // (task, resource) -> index into m_items; resource null in the chart
    // without resources.
    QHash<std::pair<const KPTask *, const KPRessourceRecord *>, int> m_itemOf;
    QHash<const KPTask *, bool> m_displayed;
};

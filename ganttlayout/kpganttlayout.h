#pragma once

#include "ganttlayout/kpganttlayoutpath.h"
#include "ganttlayout/kpganttlayoutstyles.h"
#include "model/kpdependency.h"
#include "model/kpgeometry.h"
#include "model/kpressourcerecord.h"
#include "model/kptask.h"
#include "platform/calendardate.h"
#include "platform/kpworkingdays.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <array>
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

    friend bool operator==(const KPGanttRow &, const KPGanttRow &) = default;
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

        friend bool operator==(const Options &, const Options &) = default;
    };

    // What a pass of relayout() did.
    enum class Pass
    {
        // Nothing that the layout reads had changed.
        Unchanged,
        // Only the rows and links that the changed tasks and links touch.
        Partial,
        Full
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

    // One layout pass as the chart runs it, over the layout of the last one:
    // prepare(), compute() and apply() in turn. When only tasks and links
    // changed since (moved, resized, reassigned, restyled, added, deleted),
    // only the sub-rows of their resources, the bars those move and the
    // links that touch them are laid out again, and only what changed is
    // written back; the result is what the whole pass gives. A change of
    // anything else (rows, range, scale, working days, styles, options,
    // project, the order of the tasks) runs the whole pass.
    Pass relayout(KPProject &project, const KPGanttRowList &rows, const KPCalendar &calendar,
                  const Options &options, const KPGanttStyles &styles,
                  const std::optional<KPColor> &taskColor);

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
    // What a pass read of one task, one link and the calendar: a partial
    // pass lays out again what differs from the last pass.
    struct TaskInputs
    {
        qint64 begin = 0;
        qint64 end = 0;
        int duration = 0;
        int type = 0;
        int displayPriority = 0;
        int style = 0;
        bool hasColor = false;
        KPRessourceList ressources;

        friend bool operator==(const TaskInputs &, const TaskInputs &) = default;
    };
    struct LinkInputs
    {
        const KPTask *preceding = nullptr;
        const KPTask *following = nullptr;
        const KPRessourceRecord *precedingRessource = nullptr;
        const KPRessourceRecord *followingRessource = nullptr;
        int style = 0;
        bool selected = false;

        friend bool operator==(const LinkInputs &, const LinkInputs &) = default;
    };
    struct CalendarInputs
    {
        float pixelsPerDay = 0.0f;
        CalendarDate beginDate;
        std::array<bool, 7> activeDays{};
        QList<KPMonthDay> closedDays;

        friend bool operator==(const CalendarInputs &, const CalendarInputs &) = default;
    };
    struct Inputs
    {
        bool valid = false;
        const KPProject *project = nullptr;
        KPGanttRowList rows;
        Options options;
        KPGanttStyles styles;
        CalendarInputs calendar;
        std::optional<KPColor> taskColor;
        QList<const KPRessourceRecord *> tree;
        KPTaskList tasks;
        QList<TaskInputs> taskInputs;
        KPDependencyList dependencies;
        QList<LinkInputs> linkInputs;
    };

    // Where items go: x from the ruler.
    struct ItemGeometry
    {
        explicit ItemGeometry(const KPCalendar &calendar);
        float x(const CalendarDate &date) const;
        // The bar of a task whose begin lies before the ruler keeps its width
        // and runs off the left edge.
        float barX(const KPTask &task) const;
        bool milestoneBeforeRuler(const KPTask &task) const;

        const KPCalendar &calendar;
        float ppd;
        CalendarDate rulerBegin;
    };
    int subRowOn(const KPTask *task, int row, const KPRessourceRecord *record) const;
    std::optional<Item> placeItem(const ItemGeometry &geometry, const KPTaskPtr &task,
                                  const KPRessourceRecordPtr &record, int row) const;
    void addItem(const Item &item);
    void layOutRowTops();
    // Sub-rows of the tasks `on` (indexes into tasks, in order) on one
    // resource; returns how many. Adds to *moved the tasks whose sub-row
    // changed.
    int layOutSubRows(const KPTaskList &tasks, const QList<int> &on,
                      const KPRessourceRecord *record, QHash<const KPTask *, KPTaskPtr> *moved);
    static Link makeLink(const KPDependencyPtr &dependency, const KPRect &a, const KPRect &z,
                         const KPGanttStyles &styles);

    static TaskInputs inputsOf(const KPTask &task);
    static bool matches(const KPTask &task, const TaskInputs &inputs);
    static LinkInputs inputsOf(const KPDependency &dependency);
    static CalendarInputs inputsOf(const KPCalendar &calendar);
    void recordInputs(const KPProject &project);
    struct TaskChange
    {
        const KPTask *key = nullptr;
        // The task now; null when it was removed.
        KPTaskPtr task;
        // Its index in the project's list now, -1 when removed.
        int index = -1;
        // What the last pass read; absent for a task added since.
        std::optional<TaskInputs> before;
    };
    // The tasks that differ from the recorded inputs (added, removed or
    // changed), in the project's order; false when the tasks that stayed
    // are in another order.
    bool changedTasks(const KPProject &project, QList<TaskChange> *changes,
                      bool *listChanged) const;
    static void prepareTask(KPTask &task, const KPWorkingDays &days, const Options &options);
    bool partialPass(KPProject &project, const KPCalendar &calendar,
                     const std::optional<KPColor> &taskColor, Pass *pass);
    // Items and summaries from the sub-rows and row tops.
    void layOutItems(const KPProject &project, const KPCalendar &calendar);
    // Links from the items; a recorded link whose inputs and ends did not
    // change is kept. Adds the index of every link made anew to *made.
    void layOutLinks(const KPProject &project, const KPGanttStyles &styles,
                     const QHash<const KPDependency *, int> &previous,
                     const QList<Link> &previousLinks, QList<int> *made);
    void applyToTask(KPTask &task, const KPGanttStyles &styles,
                     const std::optional<KPColor> &taskColor) const;
    void applyToLink(const Link &link, const KPGanttStyles &styles) const;

    Options m_options;
    Inputs m_inputs;
    // rowCount() + 1 entries: the top of every row, then the total height.
    QList<float> m_rowTops;
    // The running totals, truncated at each row.
    QList<float> m_truncatedBottoms;
    QList<int> m_subRowCounts;
    // Group rows are one sub-row high.
    QList<bool> m_groupRows;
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

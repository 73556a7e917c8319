#pragma once

#include "gantt/kpressourcesoutlinemodel.h"
#include "ganttlayout/kpganttlayout.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

#include <optional>
#include <utility>

class QLabel;

// The resource rows pane: an outline whose every row can have its own
// height (the chart gives a resource as many 20-point sub-rows as it needs),
// painted over the project's colour, grey with a placeholder when no
// project is open. It scrolls vertically with the chart; its row tops are
// the chart's row tops.
//
// Rows are counted over what is shown: the children of a collapsed group
// are not rows.
class KPRowResizableOutlineView : public QTreeView
{
    Q_OBJECT

public:
    static constexpr float kDefaultHeightOfRow = 20.0f;

    explicit KPRowResizableOutlineView(QWidget *parent = nullptr);
    ~KPRowResizableOutlineView() override;

    KPRessourcesOutlineModel *outlineModel() const { return m_model; }

    // KPLeftView / KPBlankView: the project shown, its colour behind the rows.
    void setProject(KPProject *project);
    KPProject *projectUsed() const { return m_project; }
    // The colour behind the rows; none: the project's colour.
    void setBackgroundColor(const std::optional<QColor> &color);
    // Rebuilds the rows (model) and the grid.
    void reloadData();
    // View mode 0 lists resources, 1 tasks; columns follow.
    void setMode(KPRessourcesOutlineModel::Mode mode);

    // The grid.
    float defaultHeightOfRow() const { return kDefaultHeightOfRow; }
    // Vertical intercell spacing, added below every row.
    float intercellSpacingHeight() const { return 0.0f; }
    int numberOfRows() const;
    // max(stored height, default).
    float heightOfRow(int row) const;
    // Ignored for a row outside the outline or a height not above 0.
    void setHeightOfRow(int row, float height);
    // Every row's height at once (one per row, in row order), origins
    // recomputed once; extra or missing entries are ignored.
    void setHeightsOfRows(const QList<float> &heights);
    void recalculateGrid();
    bool gridCalculated() const { return m_gridCalculated; }
    // (0, origin, width, height + spacing); past the last row the rectangle
    // below it; with no rows, an empty rectangle.
    QRectF rectOfRow(int row) const;
    // The first row whose bottom lies below y, -1 below the last row.
    int rowAtPoint(const QPointF &point) const;
    // First row and count of the rows meeting the rectangle.
    std::pair<int, int> rowsInRect(const QRectF &rect) const;
    // Sum of every row's height and spacing.
    float totalHeight() const;
    const QList<float> &rowHeights() const { return m_rowHeights; }
    const QList<float> &rowOrigins() const { return m_rowOrigins; }

    // Rows and items.
    QModelIndex indexOfRow(int row) const;
    int rowForIndex(const QModelIndex &index) const;
    KPRessourceRecordPtr recordAtRow(int row) const;
    KPTaskPtr taskAtRow(int row) const;
    int rowForRecord(const KPRessourceRecord *record) const;
    int rowForTask(const KPTask *task) const;
    // An expandable row (a group).
    bool isGroupRow(int row) const;
    // The groups shown collapsed, and every record below them (by identity).
    bool isRecordHidden(const KPRessourceRecord *record) const;
    // The selected row; -1 when none.
    int selectedRow() const;
    void selectRow(int row);
    void deselectAll();

    // The rows as the chart lays them out, top to bottom.
    KPGanttRowList ganttRows() const;

    // Expands every top-level row and its children (view mode 0).
    void expandTopLevelAndChildren();

    // The pane shows a horizontal scroll bar exactly when the chart does,
    // so both visible areas are as high and scroll to the same last row.
    void setHorizontalBarShown(bool shown);

    // Content height and offset shared with the chart.
    int verticalOffset() const { return QTreeView::verticalOffset(); }

Q_SIGNALS:
    // Rows were added, removed, expanded or collapsed, or a column resized:
    // the row heights must be computed again.
    void mustReziseHeader();
    void selectedRowChanged(int row);
    // The Delete key in the pane: delete the selected resources.
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class KPOutlineRowDelegate;
    void showRenameAlert(const QString &message);
    int heightForIndex(const QModelIndex &index) const;
    void markStale();
    void ensureGrid() const;
    void applyColumnWidths();
    void updateEmptyView();
    void collectRows(const QModelIndex &parent, QList<QPersistentModelIndex> &rows) const;

    KPRessourcesOutlineModel *m_model = nullptr;
    QPointer<KPProject> m_project;
    std::optional<QColor> m_backgroundColor;
    QLabel *m_emptyRessourceView = nullptr;

    // Heights by item, so a row keeps its height while others move.
    QHash<const void *, float> m_heightByItem;
    QList<QPersistentModelIndex> m_rows;
    QHash<const void *, int> m_rowOfItem;
    QList<float> m_rowHeights;
    QList<float> m_rowOrigins;
    bool m_gridCalculated = false;
    int m_bulk = 0;
};

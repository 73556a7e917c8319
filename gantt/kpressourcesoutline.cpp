/*
 * Implements the resource pane as a tree view that keeps its own row grid: a flat list of the
 * shown rows in display order, with a height and a top for each. The chart reads the grid through
 * numberOfRows, heightOfRow, rowOrigins and the hit tests, and writes heights back through
 * setHeightOfRow and setHeightsOfRows. Expanding, collapsing, resets and row insertions or
 * removals mark the grid stale and rebuild it at once, except inside a bulk section, where one
 * rebuild follows at the end; queries rebuild a stale grid on demand. The row delegate asks the
 * grid for each row's height so Qt's layout matches it. The paint event fills a coloured band
 * under the rows before the tree draws.
 */
#include "gantt/kpressourcesoutline.h"

#include "model/kpproject.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

QColor toQColor(const KPColor &c)
{
    // The KPColor channels are handed to fromRgbF unscaled, so they are read as fractions from 0
    // to 1.
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// The left side of the rows rounded, the right side square: the pane's
// coloured band joins the chart on the right.
QPainterPath leftRoundRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    // The corner radius is capped at half the width and half the height so the two arcs never
    // overlap: radius 10 on a 100 × 12 rectangle gives 6.
    const qreal q = std::min({radius, r.width() / 2, r.height() / 2});
    // The path starts at the top-right corner, runs left to the first arc, goes down the left side
    // and through the second arc, then runs back right; closeSubpath draws the straight right
    // edge.
    path.moveTo(r.right(), r.top());
    path.lineTo(r.left() + q, r.top());
    // arcTo starts at 90 degrees, the top of the corner circle, and sweeps 90 degrees
    // counter-clockwise to its left point; the second arc runs from 180 to 270, the bottom-left
    // corner.
    path.arcTo(QRectF(r.left(), r.top(), 2 * q, 2 * q), 90, 90);
    path.lineTo(r.left(), r.bottom() - q);
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * q, 2 * q, 2 * q), 180, 90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

} // namespace

// Row heights come from the outline; the name and icon sit in the first
// sub-row of a tall row, the selection covers the whole row.
class KPOutlineRowDelegate : public QStyledItemDelegate
{
public:
    // The view is both the delegate's Qt parent and the source of its row heights, so the delegate
    // lives exactly as long as the view.
    explicit KPOutlineRowDelegate(KPRowResizableOutlineView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    // Columns have fixed widths, so only the height is asked for; measuring
    // the text of every row would cost a lot on long task lists.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The height is heightForIndex: the row's stored height, never below 20, plus spacing,
        // rounded to whole pixels. The width is the option's width, at least 20.
        return QSize(std::max(option.rect.width(), 20), m_view->heightForIndex(index));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        // A row taller than the default is drawn in two steps: first the item panel (background
        // and selection) over the full height, then the text and icon in a rectangle cut to the
        // first 20 points. A row of exactly 20 skips the first step, and CE_ItemViewItem paints
        // its own panel.
        const int first = int(KPRowResizableOutlineView::kDefaultHeightOfRow);
        if (opt.rect.height() > first) {
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
            opt.rect.setHeight(first);
        }
        // The icon column is 20 wide, so the 16-point icon is centred in it rather than aligned
        // left.
        if (index.column() == KPRessourcesOutlineModel::IconColumn)
            opt.decorationAlignment = Qt::AlignCenter;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    // The name is edited where it is drawn: in the first sub-row.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        // For example, in a 60-point row the editor gets the top 20 points, while a row at or
        // under 20 keeps its own height.
        QStyleOptionViewItem opt = option;
        opt.rect.setHeight(
            std::min(opt.rect.height(), int(KPRowResizableOutlineView::kDefaultHeightOfRow)));
        QStyledItemDelegate::updateEditorGeometry(editor, opt, index);
    }

private:
    KPRowResizableOutlineView *m_view;
};

// The view owns its model, created as its child, and installs the delegate that reads row heights
// back from this view.
KPRowResizableOutlineView::KPRowResizableOutlineView(QWidget *parent)
    : QTreeView(parent)
    , m_model(new KPRessourcesOutlineModel(this))
{
    setObjectName(QStringLiteral("projectRessources"));
    setModel(m_model);
    setItemDelegate(new KPOutlineRowDelegate(this));
    // Rows have different heights, so Qt must ask the delegate for each row's size instead of
    // reusing the first row's.
    setUniformRowHeights(false);
    // Per-pixel scrolling lets the offset stop anywhere inside a row rather than jumping by whole
    // rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Names are edited in place; the model says which.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Drags start in this view and drops land in it, as moves by default; what may be dragged, and
    // where it may be dropped, is decided by the model's flags and canDropMimeData.
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setIconSize(QSize(16, 16));
    setIndentation(14);
    setRootIsDecorated(true);
    setFrameShape(QFrame::NoFrame);
    setAllColumnsShowFocus(true);
    // The header is hidden but still sizes the columns; its resizes are reported through
    // mustReziseHeader.
    header()->hide();
    header()->setStretchLastSection(false);
    // The viewport does not fill its own background, so the band painted in paintEvent is what
    // shows behind the rows.
    viewport()->setAutoFillBackground(false);

    // The placeholder is a child of the viewport, and updateEmptyView shows it only while no
    // project is set.
    m_emptyRessourceView = new QLabel(tr("No project open"), viewport());
    m_emptyRessourceView->setObjectName(QStringLiteral("emptyRessourceView"));
    m_emptyRessourceView->setAlignment(Qt::AlignCenter);
    m_emptyRessourceView->setStyleSheet(
        QStringLiteral("color: #f4f4f4; font-weight: bold; padding: 12px;"));
    m_emptyRessourceView->adjustSize();

    // Every change to which rows are shown invalidates the grid: expanding and collapsing change
    // which children count as rows, and resets, insertions and removals change the list itself.
    connect(this, &QTreeView::expanded, this, &KPRowResizableOutlineView::markStale);
    connect(this, &QTreeView::collapsed, this, &KPRowResizableOutlineView::markStale);
    connect(m_model, &QAbstractItemModel::modelReset, this, &KPRowResizableOutlineView::markStale);
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            &KPRowResizableOutlineView::markStale);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &KPRowResizableOutlineView::markStale);
    // A column resize changes no row list, so it only emits mustReziseHeader for listeners to
    // recompute heights.
    connect(header(), &QHeaderView::sectionResized, this, [this] { Q_EMIT mustReziseHeader(); });
    // After a drop the model is reloaded, with the open groups kept, and the group that received
    // the records is then opened so they are visible. A null or unknown group gives an invalid
    // index, and nothing is expanded.
    connect(m_model, &KPRessourcesOutlineModel::ressourcesDropped, this,
            [this](const KPRessourceRecord *group) {
                reloadData();
                const QModelIndex index = m_model->indexForRecord(group);
                if (index.isValid() && !isExpanded(index))
                    expand(index);
            });
    connect(m_model, &KPRessourcesOutlineModel::renameRefused, this,
            &KPRowResizableOutlineView::showRenameAlert);
    // A change of current row and a change of selection both emit selectedRowChanged with the
    // selected row, or -1 when none is selected.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Q_EMIT selectedRowChanged(selectedRow()); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT selectedRowChanged(selectedRow()); });

    // The columns are set for the initial mode, and the placeholder is shown, since no project is
    // set yet.
    applyColumnWidths();
    updateEmptyView();
}

KPRowResizableOutlineView::~KPRowResizableOutlineView() = default;

void KPRowResizableOutlineView::setProject(KPProject *project)
{
    // The model rebuilds for the new project, or empties for null. That resets it and so marks the
    // grid stale; the placeholder and the background then follow the new project.
    m_project = project;
    m_model->setProject(project);
    updateEmptyView();
    viewport()->update();
}

void KPRowResizableOutlineView::setBackgroundColor(const std::optional<QColor> &color)
{
    // An empty optional falls back to the project's colour in paintEvent, and then to white.
    m_backgroundColor = color;
    viewport()->update();
}

void KPRowResizableOutlineView::reloadData()
{
    // The rows come back with the groups open as they were.
    QList<const void *> expanded;
    // The open groups are remembered by item pointer, since the persistent indexes in m_rows
    // become invalid once the model resets.
    for (const QPersistentModelIndex &index : std::as_const(m_rows)) {
        if (index.isValid() && isExpanded(index))
            expanded.append(index.internalPointer());
    }
    // Inside the bulk section the reset and each expand call only mark the grid stale; markStale
    // at the end rebuilds it once.
    ++m_bulk;
    m_model->reloadData();
    for (const void *item : std::as_const(expanded)) {
        // Only indexForRecord is asked, and it answers only in resource mode, so in task or name
        // mode nothing is reopened; a record gone after the reload is simply not found.
        const QModelIndex index =
            m_model->indexForRecord(static_cast<const KPRessourceRecord *>(item));
        if (index.isValid())
            expand(index);
    }
    --m_bulk;
    markStale();
}

void KPRowResizableOutlineView::setMode(KPRessourcesOutlineModel::Mode mode)
{
    // The model reloads only when the mode changes, but the decoration and the columns are applied
    // on every call.
    m_model->setMode(mode);
    // Only resource mode is a tree; tasks and names are flat lists with no disclosure arrows.
    setRootIsDecorated(mode == KPRessourcesOutlineModel::Mode::Ressources);
    applyColumnWidths();
}

void KPRowResizableOutlineView::applyColumnWidths()
{
    QHeaderView *h = header();
    // In resource mode the name column fills the viewport less 30 points, beside the 20-point icon
    // column: a 200-point viewport gives 170 and 20. In the other modes the icon column is hidden,
    // and the name and dates columns get fixed widths of 150 and 350, which can exceed the
    // viewport width.
    if (m_model->mode() == KPRessourcesOutlineModel::Mode::Ressources) {
        h->setSectionResizeMode(KPRessourcesOutlineModel::NameColumn, QHeaderView::Interactive);
        h->setSectionResizeMode(KPRessourcesOutlineModel::IconColumn, QHeaderView::Fixed);
        setColumnHidden(KPRessourcesOutlineModel::IconColumn, false);
        setColumnHidden(KPRessourcesOutlineModel::TaskDatesColumn, true);
        // max keeps the name column at least 40 points wide when the viewport is narrower than 70.
        setColumnWidth(KPRessourcesOutlineModel::NameColumn,
                       std::max(40, viewport()->width() - 30));
        setColumnWidth(KPRessourcesOutlineModel::IconColumn, 20);
    } else {
        setColumnHidden(KPRessourcesOutlineModel::IconColumn, true);
        setColumnHidden(KPRessourcesOutlineModel::TaskDatesColumn, false);
        h->setSectionResizeMode(KPRessourcesOutlineModel::NameColumn, QHeaderView::Fixed);
        h->setSectionResizeMode(KPRessourcesOutlineModel::TaskDatesColumn, QHeaderView::Fixed);
        setColumnWidth(KPRessourcesOutlineModel::NameColumn, 150);
        setColumnWidth(KPRessourcesOutlineModel::TaskDatesColumn, 350);
    }
}

void KPRowResizableOutlineView::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    // Only resource mode follows the viewport width; in the other modes the fixed widths stay.
    if (m_model->mode() == KPRessourcesOutlineModel::Mode::Ressources)
        setColumnWidth(KPRessourcesOutlineModel::NameColumn,
                       std::max(40, viewport()->width() - 30));
    // The placeholder is centred again for the new width.
    updateEmptyView();
}

void KPRowResizableOutlineView::setHorizontalBarShown(bool shown)
{
    setHorizontalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void KPRowResizableOutlineView::updateEmptyView()
{
    // The placeholder depends only on whether a project is set, not on whether it has rows.
    const bool empty = !m_project;
    m_emptyRessourceView->setVisible(empty);
    if (empty) {
        m_emptyRessourceView->adjustSize();
        // It is centred horizontally and kept at the top of the viewport.
        m_emptyRessourceView->move((viewport()->width() - m_emptyRessourceView->width()) / 2, 0);
    }
}

// ---- grid

void KPRowResizableOutlineView::markStale()
{
    // The flag is cleared first, so grid queries made during a bulk section still rebuild the grid
    // themselves through ensureGrid.
    m_gridCalculated = false;
    // Many expansions in a row: one new grid at the end.
    if (m_bulk > 0)
        return;
    recalculateGrid();
    Q_EMIT mustReziseHeader();
}

// Depth-first in display order: a row is appended before its children, and only the children of
// expanded rows are visited. An open group A with members a1 and a2, followed by a closed group B,
// gives A, a1, a2, B.
void KPRowResizableOutlineView::collectRows(const QModelIndex &parent,
                                            QList<QPersistentModelIndex> &rows) const
{
    const int count = m_model->rowCount(parent);
    for (int r = 0; r < count; ++r) {
        const QModelIndex index = m_model->index(r, 0, parent);
        if (!index.isValid())
            continue;
        rows.append(index);
        // hasChildren is false for an empty group, so expanding one adds nothing.
        if (m_model->hasChildren(index) && isExpanded(index))
            collectRows(index, rows);
    }
}

void KPRowResizableOutlineView::recalculateGrid()
{
    // Every grid list is replaced together, and m_heightByItem is replaced by the heights of the
    // rows now shown, so items that are no longer rows (collapsed away or removed) lose their
    // stored height.
    m_rows.clear();
    collectRows(QModelIndex(), m_rows);
    m_rowOfItem.clear();
    m_rowHeights.clear();
    m_rowOrigins.clear();
    QHash<const void *, float> heights;
    const float s = intercellSpacingHeight();
    // Origins follow the heights the rows are drawn with (never below the
    // default), so the pane, the chart and the hit tests agree.
    float y = 0.0f;
    for (int i = 0; i < m_rows.size(); ++i) {
        // Items are keyed by internal pointer: a record, a task, or in name mode the row number
        // plus one.
        const void *item = m_rows.at(i).internalPointer();
        m_rowOfItem.insert(item, i);
        // A row keeps a height at or below the default; a taller one comes
        // back to the default until its sub-rows are counted again.
        float h = m_heightByItem.value(item, kDefaultHeightOfRow);
        if (h > kDefaultHeightOfRow)
            h = kDefaultHeightOfRow;
        heights.insert(item, h);
        m_rowHeights.append(h);
        m_rowOrigins.append(y);
        // Each origin is the previous origin plus the previous row's drawn height and spacing:
        // three default rows give origins 0, 20 and 40.
        y += std::max(h, kDefaultHeightOfRow) + s;
    }
    Q_ASSERT_X(m_rowHeights.size() == m_rows.size() && m_rowOrigins.size() == m_rows.size(),
               "recalculateGrid", "Inconsistent row numbers!");
    m_heightByItem = heights;
    m_gridCalculated = true;
    // Qt's layout re-reads the sizes from the delegate, which reads m_heightByItem, so the tree
    // draws its rows at the grid's heights.
    scheduleDelayedItemsLayout();
}

void KPRowResizableOutlineView::ensureGrid() const
{
    // Const queries rebuild a stale grid through a const_cast, so reading the grid can change it.
    if (!m_gridCalculated)
        const_cast<KPRowResizableOutlineView *>(this)->recalculateGrid();
}

int KPRowResizableOutlineView::numberOfRows() const
{
    ensureGrid();
    return int(m_rows.size());
}

float KPRowResizableOutlineView::heightOfRow(int row) const
{
    ensureGrid();
    // A row out of range reports the default height instead of failing.
    if (row < 0 || row >= m_rowHeights.size())
        return kDefaultHeightOfRow;
    // A stored height under the default still counts as the default: 12 reads as 20.
    return std::max(m_rowHeights.at(row), kDefaultHeightOfRow);
}

void KPRowResizableOutlineView::setHeightOfRow(int row, float height)
{
    ensureGrid();
    // Zero, negative, NaN and infinite heights are dropped; the test !(height > 0) also catches
    // NaN, which compares false with everything.
    if (row < 0 || row >= m_rowHeights.size() || !(height > 0.0f) || !std::isfinite(height))
        return;
    // The shift d compares drawn heights, so changing a stored 10 to 15 moves nothing, since both
    // draw at 20, while 20 to 45 moves every later origin down by 25.
    const float d =
        std::max(height, kDefaultHeightOfRow) - std::max(m_rowHeights.at(row), kDefaultHeightOfRow);
    if (height == m_rowHeights.at(row))
        return;
    m_rowHeights[row] = height;
    // The height is also stored by item, so that heightForIndex, and through it the delegate, sees
    // the new height.
    m_heightByItem.insert(m_rows.at(row).internalPointer(), height);
    if (d != 0.0f) {
        for (int i = row + 1; i < m_rowOrigins.size(); ++i)
            m_rowOrigins[i] += d;
    }
    // The view re-reads the heights at its next layout.
    scheduleDelayedItemsLayout();
}

void KPRowResizableOutlineView::setHeightsOfRows(const QList<float> &heights)
{
    ensureGrid();
    bool changed = false;
    // Entries apply by position up to the shorter list, each under the same rules as
    // setHeightOfRow.
    const qsizetype count = std::min(heights.size(), m_rowHeights.size());
    for (qsizetype i = 0; i < count; ++i) {
        const float h = heights.at(i);
        if (!(h > 0.0f) || !std::isfinite(h) || h == m_rowHeights.at(i))
            continue;
        m_rowHeights[i] = h;
        m_heightByItem.insert(m_rows.at(i).internalPointer(), h);
        changed = true;
    }
    if (!changed)
        return;
    // A single pass from zero rebuilds every origin from the drawn heights: heights 20, 45 and 10
    // give origins 0, 20 and 65.
    const float s = intercellSpacingHeight();
    float y = 0.0f;
    for (qsizetype i = 0; i < m_rowOrigins.size(); ++i) {
        m_rowOrigins[i] = y;
        y += std::max(m_rowHeights.at(i), kDefaultHeightOfRow) + s;
    }
    scheduleDelayedItemsLayout();
}

int KPRowResizableOutlineView::heightForIndex(const QModelIndex &index) const
{
    // The delegate may ask for any column, so the lookup goes through column 0, whose internal
    // pointer keys the heights. The grid is not rebuilt here: an item with no stored height gets
    // 20, and 32.6 plus spacing rounds to 33.
    const QModelIndex first = index.siblingAtColumn(0);
    const float h = m_heightByItem.value(first.internalPointer(), kDefaultHeightOfRow);
    return int(std::lround(std::max(h, kDefaultHeightOfRow) + intercellSpacingHeight()));
}

QRectF KPRowResizableOutlineView::rectOfRow(int row) const
{
    ensureGrid();
    const qreal width = viewport()->width();
    const float s = intercellSpacingHeight();
    if (m_rows.isEmpty() || row < 0)
        return {};
    if (row < m_rows.size())
        return QRectF(0, m_rowOrigins.at(row), width, heightOfRow(row) + s);
    // Past the last row the rectangle starts at the last row's bottom and is as tall as that row:
    // with two 20-point rows at 0 and 20, any row from 2 on gives (0, 40, width, 20).
    const float lastHeight = heightOfRow(int(m_rows.size()) - 1);
    return QRectF(0, m_rowOrigins.last() + lastHeight, width, lastHeight);
}

int KPRowResizableOutlineView::rowAtPoint(const QPointF &point) const
{
    ensureGrid();
    const float s = intercellSpacingHeight();
    // Origins grow with the row: the first bottom below y by bisection.
    const auto it = std::upper_bound(m_rowOrigins.cbegin(), m_rowOrigins.cend(), float(point.y()));
    // upper_bound finds the first origin above y, so the row before it is the candidate: origins
    // 0, 20 and 40 with y 25 give row 1. A y above the first row is clamped to row 0.
    int row = int(it - m_rowOrigins.cbegin()) - 1;
    if (row < 0)
        row = 0;
    // The candidate moves down while its bottom is at or above y: with those three 20-point rows,
    // y 60 steps past the last row and gives -1. A bottom exactly at y belongs to the next row.
    while (row < m_rows.size() && m_rowOrigins.at(row) + heightOfRow(row) + s <= point.y())
        ++row;
    return row < m_rows.size() ? row : -1;
}

std::pair<int, int> KPRowResizableOutlineView::rowsInRect(const QRectF &rect) const
{
    ensureGrid();
    if (m_rows.isEmpty() || rect.isEmpty())
        return {0, 0};
    // A rectangle starting below the last row meets no rows, and one ending below it runs to the
    // last row. Over 20-point rows, y 10 to 45 gives first row 0 and count 3.
    int first = rowAtPoint(QPointF(0, rect.top()));
    if (first < 0)
        return {0, 0};
    int last = rowAtPoint(QPointF(0, rect.bottom()));
    if (last < 0)
        last = int(m_rows.size()) - 1;
    Q_ASSERT_X(last >= first, "rowsInRect", "Error with indexes");
    return {first, last - first + 1};
}

float KPRowResizableOutlineView::totalHeight() const
{
    ensureGrid();
    if (m_rows.isEmpty())
        return 0.0f;
    // This is the bottom of the last row: three default rows give 60.
    return m_rowOrigins.last() + heightOfRow(int(m_rows.size()) - 1) + intercellSpacingHeight();
}

QModelIndex KPRowResizableOutlineView::indexOfRow(int row) const
{
    ensureGrid();
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row);
}

int KPRowResizableOutlineView::rowForIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    ensureGrid();
    // Every column of a row maps to the same row through its column-0 item; an item not shown
    // gives -1.
    return m_rowOfItem.value(index.siblingAtColumn(0).internalPointer(), -1);
}

KPRessourceRecordPtr KPRowResizableOutlineView::recordAtRow(int row) const
{
    return m_model->recordForIndex(indexOfRow(row));
}

KPTaskPtr KPRowResizableOutlineView::taskAtRow(int row) const
{
    return m_model->taskForIndex(indexOfRow(row));
}

int KPRowResizableOutlineView::rowForRecord(const KPRessourceRecord *record) const
{
    ensureGrid();
    // The item table holds records, tasks or name ids by pointer, so the mode is checked before a
    // record is looked up; a record inside a collapsed group gives -1.
    if (m_model->mode() != KPRessourcesOutlineModel::Mode::Ressources)
        return -1;
    return m_rowOfItem.value(record, -1);
}

int KPRowResizableOutlineView::rowForTask(const KPTask *task) const
{
    ensureGrid();
    if (m_model->mode() != KPRessourcesOutlineModel::Mode::Tasks)
        return -1;
    return m_rowOfItem.value(task, -1);
}

bool KPRowResizableOutlineView::isGroupRow(int row) const
{
    return m_model->isGroup(indexOfRow(row));
}

bool KPRowResizableOutlineView::isRecordHidden(const KPRessourceRecord *record) const
{
    // True when the model indexes the record but no shown row holds it, as for records under a
    // collapsed group; a record the model does not know is not hidden.
    return m_model->indexForRecord(record).isValid() && rowForRecord(record) < 0;
}

int KPRowResizableOutlineView::selectedRow() const
{
    // selectedRows lists the column-0 indexes of fully selected rows; with single selection there
    // is at most one.
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rowForIndex(rows.first());
}

void KPRowResizableOutlineView::selectRow(int row)
{
    // A row out of range clears the selection instead; ClearAndSelect with Rows makes the row both
    // current and the only selected row.
    const QModelIndex index = indexOfRow(row);
    if (!index.isValid()) {
        deselectAll();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
}

void KPRowResizableOutlineView::deselectAll()
{
    selectionModel()->clearSelection();
}

KPGanttRowList KPRowResizableOutlineView::ganttRows() const
{
    ensureGrid();
    KPGanttRowList rows;
    rows.reserve(m_rows.size());
    // There is one entry per shown row, in grid order. The record is set only in resource mode and
    // the task only in task mode, so in name mode both are empty and no row is expandable.
    for (const QPersistentModelIndex &index : m_rows) {
        KPGanttRow row;
        row.ressource = m_model->recordForIndex(index);
        row.task = m_model->taskForIndex(index);
        row.expandable = row.ressource && row.ressource->isGroup();
        rows.append(row);
    }
    return rows;
}

void KPRowResizableOutlineView::expandTopLevelAndChildren()
{
    // Two levels are opened, each top-level row and its direct children, while deeper groups keep
    // their state; the bulk count turns the many expanded signals into one grid rebuild.
    ++m_bulk;
    const int count = m_model->rowCount();
    for (int r = 0; r < count; ++r) {
        const QModelIndex top = m_model->index(r, 0);
        expand(top);
        const int childs = m_model->rowCount(top);
        for (int c = 0; c < childs; ++c)
            expand(m_model->index(c, 0, top));
    }
    --m_bulk;
    markStale();
}

// ---- painting and keys

void KPRowResizableOutlineView::showRenameAlert(const QString &message)
{
    // Window-modal and not waited for: the edit has ended already.
    auto *alert =
        new QMessageBox(QMessageBox::Warning, tr("Alert"), message, QMessageBox::Ok, window());
    alert->setObjectName(QStringLiteral("renameAlert"));
    // The box deletes itself when closed, so nothing needs to keep a pointer to it.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void KPRowResizableOutlineView::paintEvent(QPaintEvent *event)
{
    {
        // The painter lives in its own scope so that it ends before the tree paints on the same
        // viewport.
        QPainter painter(viewport());
        const QRect area = viewport()->rect();
        // With no project the viewport is filled grey, and the return also skips
        // QTreeView::paintEvent, so no rows are drawn at all.
        if (!m_project) {
            painter.fillRect(area, QColor(128, 128, 128));
            return;
        }
        painter.fillRect(area, Qt::white);
        // The area is white under everything, and the band takes the explicit colour, else the
        // project's colour, else white.
        QColor colour = Qt::white;
        if (m_backgroundColor)
            colour = *m_backgroundColor;
        else if (m_project->projectColor())
            colour = toQColor(*m_project->projectColor());
        painter.setRenderHint(QPainter::Antialiasing);
        // The grid as last computed: painting never lays the rows out.
        const float total = m_rowOrigins.isEmpty()
                                ? 0.0f
                                : m_rowOrigins.last() +
                                      std::max(m_rowHeights.last(), kDefaultHeightOfRow) +
                                      intercellSpacingHeight();
        // The band moves with both scroll offsets and starts 2 points in. It is as tall as the
        // rows and as wide as the longer of the viewport and the header, so it still reaches the
        // right edge when scrolled.
        const QRectF band(2 - horizontalOffset(), -verticalOffset(),
                          std::max<qreal>(area.width(), header()->length()) + horizontalOffset(),
                          total);
        painter.fillPath(leftRoundRect(band, 10), colour);
    }
    QTreeView::paintEvent(event);
}

void KPRowResizableOutlineView::keyPressEvent(QKeyEvent *event)
{
    // Delete and Backspace are kept from the tree and only reported; the pane itself deletes
    // nothing.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        Q_EMIT deleteRequested();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

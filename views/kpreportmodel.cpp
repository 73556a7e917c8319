/*
 * Presents a KPReportLine tree as a Qt item model with a single top row, the project line. An
 * index stores the line that holds it, not the line itself, so lineAt looks the row up among that
 * holder's children. parent recovers a task line's row by pointer arithmetic into the project's
 * children. setReport and setColumns reset the whole model, which invalidates every index. The
 * column list gives both the column count and the key each cell's value is read by.
 */
#include "views/kpreportmodel.h"

#include <QApplication>
#include <QFont>

// An index's internal pointer is the line holding it (null for the
// project line), so its row is its place among that line's children.

KPReportModel::KPReportModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

KPReportModel::~KPReportModel() = default;

void KPReportModel::setReport(std::unique_ptr<KPReportLine> report)
{
    // The reset brackets the swap, so views drop indexes that point into the old tree before it is
    // freed.
    beginResetModel();
    m_report = std::move(report);
    endResetModel();
}

void KPReportModel::setColumns(const QStringList &keys)
{
    // Unchanged keys cause no reset, so views keep their expansion and scroll position.
    if (keys == m_columns)
        return;
    beginResetModel();
    m_columns = keys;
    endResetModel();
}

const KPReportLine *KPReportModel::lineAt(const QModelIndex &index) const
{
    if (!index.isValid() || !m_report)
        return nullptr;
    const auto *holder = static_cast<const KPReportLine *>(index.internalPointer());
    if (!holder)
        return m_report.get();
    // The row is not checked again here: index() checked it against the children's size when it
    // created the index.
    return &holder->children[size_t(index.row())];
}

QModelIndex KPReportModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_report || row < 0 || column < 0 || column >= m_columns.size())
        return {};
    // Only row 0 exists at the top, and its internal pointer is null.
    if (!parent.isValid())
        return row == 0 ? createIndex(row, column, nullptr) : QModelIndex();
    const KPReportLine *holder = lineAt(parent);
    if (!holder || size_t(row) >= holder->children.size())
        return {};
    // The child's internal pointer is its parent line.
    return createIndex(row, column, const_cast<KPReportLine *>(holder));
}

QModelIndex KPReportModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !m_report)
        return {};
    const auto *holder = static_cast<const KPReportLine *>(child.internalPointer());
    if (!holder)
        return {};
    // A child held by the project is a task line, so its parent is the project index at (0, 0).
    if (holder == m_report.get())
        return createIndex(0, 0, nullptr);
    // A task line: its row among the project's children.
    const int row = int(holder - m_report->children.data());
    return createIndex(row, 0, m_report.get());
}

int KPReportModel::rowCount(const QModelIndex &parent) const
{
    if (!m_report)
        return 0;
    if (!parent.isValid())
        return 1;
    // Only column 0 has children, as tree views expect.
    if (parent.column() > 0)
        return 0;
    const KPReportLine *line = lineAt(parent);
    return line ? int(line->children.size()) : 0;
}

int KPReportModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

bool KPReportModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_report != nullptr;
    if (parent.column() > 0)
        return false;
    // A task line opens even without resources.
    const KPReportLine *line = lineAt(parent);
    // Project and task lines report children even when they have none; lines of any other type
    // never do.
    return line &&
           (line->type == KPReportLine::Type::Project || line->type == KPReportLine::Type::Task);
}

QVariant KPReportModel::data(const QModelIndex &index, int role) const
{
    const KPReportLine *line = lineAt(index);
    if (!line || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Blank lines show nothing in any column.
        if (line->type == KPReportLine::Type::Blank)
            return {};
        return line->value(m_columns.at(index.column()));
    case Qt::FontRole: {
        QFont font = QApplication::font();
        // Every cell uses the application font at a fixed 11 points.
        font.setPointSize(11);
        return font;
    }
    default:
        return {};
    }
}

QVariant KPReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_columns.size())
        return {};
    return KPReport::headerForKey(m_columns.at(section));
}

Qt::ItemFlags KPReportModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

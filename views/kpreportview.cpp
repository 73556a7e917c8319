/*
 * Sets up a read-only tree view over its own KPReportModel and keeps the widths the user gives
 * columns, by report key, across model resets. Widths are saved just before a reset and reapplied
 * after it. A key seen for the first time gets 240 if it is Name, and the default width otherwise.
 */
#include "views/kpreportview.h"

#include "views/kpreportmodel.h"

#include <QHeaderView>

KPReportView::KPReportView(QWidget *parent)
    : QTreeView(parent)
    , m_model(new KPReportModel(this))
{
    setObjectName(QStringLiteral("reportView"));
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setWordWrap(false);
    setAlternatingRowColors(true);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setDefaultSectionSize(110);
    // A rebuild resets the model, and with it the header: the widths the
    // user gave stay with their columns.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QStringList &columns = m_model->columns();
        // This runs before setColumns assigns the new keys, so the old keys still name the current
        // sections.
        for (int i = 0; i < columns.size() && i < header()->count(); ++i)
            m_widths.insert(columns.at(i), header()->sectionSize(i));
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        const QStringList &columns = m_model->columns();
        for (int i = 0; i < columns.size(); ++i) {
            const int name = columns.at(i) == u"Name" ? 240 : header()->defaultSectionSize();
            header()->resizeSection(i, m_widths.value(columns.at(i), name));
        }
    });
}

void KPReportView::expandProjectLine()
{
    // Row 0 at the top is the project line. The index is invalid when no report is set.
    const QModelIndex project = m_model->index(0, 0);
    if (project.isValid())
        expand(project);
}

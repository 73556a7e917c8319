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
    header()->setDefaultSectionSize(130);
}

void KPReportView::expandProjectLine()
{
    const QModelIndex project = m_model->index(0, 0);
    if (project.isValid())
        expand(project);
}

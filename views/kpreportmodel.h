#pragma once

#include "scheduling/kpreport.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <memory>

// The project report as an outline: the project line, its task lines and
// their resource lines. The columns are report keys in the order shown.
class KPReportModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit KPReportModel(QObject *parent = nullptr);
    ~KPReportModel() override;

    // None: the outline is empty.
    void setReport(std::unique_ptr<KPReportLine> report);
    const KPReportLine *report() const { return m_report.get(); }
    void setColumns(const QStringList &keys);
    const QStringList &columns() const { return m_columns; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const KPReportLine *lineAt(const QModelIndex &index) const;

private:
    std::unique_ptr<KPReportLine> m_report;
    QStringList m_columns;
};

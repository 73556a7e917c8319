#pragma once

#include <QHash>
#include <QTreeView>

class KPReportModel;

// The report outline: not editable, columns resized by the user only (and
// kept across rebuilds), the project line open and the task lines closed
// after each reload.
class KPReportView : public QTreeView
{
    Q_OBJECT

public:
    explicit KPReportView(QWidget *parent = nullptr);

    KPReportModel *reportModel() const { return m_model; }
    // After a new report: opens the project line.
    void expandProjectLine();

private:
    KPReportModel *m_model = nullptr;
    // Column widths by report key.
    QHash<QString, int> m_widths;
};

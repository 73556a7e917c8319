#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

// The attached files of a project or a task: the list, and the add and
// remove buttons; the file commands answer its requests.
class KPAttachedFilesList : public QWidget
{
    Q_OBJECT

public:
    explicit KPAttachedFilesList(QWidget *parent = nullptr);

    void setPaths(const QStringList &paths);
    QListWidget *list() const { return m_list; }

Q_SIGNALS:
    void addRequested();
    // The selected row is to go, or to open (double-click).
    void removeRequested(int row);
    void openRequested(int row);

private:
    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
};

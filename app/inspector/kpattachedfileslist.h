#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

// The attached files of a project or a task: the list, and the add and
// remove buttons, shown but not wired yet (the file commands will).
class KPAttachedFilesList : public QWidget
{
    Q_OBJECT

public:
    explicit KPAttachedFilesList(QWidget *parent = nullptr);

    void setPaths(const QStringList &paths);
    QListWidget *list() const { return m_list; }

private:
    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
};

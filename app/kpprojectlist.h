#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class KPBrushHeaderView;
class KPProject;
class QListWidget;
class QSplitter;

// The project-list pane: the open projects (the global project first when
// there is one) over the projects shared by other computers, split by a
// divider that moves between 70 and 300 points.
class KPProjectList : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 185;
    static constexpr int kMinListHeight = 70;
    static constexpr int kMaxListHeight = 300;

    explicit KPProjectList(QWidget *parent = nullptr);

    // Rebuilds the rows from the list, keeping the selected row when it
    // still exists.
    void reloadData(const QList<KPProject *> &projects);
    int selectedRow() const;
    // Selects without telling (the controller shows the project itself).
    void selectRow(int row);
    int rowCount() const;

    QListWidget *recentProjects() const { return m_recentProjects; }
    QListWidget *remoteProjects() const { return m_remoteProjects; }
    QSplitter *splitter() const { return m_splitter; }
    // The navigation calendar, at the foot of the pane (the pane owns it).
    void setNavigationCalendar(QWidget *calendar);

Q_SIGNALS:
    // The user chose a row.
    void projectSelected(int row);

private:
    void updateRow(int row);

    QSplitter *m_splitter = nullptr;
    KPBrushHeaderView *m_projectsHeader = nullptr;
    KPBrushHeaderView *m_sharedHeader = nullptr;
    QListWidget *m_recentProjects = nullptr;
    QListWidget *m_remoteProjects = nullptr;
    QList<QPointer<KPProject>> m_projects;
    bool m_reloading = false;
};

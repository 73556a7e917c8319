#pragma once

#include "ganttlayout/kpressourcesload.h"

#include <QList>
#include <QObject>
#include <QPointer>

class KPCalendar;
class KPMainWindow;
class KPOpenProjects;
class QMenu;

// The resource load across the open projects: gathers it when the window
// shows the load view, hands it to the chart and the rows pane, and leads
// from a bar's context menu to its projects and tasks.
class KPRessourcesLoadController : public QObject
{
    Q_OBJECT

public:
    KPRessourcesLoadController(KPOpenProjects *projects, KPCalendar *calendar,
                               QObject *parent = nullptr);

    void setWindow(KPMainWindow *window);

    // Rebuilds the load from the open projects (not the global one).
    void gatherRessoucesInfos();
    const QList<KPRessourceLoadEntry> &ressourcesUsedInfos() const
    {
        return m_load.ressourcesUsedInfos;
    }
    const QStringList &allProjetsRessources() const { return m_load.allProjetsRessources; }

    // "Project: NAME" per group, then "  Task: NAME" per task; item tags 0,
    // 1, 2... index the targets. The caller owns the menu.
    QMenu *menuForResourcesInfos(const KPRessourcesBusyInfos &period, QWidget *parent = nullptr);
    struct Target
    {
        KPProject *project = nullptr;
        KPTaskPtr task; // none for a project item
    };
    const QList<Target> &menuTargets() const { return m_targets; }
    void showProject(int tag);
    void showTask(int tag);

Q_SIGNALS:
    // The project list's row to switch to.
    void projectRequested(int index);

private:
    void popUpMenu(const QPoint &globalPos);

    KPOpenProjects *m_projects = nullptr;
    KPCalendar *m_calendar = nullptr;
    QPointer<KPMainWindow> m_window;
    KPRessourcesLoad m_load;
    QList<Target> m_targets;
};

#pragma once

#include "gantt/kpviewmodes.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class KPProject;

// The project header above the resource rows: the project's name (slanted
// while it has unsaved changes) and its counts; in the resource-load view,
// the number of open projects and of busy resources.
class KPProjectInfosView : public QWidget
{
    Q_OBJECT

public:
    struct Counts
    {
        int ressources = 0;
        int freeRessources = 0;
        int tasks = 0;
        int processes = 0;
        int dailyEvents = 0;
        int dependencies = 0;
        int milestones = 0;
    };

    explicit KPProjectInfosView(QWidget *parent = nullptr);

    // Keeps the project and redraws; follows its changes.
    void setProject(KPProject *project);
    KPProject *project() const { return m_openedProject; }
    // The main window's drawing mode: the resource load has its own header.
    void setViewModeSelected(DrawingMode mode);
    void setBackgroundColor(const QColor &color);
    // For the resource-load view.
    void setLoadInfos(int openProjects, int busyRessources);

    // The seven figures, read from the project without changing it.
    static Counts countsFor(const KPProject &project);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<KPProject> m_openedProject;
    DrawingMode m_viewModeSelected = DrawingMode::ByRessource;
    QColor m_background = QColor::fromRgbF(1.0f, 1.0f, 0.505f);
    int m_openProjects = 0;
    int m_busyRessources = 0;
};

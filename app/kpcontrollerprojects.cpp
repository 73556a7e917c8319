// The controller's side of the open projects: taking a project made
// elsewhere, showing the last one, the global project. Reading, closing
// and saving files is KPFileCommands'.

#include "app/kpcontroller.h"

#include "app/kpmainwindow.h"
#include "app/kpprojectlist.h"
#include "model/kpproject.h"
#include "scheduling/kpcalendar.h"

void KPController::takeProject(KPProject *project)
{
    project->setFormatter(std::make_shared<KPCurrencyFormatter>(m_currentFormatter));
    m_openProjects->add(project);
}

void KPController::showLastProject()
{
    const int last = int(m_openProjects->count()) - 1;
    if (m_mainWindow)
        m_mainWindow->projectList()->selectRow(last);
    switchProject(last);
    noProjectOpenDo();
}

KPProject *KPController::addProject(KPProject *project)
{
    if (!project)
        return nullptr;
    takeProject(project);
    reloadProjectList();
    showLastProject();
    m_openProjects->reloadFusion(project);
    mergeStylesForProject(project->styles());
    return project;
}

// ---- the global project

void KPController::buildGlobalProject()
{
    if (fusion())
        return;
    m_openProjects->buildGlobalProject(
        KPProjectServices::defaults(),
        m_rulerView ? m_rulerView->rulerViewBeginDate() : CalendarDate(),
        m_rulerView ? m_rulerView->rulerViewEndDate() : CalendarDate());
    reloadProjectList();
    if (m_mainWindow)
        m_mainWindow->projectList()->selectRow(0);
    switchProject(0);
}

/*
 * Keeps the open projects in a list, owns them as QObject children, and maintains the optional
 * global project that merges the resource roots, tasks and dependencies of the other projects.
 * Every project added or swapped in is connected so that its projectModified signal rebuilds its
 * share of the global project through reloadFusion. That method first removes the project's
 * earlier contributions by identity and then appends its current ones. Once built, the global
 * project is first in the list and locked, and remove and replace refuse it.
 */
#include "app/kpopenprojects.h"

#include <QSet>

KPOpenProjects::KPOpenProjects(QObject *parent)
    : QObject(parent)
{
}

// The list is copied and cleared, and m_fusion is nulled, before anything is deleted. Change
// handlers reached during destruction therefore find no listed project and no global project to
// update. The global project is in the copied list, so it is deleted too.
KPOpenProjects::~KPOpenProjects()
{
    const QList<KPProject *> projects = m_projectsList;
    m_projectsList.clear();
    m_fusion = nullptr;
    qDeleteAll(projects);
}

int KPOpenProjects::indexOf(const KPProject *project) const
{
    return int(m_projectsList.indexOf(const_cast<KPProject *>(project)));
}

void KPOpenProjects::add(KPProject *project)
{
    // A null project is ignored. The signals fire after the project is parented and appended, so
    // their handlers already find it in the list.
    if (!project)
        return;
    followChanges(project);
    m_projectsList.append(project);
    Q_EMIT projectAdded(project);
    Q_EMIT projectsListChanged();
}

void KPOpenProjects::followChanges(KPProject *project)
{
    // Parenting makes this list the owner. The handler updates the global project only while one
    // exists and the project is still in the list.
    project->setParent(this);
    // The global project follows every change.
    connect(project, &KPProject::projectModified, this, [this, project] {
        if (m_fusion && m_projectsList.contains(project)) {
            reloadFusion(project);
            Q_EMIT fusionChanged();
        }
    });
}

bool KPOpenProjects::replace(KPProject *project, KPProject *replacement)
{
    // Returns false and changes nothing for a project not in the list, for the global project, or
    // for a null replacement. The order matters: the old project's contributions leave the global
    // project before its connections are cut, and the replacement is merged only after it takes
    // the same index. The old project is unparented, so it is no longer deleted with this list.
    const qsizetype index = m_projectsList.indexOf(project);
    if (index < 0 || project == m_fusion || !replacement)
        return false;
    removeFromFusion(project);
    disconnect(project, nullptr, this, nullptr);
    project->setParent(nullptr);
    followChanges(replacement);
    m_projectsList[index] = replacement;
    reloadFusion(replacement);
    Q_EMIT projectAdded(replacement);
    Q_EMIT projectsListChanged();
    Q_EMIT fusionChanged();
    return true;
}

void KPOpenProjects::remove(KPProject *project)
{
    // A null project, the global project and a project not in the list are all ignored.
    // deleteLater defers deletion to the event loop, so code still holding the pointer can finish
    // the current event.
    if (!project || project == m_fusion || !m_projectsList.contains(project))
        return;
    removeFromFusion(project);
    m_projectsList.removeAll(project);
    disconnect(project, nullptr, this, nullptr);
    project->deleteLater();
    Q_EMIT projectsListChanged();
}

void KPOpenProjects::buildGlobalProject(const KPProjectServices &services,
                                        const CalendarDate &begin, const CalendarDate &end)
{
    // Runs once; later calls do nothing. The snapshot writer is dropped only from a copy of the
    // services. The project is marked saved after its setup so that it does not start out
    // modified. It is then placed first and filled from each ordinary project in list order.
    if (m_fusion)
        return;
    // It holds other projects' objects and is never saved: no snapshots.
    KPProjectServices own = services;
    own.snapshotWriter.reset();
    m_fusion = new KPProject(tr("All"), own, this);
    m_fusion->setColor(KPColor{1.0, 0.5, 0.0, 1.0});
    if (begin.isValid())
        m_fusion->setBeginDate(begin);
    if (end.isValid())
        m_fusion->setEndDate(end);
    m_fusion->setLocked(true);
    m_fusion->projectHasBeenSaved();
    m_projectsList.prepend(m_fusion);
    for (KPProject *project : std::as_const(m_projectsList)) {
        if (project != m_fusion)
            reloadFusion(project);
    }
    Q_EMIT projectsListChanged();
}

void KPOpenProjects::removeFromFusion(KPProject *project)
{
    if (!m_fusion || !project || project == m_fusion)
        return;
    // The project's resource root is removed from the global root's children by identity. Example:
    // for a project of 3 tasks within a global project of 10, the set holds 3 pointers, one pass
    // keeps 7 tasks, and no task is compared against every other.
    KPRessourceList &childs = m_fusion->ressources().rootChilds();
    childs.removeAll(project->ressources().root());
    // By identity, in one pass over each list: the global project may hold
    // many thousand tasks.
    QSet<const KPTask *> tasks;
    for (const KPTaskPtr &task : project->projectTasks())
        tasks.insert(task.get());
    KPTaskList keptTasks;
    for (const KPTaskPtr &task : m_fusion->projectTasks()) {
        if (!tasks.contains(task.get()))
            keptTasks.append(task);
    }
    m_fusion->setProjectTasks(keptTasks);
    QSet<const KPDependency *> links;
    for (const KPDependencyPtr &link : project->projectDependencies())
        links.insert(link.get());
    KPDependencyList keptLinks;
    for (const KPDependencyPtr &link : m_fusion->projectDependencies()) {
        if (!links.contains(link.get()))
            keptLinks.append(link);
    }
    m_fusion->setProjectDependencies(keptLinks);
}

void KPOpenProjects::reloadFusion(KPProject *project)
{
    if (!m_fusion || !project || project == m_fusion)
        return;
    // Removing first means a project reloaded twice does not appear twice. The dates only widen:
    // the global begin can move earlier and the end later, and neither moves back here, even when
    // a project shrinks or is removed.
    removeFromFusion(project);
    if (const KPRessourceRecordPtr root = project->ressources().root())
        m_fusion->ressources().rootChilds().append(root);
    m_fusion->setProjectTasks(m_fusion->projectTasks() + project->projectTasks());
    m_fusion->setProjectDependencies(m_fusion->projectDependencies() +
                                     project->projectDependencies());
    const CalendarDate begin = project->projectBeginDate();
    const CalendarDate end = project->projectEndDate();
    if (begin.isValid() &&
        (!m_fusion->projectBeginDate().isValid() || begin < m_fusion->projectBeginDate()))
        m_fusion->setBeginDate(begin);
    if (end.isValid() &&
        (!m_fusion->projectEndDate().isValid() || end > m_fusion->projectEndDate()))
        m_fusion->setEndDate(end);
    // Its dates are the only thing it changes of its own.
    m_fusion->projectHasBeenSaved();
}

#pragma once

#include "model/kpproject.h"

#include <QList>
#include <QObject>

// The list of open projects, in list order, and the optional global
// project "All" that merges them (always first when it exists). It owns
// the projects and keeps the global project in step with their changes.
class KPOpenProjects : public QObject
{
    Q_OBJECT

public:
    explicit KPOpenProjects(QObject *parent = nullptr);
    // Deletes every project still open.
    ~KPOpenProjects() override;

    const QList<KPProject *> &projectsList() const { return m_projectsList; }
    KPProject *fusion() const { return m_fusion; }
    bool isEmpty() const { return m_projectsList.isEmpty(); }
    int count() const { return int(m_projectsList.size()); }
    KPProject *at(int index) const { return m_projectsList.at(index); }
    int indexOf(const KPProject *project) const;
    // The ordinary projects (without the global one).
    int ordinaryCount() const { return count() - (m_fusion ? 1 : 0); }

    // Takes the project (it becomes a child of this list) at the end of the
    // list and into the global project.
    void add(KPProject *project);
    // Puts `replacement` where `project` stands (undo and redo): out of the
    // global project, the same index, into it again. `project` leaves the
    // list alive; the caller deletes it once no view shows it. False when
    // `project` is not an ordinary project of the list.
    bool replace(KPProject *project, KPProject *replacement);
    // Takes it out of the list and the global project, and deletes it later.
    void remove(KPProject *project);

    // Builds the global project "All" (once), first in the list, over the
    // projects already open; dates from the range given until a project
    // widens them.
    void buildGlobalProject(const KPProjectServices &services, const CalendarDate &begin,
                            const CalendarDate &end);
    // Brings the global project up to date with one project.
    void reloadFusion(KPProject *project);

Q_SIGNALS:
    void projectsListChanged();
    // A project joined the list (read, imported or made).
    void projectAdded(KPProject *project);
    // The global project followed a change of one of the projects.
    void fusionChanged();

private:
    void followChanges(KPProject *project);
    void removeFromFusion(KPProject *project);

    QList<KPProject *> m_projectsList;
    KPProject *m_fusion = nullptr;
};

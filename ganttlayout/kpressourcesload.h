#pragma once

#include "ganttlayout/kpressourcesbusyinfos.h"

#include <QList>
#include <QStringList>

class KPCalendar;
class KPProject;

// The periods of one resource name across the projects.
struct KPRessourceLoadEntry
{
    QString name;
    QList<KPRessourcesBusyInfos> periods; // in begin order, not overlapping
};

// The load of every resource name over a list of projects: when each name
// works, on which tasks. Built from the plain tasks' dates only, so it is a
// snapshot: gather again after a change.
struct KPRessourcesLoad
{
    // Entries of the names that have a plain task, sorted by name.
    QList<KPRessourceLoadEntry> ressourcesUsedInfos;
    // Every resource name of the projects, each once, sorted.
    QStringList allProjetsRessources;

    // Gathers over `projects` in their order, leaving out `skip` (the global
    // project, which holds the other projects' own task objects).
    static KPRessourcesLoad gather(const QList<KPProject *> &projects, const KPCalendar &calendar,
                                   const KPProject *skip = nullptr);

    // Cuts one name's periods into non-overlapping periods, each carrying
    // every task that covers it; in begin order.
    static QList<KPRessourcesBusyInfos> merge(const QList<KPRessourcesBusyInfos> &periods);

    // Lower case first, then the names themselves, so equal lower-case
    // forms keep one order.
    static bool nameLess(const QString &a, const QString &b);

    // The row of a name in allProjetsRessources, -1 when it has none.
    int rowOfName(const QString &name) const;
};

// The range of a list of projects; nullopt without a project.
std::optional<CalendarDate> beginDateOfFirstProject(const QList<KPProject *> &projects);
std::optional<CalendarDate> endDateOfLastProject(const QList<KPProject *> &projects);

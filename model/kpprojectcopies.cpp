#include "model/kpprojectcopies.h"

#include "model/kpproject.h"

#include <QUuid>

void KPProjectCopies::useOwnUndoRing(KPProject &project)
{
    project.setProperty(kOwnUndoRingProperty, true);
    // Setting the name again brings the ring's key up to date.
    const QString name = project.tmpSaveName();
    project.setTmpSaveName(name.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                          : name);
}

bool KPProjectCopies::hasOwnUndoRing(const KPProject &project)
{
    return project.property(kOwnUndoRingProperty).toBool();
}

#pragma once

#include "model/kpressourcestree.h"

class KPProject;

namespace KPRessourcesMerge {

// The name of the library group that takes a project's new resources.
QString groupName(const QString &projectName);

// Copies into the library the project's resources it lacks by "Name": the
// same records, appended to the library root's group named after the project
// (made when missing). Resources named "Nobody" and the project's nobody
// record stay out. Returns how many went in.
int mergeRessourcesFromProject(KPRessourcesTree &library, KPProject &project);

} // namespace KPRessourcesMerge

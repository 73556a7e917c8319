#pragma once

#include "model/kpressourcerecord.h"
#include "model/kptask.h"
#include "platform/calendardate.h"

#include <QString>

class KPProject;

// What the export writers read from a project, in the forms they share.
namespace KPExportModel {

// The index written for a task or resource that is not in its list.
inline constexpr qint64 kNotFound = 2147483647;

// The project's flat resource list (every resource of its tree, depth-first,
// groups left out), the list that resource numbers in exported files refer to.
KPRessourceList flatRessources(const KPProject &project);

// Position by identity, or -1.
qsizetype indexOfRecord(const KPRessourceList &list, const KPRessourceRecordPtr &record);
qsizetype indexOfTask(const KPTaskList &tasks, const KPTask *task);

// The first resource (never a group) of that name in the project's tree.
KPRessourceRecordPtr ressourceNamed(const KPProject &project, const QString &name);

// "YYYY-MM-DD" of the date's own calendar day, with a four-digit year.
QString isoDay(const CalendarDate &date);
// "YYYY-MM-DD HH:MM:SS +HHMM": the date's default text form, in its own zone.
QString dateText(const CalendarDate &date);

} // namespace KPExportModel

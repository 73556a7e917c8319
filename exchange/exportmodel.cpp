/*
 * Helpers the export writers share: the flat resource list, lookups by identity that return -1
 * when absent, a name lookup over that flat list, and two date texts built from the date's own
 * calendar fields.
 */
#include "exchange/exportmodel.h"

#include "model/kpproject.h"

#include <QDateTime>

#include <cstdlib>

namespace KPExportModel {

KPRessourceList flatRessources(const KPProject &project)
{
    // sons() rebuilds the list in place; a copy of the tree shares the records.
    KPRessourcesTree tree = project.ressources();
    return tree.sons();
}

// Compares pointers, not names or contents, so two equal records at different addresses stay
// distinct. A null record returns -1 before the scan.
qsizetype indexOfRecord(const KPRessourceList &list, const KPRessourceRecordPtr &record)
{
    if (!record)
        return -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i) == record)
            return i;
    }
    return -1;
}

qsizetype indexOfTask(const KPTaskList &tasks, const KPTask *task)
{
    if (!task)
        return -1;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (tasks.at(i).get() == task)
            return i;
    }
    return -1;
}

KPRessourceRecordPtr ressourceNamed(const KPProject &project, const QString &name)
{
    for (const KPRessourceRecordPtr &record : flatRessources(project)) {
        if (record->name() == name)
            return record;
    }
    return {};
}

QString isoDay(const CalendarDate &date)
{
    if (!date.isValid())
        return {};
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString dateText(const CalendarDate &date)
{
    if (!date.isValid())
        return {};
    // The offset is taken at the instant the date stands for, so a zone with daylight saving gives
    // the offset in force then. For example, an offset of -16200 seconds gives 270 minutes and is
    // written as -0430.
    const int offset = date.timeZone().offsetFromUtc(
        QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC));
    const int minutes = std::abs(offset) / 60;
    return isoDay(date) + QString::asprintf(" %02d:%02d:%02d %c%02d%02d", date.hour(),
                                            date.minute(), date.second(), offset < 0 ? '-' : '+',
                                            minutes / 60, minutes % 60);
}

} // namespace KPExportModel

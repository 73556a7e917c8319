/*
 * Orders group members with groups first, then resources, each by case-insensitive name.
 * indexToInsert finds one record's slot among the existing members without sorting them; for a
 * resource, the search starts past the last group wherever it stands.
 */
#include "model/kpressourcesorder.h"

#include <algorithm>

namespace KPRessourcesOrder {

namespace {

bool nameBefore(const KPRessourceRecordPtr &a, const KPRessourceRecordPtr &b)
{
    return QString::compare(a->name(), b->name(), Qt::CaseInsensitive) < 0;
}

} // namespace

bool sortsBefore(const KPRessourceRecordPtr &a, const KPRessourceRecordPtr &b)
{
    // A null record ranks after any record, and two nulls compare equal.
    if (!a || !b)
        return a && !b;
    if (a->isGroup() != b->isGroup())
        return a->isGroup();
    return nameBefore(a, b);
}

qsizetype indexToInsert(const KPRessourceRecordPtr &record, const KPRessourceList &childs)
{
    if (!record)
        return childs.size();
    qsizetype i = 0;
    if (record->isGroup()) {
        // An equal name stops the scan, so a new record goes before its namesake: group "beta"
        // among groups "Alpha" and "Beta" gets index 1.
        while (i < childs.size() && childs.at(i) && childs.at(i)->isGroup() &&
               nameBefore(childs.at(i), record))
            ++i;
        return i;
    }
    // Past the last group, wherever it stands.
    for (qsizetype j = 0; j < childs.size(); ++j) {
        if (childs.at(j) && childs.at(j)->isGroup())
            i = j + 1;
    }
    while (i < childs.size() && childs.at(i) && !childs.at(i)->isGroup() &&
           nameBefore(childs.at(i), record))
        ++i;
    return i;
}

qsizetype getIndexToInsert(const KPRessourceRecordPtr &record,
                           const KPRessourceRecordPtr &receiving)
{
    const KPRessourceList *childs = receiving ? receiving->childs() : nullptr;
    return childs ? indexToInsert(record, *childs) : 0;
}

void sortRessourcesList(KPRessourceList &childs)
{
    std::stable_sort(childs.begin(), childs.end(), sortsBefore);
}

} // namespace KPRessourcesOrder

#pragma once

#include "model/kpressourcerecord.h"

// The order of a group's members wherever the user places records (new
// groups, drops in the resource rows): groups first, then resources, each
// in case-insensitive name order.
namespace KPRessourcesOrder {

// Whether `a` stands before `b`: a group before a resource, else by name
// without regard to case. Null records go last.
bool sortsBefore(const KPRessourceRecordPtr &a, const KPRessourceRecordPtr &b);

// Where `record` goes among `childs`: a group after the leading groups whose
// names sort before its own; a resource after every group and after the
// resources whose names sort before its own.
qsizetype indexToInsert(const KPRessourceRecordPtr &record, const KPRessourceList &childs);

// The same among the members of `receiving`; 0 when `receiving` is a
// resource (it has no members) or none.
qsizetype getIndexToInsert(const KPRessourceRecordPtr &record,
                           const KPRessourceRecordPtr &receiving);

// Sorts one member list by that order; records of equal rank keep theirs.
void sortRessourcesList(KPRessourceList &childs);

} // namespace KPRessourcesOrder

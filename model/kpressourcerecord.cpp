/*
 * Makes new records; a group differs only by an engaged, empty childs list, so isGroup() holds
 * from creation.
 */
#include "model/kpressourcerecord.h"

KPRessourceRecordPtr KPRessourceRecord::createResource(const QString &name)
{
    auto record = std::make_shared<KPRessourceRecord>();
    // A null name leaves "Name" unset; an empty but non-null one sets it.
    if (!name.isNull())
        record->setName(name);
    return record;
}

KPRessourceRecordPtr KPRessourceRecord::createGroup(const QString &name)
{
    auto record = createResource(name);
    record->m_childs.emplace();
    return record;
}

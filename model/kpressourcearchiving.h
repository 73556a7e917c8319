#pragma once

#include "model/kpressourcerecord.h"
#include "platform/archivevalue.h"

#include <QHash>
#include <QSet>
#include <QVariant>

class KPRessourcesTree;

// Resource records and trees to and from the archivers' object model, for
// both archive kinds. A record is a mutable dictionary (its "Childs" a mutable
// array); a record reached twice becomes one archived object, and reads back
// as one record. Use one encoder (decoder) for a whole file so that tasks and
// trees share their records.
class KPRessourceEncoder
{
public:
    ArchiveValue encode(const KPRessourceRecordPtr &record);
    ArchiveValue encodeList(const KPRessourceList &list);
    // A KPRessourcesTree object: the top-level list as its one sequential
    // value and as the keyed field "ressources tree struct".
    ArchiveValue encodeTree(const KPRessourcesTree &tree);

    // A record value (and the values nested in lists and maps).
    static ArchiveValue encodeVariant(const QVariant &value);

private:
    ArchiveValue encode(const KPRessourceRecordPtr &record, int depth);

    QHash<const KPRessourceRecord *, ArchiveObjectPtr> m_done;
};

class KPRessourceDecoder
{
public:
    // Null for anything that is not a dictionary.
    KPRessourceRecordPtr decode(const ArchiveValue &value);
    // The records of an array; entries that are not records are left out.
    KPRessourceList decodeList(const ArchiveValue &value);
    // A KPRessourcesTree object (keyed or sequential form); nullopt when the
    // value is not one.
    std::optional<KPRessourcesTree> decodeTree(const ArchiveValue &value);

    static QVariant decodeVariant(const ArchiveValue &value);

private:
    KPRessourceRecordPtr decode(const ArchiveValue &value, int depth);
    KPRessourceList decodeList(const ArchiveValue &value, int depth);

    QHash<const ArchiveObject *, KPRessourceRecordPtr> m_done;
    // Groups being read: a member pointing back at one of them is cut, so a
    // damaged file cannot make the tree loop.
    QSet<const ArchiveObject *> m_open;
};

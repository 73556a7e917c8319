#pragma once

#include "model/kpressourcesdrop.h"

#include <QMimeData>

#include <memory>
#include <optional>

// What a drag of resource records carries: the private type
// "MyCustomOutlineViewPboardType" (this process's token, its id, the source
// and the names) and the records' description as plain text. The records
// themselves travel only inside this process, held weakly: a drop reads
// them back from this object, and a payload made anywhere else, even with
// the same type, is not ours and gives nothing.
class KPRessourcesMimeData : public QMimeData
{
    Q_OBJECT

public:
    static const QString &mimeType();

    KPRessourcesMimeData(const KPRessourceList &records, KPRessourcesDrop::Source source);

    struct Payload
    {
        KPRessourceList records;
        KPRessourcesDrop::Source source = KPRessourcesDrop::Source::Project;
    };
    // The records of a drag started in this process and still alive; none
    // for any other data.
    static std::optional<Payload> read(const QMimeData *data);

    // A record as plain text: its name, its kind and its values.
    static QString description(const KPRessourceRecord &record);

private:
    QList<std::weak_ptr<KPRessourceRecord>> m_records;
    KPRessourcesDrop::Source m_source;
};

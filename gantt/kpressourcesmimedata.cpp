/*
 * Wraps dragged resource records in a QMimeData that holds the records as weak pointers plus a
 * byte payload marking the process that made it. read() accepts only data built by this class
 * within the same process, and returns the records that still exist. The text form describes each
 * record's fields for targets that only understand plain text.
 */
#include "gantt/kpressourcesmimedata.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QUuid>

namespace {

// Drawn once per process; a payload carrying another token was not made
// here.
const QByteArray &processToken()
{
    // A random token made once per process, so data from another instance of the program does not
    // match.
    static const QByteArray token = QUuid::createUuid().toRfc4122();
    return token;
}

QByteArray encode(const KPRessourceList &records, KPRessourcesDrop::Source source)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QStringList names;
    for (const KPRessourceRecordPtr &record : records)
        names << (record ? record->name() : QString());
    // Written in the order token, process id, source, names; isOurs() reads the first two back in
    // the same order.
    out << processToken() << qint64(QCoreApplication::applicationPid()) << qint32(source) << names;
    return bytes;
}

bool isOurs(const QByteArray &bytes)
{
    QDataStream in(bytes);
    QByteArray token;
    qint64 pid = 0;
    in >> token >> pid;
    // The stream status rejects short or foreign bytes; both the token and the process id must
    // match.
    return in.status() == QDataStream::Ok && token == processToken() &&
           pid == QCoreApplication::applicationPid();
}

} // namespace

const QString &KPRessourcesMimeData::mimeType()
{
    static const QString type = QStringLiteral("MyCustomOutlineViewPboardType");
    return type;
}

KPRessourcesMimeData::KPRessourcesMimeData(const KPRessourceList &records,
                                           KPRessourcesDrop::Source source)
    : m_source(source)
{
    QStringList text;
    for (const KPRessourceRecordPtr &record : records) {
        // Null records are left out of the kept list and the text, while encode() still writes an
        // empty name for each of them.
        if (!record)
            continue;
        m_records.append(record);
        text << description(*record);
    }
    setData(mimeType(), encode(records, source));
    setText(text.join(u'\n'));
}

std::optional<KPRessourcesMimeData::Payload> KPRessourcesMimeData::read(const QMimeData *data)
{
    const auto *ours = qobject_cast<const KPRessourcesMimeData *>(data);
    // qobject_cast fails for data that was not built as this class, even when it carries the same
    // type.
    if (!ours || !isOurs(ours->data(mimeType())))
        return std::nullopt;
    Payload payload;
    payload.source = ours->m_source;
    // Records deleted since the drag began are dropped; if none are left, nothing is returned.
    for (const std::weak_ptr<KPRessourceRecord> &weak : ours->m_records) {
        if (KPRessourceRecordPtr record = weak.lock())
            payload.records.append(record);
    }
    if (payload.records.isEmpty())
        return std::nullopt;
    return payload;
}

QString KPRessourcesMimeData::description(const KPRessourceRecord &record)
{
    QStringList fields;
    // Example: a record named "Team" with two children gives {Name = "Team"; Childs = 2; ...}
    // followed by its other values.
    fields << QStringLiteral("Name = \"%1\"").arg(record.name());
    if (const KPRessourceList *childs = record.childs())
        fields << QStringLiteral("Childs = %1").arg(childs->size());
    const QVariantMap &values = record.values();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The icon is an image: its bytes say nothing as text.
        if (it.key() == u"Name" || it.key() == u"Icon")
            continue;
        fields << QStringLiteral("%1 = %2").arg(it.key(), it.value().toString());
    }
    return u'{' + fields.join(QStringLiteral("; ")) + u'}';
}

/*
 * Reads a project file into KPProjectMetadata for the desktop-search importer. A keyed archive is
 * tried first, decoding only the keys from decodedKeys. Failing that, the data is read as an older
 * typed-stream archive, taking its first seventeen objects by position. Both paths hand their raw
 * values to metadataFrom, which types them and flattens the resource tree into names. attributes
 * then turns the metadata into the ordered name/value pairs the plug-in passes on.
 */
#include "importer/kpmetadatareader.h"

#include "model/kpressourcearchiving.h"
#include "model/kpressourcestree.h"
#include "model/kpressourcewalk.h"
#include "platform/keyedunarchiver.h"
#include "platform/typedstreamunarchiver.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace {

const QString kKeySaveName = QStringLiteral("save name");
const QString kKeyProjectName = QStringLiteral("project name");
const QString kKeyProjectComment = QStringLiteral("project comment");
const QString kKeyBegin = QStringLiteral("project begin date");
const QString kKeyEnd = QStringLiteral("project end date");
const QString kKeyPassword = QStringLiteral("project password");
const QString kKeyColor = QStringLiteral("project color");
const QString kKeyNobody = QStringLiteral("nobody exists");
const QString kKeyCurrency = QStringLiteral("currency symbol");
const QString kKeyCost = QStringLiteral("projectCost");
const QString kKeyTree = QStringLiteral("project ressources tree");

// Files over 1 GiB are refused without being read.
constexpr qint64 kMaxFileSize = qint64(1) << 30;

QString textOf(const ArchiveValue &value)
{
    // A value of any other type, including a missing field, becomes an empty string.
    return value.type() == ArchiveValue::Type::String ? value.toString() : QString();
}

void flattenResources(const KPRessourceList &list, QStringList &names)
{
    // Group records and records without a "Name" key are skipped; names are appended in the walk's
    // visiting order.
    KPRessourceWalk::walk(list, [&](const auto &visit) {
        if (!visit.record->isGroup() && visit.record->contains(QStringLiteral("Name")))
            names.append(visit.record->name());
        return KPRessourceWalk::Step::Continue;
    });
}

struct Fields
{
    ArchiveValue saveName, name, comment, begin, end, password, tree, cost, currency;
};

KPProjectMetadata metadataFrom(const Fields &f)
{
    KPProjectMetadata m;
    m.saveName = textOf(f.saveName);
    m.projectName = textOf(f.name);
    m.projectComment = textOf(f.comment);
    m.projectBeginDate = f.begin.toDate();
    m.projectEndDate = f.end.toDate();
    m.projectPassword = textOf(f.password);
    m.currencySymbol = textOf(f.currency);
    // A cost that is not numeric, or is NaN or infinite, becomes 0.
    const double cost = f.cost.isNumeric() ? f.cost.toDouble() : 0.0;
    m.projectCost = std::isfinite(cost) ? cost : 0.0;
    KPRessourceDecoder records;
    // A tree that fails to decode just leaves resourceNames empty; the other fields are still
    // returned.
    if (const std::optional<KPRessourcesTree> tree = records.decodeTree(f.tree))
        flattenResources(tree->ressourcesTree(), m.resourceNames);
    return m;
}

std::optional<KPProjectMetadata> readKeyed(const QByteArray &data)
{
    // Only the listed keys are decoded: a damaged task list must not cost
    // the index its metadata.
    const KPResult<ArchiveValue> root =
        KeyedUnarchiver::unarchiveRootFields(data, KPMetadataReader::decodedKeys());
    if (!root)
        return std::nullopt;
    const ArchiveObjectPtr o = root->object();
    // Anything but a custom object inheriting KPProject yields nullopt, which makes read fall back
    // to the unkeyed reader.
    if (!o || !o->isCustom() || !o->inherits(u"KPProject"))
        return std::nullopt;
    return metadataFrom({o->field(kKeySaveName), o->field(kKeyProjectName),
                         o->field(kKeyProjectComment), o->field(kKeyBegin), o->field(kKeyEnd),
                         o->field(kKeyPassword), o->field(kKeyTree), o->field(kKeyCost),
                         o->field(kKeyCurrency)});
}

std::optional<KPProjectMetadata> readUnkeyed(const QByteArray &data)
{
    const KPResult<ArchiveValue> root = TypedStreamUnarchiver::unarchive(data);
    if (!root)
        return std::nullopt;
    const ArchiveObjectPtr o = root->object();
    if (!o || !o->isCustom() || !o->inherits(u"KPProject"))
        return std::nullopt;
    // The seventeen objects the project wrote first; what follows (the
    // boxes and the one-byte flags) is not needed, nor required.
    ArchiveValueReader reader(*o);
    QList<ArchiveValue> objects;
    for (int i = 0; i < 17; ++i) {
        const std::optional<ArchiveValue> v = reader.readObject();
        // Fewer than seventeen readable objects makes the whole unkeyed read fail.
        if (!v)
            return std::nullopt;
        objects.append(*v);
    }
    // Positions 0 to 5 fill saveName through password, 8 the resource tree, 15 the cost and 16 the
    // currency, in the member order of Fields.
    return metadataFrom({objects[0], objects[1], objects[2], objects[3], objects[4], objects[5],
                         objects[8], objects[15], objects[16]});
}

} // namespace

QStringList KPMetadataReader::decodedKeys()
{
    // This list is what readKeyed passes to unarchiveRootFields, so any key not named here is
    // never decoded.
    return {kKeySaveName, kKeyProjectName, kKeyProjectComment, kKeyBegin, kKeyEnd, kKeyPassword,
            kKeyColor,    kKeyNobody,      kKeyCurrency,       kKeyCost,  kKeyTree};
}

std::optional<KPProjectMetadata> KPMetadataReader::read(const QByteArray &data)
{
    if (std::optional<KPProjectMetadata> keyed = readKeyed(data))
        return keyed;
    return readUnkeyed(data);
}

std::optional<KPProjectMetadata> KPMetadataReader::readFile(const QString &path)
{
    QFile file(path);
    // An unopenable file or one larger than kMaxFileSize gives nullopt before any bytes are read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return std::nullopt;
    return read(file.readAll());
}

QString KPMetadataReader::costText(const QString &currencySymbol, double cost)
{
    qint64 whole = 0;
    if (std::isfinite(cost)) {
        // Truncated toward zero, kept within 64 bits.
        const double t = std::trunc(cost);
        // The 9.2e18 bounds sit just inside the qint64 range, so the cast below stays defined.
        // Example: "EUR" with 1234.99 gives "EUR 1234", -12.7 gives "EUR -12", and NaN gives "EUR
        // 0".
        if (t >= 9.2e18)
            whole = std::numeric_limits<qint64>::max();
        else if (t <= -9.2e18)
            whole = std::numeric_limits<qint64>::min();
        else
            whole = qint64(t);
    }
    return currencySymbol + u' ' + QString::number(whole);
}

QList<std::pair<const char *, KPMetadataReader::Value>>
KPMetadataReader::attributes(const KPProjectMetadata &project)
{
    // A password hides everything else: the list then holds only the protection flag set to true.
    if (!project.projectPassword.isEmpty())
        return {{kProtected, Value(true)}};
    // The project name is always first, even when empty; the cost, comment, resource list and
    // false flag always follow.
    QList<std::pair<const char *, Value>> list{{kProjectName, project.projectName}};
    // A project without dates (never given any) has no date to hand over.
    if (project.projectBeginDate.isValid())
        list.append({kStartDate, project.projectBeginDate});
    if (project.projectEndDate.isValid())
        list.append({kEndDate, project.projectEndDate});
    list.append({kProjectCost, costText(project.currencySymbol, project.projectCost)});
    list.append({kProjectComments, project.projectComment});
    list.append({kProjectResources, project.resourceNames});
    list.append({kProtected, Value(false)});
    return list;
}

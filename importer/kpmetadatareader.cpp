#include "importer/kpmetadatareader.h"

#include "model/kpressourcearchiving.h"
#include "model/kpressourcestree.h"
#include "platform/keyedbinaryplist.h"
#include "platform/keyedplistcheck.h"
#include "platform/keyedunarchiver.h"
#include "platform/typedstreamunarchiver.h"

#include <QFile>

#include <plist/plist.h>

#include <cmath>
#include <limits>
#include <memory>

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

constexpr qint64 kMaxFileSize = qint64(1) << 30;

struct PlistDeleter
{
    void operator()(void *p) const { plist_free(p); }
};

std::optional<quint64> uidOf(plist_t node)
{
    if (!node)
        return std::nullopt;
    uint64_t v = 0;
    if (plist_get_node_type(node) == PLIST_UID) {
        plist_get_uid_val(node, &v);
        return v;
    }
    // XML lists write references as {CF$UID: n}.
    if (plist_get_node_type(node) == PLIST_DICT && plist_dict_get_size(node) == 1) {
        plist_t n = plist_dict_get_item(node, "CF$UID");
        if (n && plist_get_node_type(n) == PLIST_UINT) {
            plist_get_uint_val(n, &v);
            return v;
        }
    }
    return std::nullopt;
}

// The keyed archive with every other key of the root record taken out, so
// that the reader never decodes what they point at. Empty when the data is
// no keyed archive.
QByteArray onlyDecodedKeys(const QByteArray &data)
{
    // libplist recurses on nesting: the structure is checked first.
    if (data.size() > kMaxFileSize || !keyedPlistStructureOk(data, 32, nullptr))
        return {};
    plist_t raw = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &raw);
    const std::unique_ptr<void, PlistDeleter> plist(raw);
    if (!raw || plist_get_node_type(raw) != PLIST_DICT)
        return {};
    plist_t top = plist_dict_get_item(raw, "$top");
    plist_t objects = plist_dict_get_item(raw, "$objects");
    if (!top || plist_get_node_type(top) != PLIST_DICT || !objects ||
        plist_get_node_type(objects) != PLIST_ARRAY)
        return {};
    const std::optional<quint64> rootIndex = uidOf(plist_dict_get_item(top, "root"));
    if (!rootIndex || *rootIndex >= plist_array_get_size(objects))
        return {};
    plist_t root = plist_array_get_item(objects, uint32_t(*rootIndex));
    if (!root || plist_get_node_type(root) != PLIST_DICT)
        return {};

    const QStringList keep = KPMetadataReader::decodedKeys();
    QList<QByteArray> unwanted;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root, &it);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root, it, &key, &value);
        if (!key)
            break;
        const QString name = QString::fromUtf8(key);
        if (name != u"$class" && !keep.contains(name))
            unwanted.append(QByteArray(key));
        std::free(key);
    }
    std::free(it);
    for (const QByteArray &key : std::as_const(unwanted))
        plist_dict_remove_item(root, key.constData());

    return keyedBinaryPlist(raw);
}

QString textOf(const ArchiveValue &value)
{
    return value.type() == ArchiveValue::Type::String ? value.toString() : QString();
}

void flattenResources(const KPRessourceList &list, QStringList &names)
{
    // Depth-first in tree order without recursion; the decoder already cut
    // any group that contains itself.
    QList<std::pair<const KPRessourceList *, qsizetype>> stack{{&list, 0}};
    while (!stack.isEmpty() && stack.size() <= KPRessourcesTree::maxDepth) {
        auto &[current, index] = stack.last();
        if (index >= current->size()) {
            stack.removeLast();
            continue;
        }
        const KPRessourceRecordPtr record = current->at(index++);
        if (!record)
            continue;
        if (const KPRessourceList *childs = record->childs())
            stack.append({childs, 0});
        else if (record->contains(QStringLiteral("Name")))
            names.append(record->name());
    }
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
    const double cost = f.cost.isNumeric() ? f.cost.toDouble() : 0.0;
    m.projectCost = std::isfinite(cost) ? cost : 0.0;
    KPRessourceDecoder records;
    if (const std::optional<KPRessourcesTree> tree = records.decodeTree(f.tree))
        flattenResources(tree->ressourcesTree(), m.resourceNames);
    return m;
}

std::optional<KPProjectMetadata> readKeyed(const QByteArray &data)
{
    const QByteArray pruned = onlyDecodedKeys(data);
    if (pruned.isEmpty())
        return std::nullopt;
    const ArchiveResult<ArchiveValue> root = KeyedUnarchiver::unarchive(pruned);
    if (!root)
        return std::nullopt;
    const ArchiveObjectPtr o = root->object();
    if (!o || !o->isCustom() || !o->inherits(u"KPProject"))
        return std::nullopt;
    return metadataFrom({o->field(kKeySaveName), o->field(kKeyProjectName),
                         o->field(kKeyProjectComment), o->field(kKeyBegin), o->field(kKeyEnd),
                         o->field(kKeyPassword), o->field(kKeyTree), o->field(kKeyCost),
                         o->field(kKeyCurrency)});
}

std::optional<KPProjectMetadata> readUnkeyed(const QByteArray &data)
{
    const ArchiveResult<ArchiveValue> root = TypedStreamUnarchiver::unarchive(data);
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
        if (!v)
            return std::nullopt;
        objects.append(*v);
    }
    return metadataFrom({objects[0], objects[1], objects[2], objects[3], objects[4], objects[5],
                         objects[8], objects[15], objects[16]});
}

} // namespace

QStringList KPMetadataReader::decodedKeys()
{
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
    if (!project.projectPassword.isEmpty())
        return {{kProtected, Value(true)}};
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

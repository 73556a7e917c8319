/*
 * Converts resource records, their QVariant values and the resource tree to and from the
 * archiver's object model. Values map by type to strings, numbers, dates, data, images, arrays and
 * dictionaries, and any other type is dropped. A record becomes a dictionary whose "Childs" entry
 * is an array of member records. Encoder and decoder each keep `m_done`, a map from records to
 * what was already built, so a record met twice is written or read once; the decoder also keeps
 * `m_open` to refuse a record nested inside itself. The tree is a custom object holding the
 * top-level list as a keyed field and as a sequential value, and reading takes either.
 */
#include "model/kpressourcearchiving.h"

#include "model/kpressourcestree.h"
#include "model/kpressourcewalk.h"
#include "platform/archiveobject.h"

#include <QDateTime>

#include <limits>

namespace {

const QString kChilds = QStringLiteral("Childs");
const QString kTreeClass = QStringLiteral("KPRessourcesTree");
const QString kTreeField = QStringLiteral("ressources tree struct");

// Picks the 32-bit 'i' or 64-bit 'q' code on writing and an int or qint64 on reading: 3000000000
// does not fit and goes as 'q'.
bool fitsInt32(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

// Depth counts the nesting of lists and maps; past kArchiveMaxDepth a value comes back null and
// its caller skips it, so only the too-deep branch is lost.
ArchiveValue encodeVariantAt(const QVariant &value, int depth)
{
    if (depth > kArchiveMaxDepth)
        return {};
    // KPImage is a custom type with no fixed id in the switch, so it is matched by meta type
    // first.
    if (value.metaType() == QMetaType::fromType<KPImage>())
        return ArchiveValue::image(value.value<KPImage>());
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return ArchiveValue::string(value.toString());
    case QMetaType::Bool:
        return ArchiveValue::boolNumber(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
        // The smaller integer types all widen to int and go as 'i'.
        return ArchiveValue::intNumber(value.toInt(), 'i');
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    // The wider and unsigned types go through qint64, as 'i' when the value fits in 32 bits and
    // 'q' otherwise.
    case QMetaType::ULongLong: {
        const qint64 v = value.toLongLong();
        return ArchiveValue::intNumber(v, fitsInt32(v) ? 'i' : 'q');
    }
    case QMetaType::Float:
        return ArchiveValue::realNumber(value.toFloat(), 'f');
    case QMetaType::Double:
        return ArchiveValue::realNumber(value.toDouble(), 'd');
    case QMetaType::QByteArray:
        return ArchiveValue::data(value.toByteArray());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // An invalid date gives null and is left out by the caller.
        if (!dt.isValid())
            return {};
        // Only whole seconds are stored; milliseconds are lost.
        return ArchiveValue::date(CalendarDate::fromSecsSinceEpoch(dt.toSecsSinceEpoch()));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        ArchiveObjectPtr array = ArchiveObject::makeArray(true);
        // A string list also goes through `toList`; items that give null are skipped, so the array
        // can be shorter than the list.
        for (const QVariant &item : value.toList()) {
            ArchiveValue encoded = encodeVariantAt(item, depth + 1);
            if (!encoded.isNull())
                array->appendItem(encoded);
        }
        return ArchiveValue(array);
    }
    case QMetaType::QVariantMap: {
        ArchiveObjectPtr dict = ArchiveObject::makeDictionary(true);
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            ArchiveValue encoded = encodeVariantAt(it.value(), depth + 1);
            if (!encoded.isNull())
                dict->insert(it.key(), encoded);
        }
        return ArchiveValue(dict);
    }
    default:
        return {};
    }
}

// Numbers come back as int when they fit in 32 bits, else as qint64; reals coded 'f' come back as
// float.
QVariant decodeVariantAt(const ArchiveValue &value, int depth)
{
    if (depth > kArchiveMaxDepth)
        return {};
    switch (value.type()) {
    case ArchiveValue::Type::Bool:
        return value.toBool();
    case ArchiveValue::Type::Integer: {
        const qint64 v = value.toInt();
        return fitsInt32(v) ? QVariant(int(v)) : QVariant(v);
    }
    case ArchiveValue::Type::Real:
        return value.code() == 'f' ? QVariant(float(value.toDouble())) : QVariant(value.toDouble());
    // A plain number takes its kind from `numberKind`: bools and integers as above, anything else
    // as a real.
    case ArchiveValue::Type::Number:
        switch (value.numberKind()) {
        case ArchiveValue::Type::Bool:
            return value.toBool();
        case ArchiveValue::Type::Integer: {
            const qint64 v = value.toInt();
            return fitsInt32(v) ? QVariant(int(v)) : QVariant(v);
        }
        default:
            return value.code() == 'f' ? QVariant(float(value.toDouble()))
                                       : QVariant(value.toDouble());
        }
    case ArchiveValue::Type::String:
        return value.toString();
    case ArchiveValue::Type::Data:
        return value.toData();
    case ArchiveValue::Type::Date: {
        const CalendarDate date = value.toDate();
        if (!date.isValid())
            return {};
        // Dates come back in UTC.
        return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
    }
    case ArchiveValue::Type::Image:
        return QVariant::fromValue(value.toImage());
    case ArchiveValue::Type::Object: {
        const ArchiveObjectPtr object = value.object();
        // A weak reference gives no value; only strong arrays and dictionaries become lists and
        // maps.
        if (!object || value.isWeak())
            return {};
        if (object->isArray()) {
            QVariantList list;
            for (const ArchiveValue &item : object->items()) {
                QVariant decoded = decodeVariantAt(item, depth + 1);
                if (decoded.isValid())
                    list.append(decoded);
            }
            return list;
        }
        if (object->isDictionary()) {
            QVariantMap map;
            for (const auto &[k, v] : object->entries()) {
                // QVariantMap keys are strings, so entries under other keys are skipped.
                if (k.type() != ArchiveValue::Type::String)
                    continue;
                QVariant decoded = decodeVariantAt(v, depth + 1);
                if (decoded.isValid())
                    map.insert(k.toString(), decoded);
            }
            return map;
        }
        return {};
    }
    default:
        return {};
    }
}

} // namespace

ArchiveValue KPRessourceEncoder::encodeVariant(const QVariant &value)
{
    return encodeVariantAt(value, 0);
}

ArchiveValue KPRessourceEncoder::encode(const KPRessourceRecordPtr &record)
{
    return encode(record, 0);
}

ArchiveValue KPRessourceEncoder::encode(const KPRessourceRecordPtr &record, int depth)
{
    // `depth` is how far below the list being encoded this record sits; `encodeList` starts its
    // items at 1.
    if (!record || depth > kArchiveMaxDepth)
        return {};
    ArchiveValue top;
    // The member array of the group last met at each depth of the walk.
    QList<ArchiveObjectPtr> arrays;
    // Records nested deeper than the archive's limit (counted from the
    // depth given) are left out.
    KPRessourceWalk::walkFrom(
        record,
        [&](const auto &visit) {
            // The record at depth 0 becomes the result; any deeper one goes into `arrays[depth -
            // 1]`, the member array of its group, since the walk is depth-first.
            const auto keep = [&](const ArchiveValue &encoded) {
                if (visit.depth == 0)
                    top = encoded;
                else
                    arrays.at(visit.depth - 1)->appendItem(encoded);
            };
            // A record already encoded, in this call or an earlier one on the same encoder, is
            // placed as the same dictionary and its members are not walked again, so a shared
            // record is written once.
            if (const auto it = m_done.constFind(visit.record.get()); it != m_done.cend()) {
                keep(ArchiveValue(*it));
                return KPRessourceWalk::Step::SkipMembers;
            }
            ArchiveObjectPtr dict = ArchiveObject::makeDictionary(true);
            // Registered before the members are written, so a record met
            // again below itself (never in a sound tree) is a reference, not
            // a loop.
            m_done.insert(visit.record.get(), dict);
            const QVariantMap &values = visit.record->values();
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                // Values start at depth 1, so lists nested inside a value count toward the
                // archive's limit.
                ArchiveValue encoded = encodeVariantAt(it.value(), 1);
                if (!encoded.isNull())
                    dict->insert(it.key(), encoded);
            }
            keep(ArchiveValue(dict));
            // A record with a member list, even an empty one, gets a "Childs" array; one without
            // gets none.
            if (visit.record->childs()) {
                ArchiveObjectPtr array = ArchiveObject::makeArray(true);
                dict->insert(kChilds, ArchiveValue(array));
                // Truncating drops the arrays of deeper groups already finished, so this group's
                // array sits at index `depth`.
                arrays.resize(visit.depth);
                arrays.append(array);
            }
            return KPRessourceWalk::Step::Continue;
        },
        kArchiveMaxDepth - depth);
    return top;
}

ArchiveValue KPRessourceEncoder::encodeList(const KPRessourceList &list)
{
    ArchiveObjectPtr array = ArchiveObject::makeArray(true);
    for (const KPRessourceRecordPtr &record : list) {
        ArchiveValue encoded = encode(record, 1);
        if (!encoded.isNull())
            array->appendItem(encoded);
    }
    return ArchiveValue(array);
}

ArchiveValue KPRessourceEncoder::encodeTree(const KPRessourcesTree &tree)
{
    // The same list object is stored under the field and as the first sequential value;
    // `decodeTree` reads the sequential value when the field is missing.
    ArchiveObjectPtr object = ArchiveObject::makeCustom(kTreeClass, 0);
    const ArchiveValue list = encodeList(tree.ressourcesTree());
    object->setField(kTreeField, list);
    object->appendValue("@", list);
    return ArchiveValue(object);
}

QVariant KPRessourceDecoder::decodeVariant(const ArchiveValue &value)
{
    return decodeVariantAt(value, 0);
}

KPRessourceRecordPtr KPRessourceDecoder::decode(const ArchiveValue &value)
{
    return decode(value, 0);
}

KPRessourceRecordPtr KPRessourceDecoder::decode(const ArchiveValue &value, int depth)
{
    // Weak references never become records.
    if (depth > kArchiveMaxDepth || value.isWeak())
        return {};
    const ArchiveObjectPtr object = value.object();
    // An object still on `m_open` is an ancestor being read, so a record nested in itself gives
    // null and is left out of its member list.
    if (!object || !object->isDictionary() || m_open.contains(object.get()))
        return {};
    // An object read before returns the same record, so records shared in the graph stay shared.
    if (const auto it = m_done.constFind(object.get()); it != m_done.cend())
        return *it;
    KPRessourceRecordPtr record = KPRessourceRecord::createResource();
    // Registered before its members are read, so a later reference to this object finds the
    // record.
    m_done.insert(object.get(), record);
    m_open.insert(object.get());
    for (const auto &[k, v] : object->entries()) {
        if (k.type() != ArchiveValue::Type::String)
            continue;
        const QString name = k.toString();
        if (name == kChilds) {
            // A "Childs" entry that is not a strong array is ignored, leaving the record without a
            // member list.
            const ArchiveObjectPtr members = v.isWeak() ? nullptr : v.object();
            if (members && members->isArray())
                record->setChilds(decodeList(v, depth + 1));
            continue;
        }
        // Values are read at depth 1, matching the encoder.
        QVariant decoded = decodeVariantAt(v, 1);
        if (decoded.isValid())
            record->setValue(name, decoded);
    }
    m_open.remove(object.get());
    return record;
}

KPRessourceList KPRessourceDecoder::decodeList(const ArchiveValue &value)
{
    return decodeList(value, 0);
}

KPRessourceList KPRessourceDecoder::decodeList(const ArchiveValue &value, int depth)
{
    KPRessourceList list;
    // Anything but a strong array gives an empty list.
    const ArchiveObjectPtr array = value.isWeak() ? nullptr : value.object();
    if (!array || !array->isArray() || depth > kArchiveMaxDepth)
        return list;
    for (const ArchiveValue &item : array->items()) {
        // Items that give no record, such as self-nested ones, are skipped, and a record met twice
        // in one array is kept once: [A, B, A] gives [A, B].
        if (KPRessourceRecordPtr record = decode(item, depth + 1)) {
            // One record sits in one tree only once.
            if (!list.contains(record))
                list.append(record);
        }
    }
    return list;
}

std::optional<KPRessourcesTree> KPRessourceDecoder::decodeTree(const ArchiveValue &value)
{
    const ArchiveObjectPtr object = value.object();
    if (!object || !object->isCustom() || object->className() != kTreeClass)
        return std::nullopt;
    ArchiveValue list = object->field(kTreeField);
    // Without the keyed field, the list is the first sequential object.
    if (list.isNull()) {
        ArchiveValueReader reader(*object);
        if (const auto first = reader.readObject())
            list = *first;
    }
    const ArchiveObjectPtr array = list.object();
    if (!array || !array->isArray())
        return std::nullopt;
    // An empty top list passes the check below and gives an empty tree.
    const KPRessourceList top = decodeList(list);
    // The top level holds the root group; anything else is not a tree.
    if (!top.isEmpty() && !top.first()->isGroup())
        return std::nullopt;
    return KPRessourcesTree::fromTopLevelList(top);
}

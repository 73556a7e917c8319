/*
 * Converts between Qt variant values and property lists through libplist. fromPlistData parses
 * bytes into a plist tree and turns it recursively into QVariant scalars, lists and maps.
 * toXmlPlist and toBinaryPlist build a tree from a variant and write it with the matching libplist
 * writer. Both directions stop descending past kMaxDepth levels, and each buffer and tree libplist
 * allocates here is freed after its contents are copied.
 */
#include "platform/plistvariant.h"

#include <QDateTime>

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// Added to plist date seconds to give Unix seconds, and subtracted on the way back.
constexpr qint64 kReferenceOffset = 978307200; // 2001-01-01 00:00:00 UTC
constexpr int kMaxDepth = 256;

QVariant toVariant(plist_t node, int depth)
{
    // Below the depth limit, nested content becomes an invalid QVariant instead of recursing
    // further; a null node also gives one.
    if (!node || depth > kMaxDepth)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return bool(b);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return qint64(v);
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_STRING: {
        char *s = nullptr;
        plist_get_string_val(node, &s);
        const QString text = QString::fromUtf8(s ? s : "");
        // libplist hands back an allocated copy, freed once converted; a null string gives an
        // empty QString.
        std::free(s);
        return text;
    }
    case PLIST_KEY: {
        char *s = nullptr;
        plist_get_key_val(node, &s);
        const QString text = QString::fromUtf8(s ? s : "");
        std::free(s);
        return text;
    }
    case PLIST_DATA: {
        char *bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        // A null buffer gives an empty array.
        const QByteArray data(bytes ? bytes : "", bytes ? qsizetype(length) : 0);
        std::free(bytes);
        return data;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Microseconds are dropped; the seconds are rebased to Unix time and read as UTC.
        return QDateTime::fromSecsSinceEpoch(qint64(sec) + kReferenceOffset, Qt::UTC);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        list.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            list.append(toVariant(plist_array_get_item(node, i), depth + 1));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            // The iterator yields a null key after the last item, which ends the loop.
            plist_dict_next_item(node, it, &key, &value);
            if (!key)
                break;
            map.insert(QString::fromUtf8(key), toVariant(value, depth + 1));
            std::free(key);
        }
        std::free(it);
        return map;
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        // UIDs come back as plain integers, the same as PLIST_UINT values.
        return qint64(v);
    }
    default:
        // Other node types become an invalid QVariant.
        return {};
    }
}

plist_t fromVariant(const QVariant &value, int depth)
{
    // Past the depth limit an empty string node is returned, so the parent container still
    // receives an item.
    if (depth > kMaxDepth)
        return plist_new_string("");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
        // Signed values are cast to uint64_t, so -1 is stored as 18446744073709551615.
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return plist_new_data(data.constData(), uint64_t(data.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 secs = value.toDateTime().toSecsSinceEpoch() - kReferenceOffset;
        // Seconds outside the signed 32-bit range are clamped to its ends, and sub-second parts
        // are not kept.
        const qint64 clamped = std::clamp<qint64>(secs, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max());
        return plist_new_date(int32_t(clamped), 0);
    }
    case QMetaType::QVariantList:
    // A QStringList goes through toList, so each string becomes a string node through the default
    // case.
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        const QVariantList list = value.toList();
        for (const QVariant &item : list)
            plist_array_append_item(array, fromVariant(item, depth + 1));
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(),
                                fromVariant(it.value(), depth + 1));
        return dict;
    }
    default:
        // Any other type, QString included, is written as its toString() text; a type with no
        // string conversion gives an empty string.
        return plist_new_string(value.toString().toUtf8().constData());
    }
}

using PlistWriter = void (*)(plist_t, char **, uint32_t *);
using PlistBufferFree = void (*)(char *);

// Builds the tree and lets the writer allocate the output. The output is copied into a QByteArray,
// then the buffer is freed with the matching release function and the tree with plist_free.
QByteArray serialise(const QVariant &value, PlistWriter write, PlistBufferFree release)
{
    plist_t root = fromVariant(value, 0);
    char *bytes = nullptr;
    uint32_t length = 0;
    write(root, &bytes, &length);
    QByteArray out(bytes, qsizetype(length));
    release(bytes);
    plist_free(root);
    return out;
}

} // namespace

namespace PlistVariant {

std::optional<QVariant> fromPlistData(const QByteArray &data)
{
    // Empty input, and input too large for libplist's 32-bit length, are rejected before parsing.
    if (data.isEmpty() || data.size() > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    // A null root means the bytes were not a property list.
    if (!root)
        return std::nullopt;
    QVariant result = toVariant(root, 0);
    plist_free(root);
    // The variant holds copies of all values, so the tree can be freed before returning.
    return result;
}

QByteArray toXmlPlist(const QVariant &value)
{
    return serialise(value, plist_to_xml, plist_to_xml_free);
}

QByteArray toBinaryPlist(const QVariant &value)
{
    return serialise(value, plist_to_bin, plist_to_bin_free);
}

} // namespace PlistVariant

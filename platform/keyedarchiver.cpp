#include "platform/keyedarchiver.h"

#include "platform/archiveformats.h"
#include "platform/keyedbinaryplist.h"
#include "platform/typedstreamtypes.h"

#include <QHash>

#include <plist/plist.h>

#include <optional>
#include <vector>

namespace {

QStringList names(const QList<ArchiveClass> &chain)
{
    QStringList list;
    list.reserve(chain.size());
    for (const ArchiveClass &c : chain)
        list.append(c.name);
    return list;
}

plist_t newString(const QString &text)
{
    return plist_new_string(text.toUtf8().constData());
}

plist_t newData(const QByteArray &bytes)
{
    return plist_new_data(bytes.constData(), quint64(bytes.size()));
}

plist_t newInteger(qint64 v)
{
    // libplist keeps integers as 64-bit patterns; negative values come out as
    // the signed 8-byte integers the format wants.
    return plist_new_uint(quint64(v));
}

plist_t newNumber(const ArchiveValue &value)
{
    switch (value.numberKind()) {
    case ArchiveValue::Type::Bool:
        return plist_new_bool(value.toBool());
    case ArchiveValue::Type::Real:
        return plist_new_real(value.toDouble());
    default:
        return newInteger(value.toInt());
    }
}

} // namespace

class KeyedEncoder
{
public:
    KeyedEncoder() { m_objects.push_back(plist_new_string("$null")); }
    ~KeyedEncoder()
    {
        for (plist_t node : m_objects) {
            if (node)
                plist_free(node);
        }
    }
    KeyedEncoder(const KeyedEncoder &) = delete;
    KeyedEncoder &operator=(const KeyedEncoder &) = delete;

    // The UID of a value placed where an object belongs (0 for nil).
    std::optional<quint64> encode(const ArchiveValue &value, int depth);
    // The whole archive around the root's UID; the encoder gives up its nodes.
    plist_t takeArchive(quint64 root);
    QString error() const { return m_error; }

private:
    std::nullopt_t fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("keyed archive: ") + message;
        return std::nullopt;
    }
    quint64 reserve()
    {
        m_objects.push_back(nullptr);
        return m_objects.size() - 1;
    }
    quint64 store(plist_t node)
    {
        m_objects.push_back(node);
        return m_objects.size() - 1;
    }
    // Puts the finished object dictionary in its reserved place; the class
    // record follows its first instance's members, as the platform orders it.
    quint64 finish(quint64 id, plist_t dict, const QStringList &chain)
    {
        plist_dict_set_item(dict, "$class", plist_new_uid(classId(chain)));
        m_objects[id] = dict;
        return id;
    }
    quint64 classId(const QStringList &chain);
    quint64 stringId(const QString &text);
    quint64 nullId();
    quint64 timeZoneId(const QTimeZone &zone);
    // Inside collections nil cannot stand: it becomes NSNull.
    std::optional<quint64> encodeElement(const ArchiveValue &value, int depth)
    {
        return value.isNull() ? std::optional<quint64>(nullId()) : encode(value, depth);
    }
    bool putRef(plist_t dict, const QByteArray &key, const ArchiveValue &value, int depth);
    bool putField(plist_t dict, const QByteArray &key, const ArchiveValue &value, int depth);
    std::optional<quint64> encodeObject(const ArchiveObjectPtr &object, int depth);
    std::optional<quint64> encodeValue(const ArchiveValue &value, int depth);
    std::optional<quint64> encodeArray(const QList<ArchiveValue> &items, const QStringList &chain,
                                       int depth);

    std::vector<plist_t> m_objects;
    QString m_error;
    QHash<QString, quint64> m_classes;
    QHash<QString, quint64> m_strings;
    QHash<const ArchiveObject *, quint64> m_objectIds;
    QHash<const void *, quint64> m_valueIds;
    QHash<QByteArray, quint64> m_zones;
    std::optional<quint64> m_null;
};

quint64 KeyedEncoder::classId(const QStringList &chain)
{
    const QString key = chain.join(u'\n');
    const auto it = m_classes.constFind(key);
    if (it != m_classes.constEnd())
        return *it;
    plist_t record = plist_new_dict();
    plist_t classes = plist_new_array();
    for (const QString &name : chain)
        plist_array_append_item(classes, newString(name));
    plist_dict_set_item(record, "$classes", classes);
    plist_dict_set_item(record, "$classname", newString(chain.first()));
    const quint64 id = store(record);
    m_classes.insert(key, id);
    return id;
}

quint64 KeyedEncoder::stringId(const QString &text)
{
    // Equal immutable strings are one object: nothing can tell them apart.
    const auto it = m_strings.constFind(text);
    if (it != m_strings.constEnd())
        return *it;
    const quint64 id = store(newString(text));
    m_strings.insert(text, id);
    return id;
}

quint64 KeyedEncoder::nullId()
{
    if (!m_null)
        m_null = finish(reserve(), plist_new_dict(),
                        {QStringLiteral("NSNull"), QStringLiteral("NSObject")});
    return *m_null;
}

quint64 KeyedEncoder::timeZoneId(const QTimeZone &zone)
{
    const QString name = archiveTimeZoneName(zone);
    const QByteArray key = name.toUtf8();
    const auto it = m_zones.constFind(key);
    if (it != m_zones.constEnd())
        return *it;
    const quint64 id = reserve();
    m_zones.insert(key, id);
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "NS.name", plist_new_uid(stringId(name)));
    const QByteArray data = archiveTimeZoneData(zone);
    if (!data.isEmpty())
        plist_dict_set_item(dict, "NS.data", plist_new_uid(store(newData(data))));
    return finish(id, dict, {QStringLiteral("NSTimeZone"), QStringLiteral("NSObject")});
}

bool KeyedEncoder::putRef(plist_t dict, const QByteArray &key, const ArchiveValue &value, int depth)
{
    const auto id = encode(value, depth);
    if (!id)
        return false;
    plist_dict_set_item(dict, key.constData(), plist_new_uid(*id));
    return true;
}

bool KeyedEncoder::putField(plist_t dict, const QByteArray &key, const ArchiveValue &value,
                            int depth)
{
    using T = ArchiveValue::Type;
    plist_t node = nullptr;
    switch (value.type()) {
    case T::Bool:
        node = plist_new_bool(value.toBool());
        break;
    case T::Integer:
        node = newInteger(value.toInt());
        break;
    case T::Real:
        node = plist_new_real(value.toDouble());
        break;
    case T::Rect:
        node = plist_new_uid(stringId(archiveRectString(*value.toRect())));
        break;
    case T::Point:
        node = plist_new_uid(stringId(archivePointString(*value.toPoint())));
        break;
    case T::Size:
        node = plist_new_uid(stringId(archiveSizeString(*value.toSize())));
        break;
    default:
        return putRef(dict, key, value, depth);
    }
    plist_dict_set_item(dict, key.constData(), node);
    return true;
}

std::optional<quint64> KeyedEncoder::encode(const ArchiveValue &value, int depth)
{
    if (depth > kArchiveMaxDepth)
        return fail(QStringLiteral("objects nested too deeply"));
    if (value.isNull())
        return 0;
    if (value.isObject()) {
        const ArchiveObjectPtr object = value.object();
        if (!object)
            return 0; // a weak edge whose object is gone
        return encodeObject(object, depth + 1);
    }
    return encodeValue(value, depth + 1);
}

std::optional<quint64> KeyedEncoder::encodeArray(const QList<ArchiveValue> &items,
                                                 const QStringList &chain, int depth)
{
    const quint64 id = reserve();
    plist_t refs = plist_new_array();
    for (const ArchiveValue &item : items) {
        const auto ref = encodeElement(item, depth);
        if (!ref) {
            plist_free(refs);
            return std::nullopt;
        }
        plist_array_append_item(refs, plist_new_uid(*ref));
    }
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "NS.objects", refs);
    return finish(id, dict, chain);
}

std::optional<quint64> KeyedEncoder::encodeObject(const ArchiveObjectPtr &object, int depth)
{
    const auto known = m_objectIds.constFind(object.get());
    if (known != m_objectIds.constEnd())
        return *known;
    QStringList chain = names(object->classes());
    if (chain.isEmpty()) {
        if (object->isArray())
            chain = names(ArchiveObject::makeArray()->classes());
        else if (object->isDictionary())
            chain = names(ArchiveObject::makeDictionary()->classes());
        else
            return fail(QStringLiteral("object without a class"));
    }
    // The object takes its number before its members, so members that lead
    // back to it refer to that number.
    const quint64 id = reserve();
    m_objectIds.insert(object.get(), id);
    plist_t dict = plist_new_dict();
    m_objects[id] = dict; // owned from here on, even if a member fails
    switch (object->kind()) {
    case ArchiveObject::Kind::Array: {
        plist_t refs = plist_new_array();
        plist_dict_set_item(dict, "NS.objects", refs);
        for (const ArchiveValue &item : object->items()) {
            const auto ref = encodeElement(item, depth);
            if (!ref)
                return std::nullopt;
            plist_array_append_item(refs, plist_new_uid(*ref));
        }
        break;
    }
    case ArchiveObject::Kind::Dictionary: {
        plist_t keys = plist_new_array();
        plist_t values = plist_new_array();
        plist_dict_set_item(dict, "NS.keys", keys);
        plist_dict_set_item(dict, "NS.objects", values);
        for (const auto &[key, value] : object->entries()) {
            const auto k = encodeElement(key, depth);
            if (!k)
                return std::nullopt;
            const auto v = encodeElement(value, depth);
            if (!v)
                return std::nullopt;
            plist_array_append_item(keys, plist_new_uid(*k));
            plist_array_append_item(values, plist_new_uid(*v));
        }
        break;
    }
    case ArchiveObject::Kind::Custom:
        for (const auto &[key, value] : object->fields()) {
            // The archive's own keys start with "$": an object's are escaped.
            const QByteArray name = (key.startsWith(u'$') ? u'$' + key : key).toUtf8();
            if (!putField(dict, name, value, depth))
                return std::nullopt;
        }
        // Values written without keys get the keys "$0", "$1"... in order.
        if (object->fields().isEmpty()) {
            int n = 0;
            for (const ArchiveGroup &group : object->groups()) {
                const auto types = splitTypedStreamTypes(group.types);
                for (qsizetype i = 0; i < group.values.size(); ++i) {
                    const QByteArray key = '$' + QByteArray::number(n++);
                    const bool isObject = types && i < types->size() && types->at(i) == "@";
                    if (!(isObject ? putRef(dict, key, group.values[i], depth)
                                   : putField(dict, key, group.values[i], depth)))
                        return std::nullopt;
                }
            }
        }
        break;
    }
    m_objects[id] = nullptr;
    return finish(id, dict, chain);
}

std::optional<quint64> KeyedEncoder::encodeValue(const ArchiveValue &value, int depth)
{
    using T = ArchiveValue::Type;
    const void *key = value.storageKey();
    if (key) {
        const auto it = m_valueIds.constFind(key);
        if (it != m_valueIds.constEnd())
            return *it;
    }
    std::optional<quint64> id;
    switch (value.type()) {
    case T::String:
        if (!value.isMutable()) {
            id = stringId(value.toString());
        } else {
            const quint64 reserved = reserve();
            plist_t dict = plist_new_dict();
            plist_dict_set_item(dict, "NS.string", newString(value.toString()));
            id = finish(reserved, dict,
                        {QStringLiteral("NSMutableString"), QStringLiteral("NSString"),
                         QStringLiteral("NSObject")});
        }
        break;
    case T::Bool:
    case T::Integer:
    case T::Real:
    case T::Number:
        id = store(newNumber(value));
        break;
    case T::Data:
        if (!value.isMutable()) {
            id = store(newData(value.toData()));
        } else {
            const quint64 reserved = reserve();
            plist_t dict = plist_new_dict();
            plist_dict_set_item(dict, "NS.data", newData(value.toData()));
            id = finish(reserved, dict,
                        {QStringLiteral("NSMutableData"), QStringLiteral("NSData"),
                         QStringLiteral("NSObject")});
        }
        break;
    case T::Date: {
        const CalendarDate date = value.toDate();
        const quint64 reserved = reserve();
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "NS.time", plist_new_real(date.referenceInterval()));
        plist_dict_set_item(dict, "NS.timezone", plist_new_uid(timeZoneId(date.timeZone())));
        const QString format = value.dateFormat().isEmpty()
                                   ? QString::fromUtf16(kArchiveDefaultDateFormat)
                                   : value.dateFormat();
        plist_dict_set_item(dict, "NS.format", plist_new_uid(stringId(format)));
        id = finish(reserved, dict,
                    {QStringLiteral("NSCalendarDate"), QStringLiteral("NSDate"),
                     QStringLiteral("NSObject")});
        break;
    }
    case T::Color: {
        const KPColor c = *value.toColor();
        QList<double> components{c.red, c.green, c.blue};
        if (float(c.alpha) != 1.0f)
            components.append(c.alpha);
        const quint64 reserved = reserve();
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "NSColorSpace", newInteger(1));
        plist_dict_set_item(dict, "NSRGB", newData(archiveColorComponents(components)));
        id = finish(reserved, dict, {QStringLiteral("NSColor"), QStringLiteral("NSObject")});
        break;
    }
    case T::TextAttributes: {
        const KPTextAttributes a = *value.toTextAttributes();
        const quint64 reserved = reserve();
        plist_t keys = plist_new_array();
        plist_array_append_item(keys, plist_new_uid(stringId(QStringLiteral("NSFont"))));
        plist_array_append_item(keys, plist_new_uid(stringId(QStringLiteral("NSParagraphStyle"))));
        plist_t values = plist_new_array();
        const quint64 fontId = reserve();
        plist_t font = plist_new_dict();
        plist_dict_set_item(font, "NSName", plist_new_uid(stringId(a.font.family)));
        plist_dict_set_item(font, "NSSize", plist_new_real(a.font.pointSize));
        plist_dict_set_item(font, "NSfFlags", newInteger(16));
        plist_array_append_item(
            values, plist_new_uid(finish(fontId, font,
                                         {QStringLiteral("NSFont"), QStringLiteral("NSObject")})));
        const quint64 styleId = reserve();
        plist_t style = plist_new_dict();
        plist_dict_set_item(style, "NSAlignment", newInteger(int(a.alignment)));
        plist_array_append_item(values, plist_new_uid(finish(styleId, style,
                                                             {QStringLiteral("NSParagraphStyle"),
                                                              QStringLiteral("NSObject")})));
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "NS.keys", keys);
        plist_dict_set_item(dict, "NS.objects", values);
        id = finish(reserved, dict, {QStringLiteral("NSDictionary"), QStringLiteral("NSObject")});
        break;
    }
    case T::Image: {
        const KPImage image = value.toImage();
        const quint64 reserved = reserve();
        // NSReps holds one list: 0, then the representations.
        const quint64 outer = reserve();
        const quint64 inner = reserve();
        const quint64 zero = store(newInteger(0));
        const quint64 repId = reserve();
        plist_t rep = plist_new_dict();
        plist_dict_set_item(rep, "NSTIFFRepresentation", plist_new_uid(store(newData(image.data))));
        finish(repId, rep,
               {QStringLiteral("NSBitmapImageRep"), QStringLiteral("NSImageRep"),
                QStringLiteral("NSObject")});
        const QStringList arrayChain{QStringLiteral("NSArray"), QStringLiteral("NSObject")};
        plist_t innerRefs = plist_new_array();
        plist_array_append_item(innerRefs, plist_new_uid(zero));
        plist_array_append_item(innerRefs, plist_new_uid(repId));
        plist_t innerDict = plist_new_dict();
        plist_dict_set_item(innerDict, "NS.objects", innerRefs);
        finish(inner, innerDict, arrayChain);
        plist_t outerRefs = plist_new_array();
        plist_array_append_item(outerRefs, plist_new_uid(inner));
        plist_t outerDict = plist_new_dict();
        plist_dict_set_item(outerDict, "NS.objects", outerRefs);
        finish(outer, outerDict, arrayChain);
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "NSReps", plist_new_uid(outer));
        if (image.width > 0 && image.height > 0)
            plist_dict_set_item(
                dict, "NSSize",
                plist_new_uid(stringId(archiveSizeString(QSizeF(image.width, image.height)))));
        id = finish(reserved, dict, {QStringLiteral("NSImage"), QStringLiteral("NSObject")});
        break;
    }
    case T::Rect:
    case T::Point:
    case T::Size: {
        const quint64 reserved = reserve();
        plist_t dict = plist_new_dict();
        if (value.type() == T::Rect) {
            plist_dict_set_item(dict, "NS.rectval",
                                plist_new_uid(stringId(archiveRectString(*value.toRect()))));
            plist_dict_set_item(dict, "NS.special", newInteger(3));
        } else if (value.type() == T::Point) {
            plist_dict_set_item(dict, "NS.pointval",
                                plist_new_uid(stringId(archivePointString(*value.toPoint()))));
            plist_dict_set_item(dict, "NS.special", newInteger(1));
        } else {
            plist_dict_set_item(dict, "NS.sizeval",
                                plist_new_uid(stringId(archiveSizeString(*value.toSize()))));
            plist_dict_set_item(dict, "NS.special", newInteger(2));
        }
        id = finish(reserved, dict, {QStringLiteral("NSValue"), QStringLiteral("NSObject")});
        break;
    }
    case T::Struct:
        // No keyed form for other C structs: their fields as a list.
        id = encodeArray(value.structFields(),
                         {QStringLiteral("NSArray"), QStringLiteral("NSObject")}, depth);
        break;
    default:
        return fail(QStringLiteral("a %1 value has no keyed form").arg(value.typeName()));
    }
    if (id && key)
        m_valueIds.insert(key, *id);
    return id;
}

plist_t KeyedEncoder::takeArchive(quint64 root)
{
    plist_t objects = plist_new_array();
    for (plist_t &node : m_objects) {
        plist_array_append_item(objects, node);
        node = nullptr;
    }
    m_objects.clear();
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(root));
    plist_t archive = plist_new_dict();
    plist_dict_set_item(archive, "$version", newInteger(100000));
    plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(archive, "$top", top);
    plist_dict_set_item(archive, "$objects", objects);
    return archive;
}

ArchiveResult<QByteArray> KeyedArchiver::archive(const ArchiveValue &root, Format format)
{
    KeyedEncoder encoder;
    const auto rootId = encoder.encode(root, 0);
    if (!rootId)
        return ArchiveResult<QByteArray>::failure(encoder.error());
    plist_t archive = encoder.takeArchive(*rootId);
    QByteArray out;
    if (format == Format::Xml) {
        char *bytes = nullptr;
        uint32_t length = 0;
        plist_to_xml(archive, &bytes, &length);
        if (bytes)
            out = QByteArray(bytes, qsizetype(length));
        plist_to_xml_free(bytes);
    } else {
        out = keyedBinaryPlist(archive);
    }
    plist_free(archive);
    if (out.isEmpty())
        return ArchiveResult<QByteArray>::failure(
            QStringLiteral("keyed archive: the property list could not be written"));
    return out;
}

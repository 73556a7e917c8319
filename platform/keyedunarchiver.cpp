#include "platform/keyedunarchiver.h"

#include "platform/archiveformats.h"
#include "platform/keyedplistcheck.h"

#include <QHash>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Keyed archives nest a handful of levels; the object graph goes through UIDs.
constexpr int kMaxPlistDepth = 32;
constexpr qsizetype kMaxDataSize = 1 << 30;

enum class Known
{
    None,
    String,
    Data,
    Array,
    Dictionary,
    Date,
    Color,
    Value,
    Null,
    Image
};

Known knownClass(const QList<ArchiveClass> &chain)
{
    static const QHash<QString, Known> known{
        {QStringLiteral("NSString"), Known::String},
        {QStringLiteral("NSMutableString"), Known::String},
        {QStringLiteral("NSData"), Known::Data},
        {QStringLiteral("NSMutableData"), Known::Data},
        {QStringLiteral("NSArray"), Known::Array},
        {QStringLiteral("NSMutableArray"), Known::Array},
        {QStringLiteral("NSSet"), Known::Array},
        {QStringLiteral("NSMutableSet"), Known::Array},
        {QStringLiteral("NSOrderedSet"), Known::Array},
        {QStringLiteral("NSMutableOrderedSet"), Known::Array},
        {QStringLiteral("NSDictionary"), Known::Dictionary},
        {QStringLiteral("NSMutableDictionary"), Known::Dictionary},
        {QStringLiteral("NSDate"), Known::Date},
        {QStringLiteral("NSCalendarDate"), Known::Date},
        {QStringLiteral("NSColor"), Known::Color},
        {QStringLiteral("NSValue"), Known::Value},
        {QStringLiteral("NSNull"), Known::Null},
        {QStringLiteral("NSImage"), Known::Image},
    };
    for (const ArchiveClass &c : chain) {
        const auto it = known.constFind(c.name);
        if (it != known.constEnd())
            return *it;
    }
    return Known::None;
}

struct ClassInfo
{
    QList<ArchiveClass> chain;
    Known known = Known::None;
};

QString stringOf(plist_t node)
{
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    return text ? QString::fromUtf8(text, qsizetype(length)) : QString();
}

QByteArray dataOf(plist_t node)
{
    uint64_t length = 0;
    const char *bytes = plist_get_data_ptr(node, &length);
    return bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
}

struct PlistDeleter
{
    void operator()(void *p) const { plist_free(p); }
};

// The first of the keys present: the named key, else the generated one that
// other writers use ("$0"...).
ArchiveValue fieldOf(const ArchiveObject &o, QStringView key, QStringView fallback = {})
{
    if (o.hasField(key))
        return o.field(key);
    return fallback.isEmpty() ? ArchiveValue() : o.field(fallback);
}

bool plausibleInterval(double t)
{
    return std::isfinite(t) && std::abs(t) < 1e14;
}

std::optional<ArchiveValue> dateFrom(const ArchiveObject &o)
{
    const ArchiveValue time = fieldOf(o, u"NS.time", u"$0");
    if (!time.isNumeric() || !plausibleInterval(time.toDouble()))
        return std::nullopt;
    QString zoneName;
    const ArchiveValue zone = fieldOf(o, u"NS.timezone", u"$2");
    if (const ArchiveObjectPtr z = zone.object())
        zoneName = fieldOf(*z, u"NS.name", u"$0").toString();
    else
        zoneName = zone.toString();
    QString format = fieldOf(o, u"NS.format", u"$1").toString();
    if (format == QStringView(kArchiveDefaultDateFormat))
        format.clear();
    return ArchiveValue::date(archiveDateFromInterval(time.toDouble(), archiveTimeZone(zoneName)),
                              format);
}

std::optional<ArchiveValue> colorFrom(const ArchiveObject &o)
{
    auto unit = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
    auto components = [&](QStringView key) {
        return archiveParseColorComponents(o.field(key).toData());
    };
    qint64 space = o.field(u"NSColorSpace").toInt();
    if (!o.hasField(u"NSColorSpace"))
        space = o.hasField(u"NSRGB") ? 1 : o.hasField(u"NSWhite") ? 3 : 0;
    QList<double> c;
    switch (space) {
    case 1:
    case 2:
        c = components(u"NSRGB");
        if (c.size() < 3)
            c = components(u"NSComponents");
        if (c.size() < 3)
            return std::nullopt;
        return ArchiveValue::color(
            {unit(c[0]), unit(c[1]), unit(c[2]), c.size() > 3 ? unit(c[3]) : 1.0});
    case 3:
    case 4:
        c = components(u"NSWhite");
        if (c.isEmpty())
            return std::nullopt;
        return ArchiveValue::color(
            {unit(c[0]), unit(c[0]), unit(c[0]), c.size() > 1 ? unit(c[1]) : 1.0});
    case 5: {
        c = components(u"NSCMYK");
        if (c.size() < 4)
            c = components(u"NSCYMK");
        if (c.size() < 4)
            return std::nullopt;
        const double k = unit(c[3]);
        return ArchiveValue::color({(1 - unit(c[0])) * (1 - k), (1 - unit(c[1])) * (1 - k),
                                    (1 - unit(c[2])) * (1 - k), c.size() > 4 ? unit(c[4]) : 1.0});
    }
    case 6:
        if (const auto fallback = o.field(u"NSColor").toColor())
            return ArchiveValue::color(*fallback);
        return ArchiveValue::color(KPColor{});
    default:
        return std::nullopt;
    }
}

std::optional<ArchiveValue> geometryFrom(const ArchiveObject &o)
{
    switch (o.field(u"NS.special").toInt()) {
    case 1:
        if (const auto p = o.field(u"NS.pointval").toPoint())
            return ArchiveValue::point(*p);
        break;
    case 2:
        if (const auto s = o.field(u"NS.sizeval").toSize())
            return ArchiveValue::size(*s);
        break;
    case 3:
        if (const auto r = o.field(u"NS.rectval").toRect())
            return ArchiveValue::rect(*r);
        break;
    default:
        break;
    }
    return std::nullopt;
}

ArchiveValue imageFrom(const ArchiveObject &o)
{
    KPImage image;
    if (const auto size = o.field(u"NSSize").toSize(); size && size->width() >= 0 &&
                                                       size->width() < 1e6 && size->height() >= 0 &&
                                                       size->height() < 1e6) {
        image.width = int(size->width());
        image.height = int(size->height());
    }
    // NSReps: a list holding lists of 0 and the representations.
    auto bitmap = [](const ArchiveValue &rep) -> std::optional<QByteArray> {
        if (rep.type() == ArchiveValue::Type::Data)
            return rep.toData();
        if (const ArchiveObjectPtr r = rep.object();
            r && r->isCustom() &&
            r->field(u"NSTIFFRepresentation").type() == ArchiveValue::Type::Data)
            return r->field(u"NSTIFFRepresentation").toData();
        return std::nullopt;
    };
    if (const ArchiveObjectPtr reps = o.field(u"NSReps").object(); reps && reps->isArray()) {
        for (const ArchiveValue &entry : reps->items()) {
            QList<ArchiveValue> candidates{entry};
            if (const ArchiveObjectPtr list = entry.object(); list && list->isArray())
                candidates = list->items();
            for (const ArchiveValue &rep : candidates) {
                if (const auto bytes = bitmap(rep)) {
                    image.data = *bytes;
                    return ArchiveValue::image(image);
                }
            }
        }
    }
    return ArchiveValue::image(image);
}

} // namespace

class KeyedDecoder
{
public:
    bool open(const QByteArray &data);
    std::optional<ArchiveValue> root();
    QString error() const { return m_error; }

private:
    std::nullopt_t fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("keyed archive: ") + message;
        return std::nullopt;
    }
    bool refuse(const QString &message)
    {
        fail(message);
        return false;
    }
    static std::optional<quint64> reference(plist_t node);
    bool owns(int height);
    std::optional<ArchiveValue> decode(quint64 index, int depth);
    std::optional<ArchiveValue> decodeObject(quint64 index, plist_t dict, int depth);
    std::optional<ArchiveValue> decodeField(plist_t node, int depth);
    bool decodeFields(plist_t dict, ArchiveObject &object, int depth);
    bool decodeReferences(plist_t array, QList<ArchiveValue> &out, int depth);
    const ClassInfo *classOf(plist_t dict);

    std::unique_ptr<void, PlistDeleter> m_plist;
    plist_t m_top = nullptr;
    std::vector<plist_t> m_objects;
    enum : quint8
    {
        Unread,
        Reading,
        Read
    };
    std::vector<quint8> m_state;
    std::vector<ArchiveValue> m_values;
    std::vector<int> m_heights; // objects: the longest chain of owned objects from each
    std::vector<int> m_tallest; // per object being read: its tallest owned object
    QHash<quint64, ArchiveObjectPtr> m_reading;
    QHash<quint64, ClassInfo> m_classes;
    std::unordered_map<std::string, QString> m_keys;
    QString m_error;
};

bool KeyedDecoder::open(const QByteArray &data)
{
    if (data.isEmpty())
        return refuse(QStringLiteral("empty data"));
    if (data.size() > kMaxDataSize)
        return refuse(QStringLiteral("data too large"));
    QString problem;
    if (!keyedPlistStructureOk(data, kMaxPlistDepth, &problem))
        return refuse(problem);
    plist_t plist = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &plist);
    m_plist.reset(plist);
    if (!plist)
        return refuse(QStringLiteral("not a property list"));
    if (plist_get_node_type(plist) != PLIST_DICT)
        return refuse(QStringLiteral("not a keyed archive"));
    plist_t archiver = plist_dict_get_item(plist, "$archiver");
    if (!archiver || plist_get_node_type(archiver) != PLIST_STRING ||
        stringOf(archiver) != u"NSKeyedArchiver")
        return refuse(QStringLiteral("not a keyed archive ($archiver)"));
    plist_t version = plist_dict_get_item(plist, "$version");
    uint64_t v = 0;
    if (!version || plist_get_node_type(version) != PLIST_UINT ||
        (plist_get_uint_val(version, &v), v != 100000))
        return refuse(QStringLiteral("unsupported $version"));
    plist_t objects = plist_dict_get_item(plist, "$objects");
    m_top = plist_dict_get_item(plist, "$top");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !m_top ||
        plist_get_node_type(m_top) != PLIST_DICT)
        return refuse(QStringLiteral("no $objects or $top"));
    const uint32_t count = plist_array_get_size(objects);
    m_objects.reserve(count);
    plist_array_iter it = nullptr;
    plist_array_new_iter(objects, &it);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(objects, it, &item);
        if (!item)
            break;
        m_objects.push_back(item);
    }
    std::free(it);
    m_state.assign(m_objects.size(), Unread);
    m_values.resize(m_objects.size());
    m_heights.assign(m_objects.size(), 0);
    return true;
}

std::optional<ArchiveValue> KeyedDecoder::root()
{
    const auto ref = reference(plist_dict_get_item(m_top, "root"));
    if (!ref)
        return fail(QStringLiteral("no root object"));
    return decode(*ref, 0);
}

std::optional<quint64> KeyedDecoder::reference(plist_t node)
{
    if (!node)
        return std::nullopt;
    uint64_t v = 0;
    switch (plist_get_node_type(node)) {
    case PLIST_UID:
        plist_get_uid_val(node, &v);
        return v;
    case PLIST_DICT: {
        // XML lists write references as {CF$UID: n}.
        if (plist_dict_get_size(node) != 1)
            return std::nullopt;
        plist_t n = plist_dict_get_item(node, "CF$UID");
        if (!n || plist_get_node_type(n) != PLIST_UINT)
            return std::nullopt;
        plist_get_uint_val(n, &v);
        return v;
    }
    default:
        return std::nullopt;
    }
}

const ClassInfo *KeyedDecoder::classOf(plist_t dict)
{
    const auto ref = reference(plist_dict_get_item(dict, "$class"));
    if (!ref || *ref == 0 || *ref >= m_objects.size())
        return nullptr;
    const auto cached = m_classes.constFind(*ref);
    if (cached != m_classes.constEnd())
        return &*cached;
    plist_t record = m_objects[*ref];
    if (plist_get_node_type(record) != PLIST_DICT)
        return nullptr;
    plist_t name = plist_dict_get_item(record, "$classname");
    if (!name || plist_get_node_type(name) != PLIST_STRING || stringOf(name).isEmpty())
        return nullptr;
    ClassInfo info;
    info.chain.append({stringOf(name), 0});
    plist_t classes = plist_dict_get_item(record, "$classes");
    if (classes && plist_get_node_type(classes) == PLIST_ARRAY) {
        const uint32_t n = plist_array_get_size(classes);
        for (uint32_t i = 0; i < n && i < 256; ++i) {
            plist_t c = plist_array_get_item(classes, i);
            if (plist_get_node_type(c) != PLIST_STRING)
                return nullptr;
            const QString className = stringOf(c);
            if (i == 0 && className == info.chain.first().name)
                continue;
            info.chain.append({className, 0});
        }
    }
    info.known = knownClass(info.chain);
    return &*m_classes.insert(*ref, info);
}

std::optional<ArchiveValue> KeyedDecoder::decode(quint64 index, int depth)
{
    if (index >= m_objects.size())
        return fail(
            QStringLiteral("reference %1 beyond the %2 objects").arg(index).arg(m_objects.size()));
    if (index == 0)
        return ArchiveValue();
    if (m_state[index] == Read) {
        if (!owns(m_heights[index]))
            return std::nullopt;
        return m_values[index];
    }
    if (m_state[index] == Reading) {
        // An edge back to an object still being read closes a cycle: hand it
        // out weakly so the graph can be freed.
        return ArchiveValue::weakObject(m_reading.value(index));
    }
    if (depth > kArchiveMaxDepth)
        return fail(QStringLiteral("objects nested too deeply"));
    plist_t node = m_objects[index];
    ArchiveValue value;
    switch (plist_get_node_type(node)) {
    case PLIST_STRING:
        value = ArchiveValue(stringOf(node));
        break;
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        value = ArchiveValue::intNumber(qint64(v));
        break;
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        value = ArchiveValue::realNumber(v);
        break;
    }
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        value = ArchiveValue::boolNumber(v != 0);
        break;
    }
    case PLIST_DATA:
        value = ArchiveValue::data(dataOf(node));
        break;
    case PLIST_DATE: {
        int32_t secs = 0;
        int32_t usecs = 0;
        plist_get_date_val(node, &secs, &usecs);
        value = ArchiveValue::date(archiveDateFromInterval(secs, QTimeZone::systemTimeZone()));
        break;
    }
    case PLIST_DICT: {
        m_state[index] = Reading;
        m_tallest.push_back(0);
        auto decoded = decodeObject(index, node, depth);
        const int height = m_tallest.back() + 1;
        m_tallest.pop_back();
        m_reading.remove(index);
        if (!decoded)
            return std::nullopt;
        value = std::move(*decoded);
        m_heights[index] = value.isObject() ? height : 0;
        if (!owns(m_heights[index]))
            return std::nullopt;
        break;
    }
    default:
        return fail(QStringLiteral("object %1 is of no archived kind").arg(index));
    }
    m_state[index] = Read;
    m_values[index] = value;
    return value;
}

bool KeyedDecoder::owns(int height)
{
    // Objects read earlier can be chained far longer than the reading ever
    // nests; such a chain would be freed (and walked) by recursion, so it has
    // the same limit.
    if (height > kArchiveMaxDepth)
        return refuse(QStringLiteral("objects chained too deeply"));
    if (!m_tallest.empty())
        m_tallest.back() = std::max(m_tallest.back(), height);
    return true;
}

bool KeyedDecoder::decodeReferences(plist_t array, QList<ArchiveValue> &out, int depth)
{
    if (!array)
        return true; // missing keys decode as empty
    if (plist_get_node_type(array) != PLIST_ARRAY)
        return refuse(QStringLiteral("a list of references is no array"));
    const uint32_t n = plist_array_get_size(array);
    out.reserve(n);
    plist_array_iter it = nullptr;
    plist_array_new_iter(array, &it);
    bool ok = true;
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(array, it, &item);
        if (!item)
            break;
        const auto ref = reference(item);
        const auto v =
            ref ? decode(*ref, depth + 1) : fail(QStringLiteral("list entry is no reference"));
        if (!v) {
            ok = false;
            break;
        }
        out.append(*v);
    }
    std::free(it);
    return ok;
}

std::optional<ArchiveValue> KeyedDecoder::decodeField(plist_t node, int depth)
{
    if (const auto ref = reference(node))
        return decode(*ref, depth + 1);
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return ArchiveValue::boolean(v != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return ArchiveValue::integer(qint64(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return ArchiveValue::real(v);
    }
    case PLIST_STRING:
        return ArchiveValue(stringOf(node));
    case PLIST_DATA:
        return ArchiveValue::data(dataOf(node));
    case PLIST_DATE: {
        int32_t secs = 0;
        int32_t usecs = 0;
        plist_get_date_val(node, &secs, &usecs);
        return ArchiveValue::date(archiveDateFromInterval(secs, QTimeZone::systemTimeZone()));
    }
    case PLIST_ARRAY: {
        // Not written by the platform, but some writers inline lists.
        QList<ArchiveValue> items;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            const auto v = decodeField(plist_array_get_item(node, i), depth + 1);
            if (!v)
                return std::nullopt;
            items.append(*v);
        }
        return ArchiveValue(ArchiveObject::makeArray(items, false));
    }
    default:
        return fail(QStringLiteral("a field holds a value of no archived kind"));
    }
}

bool KeyedDecoder::decodeFields(plist_t dict, ArchiveObject &object, int depth)
{
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dict, &it);
    bool ok = true;
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, it, &key, &value);
        if (!key || !value) {
            std::free(key);
            break;
        }
        // Every object of a class repeats its keys: one shared text each.
        auto [known, added] = m_keys.try_emplace(std::string(key));
        std::free(key);
        if (added) {
            QString text = QString::fromStdString(known->first);
            if (text.startsWith(u"$$"))
                text.remove(0, 1);
            known->second = text;
        }
        if (known->first == "$class")
            continue;
        const QString &name = known->second;
        const auto v = decodeField(value, depth);
        if (!v) {
            ok = false;
            break;
        }
        object.m_fields.append({name, *v});
    }
    std::free(it);
    return ok;
}

std::optional<ArchiveValue> KeyedDecoder::decodeObject(quint64 index, plist_t dict, int depth)
{
    const ClassInfo *info = classOf(dict);
    if (!info)
        return fail(QStringLiteral("object %1 has no class").arg(index));
    const Known known = info->known;
    const ArchiveObject::Kind kind = known == Known::Array        ? ArchiveObject::Kind::Array
                                     : known == Known::Dictionary ? ArchiveObject::Kind::Dictionary
                                                                  : ArchiveObject::Kind::Custom;
    ArchiveObjectPtr object = ArchiveObject::make(kind, info->chain);
    // Objects that others may point back to are known before their members.
    if (known == Known::Array || known == Known::Dictionary || known == Known::None)
        m_reading.insert(index, object);
    switch (known) {
    case Known::Array:
        if (!decodeReferences(plist_dict_get_item(dict, "NS.objects"), object->m_items, depth))
            return std::nullopt;
        return ArchiveValue(object);
    case Known::Dictionary: {
        QList<ArchiveValue> keys;
        QList<ArchiveValue> values;
        if (!decodeReferences(plist_dict_get_item(dict, "NS.keys"), keys, depth) ||
            !decodeReferences(plist_dict_get_item(dict, "NS.objects"), values, depth))
            return std::nullopt;
        if (keys.size() != values.size())
            return fail(QStringLiteral("dictionary %1 has %2 keys for %3 values")
                            .arg(index)
                            .arg(keys.size())
                            .arg(values.size()));
        object->m_entries.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            object->m_entries.append({keys[i], values[i]});
        if (archiveIsPlainTextAttributes(*object)) {
            if (const auto attributes = archiveTextAttributesFromDictionary(*object))
                return ArchiveValue::textAttributes(*attributes);
        }
        return ArchiveValue(object);
    }
    default:
        break;
    }
    if (!decodeFields(dict, *object, depth))
        return std::nullopt;
    const bool isMutable = object->className().startsWith(u"NSMutable");
    std::optional<ArchiveValue> value;
    switch (known) {
    case Known::String: {
        const ArchiveValue text = object->field(u"NS.string");
        if (text.type() == ArchiveValue::Type::String)
            value = ArchiveValue::string(text.toString(), isMutable);
        else if (object->field(u"NS.bytes").type() == ArchiveValue::Type::Data)
            value = ArchiveValue::string(QString::fromUtf8(object->field(u"NS.bytes").toData()),
                                         isMutable);
        break;
    }
    case Known::Data:
        if (object->field(u"NS.data").type() == ArchiveValue::Type::Data)
            value = ArchiveValue::data(object->field(u"NS.data").toData(), isMutable);
        break;
    case Known::Date:
        value = dateFrom(*object);
        break;
    case Known::Color:
        value = colorFrom(*object);
        break;
    case Known::Value:
        value = geometryFrom(*object);
        break;
    case Known::Null:
        value = ArchiveValue();
        break;
    case Known::Image:
        value = imageFrom(*object);
        break;
    default:
        break;
    }
    // A value class in a form we do not know stays as it was written.
    return value ? *value : ArchiveValue(object);
}

ArchiveResult<ArchiveValue> KeyedUnarchiver::unarchive(const QByteArray &data)
{
    KeyedDecoder decoder;
    if (!decoder.open(data))
        return ArchiveResult<ArchiveValue>::failure(decoder.error());
    auto root = decoder.root();
    if (!root)
        return ArchiveResult<ArchiveValue>::failure(decoder.error());
    return *root;
}

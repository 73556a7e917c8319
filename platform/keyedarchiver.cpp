/*
 * Turns an ArchiveValue tree into an NSKeyedArchiver property list, writing plist objects straight
 * through BinaryPlistWriter. KeyedEncoder hands out UIDs as positions in m_objects: containers and
 * custom objects reserve their slot first, gather their members on a shared stack and fill the
 * slot when done, while strings, numbers, data and class records are stored whole as soon as they
 * are met. Several caches keep each object, equal immutable string, class chain, time zone and
 * NSNull to a single UID. KeyedArchiver::archive drives the encoder from the root, wraps $objects
 * and $top with finishArchive, and converts to XML through libplist when asked.
 */
#include "platform/keyedarchiver.h"

#include "platform/archiveformats.h"
#include "platform/archivestringhash.h"
#include "platform/binaryplistwriter.h"
#include "platform/typedstreamtypes.h"

#include <QHash>

#include <plist/plist.h>

#include <array>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace {

using Ref = BinaryPlistWriter::Ref;

// Class names of a chain, most derived first, as classId(QStringList) needs them for the record
// and its cache key.
QStringList names(const QList<ArchiveClass> &chain)
{
    QStringList list;
    list.reserve(chain.size());
    for (const ArchiveClass &c : chain)
        list.append(c.name);
    return list;
}

// The value classes' chains, written by name.
enum class ValueClass
{
    Null,
    MutableString,
    MutableData,
    CalendarDate,
    TimeZone,
    Color,
    Dictionary,
    Array,
    Font,
    ParagraphStyle,
    BitmapImageRep,
    Image,
    Value,
    Count
};

// Count falls through to an empty list; only the real enumerators are meant to be passed here.
QStringList valueClassChain(ValueClass c)
{
    switch (c) {
    case ValueClass::Null:
        return {QStringLiteral("NSNull"), QStringLiteral("NSObject")};
    case ValueClass::MutableString:
        return {QStringLiteral("NSMutableString"), QStringLiteral("NSString"),
                QStringLiteral("NSObject")};
    case ValueClass::MutableData:
        return {QStringLiteral("NSMutableData"), QStringLiteral("NSData"),
                QStringLiteral("NSObject")};
    case ValueClass::CalendarDate:
        return {QStringLiteral("NSCalendarDate"), QStringLiteral("NSDate"),
                QStringLiteral("NSObject")};
    case ValueClass::TimeZone:
        return {QStringLiteral("NSTimeZone"), QStringLiteral("NSObject")};
    case ValueClass::Color:
        return {QStringLiteral("NSColor"), QStringLiteral("NSObject")};
    case ValueClass::Dictionary:
        return {QStringLiteral("NSDictionary"), QStringLiteral("NSObject")};
    case ValueClass::Array:
        return {QStringLiteral("NSArray"), QStringLiteral("NSObject")};
    case ValueClass::Font:
        return {QStringLiteral("NSFont"), QStringLiteral("NSObject")};
    case ValueClass::ParagraphStyle:
        return {QStringLiteral("NSParagraphStyle"), QStringLiteral("NSObject")};
    case ValueClass::BitmapImageRep:
        return {QStringLiteral("NSBitmapImageRep"), QStringLiteral("NSImageRep"),
                QStringLiteral("NSObject")};
    case ValueClass::Image:
        return {QStringLiteral("NSImage"), QStringLiteral("NSObject")};
    case ValueClass::Value:
        return {QStringLiteral("NSValue"), QStringLiteral("NSObject")};
    case ValueClass::Count:
        break;
    }
    return {};
}

} // namespace

// Writes the archive straight into the binary property list: each archived
// object becomes a plist object as soon as its members are written, and the
// $objects list refers to them by their UIDs' order.
class KeyedEncoder
{
public:
    // Slot 0 of $objects is the "$null" string, which is why encode returns UID 0 for nil.
    KeyedEncoder()
    {
        m_classIds.fill(kUnset);
        m_objects.push_back(m_out.stringUtf8("$null"));
    }

    // The UID of a value placed where an object belongs (0 for nil).
    std::optional<quint64> encode(const ArchiveValue &value, int depth);
    BinaryPlistWriter::Ref finishArchive(quint64 root);
    const BinaryPlistWriter &writer() const { return m_out; }
    QString error() const { return m_error; }

private:
    // All bits set never stands for a real node or UID: it marks a reserved $objects slot still
    // being filled and a value class whose record does not exist yet.
    static constexpr Ref kUnset = ~Ref(0);

    // An object's members are gathered as key/value pairs on a shared stack:
    // members finish (and pop theirs) before their owner adds the next pair.
    class Members
    {
    public:
        // The mark is the stack height at construction, so this object's pairs are everything
        // pushed above it; a nested Members must be destroyed before this one adds anything more.
        explicit Members(KeyedEncoder &encoder)
            : m_encoder(encoder)
            , m_mark(encoder.m_stack.size())
        {
        }
        void put(Ref key, Ref value)
        {
            m_encoder.m_stack.push_back(key);
            m_encoder.m_stack.push_back(value);
        }
        void putUid(Ref key, quint64 id) { put(key, m_encoder.m_out.uid(id)); }
        // A flat view of keys and values in order; encodeRefs pushes single references instead,
        // and then the same view is the element list of an array.
        std::span<const Ref> pairs() const
        {
            return {m_encoder.m_stack.data() + m_mark, m_encoder.m_stack.size() - m_mark};
        }
        // Cutting back to the mark also discards half-built members when an encode fails and the
        // function returns early.
        ~Members() { m_encoder.m_stack.resize(m_mark); }

    private:
        KeyedEncoder &m_encoder;
        size_t m_mark;
    };

    // Only the first message is kept, so the deepest failure is reported and the outer callers'
    // later fail calls change nothing; returning nullopt lets callers write "return fail(...)".
    std::nullopt_t fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("keyed archive: ") + message;
        return std::nullopt;
    }
    // A reserved slot's index is its UID at once, so members written later can already refer to
    // their owner.
    quint64 reserve()
    {
        m_objects.push_back(kUnset);
        return m_objects.size() - 1;
    }
    // Unlike reserve, the finished node goes in directly and takes the next UID.
    quint64 store(Ref node)
    {
        m_objects.push_back(node);
        return m_objects.size() - 1;
    }
    // Every object of a class repeats the same key strings: they are looked
    // up by their storage first, which is far cheaper than hashing the text.
    Ref key(const QString &name)
    {
        // A QStringLiteral has fixed storage, so the same literal hits here on every call; the
        // size check stops a shorter or longer string that starts at the same address from
        // matching.
        const auto it = m_keys.constFind(name.constData());
        if (it != m_keys.constEnd() && it->first.size() == name.size())
            return it->second;
        const Ref ref = m_out.string(name);
        // The stored copy keeps the text's storage alive, so the address cannot later belong to
        // another string.
        m_keys.insert(name.constData(), {name, ref});
        return ref;
    }
    // Puts the finished object in its reserved place; the class record
    // follows its first instance's members, as the platform orders it.
    quint64 finish(quint64 id, Members &members, quint64 classUid)
    {
        // The $class pair is pushed last, after every member; the class UID is computed as
        // finish's argument, after the members' own objects were stored.
        members.putUid(m_classKey, classUid);
        m_objects[id] = m_out.dictionary(members.pairs());
        return id;
    }
    quint64 classId(const QStringList &chain);
    quint64 classId(const QList<ArchiveClass> &chain);
    quint64 classId(ValueClass c);
    quint64 stringId(const QString &text);
    quint64 nullId();
    quint64 timeZoneId(const QTimeZone &zone);
    quint64 timeZoneIdByName(const QTimeZone &zone);
    // Inside collections nil cannot stand: it becomes NSNull.
    std::optional<quint64> encodeElement(const ArchiveValue &value, int depth)
    {
        return value.isNull() ? std::optional<quint64>(nullId()) : encode(value, depth);
    }
    // A list of references to the values, as a plist array.
    std::optional<Ref> encodeRefs(const QList<ArchiveValue> &items, int depth);
    bool putRef(Members &members, Ref key, const ArchiveValue &value, int depth);
    bool putField(Members &members, Ref key, const ArchiveValue &value, int depth);
    std::optional<quint64> encodeObject(const ArchiveObject &object, int depth);
    std::optional<quint64> encodeValue(const ArchiveValue &value, int depth);
    quint64 encodeImage(const KPImage &image);

    BinaryPlistWriter m_out;
    std::vector<Ref> m_objects; // the plist object of each UID
    std::vector<Ref> m_stack;
    QString m_error;
    const Ref m_classKey = m_out.stringUtf8("$class");
    const Ref m_objectsKey = m_out.stringUtf8("NS.objects");
    const Ref m_keysKey = m_out.stringUtf8("NS.keys");
    std::array<quint64, size_t(ValueClass::Count)> m_classIds;
    QHash<QString, quint64> m_classes;
    // Objects of one class share their chain's storage: a copy is kept, so
    // the address cannot be reused while this encoder lives.
    QHash<const void *, std::pair<QList<ArchiveClass>, quint64>> m_chains;
    std::unordered_map<QString, quint64, ArchiveStringHash> m_strings;
    // Copies of the key strings are kept, so their storage is not reused.
    QHash<const void *, std::pair<QString, Ref>> m_keys;
    QHash<const ArchiveObject *, quint64> m_objectIds;
    QHash<const void *, quint64> m_valueIds;
    QHash<QString, quint64> m_zones;
    std::optional<std::pair<QTimeZone, quint64>> m_lastZone;
    std::optional<quint64> m_null;
};

quint64 KeyedEncoder::classId(const QStringList &chain)
{
    // Names joined by newlines form the cache key, e.g. "NSArray\nNSObject", so chains with the
    // same names share one record whatever type they came from.
    const QString key = chain.join(u'\n');
    const auto it = m_classes.constFind(key);
    if (it != m_classes.constEnd())
        return *it;
    std::vector<Ref> classes;
    classes.reserve(chain.size());
    for (const QString &name : chain)
        classes.push_back(m_out.string(name));
    // The record lists every name in $classes and repeats the first, most derived, as $classname;
    // it is stored at once, never reserved.
    const Ref record[] = {m_out.stringUtf8("$classes"), m_out.array(classes),
                          m_out.stringUtf8("$classname"), m_out.string(chain.first())};
    const quint64 id = store(m_out.dictionary(record));
    m_classes.insert(key, id);
    return id;
}

quint64 KeyedEncoder::classId(const QList<ArchiveClass> &chain)
{
    // Chains are shared lists, so objects of one class hit here by the storage address alone,
    // without joining names.
    const void *storage = chain.constData();
    const auto it = m_chains.constFind(storage);
    if (it != m_chains.constEnd() && it->first.size() == chain.size())
        return it->second;
    const quint64 id = classId(names(chain));
    // Empty chains are not cached by address, since their storage says nothing about which class
    // they belong to.
    if (!chain.isEmpty())
        m_chains.insert(storage, {chain, id});
    return id;
}

quint64 KeyedEncoder::classId(ValueClass c)
{
    // Filled on first use: a value class's record is stored just after its first instance's
    // members.
    quint64 &id = m_classIds[size_t(c)];
    if (id == kUnset)
        id = classId(valueClassChain(c));
    return id;
}

quint64 KeyedEncoder::stringId(const QString &text)
{
    // Equal immutable strings are one object: nothing can tell them apart.
    const auto [it, added] = m_strings.try_emplace(text, 0);
    if (added)
        it->second = store(m_out.string(text));
    return it->second;
}

quint64 KeyedEncoder::nullId()
{
    // One shared NSNull with no members but $class; its slot is reserved first so its UID comes
    // before its class record.
    if (!m_null) {
        const quint64 id = reserve();
        Members members(*this);
        m_null = finish(id, members, classId(ValueClass::Null));
    }
    return *m_null;
}

quint64 KeyedEncoder::timeZoneId(const QTimeZone &zone)
{
    // Dates of one file nearly always share one zone.
    if (m_lastZone && m_lastZone->first == zone)
        return m_lastZone->second;
    // A miss here still reuses an earlier UID when the zone's archive name was met before, e.g.
    // after alternating between two zones.
    const quint64 id = timeZoneIdByName(zone);
    m_lastZone = {zone, id};
    return id;
}

quint64 KeyedEncoder::timeZoneIdByName(const QTimeZone &zone)
{
    const QString name = archiveTimeZoneName(zone);
    const auto it = m_zones.constFind(name);
    if (it != m_zones.constEnd())
        return *it;
    const quint64 id = reserve();
    // Registered by name before the members are written, so the zone's UID is known from the
    // moment its slot is reserved.
    m_zones.insert(name, id);
    Members members(*this);
    members.putUid(key(QStringLiteral("NS.name")), stringId(name));
    const QByteArray data = archiveTimeZoneData(zone);
    // NS.data is written only when the zone gives bytes; otherwise only the name and the class go
    // in.
    if (!data.isEmpty())
        members.putUid(key(QStringLiteral("NS.data")), store(m_out.data(data)));
    return finish(id, members, classId(ValueClass::TimeZone));
}

std::optional<Ref> KeyedEncoder::encodeRefs(const QList<ArchiveValue> &items, int depth)
{
    Members refs(*this);
    for (const ArchiveValue &item : items) {
        const auto id = encodeElement(item, depth);
        if (!id)
            return std::nullopt;
        // References go on the stack one by one, not as pairs, so refs.pairs() yields the array
        // elements in item order.
        m_stack.push_back(m_out.uid(*id));
    }
    return m_out.array(refs.pairs());
}

bool KeyedEncoder::putRef(Members &members, Ref key, const ArchiveValue &value, int depth)
{
    // Always a reference, even for Bool, Integer or Real values, unlike putField.
    const auto id = encode(value, depth);
    if (!id)
        return false;
    members.putUid(key, *id);
    return true;
}

// Scalars go inline into the owner's dictionary, and geometry as the UID of its shared string
// form; every other type becomes a separate object by reference.
bool KeyedEncoder::putField(Members &members, Ref key, const ArchiveValue &value, int depth)
{
    using T = ArchiveValue::Type;
    switch (value.type()) {
    case T::Bool:
        members.put(key, m_out.boolean(value.toBool()));
        return true;
    case T::Integer:
        // The cast keeps a negative integer's two's-complement bit pattern when it reaches the
        // writer.
        members.put(key, m_out.integer(quint64(value.toInt())));
        return true;
    case T::Real:
        members.put(key, m_out.real(value.toDouble()));
        return true;
    case T::Rect:
        members.putUid(key, stringId(archiveRectString(*value.toRect())));
        return true;
    case T::Point:
        members.putUid(key, stringId(archivePointString(*value.toPoint())));
        return true;
    case T::Size:
        members.putUid(key, stringId(archiveSizeString(*value.toSize())));
        return true;
    default:
        return putRef(members, key, value, depth);
    }
}

std::optional<quint64> KeyedEncoder::encode(const ArchiveValue &value, int depth)
{
    // Depth grows by one for each object or value entered, so the limit bounds the recursion
    // whatever the tree holds.
    if (depth > kArchiveMaxDepth)
        return fail(QStringLiteral("objects nested too deeply"));
    if (value.isNull())
        return 0;
    if (value.isObject()) {
        const ArchiveObject *object = value.objectPointer();
        if (!object)
            return 0; // a weak edge whose object is gone
        // Objects and plain values both take depth + 1, so each nesting level counts once against
        // kArchiveMaxDepth.
        return encodeObject(*object, depth + 1);
    }
    return encodeValue(value, depth + 1);
}

std::optional<quint64> KeyedEncoder::encodeObject(const ArchiveObject &object, int depth)
{
    // Objects are keyed by address: an object reached again, including through a cycle, gets its
    // first UID and is not written twice.
    const auto known = m_objectIds.constFind(&object);
    if (known != m_objectIds.constEnd())
        return *known;
    QList<ArchiveClass> chain = object.classes();
    // An array or dictionary without classes takes the chain of a freshly made one, so collections
    // built without a class still archive.
    if (chain.isEmpty()) {
        if (object.isArray())
            chain = ArchiveObject::makeArray()->classes();
        else if (object.isDictionary())
            chain = ArchiveObject::makeDictionary()->classes();
        else
            return fail(QStringLiteral("object without a class"));
    }
    // The object takes its number before its members, so members that lead
    // back to it refer to that number.
    const quint64 id = reserve();
    m_objectIds.insert(&object, id);
    Members members(*this);
    switch (object.kind()) {
    case ArchiveObject::Kind::Array: {
        const auto refs = encodeRefs(object.items(), depth);
        if (!refs)
            return std::nullopt;
        members.put(m_objectsKey, *refs);
        break;
    }
    case ArchiveObject::Kind::Dictionary: {
        std::vector<Ref> keys;
        std::vector<Ref> values;
        keys.reserve(object.entries().size());
        values.reserve(object.entries().size());
        // Keys and values are written as two parallel UID lists in entry order; nil keys or values
        // become NSNull through encodeElement.
        for (const auto &[k, v] : object.entries()) {
            const auto keyId = encodeElement(k, depth);
            if (!keyId)
                return std::nullopt;
            const auto valueId = encodeElement(v, depth);
            if (!valueId)
                return std::nullopt;
            keys.push_back(m_out.uid(*keyId));
            values.push_back(m_out.uid(*valueId));
        }
        members.put(m_keysKey, m_out.array(keys));
        members.put(m_objectsKey, m_out.array(values));
        break;
    }
    case ArchiveObject::Kind::Custom:
        for (const auto &[name, value] : object.fields()) {
            // The archive's own keys start with "$": an object's are escaped.
            const Ref k = key(name.startsWith(u'$') ? u'$' + name : name);
            if (!putField(members, k, value, depth))
                return std::nullopt;
        }
        // Values written without keys get the keys "$0", "$1"... in order.
        if (object.fields().isEmpty()) {
            int n = 0;
            for (const ArchiveGroup &group : object.groups()) {
                const auto types = splitTypedStreamTypes(group.types);
                for (qsizetype i = 0; i < group.values.size(); ++i) {
                    const Ref k = key(u'$' + QString::number(n++));
                    // Only a value whose type code is "@" is forced to a reference; when the type
                    // string cannot be split or is shorter than the values, the rest go through
                    // putField.
                    const bool isObject = types && i < types->size() && types->at(i) == "@";
                    if (!(isObject ? putRef(members, k, group.values[i], depth)
                                   : putField(members, k, group.values[i], depth)))
                        return std::nullopt;
                }
            }
        }
        break;
    }
    return finish(id, members, classId(chain));
}

quint64 KeyedEncoder::encodeImage(const KPImage &image)
{
    // UIDs come in this order: the image, the outer list, the inner list, the 0, the bitmap
    // representation, then its data and the class records as they are first needed.
    const quint64 id = reserve();
    // NSReps holds one list: 0, then the representations.
    const quint64 outer = reserve();
    const quint64 inner = reserve();
    const quint64 zero = store(m_out.integer(0));
    const quint64 repId = reserve();
    {
        // Each Members block is closed before the next opens, keeping the shared stack strictly
        // last-in first-out.
        Members rep(*this);
        rep.putUid(key(QStringLiteral("NSTIFFRepresentation")), store(m_out.data(image.data)));
        finish(repId, rep, classId(ValueClass::BitmapImageRep));
    }
    {
        const Ref innerRefs[] = {m_out.uid(zero), m_out.uid(repId)};
        Members list(*this);
        list.put(m_objectsKey, m_out.array(innerRefs));
        finish(inner, list, classId(ValueClass::Array));
    }
    {
        const Ref outerRefs[] = {m_out.uid(inner)};
        Members list(*this);
        list.put(m_objectsKey, m_out.array(outerRefs));
        finish(outer, list, classId(ValueClass::Array));
    }
    Members members(*this);
    members.putUid(key(QStringLiteral("NSReps")), outer);
    // NSSize is left out when either side is zero or less.
    if (image.width > 0 && image.height > 0)
        members.putUid(key(QStringLiteral("NSSize")),
                       stringId(archiveSizeString(QSizeF(image.width, image.height))));
    return finish(id, members, classId(ValueClass::Image));
}

std::optional<quint64> KeyedEncoder::encodeValue(const ArchiveValue &value, int depth)
{
    using T = ArchiveValue::Type;
    // Values that share storage map to one UID, so a shared value is written once, not once per
    // use.
    const void *storage = value.storageKey();
    if (storage) {
        const auto it = m_valueIds.constFind(storage);
        if (it != m_valueIds.constEnd())
            return *it;
    }
    std::optional<quint64> id;
    switch (value.type()) {
    case T::String:
        // Immutable strings are plist strings shared by content through stringId; mutable ones are
        // each their own NSMutableString with the text inline under NS.string.
        if (!value.isMutable()) {
            id = stringId(value.toString());
        } else {
            const quint64 reserved = reserve();
            Members members(*this);
            members.put(key(QStringLiteral("NS.string")), m_out.string(value.toString()));
            id = finish(reserved, members, classId(ValueClass::MutableString));
        }
        break;
    case T::Bool:
    case T::Integer:
    case T::Real:
    case T::Number:
        // The stored kind decides the plist type, not the declared one, so a Number holding a real
        // is written as a real.
        switch (value.numberKind()) {
        case T::Bool:
            id = store(m_out.boolean(value.toBool()));
            break;
        case T::Real:
            id = store(m_out.real(value.toDouble()));
            break;
        default:
            id = store(m_out.integer(quint64(value.toInt())));
            break;
        }
        break;
    case T::Data:
        // As with strings: immutable data is a bare data object, while mutable data is wrapped in
        // an NSMutableData with its bytes inline.
        if (!value.isMutable()) {
            id = store(m_out.data(value.toData()));
        } else {
            const quint64 reserved = reserve();
            Members members(*this);
            members.put(key(QStringLiteral("NS.data")), m_out.data(value.toData()));
            id = finish(reserved, members, classId(ValueClass::MutableData));
        }
        break;
    case T::Date: {
        const CalendarDate date = value.toDate();
        const quint64 reserved = reserve();
        Members members(*this);
        members.put(key(QStringLiteral("NS.time")), m_out.real(date.referenceInterval()));
        members.putUid(key(QStringLiteral("NS.timezone")), timeZoneId(date.timeZone()));
        // An empty format is written as kArchiveDefaultDateFormat, so NS.format is always present.
        const QString format = value.dateFormat().isEmpty()
                                   ? QString::fromUtf16(kArchiveDefaultDateFormat)
                                   : value.dateFormat();
        members.putUid(key(QStringLiteral("NS.format")), stringId(format));
        id = finish(reserved, members, classId(ValueClass::CalendarDate));
        break;
    }
    case T::Color: {
        const KPColor c = *value.toColor();
        QList<double> components{c.red, c.green, c.blue};
        // Compared as float, so an alpha that rounds to 1.0f is dropped: 0.5 gives four
        // components, 1.0 gives three.
        if (float(c.alpha) != 1.0f)
            components.append(c.alpha);
        const quint64 reserved = reserve();
        Members members(*this);
        members.put(key(QStringLiteral("NSColorSpace")), m_out.integer(1));
        members.put(key(QStringLiteral("NSRGB")), m_out.data(archiveColorComponents(components)));
        id = finish(reserved, members, classId(ValueClass::Color));
        break;
    }
    case T::TextAttributes: {
        const KPTextAttributes a = *value.toTextAttributes();
        const quint64 reserved = reserve();
        // The dictionary's slot is reserved before its key strings, font and style, so its UID
        // precedes all of them.
        const Ref keys[] = {m_out.uid(stringId(QStringLiteral("NSFont"))),
                            m_out.uid(stringId(QStringLiteral("NSParagraphStyle")))};
        const quint64 fontId = reserve();
        {
            Members font(*this);
            font.putUid(key(QStringLiteral("NSName")), stringId(a.font.family));
            font.put(key(QStringLiteral("NSSize")), m_out.real(a.font.pointSize));
            font.put(key(QStringLiteral("NSfFlags")), m_out.integer(16));
            finish(fontId, font, classId(ValueClass::Font));
        }
        const quint64 styleId = reserve();
        {
            Members style(*this);
            style.put(key(QStringLiteral("NSAlignment")), m_out.integer(quint64(int(a.alignment))));
            finish(styleId, style, classId(ValueClass::ParagraphStyle));
        }
        const Ref values[] = {m_out.uid(fontId), m_out.uid(styleId)};
        Members members(*this);
        members.put(m_keysKey, m_out.array(keys));
        members.put(m_objectsKey, m_out.array(values));
        id = finish(reserved, members, classId(ValueClass::Dictionary));
        break;
    }
    case T::Image:
        id = encodeImage(value.toImage());
        break;
    case T::Rect:
    case T::Point:
    case T::Size: {
        const quint64 reserved = reserve();
        Members members(*this);
        // NS.special is 3 for rects, 1 for points and 2 for sizes, each beside the geometry's
        // string form.
        if (value.type() == T::Rect) {
            members.putUid(key(QStringLiteral("NS.rectval")),
                           stringId(archiveRectString(*value.toRect())));
            members.put(key(QStringLiteral("NS.special")), m_out.integer(3));
        } else if (value.type() == T::Point) {
            members.putUid(key(QStringLiteral("NS.pointval")),
                           stringId(archivePointString(*value.toPoint())));
            members.put(key(QStringLiteral("NS.special")), m_out.integer(1));
        } else {
            members.putUid(key(QStringLiteral("NS.sizeval")),
                           stringId(archiveSizeString(*value.toSize())));
            members.put(key(QStringLiteral("NS.special")), m_out.integer(2));
        }
        id = finish(reserved, members, classId(ValueClass::Value));
        break;
    }
    case T::Struct: {
        // No keyed form for other C structs: their fields as a list.
        const quint64 reserved = reserve();
        Members members(*this);
        // encodeRefs stacks its own Members above this one and cuts back before returning, leaving
        // this one empty for NS.objects.
        const auto refs = encodeRefs(value.structFields(), depth);
        if (!refs)
            return std::nullopt;
        members.put(m_objectsKey, *refs);
        id = finish(reserved, members, classId(ValueClass::Array));
        break;
    }
    default:
        return fail(QStringLiteral("a %1 value has no keyed form").arg(value.typeName()));
    }
    // Only successful results are remembered, and only values that have a storage key.
    if (id && storage)
        m_valueIds.insert(storage, *id);
    return id;
}

BinaryPlistWriter::Ref KeyedEncoder::finishArchive(quint64 root)
{
    // $top holds just "root"; a nil root is UID 0, the "$null" string.
    const Ref top[] = {m_out.stringUtf8("root"), m_out.uid(root)};
    const Ref archive[] = {m_out.stringUtf8("$version"),  m_out.integer(100000),
                           m_out.stringUtf8("$archiver"), m_out.stringUtf8("NSKeyedArchiver"),
                           m_out.stringUtf8("$top"),      m_out.dictionary(top),
                           m_out.stringUtf8("$objects"),  m_out.array(m_objects)};
    return m_out.dictionary(archive);
}

KPResult<QByteArray> KeyedArchiver::archive(const ArchiveValue &root, Format format)
{
    KeyedEncoder encoder;
    // The root starts at depth 0, so kArchiveMaxDepth levels below it are allowed.
    const auto rootId = encoder.encode(root, 0);
    if (!rootId)
        return KPResult<QByteArray>::failure(encoder.error());
    const BinaryPlistWriter::Ref top = encoder.finishArchive(*rootId);
    QByteArray out = encoder.writer().finish(top);
    if (format == Format::Xml) {
        // The XML form is for people and tests: libplist turns the binary
        // list into text.
        plist_t plist = nullptr;
        // Any failure, whether of parsing or of XML output, leaves out empty, which the check
        // below reports.
        plist_from_bin(out.constData(), uint32_t(out.size()), &plist);
        out.clear();
        char *bytes = nullptr;
        uint32_t length = 0;
        if (plist)
            plist_to_xml(plist, &bytes, &length);
        if (bytes)
            out = QByteArray(bytes, qsizetype(length));
        plist_to_xml_free(bytes);
        plist_free(plist);
    }
    if (out.isEmpty())
        return KPResult<QByteArray>::failure(
            QStringLiteral("keyed archive: the property list could not be written"));
    return out;
}

/*
 * Reads a typedstream archive back into ArchiveValue groups. TypedStreamDecoder walks the bytes
 * once. readHeader checks the version and signature and picks the byte order. readGroup reads a
 * shared type string, parses it once per string index, and reads each value through readValue,
 * which enters readObject for '@'. One table holds objects, classes and C strings in the order
 * they first appear, so later back-references resolve by index, while shared strings keep a list
 * of their own. Objects of listed classes are turned into plain values, containers into arrays or
 * dictionaries, and anything else keeps its raw groups; depth, chain-height and value-count limits
 * bound the work.
 */
#include "platform/typedstreamunarchiver.h"

#include "platform/archiveformats.h"
#include "platform/typedstreamtypes.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Head bytes, read as signed 8-bit values.
constexpr int kTagInt16 = -127;
constexpr int kTagInt32 = -126;
constexpr int kTagReal = -125;
constexpr int kTagNew = -124;
constexpr int kTagNil = -123;
constexpr int kTagEnd = -122;
constexpr int kTagInt64 = -121;
// A head of -110 or more is the integer itself. For example, the byte 0x05 reads as 5.
constexpr int kSmallest = -110; // below this every head is a tag
// Index 0 is thus written as -110, the smallest single-byte integer, and indices up to 237 fit one
// head byte.
constexpr int kReferenceBias = 110;
// Caps how many new classes one chain may introduce before readClass fails.
constexpr int kMaxClassChain = 256;

using ClassChain = std::shared_ptr<const QList<ArchiveClass>>;

// What an object's first known class makes of it.
enum class Known
{
    None,
    String,
    Number,
    Data,
    Date,
    CalendarDate,
    Color,
    Image,
    Null,
    Array,
    Set,
    Dictionary,
};

// Walks the chain from the object's own class up and returns the first listed name. A class whose
// superclass is NSMutableArray therefore counts as Array, and None results only when no class in
// the chain is listed.
Known knownClass(const QList<ArchiveClass> &chain)
{
    static const QHash<QString, Known> known{
        {QStringLiteral("NSString"), Known::String},
        {QStringLiteral("NSMutableString"), Known::String},
        {QStringLiteral("NSNumber"), Known::Number},
        {QStringLiteral("NSValue"), Known::Number},
        {QStringLiteral("NSData"), Known::Data},
        {QStringLiteral("NSMutableData"), Known::Data},
        {QStringLiteral("NSDate"), Known::Date},
        {QStringLiteral("NSCalendarDate"), Known::CalendarDate},
        {QStringLiteral("NSColor"), Known::Color},
        {QStringLiteral("NSImage"), Known::Image},
        {QStringLiteral("NSNull"), Known::Null},
        {QStringLiteral("NSArray"), Known::Array},
        {QStringLiteral("NSMutableArray"), Known::Array},
        {QStringLiteral("NSSet"), Known::Set},
        {QStringLiteral("NSMutableSet"), Known::Set},
        {QStringLiteral("NSDictionary"), Known::Dictionary},
        {QStringLiteral("NSMutableDictionary"), Known::Dictionary},
    };
    for (const ArchiveClass &c : chain) {
        const auto it = known.constFind(c.name);
        if (it != known.constEnd())
            return *it;
    }
    return Known::None;
}

// Value classes are read into a throwaway group list and converted afterwards. Containers and
// unlisted classes get an ArchiveObject before their groups are read, so references back to them
// have something to point at.
bool isValueClass(Known k)
{
    return k != Known::None && k != Known::Array && k != Known::Set && k != Known::Dictionary;
}

// One slot of the decoder's table. References count slots in the order they were appended,
// whatever their kind, and kind says which of the other fields are filled.
struct Entry
{
    enum class Kind : quint8
    {
        Object,
        Class,
        CString
    };
    Kind kind = Kind::Object;
    // True from the moment readObject reserves the slot until the object is finished. References
    // arriving meanwhile get the placeholder instead of the value.
    bool inProgress = false;
    int height = 0;               // objects: the longest chain of owned objects from here
    ArchiveValue value;           // objects
    ArchiveObjectPtr placeholder; // an object being read, for edges back to it
    ClassChain chain;             // classes: the chain from this class up
    QByteArray text;              // C strings
};

// A single value of a group, with the type it was read as.
const ArchiveValue *singleValue(const ArchiveGroup &group, QByteArrayView type)
{
    if (group.values.size() != 1 || group.types != type)
        return nullptr;
    return &group.values.first();
}

} // namespace

class TypedStreamDecoder
{
public:
    explicit TypedStreamDecoder(QByteArrayView data)
        : m_data(data)
        , m_valueBudget(4 * qint64(data.size()) + 4096)
    {
    }

    bool readHeader();
    bool atEnd() const { return m_pos >= m_data.size(); }
    bool readGroup(ArchiveGroup &group, int depth);
    QString error() const { return m_error; }

private:
    bool fail(const QString &message);
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool readByte(int &head);
    bool readBytes(char *out, qsizetype n);
    template<typename T> bool readFixed(T &out);
    bool readIntegerAfter(int head, qint64 &out);
    bool readInteger(qint64 &out);
    bool readReferenceAfter(int head, qint64 &index);
    bool readReal(bool isFloat, double &out);
    bool readUnshared(QByteArray &out, bool &isNull);
    bool readShared(QByteArray &out, qsizetype &index, bool &isNull);
    bool readCString(QByteArray &out, bool &isNull);
    bool readClass(ClassChain &chain);
    bool readObject(ArchiveValue &out, int depth);
    bool readValue(const TypedStreamType &type, ArchiveValue &out, int depth);
    bool readStruct(const TypedStreamType &type, ArchiveValue &out, int depth);
    std::shared_ptr<const std::vector<TypedStreamType>> typesFor(qsizetype index);
    ArchiveValue convert(Known known, const QList<ArchiveClass> &chain,
                         const QList<ArchiveGroup> &groups, bool &converted);
    bool convertContainer(Known known, ArchiveObject &object);
    bool owns(int height);

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    // Chosen by readHeader from the signature and used by readFixed for every multi-byte number.
    bool m_bigEndian = false;
    qint64 m_valueBudget;
    QString m_error;
    // Shared strings in order of first appearance. readShared resolves references against this
    // list, and its indices key m_types.
    QList<QByteArray> m_strings;
    // Objects, classes and C strings share one index space here, so a reference's kind is checked
    // against the slot it lands on.
    std::vector<Entry> m_table;
    std::vector<int> m_tallest; // per object being read: its tallest owned object
    // Parsed type strings, keyed by the shared string's index, so a type string repeated by
    // reference is parsed once.
    QHash<qsizetype, std::shared_ptr<const std::vector<TypedStreamType>>> m_types;
};

bool TypedStreamDecoder::fail(const QString &message)
{
    // Only the first message is kept, with the position at that moment. Callers that fail again on
    // the way out still return false but leave it unchanged.
    if (m_error.isEmpty())
        m_error = QStringLiteral("typedstream: %1 (at byte %2)").arg(message).arg(m_pos);
    return false;
}

bool TypedStreamDecoder::readByte(int &head)
{
    if (m_pos >= m_data.size())
        return fail(QStringLiteral("unexpected end of data"));
    // Sign-extended so the tag bytes 0x81 to 0x87 compare equal to the negative tag constants.
    head = qint8(m_data[m_pos++]);
    return true;
}

bool TypedStreamDecoder::readBytes(char *out, qsizetype n)
{
    // A negative or too-large count fails before memcpy is reached.
    if (n < 0 || n > remaining())
        return fail(QStringLiteral("unexpected end of data"));
    std::memcpy(out, m_data.data() + m_pos, size_t(n));
    m_pos += n;
    return true;
}

template<typename T> bool TypedStreamDecoder::readFixed(T &out)
{
    char bytes[sizeof(T)];
    if (!readBytes(bytes, sizeof(T)))
        return false;
    out = m_bigEndian ? qFromBigEndian<T>(bytes) : qFromLittleEndian<T>(bytes);
    return true;
}

bool TypedStreamDecoder::readIntegerAfter(int head, qint64 &out)
{
    // The head is either the value itself or a tag announcing 2, 4 or 8 more bytes. For example,
    // 300 is written as head -127 followed by 0x2C 0x01 in a little-endian stream.
    switch (head) {
    case kTagInt16: {
        qint16 v;
        if (!readFixed(v))
            return false;
        out = v;
        return true;
    }
    case kTagInt32: {
        qint32 v;
        if (!readFixed(v))
            return false;
        out = v;
        return true;
    }
    case kTagInt64: {
        qint64 v;
        if (!readFixed(v))
            return false;
        out = v;
        return true;
    }
    default:
        // Real, new, nil and end tags, and the unused codes below -110, are not integers.
        if (head < kSmallest)
            return fail(QStringLiteral("tag %1 where an integer belongs").arg(head & 0xff, 0, 16));
        out = head;
        return true;
    }
}

bool TypedStreamDecoder::readReferenceAfter(int head, qint64 &index)
{
    // Index n is written as n - 110; a table never holds more entries than
    // the data has bytes, so anything beyond that is damage (and stays clear
    // of overflow).
    qint64 raw;
    if (!readIntegerAfter(head, raw))
        return false;
    // Accepts raw values from -110 up to the data size, so the biased index lies between 0 and
    // size + 110. The caller still checks it against the table.
    if (raw < -kReferenceBias || raw > qint64(m_data.size()))
        return fail(QStringLiteral("reference %1 out of range").arg(raw));
    index = raw + kReferenceBias;
    return true;
}

bool TypedStreamDecoder::readInteger(qint64 &out)
{
    int head;
    return readByte(head) && readIntegerAfter(head, out);
}

bool TypedStreamDecoder::readReal(bool isFloat, double &out)
{
    int head;
    if (!readByte(head))
        return false;
    // After the real tag come 4 raw bytes for a float or 8 for a double, reinterpreted bit for
    // bit.
    if (head == kTagReal) {
        if (isFloat) {
            quint32 bits;
            if (!readFixed(bits))
                return false;
            float f;
            std::memcpy(&f, &bits, sizeof f);
            out = f;
        } else {
            quint64 bits;
            if (!readFixed(bits))
                return false;
            std::memcpy(&out, &bits, sizeof out);
        }
        return true;
    }
    // Integral reals are written as integers.
    qint64 v;
    if (!readIntegerAfter(head, v))
        return false;
    out = double(v);
    return true;
}

// A nil head yields isNull with empty text. Otherwise an integer length and that many bytes
// follow; for example, head 3 and then "abc" gives "abc".
bool TypedStreamDecoder::readUnshared(QByteArray &out, bool &isNull)
{
    int head;
    if (!readByte(head))
        return false;
    isNull = head == kTagNil;
    if (isNull) {
        out.clear();
        return true;
    }
    qint64 length;
    if (!readIntegerAfter(head, length))
        return false;
    // The length is checked against the bytes left before slicing, so a damaged length fails
    // instead of reading past the data.
    if (length < 0 || length > remaining())
        return fail(QStringLiteral("string length %1 runs past the end").arg(length));
    out = m_data.sliced(m_pos, qsizetype(length)).toByteArray();
    m_pos += qsizetype(length);
    return true;
}

// Three forms exist: nil, the new tag followed by unshared text that is appended to m_strings, or
// a biased reference into m_strings. The first shared string is index 0 and is later referenced by
// the head -110.
bool TypedStreamDecoder::readShared(QByteArray &out, qsizetype &index, bool &isNull)
{
    int head;
    if (!readByte(head))
        return false;
    isNull = false;
    if (head == kTagNil) {
        isNull = true;
        index = -1;
        out.clear();
        return true;
    }
    if (head == kTagNew) {
        bool textNull;
        if (!readUnshared(out, textNull))
            return false;
        // A new shared string must carry text, since a null entry could not be referenced later.
        if (textNull)
            return fail(QStringLiteral("shared string without text"));
        m_strings.append(out);
        index = m_strings.size() - 1;
        return true;
    }
    qint64 ref;
    if (!readReferenceAfter(head, ref))
        return false;
    if (ref < 0 || ref >= m_strings.size())
        return fail(
            QStringLiteral("reference to shared string %1 of %2").arg(ref).arg(m_strings.size()));
    index = qsizetype(ref);
    out = m_strings[index];
    return true;
}

bool TypedStreamDecoder::readCString(QByteArray &out, bool &isNull)
{
    int head;
    if (!readByte(head))
        return false;
    isNull = false;
    if (head == kTagNil) {
        isNull = true;
        out.clear();
        return true;
    }
    // A new C string carries a second head of its own, via readShared, and also takes a table
    // slot, so later references to it count table entries, not shared strings.
    if (head == kTagNew) {
        qsizetype index;
        bool textNull;
        if (!readShared(out, index, textNull))
            return false;
        if (textNull)
            return fail(QStringLiteral("C string without text"));
        Entry e;
        e.kind = Entry::Kind::CString;
        e.text = out;
        m_table.push_back(std::move(e));
        return true;
    }
    qint64 ref;
    if (!readReferenceAfter(head, ref))
        return false;
    if (ref < 0 || ref >= qint64(m_table.size()) ||
        m_table[size_t(ref)].kind != Entry::Kind::CString)
        return fail(QStringLiteral("reference %1 is no C string").arg(ref));
    out = m_table[size_t(ref)].text;
    return true;
}

// Reads a class and its superclasses. Each new class is a shared name and an integer version, and
// is followed by its superclass. The chain ends with nil, or with a reference to a class already
// in the table, whose stored chain becomes the tail.
bool TypedStreamDecoder::readClass(ClassChain &chain)
{
    std::vector<size_t> fresh;
    ClassChain tail;
    for (;;) {
        int head;
        if (!readByte(head))
            return false;
        if (head == kTagNil)
            break;
        if (head == kTagNew) {
            if (fresh.size() >= kMaxClassChain)
                return fail(QStringLiteral("class chain too long"));
            QByteArray name;
            qsizetype index;
            bool isNull;
            if (!readShared(name, index, isNull))
                return false;
            if (isNull || name.isEmpty())
                return fail(QStringLiteral("class without a name"));
            qint64 version;
            if (!readInteger(version))
                return false;
            Entry e;
            e.kind = Entry::Kind::Class;
            e.text = name;
            e.value = ArchiveValue::integer(version);
            fresh.push_back(m_table.size());
            m_table.push_back(std::move(e));
            continue;
        }
        qint64 ref;
        if (!readReferenceAfter(head, ref))
            return false;
        // A class slot without a chain cannot be reused as a tail and is treated as no class.
        if (ref < 0 || ref >= qint64(m_table.size()) ||
            m_table[size_t(ref)].kind != Entry::Kind::Class || !m_table[size_t(ref)].chain)
            return fail(QStringLiteral("reference %1 is no class").arg(ref));
        tail = m_table[size_t(ref)].chain;
        break;
    }
    // Each new class gets its whole chain, so a later reference to it knows
    // its superclasses.
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
        // Walks the new classes from the topmost down. For new Sub then new Base then nil, Base
        // gets [Base] first and Sub then gets [Sub, Base].
        Entry &e = m_table[*it];
        auto list = std::make_shared<QList<ArchiveClass>>();
        list->reserve(1 + (tail ? tail->size() : 0));
        list->append({QString::fromUtf8(e.text), int(e.value.toInt())});
        if (tail)
            list->append(*tail);
        e.chain = list;
        tail = list;
    }
    // Null when the very first head is nil, meaning the stream wrote no class.
    chain = tail;
    return true;
}

// Returns the cached parse for a shared string index, or parses and caches it. A type string that
// fails to parse gives null and is not cached.
std::shared_ptr<const std::vector<TypedStreamType>> TypedStreamDecoder::typesFor(qsizetype index)
{
    auto it = m_types.constFind(index);
    if (it != m_types.constEnd())
        return *it;
    // The index comes from readShared, which only hands out indices inside m_strings.
    auto parsed = parseTypedStreamTypes(m_strings[index]);
    if (!parsed)
        return nullptr;
    auto types = std::make_shared<const std::vector<TypedStreamType>>(std::move(*parsed));
    m_types.insert(index, types);
    return types;
}

// Reads one group: its shared type string, then one value per single type in it. Depth is the
// object nesting at which the group sits and is passed on to readObject.
bool TypedStreamDecoder::readGroup(ArchiveGroup &group, int depth)
{
    qsizetype index;
    bool isNull;
    if (!readShared(group.types, index, isNull))
        return false;
    if (isNull)
        return fail(QStringLiteral("group without a type"));
    // A shared pointer keeps the types alive while nested groups add to the
    // cache.
    const std::shared_ptr<const std::vector<TypedStreamType>> types = typesFor(index);
    if (!types)
        return fail(QStringLiteral("unsupported type \"%1\"")
                        .arg(QString::fromLatin1(group.types.left(40))));
    group.values.reserve(qsizetype(types->size()));
    for (const TypedStreamType &type : *types) {
        // A type whose fewest bytes exceed what is left fails before any reading. For example,
        // "[1000i]" with 10 bytes remaining fails here.
        if (type.minBytes > remaining())
            return fail(QStringLiteral("value of type %1 runs past the end")
                            .arg(QString::fromLatin1(type.text.left(40))));
        ArchiveValue v;
        if (!readValue(type, v, depth))
            return false;
        group.values.append(std::move(v));
    }
    return true;
}

bool TypedStreamDecoder::readValue(const TypedStreamType &type, ArchiveValue &out, int depth)
{
    if (--m_valueBudget < 0)
        return fail(QStringLiteral("more values than the data can hold"));
    switch (type.code) {
    case 'c':
    case 'C': {
        char b;
        if (!readBytes(&b, 1))
            return false;
        // 'c' is sign-extended and 'C' zero-extended, so the byte 0xFF gives -1 and 255
        // respectively.
        out = ArchiveValue::integer(type.code == 'c' ? qint64(qint8(b)) : qint64(quint8(b)),
                                    type.code);
        return true;
    }
    case 'B': {
        char b;
        if (!readBytes(&b, 1))
            return false;
        out = ArchiveValue::boolean(b != 0);
        return true;
    }
    case 's':
    case 'i':
    case 'l':
    case 'q': {
        qint64 v;
        if (!readInteger(v))
            return false;
        out = ArchiveValue::integer(v, type.code);
        return true;
    }
    case 'S':
    case 'I':
    case 'L':
    case 'Q': {
        // Unsigned values are stored as the signed value of the same width.
        qint64 v;
        if (!readInteger(v))
            return false;
        // For example, a stored -1 becomes 65535 for 'S' and 4294967295 for 'I' or 'L'. 'Q' keeps
        // the signed 64-bit pattern.
        if (type.code == 'S')
            v = qint64(quint16(v));
        else if (type.code != 'Q')
            v = qint64(quint32(v));
        out = ArchiveValue::integer(v, type.code);
        return true;
    }
    case 'f':
    case 'd': {
        double v;
        if (!readReal(type.code == 'f', v))
            return false;
        out = ArchiveValue::real(v, type.code);
        return true;
    }
    case '*': {
        QByteArray text;
        bool isNull;
        if (!readCString(text, isNull))
            return false;
        out = isNull ? ArchiveValue() : ArchiveValue(QString::fromUtf8(text));
        return true;
    }
    case ':': {
        QByteArray text;
        qsizetype index;
        bool isNull;
        if (!readShared(text, index, isNull))
            return false;
        out = isNull ? ArchiveValue() : ArchiveValue(QString::fromUtf8(text));
        return true;
    }
    case '+': {
        QByteArray bytes;
        bool isNull;
        if (!readUnshared(bytes, isNull))
            return false;
        out = isNull ? ArchiveValue() : ArchiveValue::data(bytes);
        return true;
    }
    case '#': {
        ClassChain chain;
        if (!readClass(chain))
            return false;
        out = chain ? ArchiveValue::classValue(*chain) : ArchiveValue();
        return true;
    }
    case '@':
        // Only '@' deepens the nesting, so structs and arrays do not count toward
        // kArchiveMaxDepth. Their own nesting is bounded when the type is parsed.
        return readObject(out, depth + 1);
    case '!':
        out = ArchiveValue();
        return true;
    case '[': {
        const TypedStreamType &element = type.members.front();
        // Repeated here because the check in readGroup covers only top-level types, not arrays
        // nested inside structs or arrays.
        if (type.minBytes > remaining())
            return fail(QStringLiteral("array of %1 runs past the end").arg(type.count));
        // Char arrays are copied in one step and become a data value rather than a list of
        // integers.
        if (element.code == 'c' || element.code == 'C') {
            QByteArray bytes(qsizetype(type.count), Qt::Uninitialized);
            if (!readBytes(bytes.data(), bytes.size()))
                return false;
            out = ArchiveValue::data(bytes);
            return true;
        }
        QList<ArchiveValue> values;
        values.reserve(qsizetype(type.count));
        for (qint64 i = 0; i < type.count; ++i) {
            ArchiveValue v;
            if (!readValue(element, v, depth))
                return false;
            values.append(std::move(v));
        }
        // Other arrays keep every element, as a struct value tagged with the array's own type
        // text.
        out = ArchiveValue::structValue(type.text, values);
        return true;
    }
    case '{':
        return readStruct(type, out, depth);
    }
    return fail(QStringLiteral("unsupported type code %1").arg(QChar::fromLatin1(type.code)));
}

// Reads the fields in order. Two-number structs with a point or size name become points or sizes,
// a rect of an already-converted point and size becomes a rect, and any other struct is kept field
// by field.
bool TypedStreamDecoder::readStruct(const TypedStreamType &type, ArchiveValue &out, int depth)
{
    QList<ArchiveValue> fields;
    fields.reserve(qsizetype(type.members.size()));
    for (const TypedStreamType &member : type.members) {
        ArchiveValue v;
        if (!readValue(member, v, depth))
            return false;
        fields.append(std::move(v));
    }
    const QByteArray &name = type.name;
    auto numeric = [&] {
        for (const ArchiveValue &f : fields) {
            if (!f.isNumeric())
                return false;
        }
        return true;
    };
    // For example, "{_NSPoint=ff}" holding 3 and 4 becomes the point (3, 4). A non-numeric field
    // keeps the struct generic.
    if (fields.size() == 2 && numeric()) {
        if (name == "_NSPoint" || name == "CGPoint" || name == "NSPoint") {
            out = ArchiveValue::point({fields[0].toDouble(), fields[1].toDouble()});
            return true;
        }
        if (name == "_NSSize" || name == "CGSize" || name == "NSSize") {
            out = ArchiveValue::size({fields[0].toDouble(), fields[1].toDouble()});
            return true;
        }
    }
    // Works because the members were already converted, so "{_NSRect={_NSPoint=ff}{_NSSize=ff}}"
    // arrives as a point and a size.
    if ((name == "_NSRect" || name == "CGRect" || name == "NSRect") && fields.size() == 2 &&
        fields[0].type() == ArchiveValue::Type::Point &&
        fields[1].type() == ArchiveValue::Type::Size) {
        out = ArchiveValue::rect(QRectF(*fields[0].toPoint(), *fields[1].toSize()));
        return true;
    }
    out = ArchiveValue::structValue(type.text, fields);
    return true;
}

// Handles nil, a reference to an earlier object, or a new object made of a class chain and groups
// up to the end tag. A finished object's value is stored in its table slot so that later
// references reuse it.
bool TypedStreamDecoder::readObject(ArchiveValue &out, int depth)
{
    int head;
    if (!readByte(head))
        return false;
    if (head == kTagNil) {
        out = ArchiveValue();
        return true;
    }
    if (head != kTagNew) {
        qint64 ref;
        if (!readReferenceAfter(head, ref))
            return false;
        if (ref < 0 || ref >= qint64(m_table.size()) ||
            m_table[size_t(ref)].kind != Entry::Kind::Object)
            return fail(QStringLiteral("reference %1 is no object").arg(ref));
        const Entry &e = m_table[size_t(ref)];
        // An edge back to an object still being read closes a cycle: hand it
        // out weakly so the graph can be freed.
        if (e.inProgress) {
            out = ArchiveValue::weakObject(e.placeholder);
            return true;
        }
        out = e.value;
        // The referenced value is shared rather than read again, and its height still counts
        // toward the object that refers to it.
        return owns(e.height);
    }
    if (depth > kArchiveMaxDepth)
        return fail(QStringLiteral("objects nested too deeply"));
    // The slot is reserved before the class is read, so the object's index is lower than those of
    // its new class entries.
    const size_t self = m_table.size();
    m_table.push_back(Entry{Entry::Kind::Object, true, 0, {}, {}, {}, {}});
    m_tallest.push_back(0);
    ClassChain chain;
    if (!readClass(chain))
        return false;
    if (!chain)
        return fail(QStringLiteral("object without a class"));
    const Known known = knownClass(*chain);
    ArchiveObjectPtr object;
    QList<ArchiveGroup> valueGroups;
    QList<ArchiveGroup> *groups = &valueGroups;
    if (!isValueClass(known)) {
        object = ArchiveObject::make(ArchiveObject::Kind::Custom, *chain);
        m_table[self].placeholder = object;
        groups = &object->m_groups;
    }
    for (;;) {
        if (atEnd())
            return fail(QStringLiteral("unexpected end of data inside an object"));
        // Peeks at the next byte and consumes it only if it is the end tag; anything else begins
        // another group.
        if (qint8(m_data[m_pos]) == kTagEnd) {
            ++m_pos;
            break;
        }
        ArchiveGroup group;
        if (!readGroup(group, depth))
            return false;
        groups->append(std::move(group));
    }
    ArchiveValue result;
    if (object) {
        // A container whose layout matches is turned into an array or dictionary. A dictionary
        // that then qualifies as plain text attributes becomes a textAttributes value, and
        // otherwise the object itself is the result.
        if (convertContainer(known, *object) && archiveIsPlainTextAttributes(*object)) {
            if (const auto attributes = archiveTextAttributesFromDictionary(*object))
                result = ArchiveValue::textAttributes(*attributes);
        }
        if (result.isNull())
            result = ArchiveValue(object);
    } else {
        bool converted = false;
        result = convert(known, *chain, valueGroups, converted);
        // Value classes whose groups do not match the expected layout keep their groups on a
        // custom object, as described below.
        if (!converted) {
            // A layout we do not know: keep what was written.
            object = ArchiveObject::make(ArchiveObject::Kind::Custom, *chain);
            object->m_groups = std::move(valueGroups);
            result = ArchiveValue(object);
        }
    }
    // One more than the tallest object this one refers to, so an object with no object children
    // has height 1.
    const int height = m_tallest.back() + 1;
    m_tallest.pop_back();
    Entry &e = m_table[self];
    e.inProgress = false;
    e.placeholder.reset();
    e.value = result;
    // Non-object results get height 0, so a converted string or number never lengthens a chain.
    e.height = result.isObject() ? height : 0;
    out = std::move(result);
    return owns(e.height);
}

bool TypedStreamDecoder::owns(int height)
{
    // References to objects read earlier can chain objects far longer than
    // the reading ever nests; such a chain would be freed (and walked) by
    // recursion, so it has the same limit.
    if (height > kArchiveMaxDepth)
        return fail(QStringLiteral("objects chained too deeply"));
    // Reports the height to the object currently being read, which becomes one taller than its
    // tallest child.
    if (!m_tallest.empty())
        m_tallest.back() = std::max(m_tallest.back(), height);
    return true;
}

// Expects a count group, "I" for sets and "i" otherwise, followed by one "@" group per item. For
// dictionaries the count is pairs and the groups alternate key, value; count 2 therefore needs 4
// groups. Any mismatch leaves the object custom with its groups intact.
bool TypedStreamDecoder::convertContainer(Known known, ArchiveObject &object)
{
    const QList<ArchiveGroup> &groups = object.m_groups;
    if (known == Known::None || groups.isEmpty())
        return false;
    const ArchiveValue *count = singleValue(groups.first(), known == Known::Set ? "I" : "i");
    if (!count)
        return false;
    const qsizetype n = groups.size() - 1;
    if (known == Known::Dictionary) {
        if (count->toInt() != n / 2 || n % 2 != 0)
            return false;
    } else if (count->toInt() != n) {
        return false;
    }
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (!singleValue(groups[i], "@"))
            return false;
    }
    if (known == Known::Dictionary) {
        object.m_entries.reserve(n / 2);
        for (qsizetype i = 1; i < groups.size(); i += 2)
            object.m_entries.append({groups[i].values.first(), groups[i + 1].values.first()});
        object.m_kind = ArchiveObject::Kind::Dictionary;
    } else {
        object.m_items.reserve(n);
        for (qsizetype i = 1; i < groups.size(); ++i)
            object.m_items.append(groups[i].values.first());
        object.m_kind = ArchiveObject::Kind::Array;
    }
    // Once the items or entries are taken, the raw groups are dropped so the data is not held
    // twice.
    object.m_groups.clear();
    return true;
}

namespace {

// Builds an NSNumber value from the encoded type code. 'c' and 'B' holding 0 or 1 become booleans,
// reals keep their code, and everything else becomes an integer number.
ArchiveValue numberFrom(char code, const ArchiveValue &v)
{
    switch (code) {
    case 'c':
    case 'B':
        // BOOL numbers are chars holding 0 or 1.
        if (v.toInt() == 0 || v.toInt() == 1)
            return ArchiveValue::boolNumber(v.toBool());
        return ArchiveValue::intNumber(v.toInt(), code);
    case 'f':
    case 'd':
        return ArchiveValue::realNumber(v.toDouble(), code);
    default:
        return ArchiveValue::intNumber(v.toInt(), code);
    }
}

// Components are clamped to 0 to 1, with NaN read as 0. Kinds 1 and 2 give RGB, kinds 3 and 4
// grey, and kind 5 subtracts each of the first three from 1 and scales by 1 minus the fourth; for
// example, 0, 0, 0, 0.5 gives 0.5, 0.5, 0.5. Alpha defaults to 1, and unmatched input leaves a
// default KPColor.
KPColor colorFrom(int kind, const QList<double> &c)
{
    auto unit = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
    KPColor color;
    if ((kind == 1 || kind == 2) && c.size() >= 3) {
        color = {unit(c[0]), unit(c[1]), unit(c[2]), c.size() > 3 ? unit(c[3]) : 1.0};
    } else if ((kind == 3 || kind == 4) && !c.isEmpty()) {
        color = {unit(c[0]), unit(c[0]), unit(c[0]), c.size() > 1 ? unit(c[1]) : 1.0};
    } else if (kind == 5 && c.size() >= 4) {
        const double k = unit(c[3]);
        color = {(1 - unit(c[0])) * (1 - k), (1 - unit(c[1])) * (1 - k), (1 - unit(c[2])) * (1 - k),
                 c.size() > 4 ? unit(c[4]) : 1.0};
    }
    return color;
}

} // namespace

// Turns a value class's groups into a plain value. Converted is set false when the groups do not
// match the expected layout, and the caller then keeps the groups raw.
ArchiveValue TypedStreamDecoder::convert(Known known, const QList<ArchiveClass> &chain,
                                         const QList<ArchiveGroup> &groups, bool &converted)
{
    converted = true;
    // Mutability is taken from the object's own class, the first in the chain, not from the listed
    // class that matched.
    const bool isMutable = chain.first().name.startsWith(u"NSMutable");
    switch (known) {
    case Known::String:
        if (groups.size() == 1) {
            if (const ArchiveValue *v = singleValue(groups.first(), "+"))
                return ArchiveValue::string(QString::fromUtf8(v->toData()), isMutable);
        }
        break;
    case Known::Number:
        // The layout is a "*" group naming the value's type, then one group of exactly that type.
        // For example, "i" then an "i" group holding 5 gives the integer number 5. Points, sizes,
        // rects and structs pass through unchanged.
        if (groups.size() == 2) {
            const ArchiveValue *code = singleValue(groups[0], "*");
            if (code && groups[1].values.size() == 1 &&
                groups[1].types == code->toString().toLatin1()) {
                const ArchiveValue &v = groups[1].values.first();
                const QByteArray type = groups[1].types;
                if (v.isNumeric() && type.size() == 1)
                    return numberFrom(type[0], v);
                if (v.type() == ArchiveValue::Type::Point || v.type() == ArchiveValue::Type::Size ||
                    v.type() == ArchiveValue::Type::Rect || v.type() == ArchiveValue::Type::Struct)
                    return v;
            }
        }
        break;
    case Known::Data:
        if (groups.size() == 2) {
            const ArchiveValue *length = singleValue(groups[0], "i");
            if (length && groups[1].values.size() == 1 &&
                groups[1].values.first().type() == ArchiveValue::Type::Data &&
                groups[1].values.first().toData().size() == length->toInt())
                return ArchiveValue::data(groups[1].values.first().toData(), isMutable);
        }
        break;
    case Known::Date:
    case Known::CalendarDate: {
        std::optional<double> time;
        QString zoneName;
        QString format;
        bool haveZone = false;
        // Scans the single-value groups for the first real, which is the time, and for a time
        // zone. The zone comes either from an NSTimeZone object's first string or from a string
        // that is a known zone id; the first other string becomes the format.
        for (const ArchiveGroup &g : groups) {
            if (g.values.size() != 1)
                continue;
            const ArchiveValue &v = g.values.first();
            if (!time && (g.types == "d" || g.types == "f")) {
                time = v.toDouble();
            } else if (g.types == "@") {
                const ArchiveObjectPtr o = v.object();
                if (!haveZone && o && o->inherits(u"NSTimeZone")) {
                    haveZone = true;
                    ArchiveValueReader r(*o);
                    while (!r.atEnd() && zoneName.isEmpty()) {
                        const QByteArray t = r.nextType();
                        const auto value = r.read(t);
                        if (value && value->type() == ArchiveValue::Type::String)
                            zoneName = value->toString();
                    }
                } else if (v.type() == ArchiveValue::Type::String) {
                    const QString s = v.toString();
                    // A string containing '%' is never taken as a zone, so a format that happens
                    // to be listed as a zone id still ends up as the format.
                    if (!haveZone && !s.contains(u'%') &&
                        QTimeZone::isTimeZoneIdAvailable(s.toUtf8())) {
                        haveZone = true;
                        zoneName = s;
                    } else if (format.isEmpty()) {
                        format = s;
                    }
                }
            }
        }
        // A missing, non-finite or huge time leaves the date unconverted, which keeps
        // archiveDateFromInterval from receiving such values.
        if (!time || !std::isfinite(*time) || std::abs(*time) > 1e14)
            break;
        // The default format is cleared, so only a custom format is carried on the value.
        if (format == QStringView(kArchiveDefaultDateFormat))
            format.clear();
        return ArchiveValue::date(archiveDateFromInterval(*time, archiveTimeZone(zoneName)),
                                  format);
    }
    case Known::Color: {
        if (groups.size() != 2)
            break;
        const ArchiveValue *kind = singleValue(groups[0], "c");
        if (!kind)
            break;
        const int k = int(kind->toInt());
        // Kind 6 carries three objects, and the color is taken from the third. If the third is no
        // color, a default color is used.
        if (k == 6) {
            if (groups[1].types == "@@@" && groups[1].values.size() == 3) {
                if (const auto fallback = groups[1].values[2].toColor())
                    return ArchiveValue::color(*fallback);
                return ArchiveValue::color(KPColor{});
            }
            break;
        }
        QList<double> components;
        for (const ArchiveValue &v : groups[1].values)
            components.append(v.toDouble());
        // The group's type must fit the kind, for example "ff" for grey. The last float is passed
        // on and, where present, is read as alpha.
        const bool fits = (groups[1].types == "ffff" && (k == 1 || k == 2)) ||
                          (groups[1].types == "ff" && (k == 3 || k == 4)) ||
                          (groups[1].types == "fffff" && k == 5);
        if (!fits)
            break;
        return ArchiveValue::color(colorFrom(k, components));
    }
    // Takes the first data value found as the image bytes and the first size below one million in
    // each direction as its dimensions. Without data the image stays unconverted.
    case Known::Image: {
        KPImage image;
        bool haveData = false;
        for (const ArchiveGroup &g : groups) {
            for (const ArchiveValue &v : g.values) {
                if (!haveData && v.type() == ArchiveValue::Type::Data) {
                    image.data = v.toData();
                    haveData = true;
                } else if (v.type() == ArchiveValue::Type::Size && image.width == 0) {
                    const QSizeF s = *v.toSize();
                    if (s.width() >= 0 && s.width() < 1e6 && s.height() >= 0 && s.height() < 1e6) {
                        image.width = int(s.width());
                        image.height = int(s.height());
                    }
                }
            }
        }
        if (haveData)
            return ArchiveValue::image(image);
        break;
    }
    case Known::Null:
        // NSNull with no groups reads as a null value.
        if (groups.isEmpty())
            return ArchiveValue();
        break;
    default:
        break;
    }
    // Every unmatched layout reaches this point.
    converted = false;
    return {};
}

// Expects streamer version 4, then a length-prefixed signature that picks the byte order, then an
// integer system version.
bool TypedStreamDecoder::readHeader()
{
    int version;
    if (!readByte(version))
        return fail(QStringLiteral("empty data"));
    if (version != 4)
        return fail(QStringLiteral("unsupported streamer version %1").arg(version));
    QByteArray signature;
    bool isNull;
    if (!readUnshared(signature, isNull) || isNull)
        return fail(QStringLiteral("no signature"));
    if (signature == "streamtyped")
        m_bigEndian = false;
    else if (signature == "typedstream")
        m_bigEndian = true;
    else
        return fail(QStringLiteral("not a typedstream"));
    qint64 systemVersion;
    // The system version is read and not used.
    return readInteger(systemVersion);
}

namespace {

// Reads the header and then groups until the data ends, or only the first group when firstOnly is
// set. Any failure returns the decoder's first error.
KPResult<QList<ArchiveGroup>> decodeAll(const QByteArray &data, bool firstOnly)
{
    TypedStreamDecoder decoder(data);
    if (!decoder.readHeader())
        return KPResult<QList<ArchiveGroup>>::failure(decoder.error());
    QList<ArchiveGroup> groups;
    while (!decoder.atEnd()) {
        ArchiveGroup group;
        if (!decoder.readGroup(group, 0))
            return KPResult<QList<ArchiveGroup>>::failure(decoder.error());
        groups.append(std::move(group));
        if (firstOnly)
            break;
    }
    return groups;
}

} // namespace

KPResult<ArchiveValue> TypedStreamUnarchiver::unarchive(const QByteArray &data)
{
    auto groups = decodeAll(data, true);
    if (!groups)
        return KPResult<ArchiveValue>::failure(groups.error());
    // The root must be a single object group. With type "@" the group holds exactly one value, so
    // first() is valid.
    if (groups->isEmpty() || groups->first().types != "@")
        return KPResult<ArchiveValue>::failure(QStringLiteral("typedstream: no root object"));
    return groups->first().values.first();
}

KPResult<QList<ArchiveGroup>> TypedStreamUnarchiver::unarchiveGroups(const QByteArray &data)
{
    return decodeAll(data, false);
}

bool TypedStreamUnarchiver::looksLikeTypedStream(const QByteArray &data)
{
    // Matches the version byte 4, the signature length 11, and one of the two signatures that
    // readHeader accepts.
    return data.startsWith("\x04\x0bstreamtyped") || data.startsWith("\x04\x0btypedstream");
}

/*
 * Serializes a tree of ArchiveValue and ArchiveObject into a typedstream byte stream, using one
 * TypedStreamEncoder per archive call. Each group is written as a type string followed by its
 * values. writeValue dispatches on each type code; object values go to writeObject for
 * ArchiveObjects, or to writeValueObject, which wraps plain values such as strings, numbers, data,
 * dates, colours and structs in fixed class chains. Type strings, class names, C strings, objects,
 * value storage and time zones each have a table of numbers already given out, so a repeat is
 * written as a biased back-reference. The tables last for the whole encoder, so references can
 * point across groups, and only the first error message is kept.
 */
#include "platform/typedstreamarchiver.h"

#include "platform/archiveformats.h"
#include "platform/typedstreamtypes.h"

#include <QHash>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr char kTagInt16 = char(0x81);
constexpr char kTagInt32 = char(0x82);
constexpr char kTagReal = char(0x83);
constexpr char kTagNew = char(0x84);
constexpr char kTagNil = char(0x85);
constexpr char kTagEnd = char(0x86);
constexpr char kTagInt64 = char(0x87);
// Back-references are written as number minus 110, so the first numbers fit the one-byte range of
// writeInteger: number 0 writes -110 and number 237 writes 127, both as single bytes.
constexpr qint64 kReferenceBias = 110;

using Chain = QList<ArchiveClass>;

// Each chain lists a class first and then each superclass up to NSObject, with the version written
// for each. The table is built once on the first call. A name must be a key of the table, because
// the lookup result is dereferenced directly.
const Chain &chain(QStringView name)
{
    static const QHash<QString, Chain> chains = [] {
        const ArchiveClass object{QStringLiteral("NSObject"), 0};
        const ArchiveClass string{QStringLiteral("NSString"), 1};
        const ArchiveClass value{QStringLiteral("NSValue"), 0};
        const ArchiveClass data{QStringLiteral("NSData"), 0};
        const ArchiveClass date{QStringLiteral("NSDate"), 0};
        QHash<QString, Chain> c;
        c.insert(QStringLiteral("NSString"), {string, object});
        c.insert(QStringLiteral("NSMutableString"),
                 {{QStringLiteral("NSMutableString"), 1}, string, object});
        c.insert(QStringLiteral("NSNumber"), {{QStringLiteral("NSNumber"), 0}, value, object});
        c.insert(QStringLiteral("NSValue"), {value, object});
        c.insert(QStringLiteral("NSData"), {data, object});
        c.insert(QStringLiteral("NSMutableData"),
                 {{QStringLiteral("NSMutableData"), 0}, data, object});
        c.insert(QStringLiteral("NSCalendarDate"),
                 {{QStringLiteral("NSCalendarDate"), 0}, date, object});
        c.insert(QStringLiteral("NSTimeZone"), {{QStringLiteral("NSTimeZone"), 0}, object});
        c.insert(QStringLiteral("NSColor"), {{QStringLiteral("NSColor"), 0}, object});
        c.insert(QStringLiteral("NSDictionary"), {{QStringLiteral("NSDictionary"), 0}, object});
        c.insert(QStringLiteral("NSFont"), {{QStringLiteral("NSFont"), 30}, object});
        c.insert(QStringLiteral("NSParagraphStyle"),
                 {{QStringLiteral("NSParagraphStyle"), 0}, object});
        c.insert(QStringLiteral("NSImage"), {{QStringLiteral("NSImage"), 0}, object});
        return c;
    }();
    return *chains.constFind(name.toString());
}

bool fitsInt32(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

} // namespace

// Holds the output buffer and the reference tables for one archive. writeGroup is the only writing
// entry point; result or error are read after the last group or after a false return.
class TypedStreamEncoder
{
public:
    TypedStreamEncoder();

    bool writeGroup(const QByteArray &types, const QList<ArchiveValue> &values, int depth);
    QByteArray result() const { return m_out; }
    QString error() const { return m_error; }

private:
    bool fail(const QString &message);
    void writeInteger(qint64 v);
    void writeReal(double v, bool isFloat);
    void writeUnshared(const QByteArray &bytes);
    void writeShared(const QByteArray &text);
    void writeCString(const QByteArray &text);
    void writeClassChain(const Chain &classes);
    bool writeValue(const TypedStreamType &type, const ArchiveValue &value, int depth);
    bool writeObject(const ArchiveValue &value, int depth);
    bool writeValueObject(const ArchiveValue &value, int depth);
    void beginObject(const Chain &classes) // after the object's number is taken
    {
        writeClassChain(classes);
    }
    void writeSingle(const char *type, const ArchiveValue &value, int depth)
    {
        writeGroup(type, {value}, depth);
    }
    bool writeTimeZone(const QTimeZone &zone, int depth);
    std::shared_ptr<const std::vector<TypedStreamType>> typesFor(const QByteArray &text);

    QByteArray m_out;
    QString m_error;
    // One counter numbers C strings, classes, objects, value objects and time zones together, in
    // the order they first appear. Shared strings are numbered separately by the size of m_shared.
    qint64 m_objectCount = 0;
    QHash<QByteArray, qint64> m_shared;
    QHash<QByteArray, qint64> m_cStrings;
    QHash<QString, qint64> m_classes;
    QHash<const ArchiveObject *, qint64> m_objects;
    QHash<const void *, qint64> m_values;
    QHash<QByteArray, qint64> m_zones;
    QHash<QByteArray, std::shared_ptr<const std::vector<TypedStreamType>>> m_types;
    // Objects made while writing stay alive to the end, so no later object
    // can take an address already in m_objects.
    QList<ArchiveObjectPtr> m_made;
};

TypedStreamEncoder::TypedStreamEncoder()
{
    // A fixed 13-byte header comes first, followed by the system version as an integer, before any
    // group.
    m_out.append("\x04\x0bstreamtyped", 13);
    writeInteger(1000); // system version
}

bool TypedStreamEncoder::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("typedstream: ") + message;
    return false;
}

void TypedStreamEncoder::writeInteger(qint64 v)
{
    // Values from -110 to 127 take one byte. The tag bytes, read as signed, fall between -127 and
    // -121, so a one-byte integer never matches a tag. Larger values take a tag and 2, 4 or 8
    // little-endian bytes: 300 writes the 16-bit tag and two bytes, 70000 the 32-bit tag and four.
    if (v >= -110 && v <= 127) {
        m_out.append(char(v));
    } else if (v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max()) {
        char b[2];
        qToLittleEndian<qint16>(qint16(v), b);
        m_out.append(kTagInt16).append(b, 2);
    } else if (fitsInt32(v)) {
        char b[4];
        qToLittleEndian<qint32>(qint32(v), b);
        m_out.append(kTagInt32).append(b, 4);
    } else {
        char b[8];
        qToLittleEndian<qint64>(v, b);
        m_out.append(kTagInt64).append(b, 8);
    }
}

void TypedStreamEncoder::writeReal(double v, bool isFloat)
{
    // For "f" the value is rounded to float first, so a double that becomes integral only after
    // that rounding is also written as an integer.
    const double value = isFloat ? double(float(v)) : v;
    // Integral values travel as integers, as the platform writes them.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 2147483648.0 &&
        !(value == 0.0 && std::signbit(value))) {
        writeInteger(qint64(value));
        return;
    }
    // Fractions, negative zero, magnitudes of 2^31 or more, infinities and NaN reach here: 0.5 as
    // "d" writes the real tag and eight bytes, and as "f" the tag and four bytes.
    m_out.append(kTagReal);
    if (isFloat) {
        const float f = float(v);
        quint32 bits;
        std::memcpy(&bits, &f, sizeof bits);
        char b[4];
        qToLittleEndian<quint32>(bits, b);
        m_out.append(b, 4);
    } else {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian<quint64>(bits, b);
        m_out.append(b, 8);
    }
}

void TypedStreamEncoder::writeUnshared(const QByteArray &bytes)
{
    // Length, then the raw bytes. Nothing is recorded, so equal byte strings are written in full
    // each time.
    writeInteger(bytes.size());
    m_out.append(bytes);
}

void TypedStreamEncoder::writeShared(const QByteArray &text)
{
    // Shared strings are numbered in insertion order: the first new one gets 0, and a later repeat
    // writes 0 - 110 as one byte.
    const auto it = m_shared.constFind(text);
    if (it != m_shared.constEnd()) {
        writeInteger(*it - kReferenceBias);
        return;
    }
    m_out.append(kTagNew);
    writeUnshared(text);
    m_shared.insert(text, m_shared.size());
}

void TypedStreamEncoder::writeCString(const QByteArray &text)
{
    const auto it = m_cStrings.constFind(text);
    if (it != m_cStrings.constEnd()) {
        writeInteger(*it - kReferenceBias);
        return;
    }
    m_out.append(kTagNew);
    // The C string takes an object number, and then its text goes through the shared-string table.
    // The same text can therefore be new as a C string while being a reference as shared text.
    m_cStrings.insert(text, m_objectCount++);
    writeShared(text);
}

void TypedStreamEncoder::writeClassChain(const Chain &classes)
{
    // Walks from the class toward the root. At the first class already written, a reference ends
    // the chain with no nil marker; otherwise each class gets a number, its name as shared text
    // and its version, and nil closes the chain. Writing NSMutableString and then NSString makes
    // the second call write only a reference to NSString's number.
    for (const ArchiveClass &c : classes) {
        const auto it = m_classes.constFind(c.name);
        if (it != m_classes.constEnd()) {
            writeInteger(*it - kReferenceBias);
            return;
        }
        m_out.append(kTagNew);
        m_classes.insert(c.name, m_objectCount++);
        writeShared(c.name.toUtf8());
        writeInteger(c.version);
    }
    m_out.append(kTagNil);
}

std::shared_ptr<const std::vector<TypedStreamType>>
TypedStreamEncoder::typesFor(const QByteArray &text)
{
    // Parsed type lists are cached per type string, so a repeated string such as "@" is parsed
    // once. Unparseable text gives nullptr and is not cached.
    auto it = m_types.constFind(text);
    if (it != m_types.constEnd())
        return *it;
    auto parsed = parseTypedStreamTypes(text);
    if (!parsed)
        return nullptr;
    auto types = std::make_shared<const std::vector<TypedStreamType>>(std::move(*parsed));
    m_types.insert(text, types);
    return types;
}

bool TypedStreamEncoder::writeGroup(const QByteArray &text, const QList<ArchiveValue> &values,
                                    int depth)
{
    const auto types = typesFor(text);
    if (!types)
        return fail(QStringLiteral("unsupported type \"%1\"").arg(QString::fromLatin1(text)));
    // Each value must match one parsed type; "ffff" needs exactly four values.
    if (qsizetype(types->size()) != values.size())
        return fail(QStringLiteral("type \"%1\" lists %2 values, the group holds %3")
                        .arg(QString::fromLatin1(text))
                        .arg(types->size())
                        .arg(values.size()));
    // The type string goes out as shared text ahead of the values. A rejected type or count leaves
    // the output untouched.
    writeShared(text);
    for (size_t i = 0; i < types->size(); ++i) {
        if (!writeValue((*types)[i], values[qsizetype(i)], depth))
            return false;
    }
    return true;
}

bool TypedStreamEncoder::writeValue(const TypedStreamType &type, const ArchiveValue &value,
                                    int depth)
{
    // The error names both the value's type and the type text, and fail keeps it only if no
    // earlier error is stored.
    auto mismatch = [&] {
        return fail(QStringLiteral("a %1 value cannot be written as \"%2\"")
                        .arg(value.typeName(), QString::fromLatin1(type.text)));
    };
    switch (type.code) {
    // Char and bool codes write the low byte only, so 300 becomes 44. Null is accepted alongside
    // numbers.
    case 'c':
    case 'C':
    case 'B':
        if (!value.isNumeric() && !value.isNull())
            return mismatch();
        m_out.append(char(value.toInt() & 0xff));
        return true;
    case 's':
    case 'i':
    case 'l':
    case 'q':
        if (!value.isNumeric() && !value.isNull())
            return mismatch();
        writeInteger(value.toInt());
        return true;
    case 'S':
        if (!value.isNumeric() && !value.isNull())
            return mismatch();
        // Unsigned values are reinterpreted as signed of the same width before encoding: 65535
        // under "S" writes -1 as one byte, and 4294967295 under "I" does the same.
        writeInteger(qint16(quint16(value.toUInt())));
        return true;
    case 'I':
    case 'L':
        if (!value.isNumeric() && !value.isNull())
            return mismatch();
        writeInteger(qint32(quint32(value.toUInt())));
        return true;
    case 'Q':
        if (!value.isNumeric() && !value.isNull())
            return mismatch();
        // The unsigned value is cast straight to qint64, so anything above the qint64 maximum
        // becomes negative and takes the 8-byte form.
        writeInteger(qint64(value.toUInt()));
        return true;
    case 'f':
    case 'd':
        if (!value.isNumeric() && !value.isNull())
            return mismatch();
        // Reals go through writeReal, so integral numbers still come out as integers.
        writeReal(value.toDouble(), type.code == 'f');
        return true;
    case '*':
        // Null C strings and selectors write the nil tag in place of text.
        if (value.isNull()) {
            m_out.append(kTagNil);
            return true;
        }
        if (value.type() != ArchiveValue::Type::String)
            return mismatch();
        writeCString(value.toString().toUtf8());
        return true;
    case ':':
        if (value.isNull()) {
            m_out.append(kTagNil);
            return true;
        }
        if (value.type() != ArchiveValue::Type::String)
            return mismatch();
        writeShared(value.toString().toUtf8());
        return true;
    case '+':
        // Raw byte fields take data or a string's UTF-8 bytes, written with a length and never
        // shared.
        if (value.isNull())
            m_out.append(kTagNil);
        else if (value.type() == ArchiveValue::Type::Data)
            writeUnshared(value.toData());
        else if (value.type() == ArchiveValue::Type::String)
            writeUnshared(value.toString().toUtf8());
        else
            return mismatch();
        return true;
    case '#':
        if (value.isNull()) {
            m_out.append(kTagNil);
            return true;
        }
        if (value.type() != ArchiveValue::Type::Class || value.classChain().isEmpty())
            return mismatch();
        // A class value is written as its chain, with the same reuse rules as an object's class.
        writeClassChain(value.classChain());
        return true;
    case '@':
        // Each object level adds one to depth, which writeObject checks against kArchiveMaxDepth;
        // plain fields keep the caller's depth.
        return writeObject(value, depth + 1);
    case '!':
        // This code writes nothing and does not check its value.
        return true;
    case '[': {
        const TypedStreamType &element = type.members.front();
        // Char arrays need Data whose length equals the array count, written as raw bytes: "[5c]"
        // needs exactly five bytes. Other element types need a Struct with one field per element.
        if (element.code == 'c' || element.code == 'C') {
            const QByteArray bytes = value.toData();
            if (value.type() != ArchiveValue::Type::Data || bytes.size() != type.count)
                return mismatch();
            m_out.append(bytes);
            return true;
        }
        const QList<ArchiveValue> fields = value.structFields();
        if (value.type() != ArchiveValue::Type::Struct || fields.size() != type.count)
            return mismatch();
        for (const ArchiveValue &f : fields) {
            if (!writeValue(element, f, depth))
                return false;
        }
        return true;
    }
    case '{': {
        QList<ArchiveValue> fields;
        // Geometry values become real fields in the order x, y, width, height, and a Struct passes
        // its fields through. The field count must then equal the member count of the type.
        switch (value.type()) {
        case ArchiveValue::Type::Point:
            fields = {ArchiveValue::real(value.toPoint()->x()),
                      ArchiveValue::real(value.toPoint()->y())};
            break;
        case ArchiveValue::Type::Size:
            fields = {ArchiveValue::real(value.toSize()->width()),
                      ArchiveValue::real(value.toSize()->height())};
            break;
        case ArchiveValue::Type::Rect: {
            const QRectF r = *value.toRect();
            // Nested point and size when the type says so, else four numbers.
            if (type.members.size() == 2)
                fields = {ArchiveValue::point(r.topLeft()), ArchiveValue::size(r.size())};
            else
                fields = {ArchiveValue::real(r.x()), ArchiveValue::real(r.y()),
                          ArchiveValue::real(r.width()), ArchiveValue::real(r.height())};
            break;
        }
        case ArchiveValue::Type::Struct:
            fields = value.structFields();
            break;
        default:
            return mismatch();
        }
        if (fields.size() != qsizetype(type.members.size()))
            return mismatch();
        for (size_t i = 0; i < type.members.size(); ++i) {
            if (!writeValue(type.members[i], fields[qsizetype(i)], depth))
                return false;
        }
        return true;
    }
    }
    // Reached for type codes that no case handles.
    return fail(QStringLiteral("unsupported type code %1").arg(QChar::fromLatin1(type.code)));
}

bool TypedStreamEncoder::writeObject(const ArchiveValue &value, int depth)
{
    // Both null and a weak edge whose target is gone write nil, never a reference.
    if (value.isNull()) {
        m_out.append(kTagNil);
        return true;
    }
    // Depth is checked before any byte of the object is written.
    if (depth > kArchiveMaxDepth)
        return fail(QStringLiteral("objects nested too deeply"));
    if (!value.isObject())
        return writeValueObject(value, depth);
    const ArchiveObjectPtr object = value.object();
    if (!object) { // a weak edge whose object is gone
        m_out.append(kTagNil);
        return true;
    }
    const auto it = m_objects.constFind(object.get());
    if (it != m_objects.constEnd()) {
        writeInteger(*it - kReferenceBias);
        return true;
    }
    // Custom objects are written only from their sequential groups, so keyed fields with no groups
    // would be lost; such objects are refused.
    if (object->isCustom() && object->groups().isEmpty() && !object->fields().isEmpty())
        return fail(QStringLiteral("%1 has keyed fields but no sequential values")
                        .arg(object->className()));
    m_out.append(kTagNew);
    // The object's number is taken before its class chain, so its classes get the numbers that
    // follow.
    m_objects.insert(object.get(), m_objectCount++);
    Chain classes = object->classes();
    // Arrays and dictionaries with no chain borrow the default chain of a freshly made array or
    // dictionary.
    if (classes.isEmpty()) {
        if (object->isArray())
            classes = ArchiveObject::makeArray()->classes();
        else if (object->isDictionary())
            classes = ArchiveObject::makeDictionary()->classes();
        else
            return fail(QStringLiteral("object without a class"));
    }
    beginObject(classes);
    switch (object->kind()) {
    case ArchiveObject::Kind::Array:
        // Sets write their count as unsigned and other arrays as signed. Each item follows as its
        // own "@" group, so each carries its type string, which after the first is a one-byte
        // reference.
        if (object->inherits(u"NSSet"))
            writeSingle("I", ArchiveValue::integer(object->items().size()), depth);
        else
            writeSingle("i", ArchiveValue::integer(object->items().size()), depth);
        for (const ArchiveValue &item : object->items()) {
            if (!writeGroup("@", {item}, depth))
                return false;
        }
        break;
    case ArchiveObject::Kind::Dictionary:
        // Dictionaries write the entry count, then for each entry its key and then its value, each
        // as a separate "@" group.
        writeSingle("i", ArchiveValue::integer(object->entries().size()), depth);
        for (const auto &[key, v] : object->entries()) {
            if (!writeGroup("@", {key}, depth) || !writeGroup("@", {v}, depth))
                return false;
        }
        break;
    case ArchiveObject::Kind::Custom:
        for (const ArchiveGroup &group : object->groups()) {
            if (!writeGroup(group.types, group.values, depth))
                return false;
        }
        break;
    }
    // writeSingle ignores the result of writeGroup, so success is read from m_error, which fail
    // sets on the first error.
    m_out.append(kTagEnd);
    return m_error.isEmpty();
}

bool TypedStreamEncoder::writeTimeZone(const QTimeZone &zone, int depth)
{
    // Zones are shared by name in a table separate from m_objects. Each use writes the "@" type
    // first, then either a reference or a new NSTimeZone object whose only field is the name.
    const QByteArray id = archiveTimeZoneName(zone).toUtf8();
    const auto it = m_zones.constFind(id);
    if (it != m_zones.constEnd()) {
        writeShared("@");
        writeInteger(*it - kReferenceBias);
        return true;
    }
    writeShared("@");
    m_out.append(kTagNew);
    m_zones.insert(id, m_objectCount++);
    beginObject(chain(u"NSTimeZone"));
    if (!writeGroup("@", {ArchiveValue(QString::fromUtf8(id))}, depth + 1))
        return false;
    m_out.append(kTagEnd);
    return true;
}

bool TypedStreamEncoder::writeValueObject(const ArchiveValue &value, int depth)
{
    using T = ArchiveValue::Type;
    if (value.type() == T::Class)
        return fail(QStringLiteral("a class value cannot stand for an object"));
    // Values with a storage key are shared: a second value with the same key becomes a reference.
    // Values without a key are numbered but never reused.
    const void *key = value.storageKey();
    if (key) {
        const auto it = m_values.constFind(key);
        if (it != m_values.constEnd()) {
            writeInteger(*it - kReferenceBias);
            return true;
        }
    }
    m_out.append(kTagNew);
    // The number is taken even without a key, as every new object written advances the shared
    // counter.
    const qint64 number = m_objectCount++;
    if (key)
        m_values.insert(key, number);
    switch (value.type()) {
    case T::String:
        beginObject(chain(value.isMutable() ? u"NSMutableString" : u"NSString"));
        writeSingle("+", ArchiveValue::data(value.toString().toUtf8()), depth);
        break;
    case T::Bool:
    case T::Integer:
    case T::Real:
    case T::Number: {
        // Bools are written as "c", and reals as "d" unless already "f". Integers keep a stored
        // code from the listed integer codes; any other code becomes "i" when the value fits 32
        // bits and "q" otherwise, so 5000000000 is written as "q".
        char code = value.code();
        const T kind = value.numberKind();
        if (kind == T::Bool) {
            code = 'c';
        } else if (kind == T::Real) {
            if (code != 'f')
                code = 'd';
        } else if (!QByteArrayView("cCsSiIlLqQ").contains(code)) {
            code = fitsInt32(value.toInt()) ? 'i' : 'q';
        }
        const QByteArray type(1, code);
        beginObject(chain(u"NSNumber"));
        // The chosen code is written as a C string before the value group that uses it.
        writeSingle("*", ArchiveValue(QString::fromLatin1(type)), depth);
        if (!writeGroup(type, {value}, depth))
            return false;
        break;
    }
    case T::Data: {
        const QByteArray bytes = value.toData();
        beginObject(chain(value.isMutable() ? u"NSMutableData" : u"NSData"));
        // Data writes its length and then the bytes as a char array of that length: three bytes go
        // out as "i" 3 and then "[3c]".
        writeSingle("i", ArchiveValue::integer(bytes.size()), depth);
        writeGroup('[' + QByteArray::number(bytes.size()) + "c]", {value}, depth);
        break;
    }
    case T::Date: {
        const CalendarDate date = value.toDate();
        beginObject(chain(u"NSCalendarDate"));
        // The date is written as its reference interval, then its time zone, then the format
        // string, which falls back to kArchiveDefaultDateFormat when the value has none.
        writeSingle("d", ArchiveValue::real(date.referenceInterval()), depth);
        if (!writeTimeZone(date.timeZone(), depth))
            return false;
        const QString format = value.dateFormat().isEmpty()
                                   ? QString::fromUtf16(kArchiveDefaultDateFormat)
                                   : value.dateFormat();
        writeSingle("@", ArchiveValue(format), depth);
        break;
    }
    case T::Color: {
        const KPColor c = *value.toColor();
        beginObject(chain(u"NSColor"));
        // Colours write a leading char 1, then red, green, blue and alpha as floats, so the
        // components are rounded to float precision.
        writeSingle("c", ArchiveValue::integer(1), depth);
        writeGroup("ffff",
                   {ArchiveValue::real(c.red), ArchiveValue::real(c.green),
                    ArchiveValue::real(c.blue), ArchiveValue::real(c.alpha)},
                   depth);
        break;
    }
    case T::TextAttributes: {
        const KPTextAttributes a = *value.toTextAttributes();
        // Text attributes become a dictionary of two entries, written as a count and then key,
        // value, key, value: the NSFont key with a built font object, and the NSParagraphStyle key
        // with a built style object holding the alignment.
        beginObject(chain(u"NSDictionary"));
        writeSingle("i", ArchiveValue::integer(2), depth);
        writeSingle("@", ArchiveValue(QStringLiteral("NSFont")), depth);
        auto font = ArchiveObject::make(ArchiveObject::Kind::Custom, chain(u"NSFont"));
        const QByteArray name = archiveFontNameBytes(a.font.family);
        // The font holds the name length, the name bytes as a char array, the point size as a
        // float and four char flags.
        font->appendValue("i", ArchiveValue::integer(name.size()));
        font->appendValue('[' + QByteArray::number(name.size()) + "c]", ArchiveValue::data(name));
        font->appendValue("f", ArchiveValue::real(a.font.pointSize));
        for (int flag : {0, 1, 0, 0})
            font->appendValue("c", ArchiveValue::integer(flag));
        m_made << font;
        writeSingle("@", ArchiveValue(font), depth);
        writeSingle("@", ArchiveValue(QStringLiteral("NSParagraphStyle")), depth);
        auto style = ArchiveObject::make(ArchiveObject::Kind::Custom, chain(u"NSParagraphStyle"));
        style->appendValue("i", ArchiveValue::integer(int(a.alignment)));
        m_made << style;
        writeSingle("@", ArchiveValue(style), depth);
        break;
    }
    case T::Image: {
        const KPImage image = value.toImage();
        beginObject(chain(u"NSImage"));
        // Images write their size as a float struct and then their bytes as a nested object, which
        // writeValueObject archives as NSData.
        writeSingle("{_NSSize=ff}", ArchiveValue::size(QSizeF(image.width, image.height)), depth);
        writeSingle("@", ArchiveValue::data(image.data), depth);
        break;
    }
    case T::Rect:
    case T::Point:
    case T::Size:
    case T::Struct: {
        // Rects, points and sizes always use the fixed float struct types. Other structs use their
        // stored type text, which must parse and match their fields.
        QByteArray type = value.structType();
        if (value.type() == T::Rect)
            type = "{_NSRect={_NSPoint=ff}{_NSSize=ff}}";
        else if (value.type() == T::Point)
            type = "{_NSPoint=ff}";
        else if (value.type() == T::Size)
            type = "{_NSSize=ff}";
        beginObject(chain(u"NSValue"));
        // The struct type text is written as a C string ahead of the struct group.
        writeSingle("*", ArchiveValue(QString::fromLatin1(type)), depth);
        if (!writeGroup(type, {value}, depth))
            return false;
        break;
    }
    default:
        return fail(QStringLiteral("a %1 value cannot be archived").arg(value.typeName()));
    }
    m_out.append(kTagEnd);
    return m_error.isEmpty();
}

KPResult<QByteArray> TypedStreamArchiver::archive(const ArchiveValue &root)
{
    // The root is written as a single "@" group.
    return archiveGroups({ArchiveGroup{"@", {root}}});
}

KPResult<QByteArray> TypedStreamArchiver::archiveGroups(const QList<ArchiveGroup> &groups)
{
    // One encoder serves all groups, so strings, classes and objects written in an earlier group
    // are referenced from later ones. The first failing group stops the work, and its error is
    // returned without the partial bytes.
    TypedStreamEncoder encoder;
    for (const ArchiveGroup &group : groups) {
        if (!encoder.writeGroup(group.types, group.values, 0))
            return KPResult<QByteArray>::failure(encoder.error());
    }
    return encoder.result();
}

/*
 * Implements ArchiveValue as a type tag, an Objective-C type code, a mutability flag and a
 * std::variant holding the payload. Small scalars, strings, data, points and sizes sit inline;
 * dates, colours, text attributes, images, rects, structs and class chains go behind shared_ptr to
 * const, so copies share one payload and storageKey() can report its address to writers. Accessors
 * check the tag or the held alternative and fall back to an empty, zero or nullopt result rather
 * than throwing. Numeric conversions cross freely between bool, integer and real storage, and
 * rect, point and size readers also accept number strings and flattened structs.
 */
#include "platform/archivevalue.h"

#include "platform/archiveformats.h"
#include "platform/archiveobject.h"

#include <cmath>

// Every factory ends here, so the tag, the code and the mutability flag always come from the
// factory's arguments and the storage is moved in, not copied.
ArchiveValue::ArchiveValue(Type type, Storage storage, char code, bool isMutable)
    : m_type(type)
    , m_code(code)
    , m_mutable(isMutable)
    , m_storage(std::move(storage))
{
}

ArchiveValue::ArchiveValue(const QString &text)
    : ArchiveValue(Type::String, text)
{
}

// A null pointer leaves the value Null rather than an Object holding an empty pointer, so isNull()
// and isObject() never both fail for an object argument.
ArchiveValue::ArchiveValue(ArchiveObjectPtr object)
{
    if (object) {
        m_type = Type::Object;
        m_storage = std::move(object);
    }
}

ArchiveValue ArchiveValue::boolean(bool value)
{
    return ArchiveValue(Type::Bool, value);
}

ArchiveValue ArchiveValue::integer(qint64 value, char code)
{
    return ArchiveValue(Type::Integer, value, code);
}

ArchiveValue ArchiveValue::real(double value, char code)
{
    return ArchiveValue(Type::Real, value, code);
}

// A bool number carries code 'c', and numberKind() later reports Bool from the bool alternative it
// holds.
ArchiveValue ArchiveValue::boolNumber(bool value)
{
    return ArchiveValue(Type::Number, value, 'c');
}

ArchiveValue ArchiveValue::intNumber(qint64 value, char code)
{
    return ArchiveValue(Type::Number, value, code);
}

ArchiveValue ArchiveValue::realNumber(double value, char code)
{
    return ArchiveValue(Type::Number, value, code);
}

ArchiveValue ArchiveValue::string(const QString &text, bool isMutable)
{
    return ArchiveValue(Type::String, text, 0, isMutable);
}

ArchiveValue ArchiveValue::data(const QByteArray &bytes, bool isMutable)
{
    return ArchiveValue(Type::Data, bytes, 0, isMutable);
}

// An invalid date gives a Null value, not a Date, so toDate() on the result returns its own empty
// default.
ArchiveValue ArchiveValue::date(const CalendarDate &date, const QString &format)
{
    if (!date.isValid())
        return {};
    // The date and its format share one heap payload among copies, which is what gives
    // storageKey() a stable non-null key.
    return ArchiveValue(Type::Date, std::make_shared<const ArchiveDate>(ArchiveDate{date, format}));
}

ArchiveValue ArchiveValue::color(const KPColor &color)
{
    return ArchiveValue(Type::Color, std::make_shared<const KPColor>(color));
}

ArchiveValue ArchiveValue::textAttributes(const KPTextAttributes &attributes)
{
    return ArchiveValue(Type::TextAttributes, std::make_shared<const KPTextAttributes>(attributes));
}

ArchiveValue ArchiveValue::image(const KPImage &image)
{
    return ArchiveValue(Type::Image, std::make_shared<const KPImage>(image));
}

ArchiveValue ArchiveValue::rect(const QRectF &rect)
{
    return ArchiveValue(Type::Rect, std::make_shared<const QRectF>(rect));
}

// Points and sizes are stored inline, so storageKey() returns null for them and each placement is
// written on its own.
ArchiveValue ArchiveValue::point(const QPointF &point)
{
    return ArchiveValue(Type::Point, point);
}

ArchiveValue ArchiveValue::size(const QSizeF &size)
{
    return ArchiveValue(Type::Size, size);
}

ArchiveValue ArchiveValue::structValue(const QByteArray &type, const QList<ArchiveValue> &fields)
{
    return ArchiveValue(Type::Struct,
                        std::make_shared<const ArchiveStruct>(ArchiveStruct{type, fields}));
}

ArchiveValue ArchiveValue::classValue(const QList<ArchiveClass> &chain)
{
    return ArchiveValue(Type::Class, std::make_shared<const QList<ArchiveClass>>(chain));
}

// The weak_ptr does not keep the object alive; once its last strong owner drops it, object()
// returns null and typeName() says the object is gone.
ArchiveValue ArchiveValue::weakObject(const ArchiveObjectPtr &object)
{
    if (!object)
        return {};
    return ArchiveValue(Type::Object, std::weak_ptr<ArchiveObject>(object));
}

bool ArchiveValue::isNumeric() const
{
    return m_type == Type::Bool || m_type == Type::Integer || m_type == Type::Real ||
           m_type == Type::Number;
}

bool ArchiveValue::isWeak() const
{
    return std::holds_alternative<std::weak_ptr<ArchiveObject>>(m_storage);
}

// For a Number the held alternative decides: boolNumber stores a bool (Bool), realNumber a double
// (Real), and intNumber a qint64, which is the Integer fallback.
ArchiveValue::Type ArchiveValue::numberKind() const
{
    if (m_type != Type::Number)
        return m_type;
    if (std::holds_alternative<bool>(m_storage))
        return Type::Bool;
    if (std::holds_alternative<double>(m_storage))
        return Type::Real;
    return Type::Integer;
}

// Reads the alternative rather than the tag, so plain scalars and number objects convert alike;
// strings, objects and Null give false.
bool ArchiveValue::toBool() const
{
    if (const bool *b = std::get_if<bool>(&m_storage))
        return *b;
    if (const qint64 *i = std::get_if<qint64>(&m_storage))
        return *i != 0;
    if (const double *d = std::get_if<double>(&m_storage))
        return *d != 0.0;
    return false;
}

qint64 ArchiveValue::toInt() const
{
    if (const bool *b = std::get_if<bool>(&m_storage))
        return *b ? 1 : 0;
    if (const qint64 *i = std::get_if<qint64>(&m_storage))
        return *i;
    // Truncates toward zero, so 3.7 gives 3 and -3.7 gives -3. The bounds sit just inside ±2^63
    // (about 9.223e18), so 1e19 saturates to the maximum instead of overflowing.
    if (const double *d = std::get_if<double>(&m_storage)) {
        // Out-of-range and NaN conversions are undefined; clamp them.
        if (std::isnan(*d))
            return 0;
        if (*d >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (*d <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(*d);
    }
    return 0;
}

// Non-positive and NaN doubles give 0, and anything from 1.8e19 (just under 2^64) up saturates.
// Integer storage goes through toInt() and is reinterpreted, so a stored -1 comes back as the
// largest quint64.
quint64 ArchiveValue::toUInt() const
{
    if (std::holds_alternative<double>(m_storage)) {
        const double d = std::get<double>(m_storage);
        if (std::isnan(d) || d <= 0)
            return 0;
        if (d >= 1.8e19)
            return std::numeric_limits<quint64>::max();
        return quint64(d);
    }
    return quint64(toInt());
}

double ArchiveValue::toDouble() const
{
    if (const double *d = std::get_if<double>(&m_storage))
        return *d;
    if (const qint64 *i = std::get_if<qint64>(&m_storage)) {
        // An uppercase code marks an unsigned Objective-C type, so a stored -1 with such a code
        // converts to about 1.8e19 rather than -1.0.
        const bool isUnsigned = m_code >= 'A' && m_code <= 'Z';
        return isUnsigned ? double(quint64(*i)) : double(*i);
    }
    if (const bool *b = std::get_if<bool>(&m_storage))
        return *b ? 1.0 : 0.0;
    return 0.0;
}

// Strict: a number is never formatted as text here, and any non-String value gives an empty
// string.
QString ArchiveValue::toString() const
{
    if (m_type == Type::String)
        return std::get<QString>(m_storage);
    return {};
}

QByteArray ArchiveValue::toData() const
{
    if (m_type == Type::Data)
        return std::get<QByteArray>(m_storage);
    return {};
}

CalendarDate ArchiveValue::toDate() const
{
    if (m_type == Type::Date)
        return std::get<std::shared_ptr<const ArchiveDate>>(m_storage)->date;
    return {};
}

QString ArchiveValue::dateFormat() const
{
    if (m_type == Type::Date)
        return std::get<std::shared_ptr<const ArchiveDate>>(m_storage)->format;
    return {};
}

std::optional<KPColor> ArchiveValue::toColor() const
{
    if (m_type == Type::Color)
        return *std::get<std::shared_ptr<const KPColor>>(m_storage);
    return std::nullopt;
}

std::optional<KPTextAttributes> ArchiveValue::toTextAttributes() const
{
    if (m_type == Type::TextAttributes)
        return *std::get<std::shared_ptr<const KPTextAttributes>>(m_storage);
    // An object, strong or a still-live weak one, is read as an attribute dictionary; a gone weak
    // object resolves to null and gives nullopt.
    if (const ArchiveObjectPtr o = object())
        return archiveTextAttributesFromDictionary(*o);
    return std::nullopt;
}

KPImage ArchiveValue::toImage() const
{
    if (m_type == Type::Image)
        return *std::get<std::shared_ptr<const KPImage>>(m_storage);
    return {};
}

namespace {

// The numbers of a struct value, nested structs flattened.
void flatten(const ArchiveValue &value, QList<double> &out, int depth = 0)
{
    // Stops descending past 16 levels or once more than 16 numbers are collected, which bounds
    // recursion on nested input. The check runs only on entry, so a single long flat struct still
    // adds all its fields.
    if (depth > 16 || out.size() > 16)
        return;
    for (const ArchiveValue &f : value.structFields()) {
        if (f.type() == ArchiveValue::Type::Struct)
            flatten(f, out, depth + 1);
        else if (f.type() == ArchiveValue::Type::Point)
            out << f.toPoint()->x() << f.toPoint()->y();
        else if (f.type() == ArchiveValue::Type::Size)
            out << f.toSize()->width() << f.toSize()->height();
        else
            out << f.toDouble();
    }
}

// Strings are scanned for their numbers, structs are flattened, and every other type yields an
// empty list, which then fails each caller's size check.
QList<double> numbersOf(const ArchiveValue &value)
{
    if (value.type() == ArchiveValue::Type::String)
        return archiveScanNumbers(value.toString());
    QList<double> numbers;
    if (value.type() == ArchiveValue::Type::Struct)
        flatten(value, numbers);
    return numbers;
}

} // namespace

std::optional<QRectF> ArchiveValue::toRect() const
{
    if (m_type == Type::Rect)
        return *std::get<std::shared_ptr<const QRectF>>(m_storage);
    const QList<double> n = numbersOf(*this);
    // The count must match exactly: a struct of three numbers, or the five numbers of a malformed
    // string, gives nullopt rather than a partial rect.
    if (n.size() != 4)
        return std::nullopt;
    return QRectF(n[0], n[1], n[2], n[3]);
}

std::optional<QPointF> ArchiveValue::toPoint() const
{
    if (m_type == Type::Point)
        return std::get<QPointF>(m_storage);
    const QList<double> n = numbersOf(*this);
    if (n.size() != 2)
        return std::nullopt;
    return QPointF(n[0], n[1]);
}

std::optional<QSizeF> ArchiveValue::toSize() const
{
    if (m_type == Type::Size)
        return std::get<QSizeF>(m_storage);
    const QList<double> n = numbersOf(*this);
    if (n.size() != 2)
        return std::nullopt;
    return QSizeF(n[0], n[1]);
}

QByteArray ArchiveValue::structType() const
{
    if (m_type == Type::Struct)
        return std::get<std::shared_ptr<const ArchiveStruct>>(m_storage)->type;
    return {};
}

QList<ArchiveValue> ArchiveValue::structFields() const
{
    if (m_type == Type::Struct)
        return std::get<std::shared_ptr<const ArchiveStruct>>(m_storage)->fields;
    return {};
}

QList<ArchiveClass> ArchiveValue::classChain() const
{
    if (m_type == Type::Class)
        return *std::get<std::shared_ptr<const QList<ArchiveClass>>>(m_storage);
    return {};
}

ArchiveObjectPtr ArchiveValue::object() const
{
    if (const ArchiveObjectPtr *p = std::get_if<ArchiveObjectPtr>(&m_storage))
        return *p;
    if (const auto *w = std::get_if<std::weak_ptr<ArchiveObject>>(&m_storage))
        return w->lock();
    return nullptr;
}

const ArchiveObject *ArchiveValue::objectPointer() const
{
    if (const ArchiveObjectPtr *p = std::get_if<ArchiveObjectPtr>(&m_storage))
        return p->get();
    if (const auto *w = std::get_if<std::weak_ptr<ArchiveObject>>(&m_storage))
        return w->lock().get(); // alive through its strong owner, or null
    return nullptr;
}

// Mutable values never share a key, so each spot gets its own copy in the archive. Only the
// heap-held kinds report their payload address; inline kinds fall to the default and return null.
const void *ArchiveValue::storageKey() const
{
    if (m_mutable)
        return nullptr;
    switch (m_type) {
    case Type::Date:
        return std::get<std::shared_ptr<const ArchiveDate>>(m_storage).get();
    case Type::Color:
        return std::get<std::shared_ptr<const KPColor>>(m_storage).get();
    case Type::TextAttributes:
        return std::get<std::shared_ptr<const KPTextAttributes>>(m_storage).get();
    case Type::Image:
        return std::get<std::shared_ptr<const KPImage>>(m_storage).get();
    case Type::Rect:
        return std::get<std::shared_ptr<const QRectF>>(m_storage).get();
    case Type::Struct:
        return std::get<std::shared_ptr<const ArchiveStruct>>(m_storage).get();
    default:
        return nullptr;
    }
}

bool operator==(const ArchiveValue &a, const ArchiveValue &b)
{
    using T = ArchiveValue::Type;
    // Mutability is part of equality, so string("a") and string("a", true) differ.
    if (a.m_type != b.m_type || a.m_mutable != b.m_mutable)
        return false;
    switch (a.m_type) {
    case T::Null:
        return true;
    case T::Bool:
    case T::Integer:
    case T::Real:
    case T::Number:
        // The storage alternative must match too, so boolNumber(true) and intNumber(1) are unequal
        // even though both convert to 1. Reals compare with ==, so a NaN value never equals
        // itself.
        if (a.m_storage.index() != b.m_storage.index())
            return false;
        if (a.numberKind() == T::Real)
            return a.toDouble() == b.toDouble();
        return a.toInt() == b.toInt();
    case T::String:
        return a.toString() == b.toString();
    case T::Data:
        return a.toData() == b.toData();
    // Beyond the dates themselves, the zone ids and the display formats must also match.
    case T::Date:
        return a.toDate() == b.toDate() &&
               a.toDate().timeZone().id() == b.toDate().timeZone().id() &&
               a.dateFormat() == b.dateFormat();
    case T::Color:
        return a.toColor() == b.toColor();
    case T::TextAttributes:
        return a.toTextAttributes() == b.toTextAttributes();
    case T::Image:
        return a.toImage() == b.toImage();
    case T::Rect:
        return a.toRect() == b.toRect();
    case T::Point:
        return a.toPoint() == b.toPoint();
    case T::Size:
        return a.toSize() == b.toSize();
    case T::Struct:
        return a.structType() == b.structType() && a.structFields() == b.structFields();
    case T::Class:
        return a.classChain() == b.classChain();
    // Compares resolved pointers: a weak and a strong value for the same object are equal, and so
    // are two weak values whose objects are both gone.
    case T::Object:
        return a.object() == b.object();
    }
    // Reached only for a tag outside the enum.
    return false;
}

QString ArchiveValue::typeName() const
{
    switch (m_type) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Bool:
        return QStringLiteral("bool");
    case Type::Integer:
        return QStringLiteral("integer");
    case Type::Real:
        return QStringLiteral("real");
    case Type::Number:
        return QStringLiteral("number");
    case Type::String:
        return QStringLiteral("string");
    case Type::Data:
        return QStringLiteral("data");
    case Type::Date:
        return QStringLiteral("date");
    case Type::Color:
        return QStringLiteral("color");
    case Type::TextAttributes:
        return QStringLiteral("text attributes");
    case Type::Image:
        return QStringLiteral("image");
    case Type::Rect:
        return QStringLiteral("rect");
    case Type::Point:
        return QStringLiteral("point");
    case Type::Size:
        return QStringLiteral("size");
    case Type::Struct:
        return QStringLiteral("struct");
    case Type::Class:
        return QStringLiteral("class");
    case Type::Object:
        // The live object's class name stands for the type; a gone weak object gets the fixed text
        // instead.
        if (const ArchiveObjectPtr o = object())
            return o->className();
        return QStringLiteral("object (gone)");
    }
    return {};
}

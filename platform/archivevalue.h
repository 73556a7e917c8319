#pragma once

#include "platform/calendardate.h"
#include "platform/valuetypes.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

// The generic model of an archived object graph, shared by the keyed archiver
// (binary property lists) and the sequential one (typedstream). Plain values
// (strings, numbers, dates, colours...) are held by value; arrays, dictionaries
// and custom-class objects are ArchiveObjects held by shared_ptr, so an object
// reached from two places is one object, written once and read back as the
// same pointer.
//
// Cycles: readers hand out an edge that points back to an object still being
// read (a parent) as a weak reference, so a self-containing graph reads
// without leaking; object() resolves both kinds. Writers accept cycles too.

class ArchiveObject;
using ArchiveObjectPtr = std::shared_ptr<ArchiveObject>;

// Objects nest no deeper than this on reading and writing; deeper input is an
// error rather than a risk to the stack.
inline constexpr int kArchiveMaxDepth = 1000;

// One class of an object's class chain (most specific first).
struct ArchiveClass
{
    QString name;
    int version = 0; // typedstream class version; keyed archives keep none

    friend bool operator==(const ArchiveClass &, const ArchiveClass &) = default;
};

class ArchiveValue;

// A date as archived: the instant with its zone, and the display format the
// date carried (empty: the platform default).
struct ArchiveDate
{
    CalendarDate date;
    QString format;
};

struct ArchiveStruct;

class ArchiveValue
{
public:
    enum class Type
    {
        Null,
        // Plain scalars: inline fields of a keyed object ("encodeInt:forKey:"),
        // "c", "i", "f"... values of a sequential one.
        Bool,
        Integer,
        Real,
        // A number object (NSNumber) holding a bool, an integer or a real.
        Number,
        String,
        Data,
        Date,
        Color,
        TextAttributes, // a text attribute map: font and paragraph alignment
        Image,
        Rect,
        Point,
        Size,
        Struct, // another C struct, see ArchiveStruct
        Class,  // a class written as a value ("#"): its chain
        Object, // array, dictionary or custom object
    };

    ArchiveValue() = default;          // null
    ArchiveValue(const QString &text); // immutable string
    ArchiveValue(ArchiveObjectPtr object);

    static ArchiveValue boolean(bool value);
    // `code` is the Objective-C type code to write in a sequential archive
    // ('i', 'q', 'c', 'I'...); 0 lets the writer pick.
    static ArchiveValue integer(qint64 value, char code = 0);
    static ArchiveValue real(double value, char code = 0); // code 'f' or 'd'
    static ArchiveValue boolNumber(bool value);
    static ArchiveValue intNumber(qint64 value, char code = 0);
    static ArchiveValue realNumber(double value, char code = 0);
    static ArchiveValue string(const QString &text, bool isMutable = false);
    static ArchiveValue data(const QByteArray &bytes, bool isMutable = false);
    static ArchiveValue date(const CalendarDate &date, const QString &format = {});
    static ArchiveValue color(const KPColor &color);
    static ArchiveValue textAttributes(const KPTextAttributes &attributes);
    static ArchiveValue image(const KPImage &image);
    static ArchiveValue rect(const QRectF &rect);
    static ArchiveValue point(const QPointF &point);
    static ArchiveValue size(const QSizeF &size);
    static ArchiveValue structValue(const QByteArray &type, const QList<ArchiveValue> &fields);
    static ArchiveValue classValue(const QList<ArchiveClass> &chain);
    // An edge back to a parent object: does not keep it alive.
    static ArchiveValue weakObject(const ArchiveObjectPtr &object);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isObject() const { return m_type == Type::Object; }
    bool isNumeric() const; // Bool, Integer, Real or Number
    bool isWeak() const;    // an object held as a back edge
    char code() const { return m_code; }
    bool isMutable() const { return m_mutable; }
    // The number object's content kind: Bool, Integer or Real (for Number);
    // the type itself otherwise.
    Type numberKind() const;

    // Lenient conversions: numbers convert among themselves; a missing or
    // unsuitable value gives false / 0 / empty / nullopt.
    bool toBool() const;
    qint64 toInt() const;
    quint64 toUInt() const;
    double toDouble() const;
    QString toString() const; // String only
    QByteArray toData() const;
    CalendarDate toDate() const; // invalid when not a date
    QString dateFormat() const;
    std::optional<KPColor> toColor() const;
    // Also reads a dictionary object holding "NSFont" / "NSParagraphStyle".
    std::optional<KPTextAttributes> toTextAttributes() const;
    KPImage toImage() const;
    // Also read the "{{x, y}, {w, h}}" strings that keyed fields hold, and
    // structs of numbers.
    std::optional<QRectF> toRect() const;
    std::optional<QPointF> toPoint() const;
    std::optional<QSizeF> toSize() const;
    QByteArray structType() const;
    QList<ArchiveValue> structFields() const;
    QList<ArchiveClass> classChain() const;
    // The object, strong or weak; null when this is no object (or a weak one
    // that is gone).
    ArchiveObjectPtr object() const;
    // The same without taking a reference, for walks over a graph that is
    // held alive meanwhile.
    const ArchiveObject *objectPointer() const;

    // For writers: copies of one value share storage and report the same
    // non-null key, so a value placed in several spots is stored once.
    // Null for scalars and for mutable strings and data.
    const void *storageKey() const;

    // Same type and content; objects compare by identity (see archiveDeepEqual
    // for content).
    friend bool operator==(const ArchiveValue &a, const ArchiveValue &b);

    QString typeName() const;

private:
    using Storage =
        std::variant<std::monostate, bool, qint64, double, QString, QByteArray, QPointF, QSizeF,
                     std::shared_ptr<const ArchiveDate>, std::shared_ptr<const KPColor>,
                     std::shared_ptr<const KPTextAttributes>, std::shared_ptr<const KPImage>,
                     std::shared_ptr<const QRectF>, std::shared_ptr<const ArchiveStruct>,
                     std::shared_ptr<const QList<ArchiveClass>>, ArchiveObjectPtr,
                     std::weak_ptr<ArchiveObject>>;

    ArchiveValue(Type type, Storage storage, char code = 0, bool isMutable = false);

    Type m_type = Type::Null;
    char m_code = 0;
    bool m_mutable = false;
    Storage m_storage;
};

// Every alternative (Qt's implicitly shared values, std::shared_ptr and
// std::weak_ptr) may be moved in memory as bytes: lists of values and of
// fields grow by moving memory instead of element by element.
Q_DECLARE_TYPEINFO(ArchiveValue, Q_RELOCATABLE_TYPE);

// A C struct of a sequential archive with no more specific meaning: its type
// string and its field values (nested structs are Struct values).
struct ArchiveStruct
{
    QByteArray type;
    QList<ArchiveValue> fields;
};

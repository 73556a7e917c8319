#pragma once

#include "platform/archivevalue.h"

#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <utility>

// One call of a sequential coder: a type string ("@", "i", "ffff",
// "{_NSPoint=ff}"...) and one value per type it lists.
struct ArchiveGroup
{
    QByteArray types;
    QList<ArchiveValue> values;
};

// An archived object: an array, a dictionary or an object of a custom class.
// Every object has a class chain (most specific first, ending in NSObject);
// arrays and dictionaries use it to say NSArray or NSMutableArray, NSSet...
//
// A custom object keeps what its class wrote in two forms: keyed fields
// (name -> value, in the order written) for the keyed archiver, and groups of
// typed values for the sequential one. Each archiver writes its own form: the
// keyed archiver writes groups as the fields "$0", "$1"... when an object has
// no fields of its own; the sequential one refuses an object with fields only.
class ArchiveObject
{
public:
    enum class Kind
    {
        Array,
        Dictionary,
        Custom
    };
    using Entry = std::pair<ArchiveValue, ArchiveValue>;
    using Field = std::pair<QString, ArchiveValue>;

    // NSMutableArray / NSArray (and NSMutableDictionary / NSDictionary).
    static ArchiveObjectPtr makeArray(bool isMutable = true);
    static ArchiveObjectPtr makeArray(const QList<ArchiveValue> &items, bool isMutable = true);
    static ArchiveObjectPtr makeDictionary(bool isMutable = true);
    // A custom class whose superclass is NSObject.
    static ArchiveObjectPtr makeCustom(const QString &className, int version = 0);
    static ArchiveObjectPtr make(Kind kind, const QList<ArchiveClass> &classes);

    Kind kind() const { return m_kind; }
    bool isArray() const { return m_kind == Kind::Array; }
    bool isDictionary() const { return m_kind == Kind::Dictionary; }
    bool isCustom() const { return m_kind == Kind::Custom; }

    const QList<ArchiveClass> &classes() const { return m_classes; }
    void setClasses(const QList<ArchiveClass> &classes) { m_classes = classes; }
    QString className() const;
    int version() const;
    bool inherits(QStringView className) const; // the class or a superclass
    bool isMutable() const;                     // an NSMutable... class

    // Arrays (also sets): the elements in order.
    const QList<ArchiveValue> &items() const { return m_items; }
    QList<ArchiveValue> &items() { return m_items; }
    void appendItem(const ArchiveValue &value) { m_items.append(value); }

    // Dictionaries: entries in order. Keys are strings, except in old files
    // that key by numbers.
    const QList<Entry> &entries() const { return m_entries; }
    QList<Entry> &entries() { return m_entries; }
    ArchiveValue value(QStringView key) const; // null when absent
    bool contains(QStringView key) const;
    // Replaces the value of an existing key, or appends.
    void insert(const QString &key, const ArchiveValue &value);
    void insert(const ArchiveValue &key, const ArchiveValue &value);
    bool remove(QStringView key);

    // Custom objects, keyed form.
    const QList<Field> &fields() const { return m_fields; }
    ArchiveValue field(QStringView key) const; // null when absent
    bool hasField(QStringView key) const;
    void setField(const QString &key, const ArchiveValue &value); // replaces or appends
    // For writers filling a fresh object: appends without looking for the key,
    // which must not be there yet.
    void addField(const QString &key, ArchiveValue value)
    {
        m_fields.emplaceBack(key, std::move(value));
    }
    void reserveFields(qsizetype count) { m_fields.reserve(count); }

    // Custom objects, sequential form.
    const QList<ArchiveGroup> &groups() const { return m_groups; }
    QList<ArchiveGroup> &groups() { return m_groups; }
    // One group holding one value: appendValue("i", ArchiveValue::integer(3)).
    void appendValue(const QByteArray &type, const ArchiveValue &value);
    // One group holding several: appendGroup("ff", {x, y}).
    void appendGroup(const QByteArray &types, const QList<ArchiveValue> &values);

private:
    friend class KeyedDecoder;
    friend class TypedStreamDecoder;

    ArchiveObject(Kind kind, const QList<ArchiveClass> &classes);

    Kind m_kind;
    QList<ArchiveClass> m_classes;
    QList<ArchiveValue> m_items;
    QList<Entry> m_entries;
    QList<Field> m_fields;
    QList<ArchiveGroup> m_groups;
};

// Reads an object's sequential values one by one, in the order its class
// wrote them, the way its decoder would: each read names the type it expects.
class ArchiveValueReader
{
public:
    explicit ArchiveValueReader(const QList<ArchiveGroup> &groups);
    explicit ArchiveValueReader(const ArchiveObject &object);

    bool atEnd() const;
    // The single type of the next value ("@", "i", "{_NSPoint=ff}"...), empty
    // at the end.
    QByteArray nextType() const;
    // The next value when its type is `type`; otherwise nullopt, and the
    // reader stays where it is.
    std::optional<ArchiveValue> read(QByteArrayView type);
    std::optional<ArchiveValue> readObject() { return read("@"); }

private:
    void settle();

    QList<ArchiveGroup> m_groups;
    qsizetype m_group = 0;
    qsizetype m_index = 0;
    QList<QByteArray> m_types; // the current group's types, split
};

// Content equality through the whole graph (objects by content, not identity;
// cycles are handled). For tests and tools.
bool archiveDeepEqual(const ArchiveValue &a, const ArchiveValue &b);

// A short text description of a value and what it holds, for diagnostics.
QString archiveDescribe(const ArchiveValue &value, int depth = 2);

/*
 * Implements the archive object node, a sequential reader over its typed groups, and equality and
 * description over whole graphs. Objects are shared through ArchiveObjectPtr and built by the
 * static make functions. Dictionary entries and keyed fields are ordered lists searched linearly:
 * the first match wins, and writes replace values in place. ArchiveValueReader copies an object's
 * groups and hands out values one at a time, checking each read against the type split from its
 * group. archiveDeepEqual and archiveDescribe both walk items, entries, fields and groups; the
 * first guards against cycles with a set of pairs and a depth limit, and the second stops at a
 * given depth.
 */
#include "platform/archiveobject.h"

#include "platform/typedstreamtypes.h"

#include <QSet>

#include <utility>

namespace {

// The chains are built once and shared by every array and dictionary. make copies the chosen list
// into the object, so setClasses on one object leaves them untouched. Any kind other than Array
// gets a dictionary chain.
const QList<ArchiveClass> &chainOf(ArchiveObject::Kind kind, bool isMutable)
{
    static const QList<ArchiveClass> mutableArray{{QStringLiteral("NSMutableArray"), 0},
                                                  {QStringLiteral("NSArray"), 0},
                                                  {QStringLiteral("NSObject"), 0}};
    static const QList<ArchiveClass> array{{QStringLiteral("NSArray"), 0},
                                           {QStringLiteral("NSObject"), 0}};
    static const QList<ArchiveClass> mutableDictionary{{QStringLiteral("NSMutableDictionary"), 0},
                                                       {QStringLiteral("NSDictionary"), 0},
                                                       {QStringLiteral("NSObject"), 0}};
    static const QList<ArchiveClass> dictionary{{QStringLiteral("NSDictionary"), 0},
                                                {QStringLiteral("NSObject"), 0}};
    if (kind == ArchiveObject::Kind::Array)
        return isMutable ? mutableArray : array;
    return isMutable ? mutableDictionary : dictionary;
}

} // namespace

ArchiveObject::ArchiveObject(Kind kind, const QList<ArchiveClass> &classes)
    : m_kind(kind)
    , m_classes(classes)
{
}

// The local subclass is needed because std::make_shared can't reach the private constructor, while
// a class local to a member function has that function's access.
ArchiveObjectPtr ArchiveObject::make(Kind kind, const QList<ArchiveClass> &classes)
{
    // One allocation for the object and its count.
    struct Shared : ArchiveObject
    {
        Shared(Kind kind, const QList<ArchiveClass> &classes)
            : ArchiveObject(kind, classes)
        {
        }
    };
    return std::make_shared<Shared>(kind, classes);
}

ArchiveObjectPtr ArchiveObject::makeArray(bool isMutable)
{
    return make(Kind::Array, chainOf(Kind::Array, isMutable));
}

// Items are assigned after construction, so the class chain comes from makeArray(bool) as usual.
ArchiveObjectPtr ArchiveObject::makeArray(const QList<ArchiveValue> &items, bool isMutable)
{
    ArchiveObjectPtr o = makeArray(isMutable);
    o->m_items = items;
    return o;
}

ArchiveObjectPtr ArchiveObject::makeDictionary(bool isMutable)
{
    return make(Kind::Dictionary, chainOf(Kind::Dictionary, isMutable));
}

ArchiveObjectPtr ArchiveObject::makeCustom(const QString &className, int version)
{
    // The version is stored on the object's own class entry; NSObject's entry stays at 0.
    return make(Kind::Custom, {{className, version}, {QStringLiteral("NSObject"), 0}});
}

QString ArchiveObject::className() const
{
    // An empty chain, which setClasses can produce, gives an empty name here and version 0 below.
    return m_classes.isEmpty() ? QString() : m_classes.first().name;
}

int ArchiveObject::version() const
{
    return m_classes.isEmpty() ? 0 : m_classes.first().version;
}

bool ArchiveObject::inherits(QStringView className) const
{
    for (const ArchiveClass &c : m_classes) {
        if (c.name == className)
            return true;
    }
    return false;
}

// Decided by the class name alone, so a custom class whose name starts with NSMutable also counts
// as mutable.
bool ArchiveObject::isMutable() const
{
    return className().startsWith(u"NSMutable");
}

// Linear search over the entries in order. Keys that are not strings, such as the numeric keys of
// old files, are never matched by name.
ArchiveValue ArchiveObject::value(QStringView key) const
{
    for (const Entry &e : m_entries) {
        if (e.first.type() == ArchiveValue::Type::String && e.first.toString() == key)
            return e.second;
    }
    return {};
}

bool ArchiveObject::contains(QStringView key) const
{
    for (const Entry &e : m_entries) {
        if (e.first.type() == ArchiveValue::Type::String && e.first.toString() == key)
            return true;
    }
    return false;
}

// Replaces the first string key equal to `key` and keeps the entry's position; otherwise appends.
// Numeric keys are never touched.
void ArchiveObject::insert(const QString &key, const ArchiveValue &value)
{
    for (Entry &e : m_entries) {
        if (e.first.type() == ArchiveValue::Type::String && e.first.toString() == key) {
            e.second = value;
            return;
        }
    }
    m_entries.append({ArchiveValue(key), value});
}

// Matches on whole-value equality, which also lets numeric keys be replaced in place.
void ArchiveObject::insert(const ArchiveValue &key, const ArchiveValue &value)
{
    for (Entry &e : m_entries) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

bool ArchiveObject::remove(QStringView key)
{
    // Removes only the first matching entry; neither insert adds a second entry under an existing
    // key.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const ArchiveValue &k = m_entries[i].first;
        if (k.type() == ArchiveValue::Type::String && k.toString() == key) {
            m_entries.removeAt(i);
            return true;
        }
    }
    return false;
}

ArchiveValue ArchiveObject::field(QStringView key) const
{
    for (const Field &f : m_fields) {
        if (f.first == key)
            return f.second;
    }
    return {};
}

bool ArchiveObject::hasField(QStringView key) const
{
    for (const Field &f : m_fields) {
        if (f.first == key)
            return true;
    }
    return false;
}

// Fields keep the order in which they were first set, so replacing a value leaves its field where
// it was.
void ArchiveObject::setField(const QString &key, const ArchiveValue &value)
{
    for (Field &f : m_fields) {
        if (f.first == key) {
            f.second = value;
            return;
        }
    }
    m_fields.append({key, value});
}

void ArchiveObject::appendValue(const QByteArray &type, const ArchiveValue &value)
{
    m_groups.append({type, {value}});
}

void ArchiveObject::appendGroup(const QByteArray &types, const QList<ArchiveValue> &values)
{
    m_groups.append({types, values});
}

ArchiveValueReader::ArchiveValueReader(const QList<ArchiveGroup> &groups)
    : m_groups(groups)
{
    // Settling at once puts the reader on the first readable value, so atEnd and nextType are
    // correct before any read.
    settle();
}

ArchiveValueReader::ArchiveValueReader(const ArchiveObject &object)
    : ArchiveValueReader(object.groups())
{
}

void ArchiveValueReader::settle()
{
    // Moves to the next group that still has a value; a group whose type
    // string does not split into as many types as it has values is skipped.
    while (m_group < m_groups.size()) {
        // Each group is split once. A failed or mismatched split leaves m_types empty, so the
        // check below moves on. A group with no values is skipped the same way.
        if (m_types.isEmpty()) {
            const auto split = splitTypedStreamTypes(m_groups[m_group].types);
            if (split && split->size() == m_groups[m_group].values.size())
                m_types = *split;
        }
        if (m_index < m_types.size())
            return;
        ++m_group;
        m_index = 0;
        m_types.clear();
    }
}

bool ArchiveValueReader::atEnd() const
{
    return m_group >= m_groups.size();
}

QByteArray ArchiveValueReader::nextType() const
{
    // Valid whenever the reader is not at the end, because settle only stops with m_index inside
    // m_types.
    return atEnd() ? QByteArray() : m_types[m_index];
}

std::optional<ArchiveValue> ArchiveValueReader::read(QByteArrayView type)
{
    // Types compare byte for byte, so "i" does not accept a value written as "I". On a mismatch,
    // nothing moves.
    if (atEnd() || m_types[m_index] != type)
        return std::nullopt;
    ArchiveValue v = m_groups[m_group].values[m_index];
    ++m_index;
    // Settling after each read keeps the rule that a reader not at the end points at a value.
    settle();
    return v;
}

namespace {

using Pair = std::pair<const ArchiveObject *, const ArchiveObject *>;

bool deepEqual(const ArchiveValue &a, const ArchiveValue &b, QSet<Pair> &assumed, int depth);

bool deepEqualLists(const QList<ArchiveValue> &a, const QList<ArchiveValue> &b, QSet<Pair> &assumed,
                    int depth)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!deepEqual(a[i], b[i], assumed, depth))
            return false;
    }
    return true;
}

bool deepEqual(const ArchiveValue &a, const ArchiveValue &b, QSet<Pair> &assumed, int depth)
{
    // Past kArchiveMaxDepth the values are reported unequal, which bounds recursion on very deep
    // graphs.
    if (depth > kArchiveMaxDepth)
        return false;
    if (a.type() == ArchiveValue::Type::Struct && b.type() == ArchiveValue::Type::Struct)
        return a.structType() == b.structType() &&
               deepEqualLists(a.structFields(), b.structFields(), assumed, depth + 1);
    // Any pair other than two objects, including an object against a plain value, falls back to
    // ArchiveValue's operator==.
    if (!a.isObject() || !b.isObject())
        return a == b;
    const ArchiveObjectPtr oa = a.object();
    const ArchiveObjectPtr ob = b.object();
    if (!oa || !ob)
        return !oa && !ob;
    if (oa == ob)
        return true;
    const Pair key{oa.get(), ob.get()};
    // A pair stays in the set after its comparison ends. This holds up because every false result
    // goes straight up through each caller, so a pair met again is either still being compared or
    // already matched.
    if (assumed.contains(key))
        return true; // already being compared further up: a cycle
    assumed.insert(key);
    // Order matters throughout: dictionaries with the same entries in a different order, or fields
    // set in a different order, compare unequal.
    if (oa->kind() != ob->kind() || oa->classes() != ob->classes())
        return false;
    if (!deepEqualLists(oa->items(), ob->items(), assumed, depth + 1))
        return false;
    if (oa->entries().size() != ob->entries().size() ||
        oa->fields().size() != ob->fields().size() || oa->groups().size() != ob->groups().size())
        return false;
    for (qsizetype i = 0; i < oa->entries().size(); ++i) {
        if (!deepEqual(oa->entries()[i].first, ob->entries()[i].first, assumed, depth + 1) ||
            !deepEqual(oa->entries()[i].second, ob->entries()[i].second, assumed, depth + 1))
            return false;
    }
    for (qsizetype i = 0; i < oa->fields().size(); ++i) {
        if (oa->fields()[i].first != ob->fields()[i].first ||
            !deepEqual(oa->fields()[i].second, ob->fields()[i].second, assumed, depth + 1))
            return false;
    }
    for (qsizetype i = 0; i < oa->groups().size(); ++i) {
        if (oa->groups()[i].types != ob->groups()[i].types ||
            !deepEqualLists(oa->groups()[i].values, ob->groups()[i].values, assumed, depth + 1))
            return false;
    }
    return true;
}

void describe(const ArchiveValue &value, int depth, QString &out)
{
    using T = ArchiveValue::Type;
    // Object values fall through to the graph printing below the switch. The default case prints
    // the type name for the remaining types.
    switch (value.type()) {
    case T::Null:
        out += u"nil";
        return;
    case T::Bool:
        out += value.toBool() ? u"YES" : u"NO";
        return;
    case T::Integer:
        out += QString::number(value.toInt());
        return;
    case T::Real:
        out += QString::number(value.toDouble());
        return;
    case T::Number:
        out += u'@';
        // Boxed numbers get an "@" prefix and print by the kind they hold, so a boxed 3 shows as
        // "@3" and a plain integer 3 as "3".
        if (value.numberKind() == T::Bool)
            out += value.toBool() ? u"YES" : u"NO";
        else if (value.numberKind() == T::Real)
            out += QString::number(value.toDouble());
        else
            out += QString::number(value.toInt());
        return;
    case T::String:
        // Strings are cut to their first 40 characters. Data shows only its byte count, for
        // example "<16 bytes>".
        out += u'"' + value.toString().left(40) + u'"';
        return;
    case T::Data:
        out += u"<" + QString::number(value.toData().size()) + u" bytes>";
        return;
    case T::Date:
        out += value.toDate().toIsoString();
        return;
    case T::Object:
        break;
    default:
        out += value.typeName();
        return;
    }
    const ArchiveObjectPtr o = value.object();
    // An Object value with no live object prints "(gone)".
    if (!o) {
        out += u"(gone)";
        return;
    }
    out += o->className();
    // Depth counts nested objects; at zero, an object shows only its class name and "{...}". At
    // the default depth of 2, an NSMutableArray holding 3 and "x" prints as NSMutableArray{3,
    // "x"}. The limit also ends the printing of cyclic graphs.
    if (depth <= 0) {
        out += u"{...}";
        return;
    }
    out += u'{';
    QStringList parts;
    for (const ArchiveValue &v : o->items()) {
        QString s;
        describe(v, depth - 1, s);
        parts << s;
    }
    for (const auto &[k, v] : o->entries()) {
        QString s;
        // Keys are printed at depth 0, so an object key shows only its class name and "{...}".
        describe(k, 0, s);
        s += u": ";
        describe(v, depth - 1, s);
        parts << s;
    }
    for (const auto &[k, v] : o->fields()) {
        QString s = k + u": ";
        describe(v, depth - 1, s);
        parts << s;
    }
    for (const ArchiveGroup &g : o->groups()) {
        // A group prints its type string, a space, then its values.
        QString s = QString::fromLatin1(g.types) + u' ';
        for (const ArchiveValue &v : g.values)
            describe(v, depth - 1, s);
        parts << s;
    }
    out += parts.join(u", ") + u'}';
}

} // namespace

bool archiveDeepEqual(const ArchiveValue &a, const ArchiveValue &b)
{
    // Each top-level comparison starts with an empty set of assumed pairs.
    QSet<Pair> assumed;
    return deepEqual(a, b, assumed, 0);
}

QString archiveDescribe(const ArchiveValue &value, int depth)
{
    QString out;
    describe(value, depth, out);
    return out;
}

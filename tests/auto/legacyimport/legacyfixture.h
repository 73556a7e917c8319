/*
 * Builds byte files in the previous generation's archive format for the import tests. Each Archive
 * method assembles one old class as an ArchiveValue through a Writer, passing along the Archive's
 * keyed flag so that every object in a file uses the same layout. In that layout, values are
 * either named fields or an ordered run of values, each tagged with a type entry. Resources, tasks
 * and dependencies are built first, then nested into ordered dictionaries and projects. file()
 * wraps the project list and a resource value in a root dictionary and hands it to the keyed or
 * the typed-stream archiver.
 */
#pragma once

// Files of the previous generation, written value by value as its classes
// archived themselves (sequentially), or by key.

#include "platform/archiveobject.h"
#include "platform/keyedarchiver.h"
#include "platform/typedstreamarchiver.h"

#include <QList>
#include <QString>

#include <utility>

namespace legacy {

// One object of an old class: its values in order, with the keys a keyed
// archive would give them.
class Writer
{
public:
    // The flag is fixed per object, so every put() on this Writer follows one layout.
    Writer(const QString &className, int version, bool keyed)
        : m_object(ArchiveObject::makeCustom(className, version))
        , m_keyed(keyed)
    {
    }
    Writer &integer(const char *key, qint64 v, char code = 'i')
    {
        // Sequentially the code is both the type entry and part of the value; keyed, only the
        // plain integer is stored and the code is dropped.
        return put(key, QByteArray(1, code),
                   m_keyed ? ArchiveValue::integer(v) : ArchiveValue::integer(v, code));
    }
    Writer &real(const char *key, double v, char code)
    {
        return put(key, QByteArray(1, code), ArchiveValue::real(v, code));
    }
    // Object values of any kind carry "@" as their sequential type entry, so null values take a
    // slot too.
    Writer &object(const char *key, const ArchiveValue &v) { return put(key, "@", v); }
    Writer &selector(const char *key, const QString &name)
    {
        // The selector name is stored as a string value tagged ":".
        return put(key, ":", ArchiveValue::string(name));
    }
    ArchiveValue value() const { return ArchiveValue(m_object); }

private:
    // Keyed, the key becomes the field name and the type is dropped; sequentially, the key is
    // dropped and the call order becomes the file order, so callers must put values in the old
    // class's order.
    Writer &put(const char *key, const QByteArray &type, const ArchiveValue &v)
    {
        if (m_keyed)
            m_object->setField(QString::fromLatin1(key), v);
        else
            m_object->appendValue(type, v);
        return *this;
    }
    ArchiveObjectPtr m_object;
    bool m_keyed;
};

inline ArchiveValue text(const QString &s)
{
    return ArchiveValue::string(s);
}

struct Task
{
    // Version 11 is the lowest that writes the "locked" value (see task()).
    int version = 11;
    QString name;
    qint64 resourceId = 0;
    CalendarDate begin;
    // One day, in seconds.
    double seconds = 86400;
    QString notes;
    int completion = 0;
    bool locked = false;
};

struct Project
{
    QString name;
    QList<qint64> resources;
    QList<std::pair<qint64, ArchiveValue>> tasks;
    // The importer's ordering of task keys is tested by replacing this selector.
    QString taskSelector = QStringLiteral("compare:");
    QList<ArchiveValue> dependencies;
    CalendarDate begin;
    CalendarDate deadline;
    bool secured = false;
};

// Writes the old classes sequentially, or by key.
struct Archive
{
    bool keyed = false;

    ArchiveValue resource(int version, const QString &name, double cost,
                          const QString &type = QStringLiteral("human")) const
    {
        Writer w(QStringLiteral("QVResource"), version, keyed);
        w.integer("version", version)
            .object("name", name.isNull() ? ArchiveValue() : text(name))
            .object("name attributes", ArchiveValue())
            .object("box color", ArchiveValue::color(KPColor{0, 0.5, 1, 1}))
            .integer("anonymous", 0, 'c')
            .real("cost", cost, 'f');
        // Only version 12 and later carry a type string, so version 10 resources have none.
        if (version >= 12)
            w.object("type", text(type));
        return w.value();
    }

    ArchiveValue task(const Task &t) const
    {
        Writer w(QStringLiteral("QVTask"), t.version, keyed);
        w.integer("version", t.version)
            .object("name", text(t.name))
            .object("resource id", ArchiveValue::intNumber(t.resourceId, 'i'))
            .object("earliest begin date", ArchiveValue::date(t.begin))
            .object("latest end date", ArchiveValue::date(t.begin.addDays(30)))
            .real("duration", t.seconds, 'd')
            .object("name attributes", ArchiveValue())
            .object("notes", text(t.notes))
            .object("box color", ArchiveValue::color(KPColor{0.25, 0.5, 0.75, 1}))
            .integer("percentage completed", t.completion);
        if (t.version >= 11)
            w.integer("locked", t.locked, 'c');
        return w.value();
    }

    ArchiveValue dependence(qint64 preceding, qint64 following, double delay = 0) const
    {
        Writer w(QStringLiteral("QVDependence"), 1, keyed);
        w.integer("version", 1)
            .object("preceding task id", ArchiveValue::intNumber(preceding, 'i'))
            .object("following task id", ArchiveValue::intNumber(following, 'i'))
            .real("delay", delay, 'd');
        return w.value();
    }

    ArchiveValue ordered(const QList<std::pair<qint64, ArchiveValue>> &entries,
                         const QString &selector) const
    {
        // Keys become integer values tagged 'i', in the order the entries are given.
        ArchiveObjectPtr dict = ArchiveObject::makeDictionary(true);
        for (const auto &[key, value] : entries)
            dict->insert(ArchiveValue::intNumber(key, 'i'), value);
        Writer w(QStringLiteral("QVOrderedMutableDictionary"), 1, keyed);
        w.integer("version", 1)
            .object("dictionary", ArchiveValue(dict))
            .selector("selector", selector);
        return w.value();
    }

    ArchiveValue project(const Project &p) const
    {
        QList<ArchiveValue> ids;
        for (qint64 id : p.resources)
            ids.append(ArchiveValue::intNumber(id, 'i'));
        Writer w(QStringLiteral("QVProject"), 3, keyed);
        w.integer("version", 3)
            .integer("displayed", 1, 'c')
            .object("name", text(p.name))
            .object("resources array", ArchiveValue(ArchiveObject::makeArray(ids)))
            .object("tasks array", ordered(p.tasks, p.taskSelector))
            .object("dependencies array", ArchiveValue(ArchiveObject::makeArray(p.dependencies)))
            .object("box color", ArchiveValue::color(KPColor{1, 0.5, 0, 1}))
            .object("name attributes", ArchiveValue())
            .object("description attributes", ArchiveValue())
            .object("begin date", ArchiveValue::date(p.begin))
            .object("deadline", ArchiveValue::date(p.deadline))
            .integer("secured", p.secured, 'c')
            .integer("password hash", p.secured ? 0xDEADBEEF : 0, 'I');
        return w.value();
    }

    QByteArray file(const QList<ArchiveValue> &projects, const ArchiveValue &resources) const
    {
        ArchiveObjectPtr root = ArchiveObject::makeDictionary(true);
        root->insert(QStringLiteral("projects array"),
                     ArchiveValue(ArchiveObject::makeArray(projects)));
        root->insert(QStringLiteral("resources array"), resources);
        const KPResult<QByteArray> bytes = keyed ? KeyedArchiver::archive(ArchiveValue(root))
                                                 : TypedStreamArchiver::archive(ArchiveValue(root));
        // An archiver failure yields an empty array, which callers test with isEmpty().
        return bytes ? *bytes : QByteArray();
    }
};

} // namespace legacy

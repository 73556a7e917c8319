/*
 * Builds sample archive values for the archiver tests. Every function makes fresh objects on each
 * call and keeps no state. values() returns labelled rows of single values, one per value class.
 * project() builds a small project graph in keyed form (named fields) or sequential form (values
 * appended in order). In that graph the same resource and task objects are reached from the
 * resource tree, the tasks and the dependency, so a round trip must keep one object per record
 * rather than copies.
 */
#pragma once

// Sample archived values shared by the archiver tests: one of every value
// class, and a small project-like graph whose resource records are reached
// from several places.

#include "platform/archiveobject.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <utility>

namespace ArchiveSamples {

using Row = std::pair<const char *, ArchiveValue>;

// Besides being a sample in values(), this date is every task's begin date in project().
inline CalendarDate parisDate()
{
    // The day summer time starts: midnight exists, 02:30 does not.
    return CalendarDate::fromParts(2024, 3, 31, 0, 0, 0, QTimeZone("Europe/Paris"));
}

// Values that travel through both archivers unchanged (colour components and
// font sizes exact in single precision).
inline QList<Row> values()
{
    // The explicit length 10 is needed because the literal holds NUL bytes. Without it, QByteArray
    // would stop at the first NUL.
    const QByteArray binary("\x00\x01\xff\x7f\x80\x00tail", 10);
    // Shaped like a project resource record, as resource() builds one, but with a mutable name
    // string and an image field added.
    auto record = ArchiveObject::makeDictionary();
    record->insert(QStringLiteral("Name"), ArchiveValue::string(QStringLiteral("Ada"), true));
    record->insert(QStringLiteral("Cost"), ArchiveValue::realNumber(350.5));
    record->insert(QStringLiteral("iconFile"), ArchiveValue::intNumber(8));
    // As with the data sample, the explicit length keeps the bytes that follow the embedded NUL.
    record->insert(QStringLiteral("Icon"),
                   ArchiveValue::image({QByteArray("II*\0icon-bytes", 14), 32, 32}));
    // The keys here are numbers rather than strings, and they are inserted out of numeric order.
    auto numberKeyed = ArchiveObject::makeDictionary(false);
    numberKeyed->insert(ArchiveValue::intNumber(3), ArchiveValue(QStringLiteral("three")));
    numberKeyed->insert(ArchiveValue::intNumber(0), ArchiveValue(QStringLiteral("zero")));
    // An Array-kind object given a different class chain, so the class chain must survive a round
    // trip independently of the kind.
    auto set = ArchiveObject::make(ArchiveObject::Kind::Array,
                                   {{QStringLiteral("NSSet"), 0}, {QStringLiteral("NSObject"), 0}});
    set->appendItem(ArchiveValue(QStringLiteral("only")));
    // Nests an array inside an array and mixes strings, integers and booleans.
    auto nested = ArchiveObject::makeArray(
        {ArchiveValue(QStringLiteral("a")), ArchiveValue::intNumber(1),
         ArchiveValue(ArchiveObject::makeArray({ArchiveValue::boolNumber(false)}, false))},
        false);

    // The first element of each row is only a label. tst_archivefuzz puts that label in place of a
    // null value when it gathers the rows into one array.
    return {
        {"nil", ArchiveValue()},
        {"string", ArchiveValue(QStringLiteral("Grüße, 世界 𝖍"))},
        {"empty string", ArchiveValue(QString())},
        {"mutable string", ArchiveValue::string(QStringLiteral("edited"), true)},
        {"bool number", ArchiveValue::boolNumber(true)},
        {"integer number", ArchiveValue::intNumber(-42)},
        {"64-bit number", ArchiveValue::intNumber(-9000000000LL)},
        {"real number", ArchiveValue::realNumber(0.1)},
        {"data", ArchiveValue::data(binary)},
        {"mutable data", ArchiveValue::data(binary, true)},
        {"empty data", ArchiveValue::data(QByteArray())},
        {"date with zone", ArchiveValue::date(parisDate())},
        {"date in UTC with format",
         ArchiveValue::date(CalendarDate::fromParts(1999, 12, 31, 23, 59, 0, QTimeZone::utc()),
                            QStringLiteral("%d/%m/%Y"))},
        {"date before 2001", ArchiveValue::date(CalendarDate::fromParts(
                                 1970, 1, 1, 12, 0, 0, QTimeZone("America/New_York")))},
        {"colour", ArchiveValue::color({0.5, 0.25, 0.125, 0.75})},
        {"opaque colour", ArchiveValue::color({1.0, 0.0, 0.5, 1.0})},
        {"text attributes", ArchiveValue::textAttributes({{QStringLiteral("Helvetica-Bold"), 13.5},
                                                          KPTextAlignment::Center})},
        {"text attributes, natural",
         ArchiveValue::textAttributes(
             {{QStringLiteral("Lucida Grande"), 9.0}, KPTextAlignment::Natural})},
        {"image", ArchiveValue::image({QByteArray("\x89PNG\r\n\x1a\n-pixels", 16), 48, 24})},
        {"rect", ArchiveValue::rect(QRectF(1.5, -2.0, 300.0, 40.25))},
        {"point", ArchiveValue::point(QPointF(12.5, 99.0))},
        {"size", ArchiveValue::size(QSizeF(826.0, 615.0))},
        {"array", ArchiveValue(nested)},
        {"empty mutable array", ArchiveValue(ArchiveObject::makeArray())},
        {"set", ArchiveValue(set)},
        {"resource record", ArchiveValue(record)},
        {"dictionary keyed by numbers", ArchiveValue(numberKeyed)},
    };
}

// A project-like graph: the tree's records are the very records the tasks
// and the link point at.
struct Project
{
    // The KPProject root object, the value a test archives.
    ArchiveObjectPtr project;
    // The KPRessourcesTree object. The project refers to it, and it holds the root record through
    // a one-item array.
    ArchiveObjectPtr tree;
    // Resource records shared with the tree. alice is also held by both tasks and twice by the
    // dependency.
    ArchiveObjectPtr alice;
    ArchiveObjectPtr bob;
    // Task objects held both by the project's task array and by the dependency.
    ArchiveObjectPtr design;
    ArchiveObjectPtr build;
};

inline ArchiveObjectPtr resource(const QString &name, double cost)
{
    auto r = ArchiveObject::makeDictionary();
    // The same three fields as the richer record in values(), without the image.
    r->insert(QStringLiteral("Name"), ArchiveValue(name));
    r->insert(QStringLiteral("Cost"), ArchiveValue::realNumber(cost));
    r->insert(QStringLiteral("iconFile"), ArchiveValue::intNumber(8));
    return r;
}

// Keyed form (fields) when `keyed`, sequential form (groups) otherwise.
inline Project project(bool keyed)
{
    Project p;
    p.alice = resource(QStringLiteral("Alice"), 400);
    p.bob = resource(QStringLiteral("Bob"), 320.5);
    auto group = ArchiveObject::makeDictionary();
    group->insert(QStringLiteral("Name"), ArchiveValue(QStringLiteral("Team")));
    // bob is reached only through the group in the tree, while alice sits directly under the root.
    group->insert(QStringLiteral("Childs"),
                  ArchiveValue(ArchiveObject::makeArray({ArchiveValue(p.bob)})));
    auto root = ArchiveObject::makeDictionary();
    root->insert(QStringLiteral("Name"), ArchiveValue(QStringLiteral("Plan")));
    root->insert(QStringLiteral("Childs"), ArchiveValue(ArchiveObject::makeArray(
                                               {ArchiveValue(p.alice), ArchiveValue(group)})));
    // The tree is filled further down, once the keyed or sequential form is chosen.
    p.tree = ArchiveObject::makeCustom(QStringLiteral("KPRessourcesTree"));
    // The top-level array is made here but attached to the tree in one of the two branches below.
    const ArchiveValue topLevel(ArchiveObject::makeArray({ArchiveValue(root)}));

    // Builds one KPTask. In keyed form each value goes under a named field. In sequential form the
    // same values are appended with type-encoding strings, and the order of the appendValue calls
    // is the order in which they sit in the group.
    auto task = [&](const QString &name, const ArchiveObjectPtr &who, int duration) {
        auto t = ArchiveObject::makeCustom(QStringLiteral("KPTask"));
        const ArchiveValue begin = ArchiveValue::date(parisDate());
        const ArchiveValue resources(ArchiveObject::makeArray({ArchiveValue(who)}));
        // The inner lambda is called at once, so each task gets its own NSRectObject rather than a
        // shared one.
        const ArchiveValue rects(ArchiveObject::makeArray({ArchiveValue([keyed] {
            auto r = ArchiveObject::makeCustom(QStringLiteral("NSRectObject"));
            if (keyed)
                r->setField(QStringLiteral("rect struct"), ArchiveValue::rect({10, 20, 130, 18}));
            else
                r->appendValue("{_NSRect={_NSPoint=ff}{_NSSize=ff}}",
                               ArchiveValue::rect({10, 20, 130, 18}));
            return r;
        }())}));
        if (keyed) {
            t->setField(QStringLiteral("task begin date"), begin);
            t->setField(QStringLiteral("task ressources"), resources);
            t->setField(QStringLiteral("task rects"), rects);
            t->setField(QStringLiteral("task name"), ArchiveValue(name));
            t->setField(QStringLiteral("task color"), ArchiveValue::color({0.5, 0.75, 1, 1}));
            t->setField(QStringLiteral("task duration"), ArchiveValue::integer(duration));
            // Locked only when the duration exceeds 3: false for Design (2), true for Build (5).
            t->setField(QStringLiteral("task locked"), ArchiveValue::boolean(duration > 3));
        } else {
            t->appendValue("@", begin);
            t->appendValue("@", resources);
            t->appendValue("@", rects);
            t->appendValue("@", ArchiveValue(name));
            t->appendValue("@", ArchiveValue::color({0.5, 0.75, 1, 1}));
            t->appendValue("i", ArchiveValue::integer(duration));
            // The same condition as the keyed "task locked" field, stored as the integer 0 or 1
            // under "c".
            t->appendValue("c", ArchiveValue::integer(duration > 3));
            // The sequential form carries one more value, a point, that has no keyed counterpart.
            t->appendValue("{_NSPoint=ff}", ArchiveValue::point({4.5, 8}));
        }
        return t;
    };
    // Both tasks name alice, so her one record is reached from the tree, both tasks' resource
    // arrays and the dependency.
    p.design = task(QStringLiteral("Design"), p.alice, 2);
    p.build = task(QStringLiteral("Build"), p.alice, 5);
    auto link = ArchiveObject::makeCustom(QStringLiteral("KPDependency"));
    auto project = ArchiveObject::makeCustom(QStringLiteral("KPProject"));
    const ArchiveValue tasks(
        ArchiveObject::makeArray({ArchiveValue(p.design), ArchiveValue(p.build)}));
    // Keyed objects get named fields. The else branch appends the same dependency and project
    // values positionally.
    if (keyed) {
        p.tree->setField(QStringLiteral("ressources tree struct"), topLevel);
        link->setField(QStringLiteral("dependency preceding task"), ArchiveValue(p.design));
        link->setField(QStringLiteral("dependency following task"), ArchiveValue(p.build));
        link->setField(QStringLiteral("preceding task ressource"), ArchiveValue(p.alice));
        link->setField(QStringLiteral("following task ressource"), ArchiveValue(p.alice));
        link->setField(QStringLiteral("dep critical path"), ArchiveValue::boolean(true));
        project->setField(QStringLiteral("project name"), ArchiveValue(QStringLiteral("Plan")));
        project->setField(QStringLiteral("project ressources tree"), ArchiveValue(p.tree));
        project->setField(QStringLiteral("project tasks"), tasks);
        project->setField(QStringLiteral("project dependencies"),
                          ArchiveValue(ArchiveObject::makeArray({ArchiveValue(link)})));
        project->setField(QStringLiteral("project shared"), ArchiveValue::boolean(false));
        project->setField(QStringLiteral("projectCost"), ArchiveValue::realNumber(0.0));
    } else {
        p.tree->appendValue("@", topLevel);
        link->appendValue("@", ArchiveValue(p.design));
        link->appendValue("@", ArchiveValue(p.build));
        link->appendValue("@", ArchiveValue(p.alice));
        link->appendValue("@", ArchiveValue(p.alice));
        // Stands for the keyed form's "dep critical path" being true.
        link->appendValue("c", ArchiveValue::integer(1));
        project->appendValue("@", ArchiveValue(QStringLiteral("Plan")));
        project->appendValue("@", ArchiveValue(p.tree));
        project->appendValue("@", tasks);
        project->appendValue("@", ArchiveValue(ArchiveObject::makeArray({ArchiveValue(link)})));
        // Only the sequential project carries this rectangle and trailing integer. The keyed
        // project instead has the shared flag and the cost.
        project->appendValue("{_NSRect={_NSPoint=ff}{_NSSize=ff}}",
                             ArchiveValue::rect({0, 0, 826, 539}));
        project->appendValue("c", ArchiveValue::integer(0));
    }
    // Only the project is the archive's root. The other members let tests find the shared objects
    // again after a round trip.
    p.project = project;
    return p;
}

} // namespace ArchiveSamples

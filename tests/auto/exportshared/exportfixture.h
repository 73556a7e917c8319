/*
 * Builds one fixed KPProject whose names, notes, comments and alert hold commas, semicolons,
 * quotes, XML specials, line breaks and non-ASCII text. It returns the project as the owner,
 * together with handles to its resources and tasks, so tests can match writer output against known
 * objects. Node and parseXml turn written XML into a plain tree searched by local name, and
 * readFile reads the output back. systemPython and run start an outside program with a time limit
 * and collect its exit code and both output channels. Fixture dates default to the Paris zone
 * through day().
 */
#pragma once

// A project with everything the export writers must cope with, shared by the
// export tests, and the small helpers they use to read what was written.

#include "model/kpproject.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <memory>

namespace ExportFixture {

// This is the default zone of day() and the zone of the alert time, so every fixture date carries
// the same zone.
inline const QTimeZone kParis("Europe/Paris");

// Returns midnight of the given day; for example, day(2027, 3, 3) is 2027-03-03 00:00:00 in
// Europe/Paris.
inline CalendarDate day(int y, int m, int d, const QTimeZone &zone = kParis)
{
    return CalendarDate::fromParts(y, m, d, 0, 0, 0, zone);
}

// The unique_ptr member makes Rich move-only. `const Rich rich = richProject();` still works
// because the returned value is constructed in place.
struct Rich
{
    std::unique_ptr<KPProject> project;
    // samTwin is a second record with the same name and Cost as sam, placed in a different group,
    // so writers that key on names meet a clash.
    KPRessourceRecordPtr ann, bob, sam, samTwin, room;
    KPTaskPtr design, build, launch, review, docs;
};

// Creates a task and sets its begin date, duration and end date exactly as given, then adds it to
// the project. It returns the task so callers can assign resources and change its type.
inline KPTaskPtr addTask(KPProject &project, const QString &name, const CalendarDate &begin,
                         int duration, const CalendarDate &end)
{
    KPTaskPtr task = KPTask::create(name);
    task->setBeginDate(begin, false);
    task->setDuration(duration);
    task->setEndDate(end);
    project.addTaskToProject(task);
    return task;
}

// Each end of a dependency names a resource row as well as a task. The same pair of tasks can
// therefore be linked more than once, as Design->Build is on Ann and again on Bob.
inline void link(KPProject &project, const KPTaskPtr &from, const KPRessourceRecordPtr &fromRow,
                 const KPTaskPtr &to, const KPRessourceRecordPtr &toRow)
{
    project.addDependencyToProject(KPDependency::create(from, to, fromRow, toRow));
}

// Tasks, in list order (2027-03-01 is a Monday):
//  1 "Design, draft; review"  Ann, Wed 3 March, one day
//  2 "Build ..." (quotes, a line break, non-ASCII)  Ann + Bob, Thu 4 -> Wed 10 March, 40 %
//  3 "Launch"  milestone on Sam's twin (same content as Sam), 11 March
//  4 "Review & <sign-off>"  Sam + Room (no "Cost"), Fri 12 -> Tue 16 March
//  5 "Write docs"  process without resources, Mon 15 -> Thu 18 March
// Links: Design->Build twice (on Ann and on Bob), Build->Launch, Design->Launch,
// Launch->Review.
inline Rich richProject()
{
    Rich r;
    r.project = std::make_unique<KPProject>(
        QStringLiteral("Plan & <Launch> \"Q1\" \u00c6r\u00f8 \u65e5\u672c"));
    KPProject &p = *r.project;
    p.setComment(QStringLiteral("First line & more\nsecond <line>"));
    p.setBeginDate(day(2027, 3, 1));
    p.setEndDate(day(2027, 4, 30));
    p.setCurrencySymbol(QStringLiteral("\u20ac"));

    KPRessourcesTree &tree = p.ressources();
    // A record without a cost gets no "Cost" value at all rather than zero. Room is built this
    // way, so writers meet a missing field.
    auto resource = [](const QString &name, std::optional<double> cost) {
        KPRessourceRecordPtr record = KPRessourceRecord::createResource(name);
        if (cost)
            record->setValue(QStringLiteral("Cost"), *cost);
        return record;
    };
    r.ann = resource(QStringLiteral("Ann"), 100.0);
    r.bob = resource(QStringLiteral("Bob \u00e9"), 50.5);
    r.sam = resource(QStringLiteral("Sam"), 10.0);
    r.samTwin = resource(QStringLiteral("Sam"), 10.0);
    r.room = resource(QStringLiteral("Room"), std::nullopt);
    KPRessourceRecordPtr team = KPRessourceRecord::createGroup(QStringLiteral("Team"));
    team->setChilds({r.ann, r.bob});
    KPRessourceRecordPtr hired = KPRessourceRecord::createGroup(QStringLiteral("Hired"));
    KPRessourceRecordPtr other = KPRessourceRecord::createGroup(QStringLiteral("Other"));
    other->setChilds({r.samTwin});
    hired->setChilds({r.sam, other});
    // The root holds the groups Team and Hired plus the loose resource Room. Hired holds Sam and
    // the group Other, and Other holds samTwin, two levels below the root.
    tree.rootChilds() = {team, hired, r.room};

    r.design =
        addTask(p, QStringLiteral("Design, draft; review"), day(2027, 3, 3), 0, day(2027, 3, 3));
    // The second argument of addRessource is 1 for every assignment in the fixture.
    r.design->addRessource(r.ann, 1);
    r.design->setNotes(QStringLiteral("Notes, with; specials\\ and\nlines"));

    r.build = addTask(p,
                      QStringLiteral("Build \"core\"\nphase 2 \u00fcn\u00efc\u00f6d\u00e9 "
                                     "\u65e5\u672c\u8a9e \U0001F680"),
                      day(2027, 3, 4), 4, day(2027, 3, 10));
    r.build->addRessource(r.ann, 1);
    r.build->addRessource(r.bob, 1);
    r.build->setCompletion(40);

    // The milestone type is set after creation, and its only resource is samTwin, so any link or
    // assignment on it must name the twin and not sam.
    r.launch = addTask(p, QStringLiteral("Launch"), day(2027, 3, 11), 0, day(2027, 3, 10));
    r.launch->setType(KPTask::MilestoneType);
    r.launch->addRessource(r.samTwin, 1);

    r.review =
        addTask(p, QStringLiteral("Review & <sign-off>"), day(2027, 3, 12), 2, day(2027, 3, 16));
    r.review->addRessource(r.sam, 1);
    r.review->addRessource(r.room, 1);

    r.docs = addTask(p, QStringLiteral("Write docs"), day(2027, 3, 15), 3, day(2027, 3, 18));
    // The type is set to process and no addRessource call follows, so this task has no resource.
    r.docs->setType(KPTask::ProcessType);

    // Build and Launch each get two incoming links. Design->Launch also runs alongside the chain
    // Design->Build->Launch.
    link(p, r.design, r.ann, r.build, r.ann);
    link(p, r.design, r.ann, r.build, r.bob);
    link(p, r.build, r.bob, r.launch, r.samTwin);
    link(p, r.design, r.ann, r.launch, r.samTwin);
    link(p, r.launch, r.samTwin, r.review, r.sam);

    // The alert is at 14:30 Paris time on 5 March. Its name holds '&' and its comment holds
    // markup, to test escaping.
    KPAlertPtr alert = KPAlert::create(CalendarDate::fromParts(2027, 3, 5, 14, 30, 0, kParis));
    alert->setAlertName(QStringLiteral("Meet & greet"));
    alert->setAlertComment(QStringLiteral("<b>bring cake</b>"));
    p.addAlert(alert);
    return r;
}

// A parsed XML element: its local name, its own text and its children.
struct Node
{
    QString name;
    QString text;
    QList<Node> children;

    // Returns the first child with that local name, or nullptr. Later children with the same name
    // can be reached only through all().
    const Node *child(QStringView tag) const
    {
        for (const Node &c : children) {
            if (c.name == tag)
                return &c;
        }
        return nullptr;
    }
    // Returns the text of the first matching child, or a null QString when there is none. A
    // missing tag and an empty one therefore both compare equal to an empty string.
    QString value(QStringView tag) const
    {
        const Node *c = child(tag);
        return c ? c->text : QString();
    }
    // The pointers point into children. They stay valid only while this Node and its children list
    // are left unchanged.
    QList<const Node *> all(QStringView tag) const
    {
        QList<const Node *> list;
        for (const Node &c : children) {
            if (c.name == tag)
                list.append(&c);
        }
        return list;
    }
};

// The document's root, or a node named "error: ..." when it is not well-formed.
inline Node parseXml(const QByteArray &data)
{
    QXmlStreamReader reader(data);
    Node root;
    // Holds the open elements. A children list is appended to only while its owner is the
    // innermost open element, and its earlier children are closed by then, so reallocation never
    // moves a node still on the stack.
    QList<Node *> stack;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            Node *parent = stack.isEmpty() ? nullptr : stack.last();
            // The first start element fills root, and every later one becomes a child of the
            // innermost open element.
            Node *node = &root;
            if (parent) {
                parent->children.append(Node{});
                node = &parent->children.last();
            }
            node->name = reader.name().toString();
            stack.append(node);
        } else if (reader.isEndElement()) {
            stack.removeLast();
        } else if (reader.isCharacters() && !stack.isEmpty()) {
            // Character events are concatenated. An element's text thus includes the whitespace
            // between its child tags and any text on both sides of them.
            stack.last()->text += reader.text();
        }
    }
    // On error the partial tree is dropped. The result is a node whose name starts with "error: "
    // and has no text or children, so any tag lookup on it finds nothing.
    if (reader.hasError())
        return Node{QStringLiteral("error: ") + reader.errorString(), {}, {}};
    return root;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The system's Python (the one Debian's python3-* packages belong to).
inline QString systemPython()
{
    // Prefers /usr/bin/python3 when it exists, and otherwise searches PATH. findExecutable returns
    // an empty string when nothing is found.
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

struct Run
{
    // Stays -1 unless the program reached a normal exit.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Run result;
    // Waits up to 120000 ms. waitForFinished also returns false when the program never started, so
    // a missing program gives exitCode -1 and "did not finish" as well. After kill, the second
    // wait collects the ended process.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = "did not finish";
        return result;
    }
    // A crash reports -1 instead of its exit code, so only a normal exit can compare equal to 0.
    // Both channels are read only after the process has ended.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace ExportFixture

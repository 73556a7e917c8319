/*
 * Tests reading and writing project files through KPProjectFile. Most tests build the rich fixture
 * project and either read it back whole, or first edit its keyed root object by hand and then
 * archive it with KeyedArchiver and decode it through readKeyed. Edits use without, fieldObject
 * and small list lambdas. Results are checked field by field with compareProjects, as flat text
 * with treeText, taskRows and linkEnds, or by pointer identity inside the read project. Other
 * tests cover the unkeyed typed-stream form, a python3 plistlib reader, a write under a file size
 * limit, snapshot files and the password check.
 */
#include "projectfixture.h"

#include "model/kpprojectfile.h"
#include "model/kpprojectsnapshotwriter.h"
#include "model/kpressourceicons.h"
#include "platform/keyedarchiver.h"
#include "platform/keyedunarchiver.h"
#include "platform/preferences.h"
#include "platform/typedstreamunarchiver.h"

#include "projectbuilder.h"
#include "testskip.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <csignal>
#include <functional>

#include <sys/resource.h>

using namespace fixture;

namespace {

class FakeIcons : public KPIconProvider
{
public:
    // Returns an image named after the index for 0 to count - 1 and an empty image outside that
    // range, so a repaired icon can be compared with iconForIndex of the expected index.
    KPImage iconForIndex(int index) const override
    {
        if (index < 0 || index >= KPRessourceIcons::count)
            return {};
        return KPImage{"icon-" + QByteArray::number(index), 32, 32};
    }
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The root object of a keyed project file, for editing it by hand.
ArchiveObjectPtr keyedRoot(const KPProject &project)
{
    // Encodes the project in memory and returns its root object, so the tests' edits to it and to
    // objects reached through it change what readKeyed later archives.
    return KPProjectArchiving::encode(project).object();
}

KPProjectFile::ReadResult readKeyed(const ArchiveValue &root,
                                    const KPProjectFile::ReadOptions &options = {})
{
    // If archiving fails, a default-constructed ReadResult is returned without decoding.
    const KPResult<QByteArray> bytes = KeyedArchiver::archive(root);
    if (!bytes)
        return {};
    return KPProjectFile::decode(*bytes, options);
}

// A copy of a keyed object without some of its keys.
ArchiveObjectPtr without(const ArchiveObjectPtr &o, const QStringList &keys)
{
    // Only the top level is rebuilt, always as Kind::Custom with the original class chain; every
    // field except the named keys is set as it is.
    ArchiveObjectPtr copy = ArchiveObject::make(ArchiveObject::Kind::Custom, o->classes());
    for (const auto &[key, value] : o->fields()) {
        if (!keys.contains(key))
            copy->setField(key, value);
    }
    return copy;
}

ArchiveObjectPtr fieldObject(const ArchiveObjectPtr &o, const QString &key)
{
    // Reaches a nested list or object held under a key of the root, so the tests can edit it in
    // place.
    return o->field(key).object();
}

// The tree as text: "name(members)" for a group, depth-first.
QString treeText(const KPRessourceRecordPtr &record)
{
    // A record that is not a group prints its name alone and a group prints name(children). A
    // sound tree therefore reads Moon base(Nobody,Team(Ann,Bob),Van,Spare rooms()), and an empty
    // group ends in ().
    if (!record->isGroup())
        return record->name();
    QStringList members;
    for (const KPRessourceRecordPtr &member : *record->childs())
        members << treeText(member);
    return record->name() + u'(' + members.join(u',') + u')';
}

// Each task as "name: its rows", each link as "task/row -> task/row".
QStringList taskRows(const KPProject &p)
{
    // One line per task in list order; a task without rows gives "Permits: " with nothing after
    // the colon and space.
    QStringList rows;
    for (const KPTaskPtr &t : p.projectTasks()) {
        QStringList names;
        for (const KPRessourceRecordPtr &r : t->taskRessources())
            names << r->name();
        rows << t->taskName() + QStringLiteral(": ") + names.join(u',');
    }
    return rows;
}

QStringList linkEnds(const KPProject &p)
{
    // A null record leaves the part after the slash empty, as in "Permits/".
    const auto end = [](const KPTaskPtr &t, const KPRessourceRecordPtr &r) -> QString {
        return t->taskName() + u'/' + (r ? r->name() : QString());
    };
    QStringList links;
    for (const KPDependencyPtr &d : p.projectDependencies())
        links << end(d->dependencyPrecedingTask(), d->precedingTaskRessource()) +
                     QStringLiteral(" -> ") +
                     end(d->dependencyFollowingTask(), d->followingTaskRessource());
    return links;
}

// Reads a saved file with python3's plistlib and reports what it finds.
const char *const kPlistlibScript = R"PY(
import json, plistlib, sys
with open(sys.argv[1], 'rb') as f:
    d = plistlib.load(f)
objs = d['$objects']
def deref(v):
    return objs[v.data] if isinstance(v, plistlib.UID) else v
def cls(o):
    return deref(o['$class'])['$classname']
def keys(o):
    return [k for k in o if k != '$class']
root = deref(d['$top']['root'])
tasks = deref(root['project tasks'])
task = deref(tasks['NS.objects'][0])
dep = deref(deref(root['project dependencies'])['NS.objects'][0])
alert = deref(deref(root['project alerts'])['NS.objects'][0])
rect = deref(deref(task['task rects'])['NS.objects'][0])
tree = deref(root['project ressources tree'])
top = deref(tree['ressources tree struct'])
rootGroup = deref(deref(top['NS.objects'][0])['NS.keys'][0])
print(json.dumps({
    'archiver': d['$archiver'], 'version': d['$version'], 'top': list(d['$top']),
    'rootClass': cls(root), 'project': keys(root),
    'taskClass': cls(task), 'task': keys(task),
    'dependencyClass': cls(dep), 'dependency': keys(dep),
    'alertClass': cls(alert), 'alert': keys(alert),
    'rectClass': cls(rect), 'rect': keys(rect), 'rectValue': deref(rect['rect struct']),
    'treeClass': cls(tree), 'tree': keys(tree), 'topClass': cls(top),
    'name': deref(root['project name'])['NS.string'],
    'cost': deref(root['projectCost']),
    'currency': deref(root['currency symbol']),
    'kinds': [type(root['project shared']).__name__, type(task['task duration']).__name__,
              cls(deref(task['task begin date'])), cls(deref(task['task color'])),
              cls(deref(root['project name'])), cls(deref(task['task name attributes']))],
}))
)PY";

} // namespace

class tst_ProjectFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void richProjectRoundTrip();
    void largeProjectRoundTrip();
    void sameInstantInTwoZones();
    void plistlibReadsSavedFile();
    void unkeyedOldFile_data();
    void unkeyedOldFile();
    void missingNewerKeysGiveDefaults();
    void brokenStructureIsUnreadable_data();
    void brokenStructureIsUnreadable();
    void benignGapsAreRepaired();
    void everyTaskKeepsARow_data();
    void everyTaskKeepsARow();
    void durationOutOfRangeFromDates_data();
    void durationOutOfRangeFromDates();
    void failedSaveKeepsOldFile();
    void snapshotWriterWritesReadableProjects();
    void passwordAccepted_data();
    void passwordAccepted();
};

void tst_ProjectFile::richProjectRoundTrip()
{
    QTemporaryDir dir;
    RichProject rich = makeRichProject();
    const QString path = dir.filePath(QStringLiteral("moon.kpp"));
    // Written to a real file, so the path-based read is exercised along with encoding.
    const KPResult<void> written = KPProjectFile::write(*rich.project, path);
    QVERIFY2(written.ok(), qPrintable(written.error()));

    KPProjectFile::ReadResult read = KPProjectFile::read(path);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.format, KPProjectFile::ReadResult::Format::Keyed);
    // A sound file needs no repairs; if any are logged, the joined list becomes the failure
    // message.
    QVERIFY2(read.repairs.isEmpty(), qPrintable(read.repairs.join(u'\n')));
    KPProject &p = *read.project;
    compareProjects(*rich.project, p);
    // Stops before the identity checks, which index into lists that may have the wrong shape after
    // a failed comparison.
    if (QTest::currentTestFailed())
        return;

    // State after reading: nothing to save, no snapshot yet, no key of its own.
    QCOMPARE(p.current(), -1);
    QVERIFY(!p.mustBeSaved());
    QVERIFY(p.tmpSaveName().isEmpty());

    // Identities: a task's rows are the tree's records, a link's ends the
    // list's tasks and the tree's records, the nobody row the tree's.
    const KPRessourceRecordPtr team = p.ressources().rootChilds().at(1);
    // After reading, the root children are Nobody at 0, Team at 1 with Ann and Bob, and Van at 2.
    const KPRessourceRecordPtr ann = team->childs()->at(0);
    const KPRessourceRecordPtr bob = team->childs()->at(1);
    const KPRessourceRecordPtr van = p.ressources().rootChilds().at(2);
    QCOMPARE(p.nobody(), p.ressources().rootChilds().at(0));
    const KPTaskList &tasks = p.projectTasks();
    QCOMPARE(tasks[0]->taskRessources().at(0), ann);
    QCOMPARE(tasks[0]->taskRessources().at(1), van);
    QCOMPARE(tasks[2]->taskRessources().at(0), p.nobody());
    QCOMPARE(tasks[3]->taskRessources().at(0), bob);
    const KPDependencyPtr first = p.projectDependencies().at(0);
    // The first link joins task 0, the survey, to task 3, the dome, by the list's own task
    // objects.
    QCOMPARE(first->dependencyPrecedingTask(), tasks[0]);
    QCOMPARE(first->dependencyFollowingTask(), tasks[3]);
    QCOMPARE(first->precedingTaskRessource(), ann);
    QCOMPARE(first->followingTaskRessource(), bob);
    // The third link starts on the process, which has no row, so its preceding record is null.
    QVERIFY(!p.projectDependencies().at(2)->precedingTaskRessource());
    // Each read task points back to the project that holds it.
    for (const KPTaskPtr &t : tasks)
        QCOMPARE(t->project(), &p);

    // Renaming a record after reading renames the row for all its tasks.
    ann->setName(QStringLiteral("Annabel"));
    // The task's row and the link end both show the new name, so they hold the tree's record
    // itself rather than copies of it.
    QCOMPARE(tasks[0]->taskRessources().at(0)->name(), QStringLiteral("Annabel"));
    QCOMPARE(first->precedingTaskRessource()->name(), QStringLiteral("Annabel"));
    QVERIFY(p.ressources().sons().contains(tasks[0]->taskRessources().at(0)));

    // Saving what was read gives the same bytes again: nothing is lost or
    // added on the way.
    ann->setName(QStringLiteral("Ann"));
    // The name is set back first because the encoded bytes are compared with those of the fixture
    // project, and any dropped or added field would change them.
    QCOMPARE(KPProjectFile::encode(p).value(), KPProjectFile::encode(*rich.project).value());
}

void tst_ProjectFile::largeProjectRoundTrip()
{
    // Large enough for wide object references in the property list.
    PlanShape shape;
    shape.name = QStringLiteral("Large");
    shape.tasks = 4000;
    shape.links = 3999;
    shape.groups = 4;
    shape.resourcesPerGroup = 10;
    // 4000 tasks and 3999 links over 4 groups of 10 resources.
    const std::unique_ptr<KPProject> p = ProjectBuilder::build(shape);

    const KPResult<QByteArray> bytes = KPProjectFile::encode(*p);
    QVERIFY(bytes.ok());
    // 1 << 16 is 65536 bytes; the check makes sure the encoded file really exceeds it.
    QVERIFY(bytes->size() > (1 << 16));
    const KPProjectFile::ReadResult read = KPProjectFile::decode(*bytes);
    QVERIFY2(read.ok(), qPrintable(read.error));
    const KPTaskList &tasks = read.project->projectTasks();
    QCOMPARE(tasks.size(), 4000);
    QCOMPARE(read.project->projectDependencies().size(), 3999);
    // The last link joins the same tasks on the same rows as the one written.
    const KPDependencyPtr written = p->projectDependencies().last();
    const KPDependencyPtr last = read.project->projectDependencies().last();
    // Compared by index, since the two projects share no task objects.
    QCOMPARE(tasks.indexOf(last->dependencyFollowingTask()),
             p->projectTasks().indexOf(written->dependencyFollowingTask()));
    QCOMPARE(tasks.indexOf(last->dependencyPrecedingTask()),
             p->projectTasks().indexOf(written->dependencyPrecedingTask()));
    QCOMPARE(last->followingTaskRessource()->name(), written->followingTaskRessource()->name());
    // After reading, the record at the following end must also be one of its task's rows.
    QVERIFY(last->dependencyFollowingTask()->isRessourceUsedHere(last->followingTaskRessource()));
    // Task 2500 checks a date far into the list.
    QCOMPARE(tasks.at(2500)->taskBeginDate(), p->projectTasks().at(2500)->taskBeginDate());
}

void tst_ProjectFile::plistlibReadsSavedFile()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Without python3 the test is skipped rather than failed.
    if (python.isEmpty())
        KP_SKIP_WITHOUT_TOOL("python3 is not installed");
    QTemporaryDir dir;
    RichProject rich = makeRichProject();
    const QString path = dir.filePath(QStringLiteral("moon.kpp"));
    QVERIFY(KPProjectFile::write(*rich.project, path).ok());

    QProcess py;
    // The script runs with -c, and the file path becomes its sys.argv[1].
    py.start(python, {QStringLiteral("-c"), QString::fromUtf8(kPlistlibScript), path});
    // Waits up to 30000 ms for the script to finish.
    QVERIFY(py.waitForFinished(30000));
    // The script's stderr, such as a plistlib exception, becomes the failure message.
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    const QJsonObject o = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    QVERIFY(!o.isEmpty());

    // Turns a JSON array into strings. The script prints each object's keys in the order plistlib
    // read them, so the key lists below also fix the key order.
    const auto list = [](const QJsonValue &v) {
        QStringList out;
        for (const QJsonValue &item : v.toArray())
            out.append(item.toString());
        return out;
    };
    QCOMPARE(o[u"archiver"].toString(), u"NSKeyedArchiver");
    // Header of a keyed archive: the archiver name, version 100000, and a single top key, root.
    QCOMPARE(o[u"version"].toInt(), 100000);
    QCOMPARE(list(o[u"top"]), QStringList{QStringLiteral("root")});
    QCOMPARE(o[u"rootClass"].toString(), u"KPProject");
    QCOMPARE(list(o[u"project"]), (QStringList{"save name",
                                               "project name",
                                               "project comment",
                                               "project begin date",
                                               "project end date",
                                               "project password",
                                               "project color",
                                               "nobody exists",
                                               "project ressources tree",
                                               "project tasks",
                                               "project dependencies",
                                               "project alerts",
                                               "project documents",
                                               "project name attributes",
                                               "project description attributes",
                                               "project shared",
                                               "project web",
                                               "project dot mac",
                                               "projectCost",
                                               "styles",
                                               "currency symbol"}));
    QCOMPARE(o[u"taskClass"].toString(), u"KPTask");
    QCOMPARE(
        list(o[u"task"]),
        (QStringList{"task begin date", "task end date", "task ressources", "task positions",
                     "task rects", "task name", "task notes", "task color", "task name attributes",
                     "task documents", "task duration", "task completion", "task style",
                     "display priority", "task type", "task locked", "task critical path"}));
    QCOMPARE(o[u"dependencyClass"].toString(), u"KPDependency");
    QCOMPARE(list(o[u"dependency"]),
             (QStringList{"dependency preceding task", "dependency following task",
                          "preceding task ressource", "following task ressource",
                          "dep critical path", "dep selected", "link style"}));
    QCOMPARE(o[u"alertClass"].toString(), u"KPAlert");
    QCOMPARE(list(o[u"alert"]),
             (QStringList{"alert name", "alert comment", "alert start hour", "alert end hour"}));
    QCOMPARE(o[u"rectClass"].toString(), u"NSRectObject");
    QCOMPARE(list(o[u"rect"]), QStringList{QStringLiteral("rect struct")});
    // The survey's first rect, 10, 20, 175, 18, stored as a string in the struct's text form.
    QCOMPARE(o[u"rectValue"].toString(), u"{{10, 20}, {175, 18}}");
    QCOMPARE(o[u"treeClass"].toString(), u"KPRessourcesTree");
    QCOMPARE(list(o[u"tree"]), QStringList{QStringLiteral("ressources tree struct")});
    QCOMPARE(o[u"topClass"].toString(), u"NSMutableArray");
    QCOMPARE(o[u"name"].toString(), u"Moon base");
    QCOMPARE(o[u"cost"].toDouble(), 1250.75);
    QCOMPARE(o[u"currency"].toString(), QStringLiteral("€"));
    // Python type names of the shared flag and the duration, then the class names of a task date,
    // a task colour, the project name and the task's name attributes.
    QCOMPARE(list(o[u"kinds"]), (QStringList{"bool", "int", "NSCalendarDate", "NSColor",
                                             "NSMutableString", "NSDictionary"}));
}

void tst_ProjectFile::unkeyedOldFile_data()
{
    // One row for each ending that unkeyedProjectFile can write.
    QTest::addColumn<UnkeyedEnd>("end");
    QTest::newRow("with the web and .Mac flags") << UnkeyedEnd::AfterDotMac;
    QTest::newRow("ending after the shared flag") << UnkeyedEnd::AfterShared;
}

void tst_ProjectFile::unkeyedOldFile()
{
    QFETCH(UnkeyedEnd, end);
    QTemporaryDir dir;
    // Preferences live in a file in the temporary folder, so the default link style 77 applies to
    // this read only.
    Preferences prefs(dir.filePath(QStringLiteral("prefs.plist")));
    prefs.setInteger(QStringLiteral("default links Style"), 77);

    RichProject rich = makeRichProject();
    // Set to true, unlike what a missing flag reads as: AfterDotMac must then read true, while
    // AfterShared must read false.
    rich.project->setCanSynchWithDotMac(true);
    const QByteArray bytes = unkeyedProjectFile(*rich.project, end);
    QVERIFY(!bytes.isEmpty());
    // The bytes start with the typed-stream signature, and decode must report Format::Unkeyed for
    // them.
    QVERIFY(bytes.startsWith("\x04\x0bstreamtyped"));

    KPProjectFile::ReadOptions options;
    options.preferences = &prefs;
    KPProjectFile::ReadResult read = KPProjectFile::decode(bytes, options);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.format, KPProjectFile::ReadResult::Format::Unkeyed);
    KPProject &p = *read.project;

    // Older files have no styles; their links get the preference's style.
    for (const KPDependencyPtr &d : rich.project->projectDependencies())
        d->setStyleFast(77);
    // Also empties the expected project's styles, so compareProjects can match them against the
    // read project's.
    rich.project->setStylesList({});
    // Without the two trailing flags, web and .Mac are expected to read as false.
    if (end == UnkeyedEnd::AfterShared) {
        rich.project->setWeb(false);
        rich.project->setCanSynchWithDotMac(false);
    }
    compareProjects(*rich.project, p);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(p.web(), end == UnkeyedEnd::AfterDotMac);
    QCOMPARE(p.canSynchWithDotMac(), end == UnkeyedEnd::AfterDotMac);
    // Values only the unkeyed form carries: the two boxes, the first task's start point and
    // tooltip tag, and the first link's end point, all fixed by the fixture.
    QCOMPARE(p.projectHeaderBoxRect(), (KPRect{0, 0, 300, 40}));
    QCOMPARE(p.projectBodyBoxRect(), (KPRect{0, 40, 300, 200}));
    QCOMPARE(p.projectTasks().at(0)->startPoint(), (KPPoint{1.5f, 2.0f}));
    QCOMPARE(p.projectTasks().at(0)->taskTooltipTag(), 7);
    QCOMPARE(p.projectDependencies().at(0)->endPoint(), (KPPoint{7.0f, 8.0f}));
    // Shared references come back shared in this form too.
    QCOMPARE(p.projectTasks().at(0)->taskRessources().at(0),
             p.ressources().rootChilds().at(1)->childs()->at(0));
    // The first link's following task is task 3 of the read list itself.
    QCOMPARE(p.projectDependencies().at(0)->dependencyFollowingTask(), p.projectTasks().at(3));
    // As in the keyed form, reading leaves no snapshot and nothing to save.
    QCOMPARE(p.current(), -1);
    QVERIFY(!p.mustBeSaved());

    // A file that stops before the shared flag is not a project.
    KPResult<ArchiveValue> root = TypedStreamUnarchiver::unarchive(bytes);
    QVERIFY(root.ok());
    // The resize drops the groups appended last: 3 for AfterDotMac (shared, web, .Mac) and 1 for
    // AfterShared (shared). Either way, the file then ends just before the shared flag.
    QList<ArchiveGroup> &groups = root->object()->groups();
    groups.resize(groups.size() - (end == UnkeyedEnd::AfterDotMac ? 3 : 1));
    const KPResult<QByteArray> cut = TypedStreamArchiver::archive(*root);
    QVERIFY(cut.ok());
    // A file cut there must fail to decode rather than read with defaults.
    QVERIFY(!KPProjectFile::decode(*cut, options).ok());
}

void tst_ProjectFile::missingNewerKeysGiveDefaults()
{
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.plist")));
    // 12 differs from the fixture links' styles 44 and 45, so a style of 12 after reading can only
    // come from the preference.
    prefs.setInteger(QStringLiteral("default links Style"), 12);

    RichProject rich = makeRichProject();
    // Five keys are removed from the root; project shared stays, so its value read back can be
    // told apart from a default.
    const ArchiveObjectPtr root =
        without(keyedRoot(*rich.project),
                {"project web", "project dot mac", "styles", "projectCost", "currency symbol"});
    const ArchiveObjectPtr links = fieldObject(root, QStringLiteral("project dependencies"));
    // Each link in the list is replaced by a copy without its link style key.
    for (ArchiveValue &link : links->items())
        link = ArchiveValue(without(link.object(), {QStringLiteral("link style")}));

    KPProjectFile::ReadOptions options;
    options.preferences = &prefs;
    KPProjectFile::ReadResult read = readKeyed(ArchiveValue(root), options);
    QVERIFY2(read.ok(), qPrintable(read.error));
    const KPProject &p = *read.project;
    QVERIFY(!p.web());
    QVERIFY(!p.canSynchWithDotMac());
    QVERIFY(p.styles().isEmpty());
    // A missing cost reads as a set cost of 0.0, not as no cost.
    QCOMPARE(p.projectCost(), std::optional<double>(0.0));
    // The missing currency symbol becomes an empty but non-null string.
    QVERIFY(!p.currencySymbol().isNull());
    QCOMPARE(p.currencySymbol(), QString());
    for (const KPDependencyPtr &d : p.projectDependencies())
        QCOMPARE(d->style(), 12);
    QVERIFY(p.shared()); // still read from its key
}

// Lets QTest carry an edit function in a data column.
Q_DECLARE_METATYPE(std::function<void(ArchiveObjectPtr)>)

void tst_ProjectFile::brokenStructureIsUnreadable_data()
{
    using Edit = std::function<void(ArchiveObjectPtr)>;
    // Each row edits the encoded rich project so that its structure is wrong; the read must then
    // fail with an error rather than repair it.
    QTest::addColumn<Edit>("edit");
    // Returns the object at index i of the list held by the root under the given key.
    const auto item = [](const ArchiveObjectPtr &root, const char *list, int i) {
        return fieldObject(root, QString::fromLatin1(list))->items()[i].object();
    };
    QTest::newRow("another root class") << Edit([](ArchiveObjectPtr root) {
        // Replaces the root's class chain, so the root is no longer a KPProject.
        root->setClasses({{QStringLiteral("KPDocument"), 0}, {QStringLiteral("NSObject"), 0}});
    });
    QTest::newRow("tasks that are no list") << Edit([](ArchiveObjectPtr root) {
        root->setField(QStringLiteral("project tasks"), ArchiveValue::string(QStringLiteral("x")));
    });
    QTest::newRow("an alert among the tasks") << Edit([item](ArchiveObjectPtr root) {
        // Puts the first alert in place of the second task.
        fieldObject(root, QStringLiteral("project tasks"))->items()[1] =
            ArchiveValue(item(root, "project alerts", 0));
    });
    QTest::newRow("a link to a task outside the list") << Edit([item](ArchiveObjectPtr root) {
        // A new KPTask object found in no list of the project becomes the link's following task.
        ArchiveObjectPtr stranger = ArchiveObject::makeCustom(QStringLiteral("KPTask"));
        item(root, "project dependencies", 0)
            ->setField(QStringLiteral("dependency following task"), ArchiveValue(stranger));
    });
    QTest::newRow("a name that is a number") << Edit([](ArchiveObjectPtr root) {
        root->setField(QStringLiteral("project name"), ArchiveValue::intNumber(3));
    });
    QTest::newRow("a task resource that is a string") << Edit([item](ArchiveObjectPtr root) {
        // Appends a plain string to the first task's resource list, next to its records.
        item(root, "project tasks", 0)
            ->field(QStringLiteral("task ressources"))
            .object()
            ->appendItem(ArchiveValue::string(QStringLiteral("Ann")));
    });
    QTest::newRow("a tree that is a list") << Edit([](ArchiveObjectPtr root) {
        root->setField(QStringLiteral("project ressources tree"),
                       ArchiveValue(ArchiveObject::makeArray()));
    });
    QTest::newRow("a date that is a colour") << Edit([item](ArchiveObjectPtr root) {
        // A colour is placed where the first alert's start date belongs.
        item(root, "project alerts", 0)
            ->setField(QStringLiteral("alert start hour"), ArchiveValue::color(KPColor{}));
    });
}

void tst_ProjectFile::brokenStructureIsUnreadable()
{
    QFETCH(std::function<void(ArchiveObjectPtr)>, edit);
    RichProject rich = makeRichProject();
    ArchiveObjectPtr root = keyedRoot(*rich.project);
    // Edits the root in place before it is archived.
    edit(root);
    const KPProjectFile::ReadResult read = readKeyed(ArchiveValue(root));
    QVERIFY(!read.ok());
    // A failed read must also give its reason.
    QVERIFY(!read.error.isEmpty());
}

void tst_ProjectFile::benignGapsAreRepaired()
{
    // Supplies the icon that replaces Van's oversized image.
    FakeIcons icons;
    RichProject rich = makeRichProject();
    // Starts from the rich project without its alerts key; all edits below go into this same root.
    const ArchiveObjectPtr root = without(keyedRoot(*rich.project), {"project alerts"});
    const auto task = [&](int i) {
        return fieldObject(root, QStringLiteral("project tasks"))->items()[i].object();
    };
    // A missing list (the alerts), and a nil one.
    task(3)->setField(QStringLiteral("task documents"), ArchiveValue());
    // Sub-rows longer than the rows, and shorter.
    task(0)
        ->field(QStringLiteral("task positions"))
        .object()
        ->appendItem(ArchiveValue::intNumber(9));
    // The survey has two rows, so a third position is one too many; the dome has one row and is
    // left with no position at all.
    task(3)->field(QStringLiteral("task positions")).object()->items().clear();
    // Out-of-range numbers.
    task(0)->setField(QStringLiteral("task completion"), ArchiveValue::integer(150));
    // Completion 150 on the survey and duration -5 on the dome are expected back as 100 and 0.
    task(3)->setField(QStringLiteral("task duration"), ArchiveValue::integer(-5));
    // Missing dates: the survey (Monday 4 March, five working days) keeps
    // its end, the dome loses both.
    task(0)->setField(QStringLiteral("task begin date"), ArchiveValue());
    // The survey keeps its end, 8 March at 23:59, and is expected to begin on 4 March again. The
    // dome has neither date and is expected to span just the project's begin day, 4 March until
    // 23:59.
    task(3)->setField(QStringLiteral("task begin date"), ArchiveValue());
    task(3)->setField(QStringLiteral("task end date"), ArchiveValue());
    // A link without its following task.
    fieldObject(root, QStringLiteral("project dependencies"))
        ->items()[1]
        .object()
        ->setField(QStringLiteral("dependency following task"), ArchiveValue());
    // A group that contains itself, and an oversized image.
    const ArchiveObjectPtr top = root->field(QStringLiteral("project ressources tree"))
                                     .object()
                                     ->field(QStringLiteral("ressources tree struct"))
                                     .object();
    // The tree struct's first item is the root group; its Childs list holds Nobody, Team and Van
    // at 0, 1 and 2.
    const ArchiveObjectPtr rootGroup = top->items()[0].object();
    const ArchiveObjectPtr team = rootGroup->value(u"Childs").object()->items()[1].object();
    const ArchiveObjectPtr teamMembers = team->value(u"Childs").object();
    // Team now lists itself among its members, a cycle the reader has to cut.
    teamMembers->appendItem(ArchiveValue(team));
    const ArchiveObjectPtr van = rootGroup->value(u"Childs").object()->items()[2].object();
    // One byte over kMaxIconBytes, with a size of 4000 by 4000.
    van->insert(QStringLiteral("Icon"),
                ArchiveValue::image(
                    KPImage{QByteArray(KPProjectArchiving::kMaxIconBytes + 1, 'x'), 4000, 4000}));

    KPProjectFile::ReadOptions options;
    options.services.iconProvider = &icons;
    KPProjectFile::ReadResult read = readKeyed(ArchiveValue(root), options);
    teamMembers->items().removeLast(); // no cycle left behind to leak
    QVERIFY2(read.ok(), qPrintable(read.error));
    // A lower bound only, not one entry per edit above.
    QVERIFY(read.repairs.size() >= 6);
    KPProject &p = *read.project;
    QVERIFY(p.projectAlerts().isEmpty());
    const KPTaskPtr survey = p.projectTasks().at(0);
    const KPTaskPtr dome = p.projectTasks().at(3);
    QVERIFY(dome->taskAttachedFiles().isEmpty());
    // The survey's positions are cut back to its two rows, 1 and 2, without the added 9; the
    // dome's empty list is padded to a single 0.
    QCOMPARE(survey->taskPositions(), (QList<int>{1, 2}));
    QCOMPARE(dome->taskPositions(), QList<int>{0});
    QCOMPARE(survey->taskCompletion(), 100);
    QCOMPARE(dome->duration(), 0);
    QCOMPARE(survey->taskBeginDate(), day(2024, 3, 4));
    QCOMPARE(dome->taskBeginDate(), p.projectBeginDate());
    QCOMPARE(dome->taskEndDate(), day(2024, 3, 4, 23, 59));
    // The link that lost its following task is gone, leaving 2 of the 3 links.
    QCOMPARE(p.projectDependencies().size(), 2);
    const KPRessourceRecordPtr readTeam = p.ressources().rootChilds().at(1);
    // Team has its two members again, without itself.
    QCOMPARE(readTeam->childs()->size(), 2);
    const KPRessourceRecordPtr readVan = p.ressources().rootChilds().at(2);
    // Van's iconFile is 8, so the oversized image is replaced by the provider's icon for index 8.
    QCOMPARE(readVan->value(QStringLiteral("Icon")).value<KPImage>(), icons.iconForIndex(8));
}

// Damaged or foreign files may place tasks and links where no row is: on
// reading, every task and milestone gets a row of the tree (the nobody row
// when it has none), a link follows its task there or goes, and every record
// sits in the tree once.
void tst_ProjectFile::everyTaskKeepsARow_data()
{
    using Edit = std::function<void(ArchiveObjectPtr)>;
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("links");

    const auto list = [](const ArchiveObjectPtr &root, const char *key) {
        return fieldObject(root, QString::fromLatin1(key));
    };
    // The root group's Childs list in the keyed tree: Nobody, Team, Van and Spare rooms at 0 to 3.
    const auto rootChilds = [](const ArchiveObjectPtr &root) {
        return fieldObject(fieldObject(root, QStringLiteral("project ressources tree")),
                           QStringLiteral("ressources tree struct"))
            ->items()[0]
            .object()
            ->value(u"Childs")
            .object();
    };
    const QString tree = QStringLiteral("Moon base(Nobody,Team(Ann,Bob),Van,Spare rooms())");
    // Expected values for a sound file; rows that change them give their own lists instead.
    const QStringList rows{"Survey the site: Ann,Van", "Permits: ", "Go: Nobody",
                           "Build the dome: Bob"};
    const QStringList links{"Survey the site/Ann -> Build the dome/Bob",
                            "Go/Nobody -> Build the dome/Bob", "Permits/ -> Survey the site/Ann"};

    // No edit at all, the baseline every other row differs from.
    QTest::newRow("sound file") << Edit([](ArchiveObjectPtr) {}) << tree << rows << links;
    QTest::newRow("resource outside the tree: nobody row, its links follow")
        << Edit([list](ArchiveObjectPtr root) {
               // Carl is a bare dictionary holding only a name. It becomes the dome's only row and
               // the first link's following end, but sits in no group of the tree.
               ArchiveObjectPtr carl = ArchiveObject::makeDictionary();
               carl->insert(QStringLiteral("Name"), ArchiveValue::string(QStringLiteral("Carl")));
               const ArchiveObjectPtr build = list(root, "project tasks")->items()[3].object();
               build->setField(QStringLiteral("task ressources"),
                               ArchiveValue(ArchiveObject::makeArray({ArchiveValue(carl)})));
               list(root, "project dependencies")
                   ->items()[0]
                   .object()
                   ->setField(QStringLiteral("following task ressource"), ArchiveValue(carl));
           })
        << tree
        << QStringList{"Survey the site: Ann,Van", "Permits: ", "Go: Nobody",
                       "Build the dome: Nobody"}
        << QStringList{"Survey the site/Ann -> Build the dome/Nobody",
                       "Permits/ -> Survey the site/Ann"};
    QTest::newRow("one of two resources outside the tree: dropped with its links")
        << Edit([list](ArchiveObjectPtr root) {
               // Ann's place on the survey goes to a record outside the tree, so the survey keeps
               // only Van. The first and third links, which both end on the survey's Ann row, are
               // dropped.
               const ArchiveObjectPtr survey = list(root, "project tasks")->items()[0].object();
               ArchiveObjectPtr dan = ArchiveObject::makeDictionary();
               dan->insert(QStringLiteral("Name"), ArchiveValue::string(QStringLiteral("Dan")));
               fieldObject(survey, QStringLiteral("task ressources"))->items()[0] =
                   ArchiveValue(dan);
           })
        << tree
        << QStringList{"Survey the site: Van", "Permits: ", "Go: Nobody", "Build the dome: Bob"}
        << QStringList{"Go/Nobody -> Build the dome/Bob"};
    // Nobody is removed from the tree but still used by the milestone and the second link; the
    // expected tree has it back in first place.
    QTest::newRow("nobody outside the tree: a nobody row in it")
        << Edit([rootChilds](ArchiveObjectPtr root) { rootChilds(root)->items().removeFirst(); })
        << tree << rows << links;
    // The nobody exists key is nil as well, so the reader has to make a nobody record.
    QTest::newRow("no nobody record at all: made") << Edit([rootChilds](ArchiveObjectPtr root) {
        rootChilds(root)->items().removeFirst();
        root->setField(QStringLiteral("nobody exists"), ArchiveValue());
    }) << tree << rows << links;
    // The dome has no rows, so it moves to the nobody row, and both links ending on its Bob row
    // are dropped.
    QTest::newRow("task without any resource: nobody row")
        << Edit([list](ArchiveObjectPtr root) {
               const ArchiveObjectPtr build = list(root, "project tasks")->items()[3].object();
               fieldObject(build, QStringLiteral("task ressources"))->items().clear();
           })
        << tree
        << QStringList{"Survey the site: Ann,Van", "Permits: ", "Go: Nobody",
                       "Build the dome: Nobody"}
        << QStringList{"Permits/ -> Survey the site/Ann"};
    QTest::newRow("record in two groups: kept at its first place")
        << Edit([rootChilds](ArchiveObjectPtr root) {
               const ArchiveObjectPtr childs = rootChilds(root);
               const ArchiveValue van = childs->items()[2];
               // Van is appended to Team and to Spare rooms while staying at the root. In
               // depth-first order Team's entry comes first, so the expected tree keeps Van inside
               // Team only.
               childs->items()[1].object()->value(u"Childs").object()->appendItem(van);
               childs->items()[3].object()->value(u"Childs").object()->appendItem(van);
           })
        << QStringLiteral("Moon base(Nobody,Team(Ann,Bob,Van),Spare rooms())") << rows << links;
    QTest::newRow("self-link dropped") << Edit([list](ArchiveObjectPtr root) {
        const ArchiveObjectPtr link = list(root, "project dependencies")->items()[0].object();
        // The first link's following task and row are set to its preceding ones, joining the
        // survey's Ann row to itself; links.mid(1) drops it.
        link->setField(QStringLiteral("dependency following task"),
                       link->field(QStringLiteral("dependency preceding task")));
        link->setField(QStringLiteral("following task ressource"),
                       link->field(QStringLiteral("preceding task ressource")));
    }) << tree << rows << links.mid(1);
    QTest::newRow("link end on a row its task is not on") << Edit([list, rootChilds](
                                                                      ArchiveObjectPtr root) {
        // The second link's preceding record becomes Van, root child 2, a row the milestone is not
        // on; that link is dropped and the others stay.
        list(root, "project dependencies")
            ->items()[1]
            .object()
            ->setField(QStringLiteral("preceding task ressource"), rootChilds(root)->items()[2]);
    }) << tree << rows << QStringList{links[0], links[2]};
}

void tst_ProjectFile::everyTaskKeepsARow()
{
    QFETCH(std::function<void(ArchiveObjectPtr)>, edit);
    QFETCH(QString, tree);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, links);
    RichProject rich = makeRichProject();
    const ArchiveObjectPtr root = keyedRoot(*rich.project);
    edit(root);
    const KPProjectFile::ReadResult read = readKeyed(ArchiveValue(root));
    QVERIFY2(read.ok(), qPrintable(read.error));
    KPProject &p = *read.project;
    QCOMPARE(treeText(p.ressources().root()), tree);
    QCOMPARE(taskRows(p), rows);
    QCOMPARE(linkEnds(p), links);
    // By identity: every row and the nobody record are the tree's own.
    const KPRessourceList &sons = p.ressources().sons();
    QVERIFY(p.nobodyExists());
    QCOMPARE(p.nobody(), p.ressources().rootChilds().at(0));
    for (const KPTaskPtr &t : p.projectTasks()) {
        for (const KPRessourceRecordPtr &r : t->taskRessources())
            QVERIFY(sons.contains(r));
        // After any repair, each task keeps exactly one position per row.
        QCOMPARE(t->taskPositions().size(), t->taskRessources().size());
    }
    // What was repaired goes to the log; a sound file needs nothing.
    QCOMPARE(read.repairs.isEmpty(), QByteArrayView(QTest::currentDataTag()) == "sound file");
    // Repairs made on reading leave the project marked as not needing a save.
    QVERIFY(!p.mustBeSaved());
}

// A duration out of range is taken from the dates; one in range is kept.
void tst_ProjectFile::durationOutOfRangeFromDates_data()
{
    QTest::addColumn<int>("task");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("duration");
    // The dome: Monday 15 April to Friday 10 May, 20 working days.
    QTest::newRow("negative") << 3 << qint64(-5) << 19;
    // One past kMaxDuration, computed as qint64 so the sum does not overflow int.
    QTest::newRow("beyond the longest") << 3 << qint64(KPTask::kMaxDuration) + 1 << 19;
    // A value in range is kept even though the dome's dates give 19.
    QTest::newRow("in range, disagreeing: kept") << 3 << qint64(7) << 7;
    // Task 2 is the milestone; a negative stored duration comes back as 0.
    QTest::newRow("milestone") << 2 << qint64(-3) << 0;
}

void tst_ProjectFile::durationOutOfRangeFromDates()
{
    QFETCH(int, task);
    QFETCH(qint64, stored);
    QFETCH(int, duration);
    RichProject rich = makeRichProject();
    const ArchiveObjectPtr root = keyedRoot(*rich.project);
    // Only the chosen task's duration key is replaced; everything else stays as encoded.
    fieldObject(root, QStringLiteral("project tasks"))
        ->items()[task]
        .object()
        ->setField(QStringLiteral("task duration"), ArchiveValue::integer(stored));
    const KPProjectFile::ReadResult read = readKeyed(ArchiveValue(root));
    QVERIFY2(read.ok(), qPrintable(read.error));
    const KPTaskPtr t = read.project->projectTasks().at(task);
    QCOMPARE(t->duration(), duration);
    // The dates are as stored.
    const KPTaskPtr before = rich.project->projectTasks().at(task);
    QCOMPARE(t->taskBeginDate(), before->taskBeginDate());
    QCOMPARE(t->taskEndDate(), before->taskEndDate());
}

void tst_ProjectFile::failedSaveKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.kpp"));
    // A project with only a name, whose file must survive the failed write.
    KPProject small(QStringLiteral("Small"), KPProjectServices());
    QVERIFY(KPProjectFile::write(small, path).ok());
    const QByteArray before = readAll(path);

    // A file size limit below the new file's size makes the write fail.
    RichProject rich = makeRichProject();
    const qint64 needed = KPProjectFile::encode(*rich.project)->size();
    // The rich project must need more bytes than the small file, or the limit below would not stop
    // the write.
    QVERIFY(needed > before.size());
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that going past the limit makes the write call return an error instead
    // of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Room for the old file plus 16 bytes, less than the rich project needs.
    limited.rlim_cur = rlim_t(before.size() + 16);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const KPResult<void> result = KPProjectFile::write(*rich.project, path);
    // The old limit and handler are restored right after the write, before any QVERIFY can return
    // early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!result.ok());
    QVERIFY(!result.error().isEmpty());
    QCOMPARE(readAll(path), before);
    // Only kept.kpp is in the folder, so no partial or temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.kpp")});
}

// Equal dates are stored once; the same instant in another zone is another
// date and keeps its zone.
void tst_ProjectFile::sameInstantInTwoZones()
{
    const QTimeZone paris("Europe/Paris");
    const QTimeZone tokyo("Asia/Tokyo");
    QVERIFY(paris.isValid() && tokyo.isValid());
    // 9:00 on 3 March 2025 in Paris, then UTC+1, is 08:00 UTC and 17:00 in Tokyo at UTC+9.
    const CalendarDate inParis = CalendarDate::fromParts(2025, 3, 3, 9, 0, 0, paris);
    const CalendarDate inTokyo =
        CalendarDate::fromSecsSinceEpoch(inParis.toSecsSinceEpoch(), tokyo);
    KPProject p(QStringLiteral("Zones"), KPProjectServices());
    // Three alerts, in Paris, Tokyo and Paris, each with start and end at the same instant.
    for (const CalendarDate &start : {inParis, inTokyo, inParis}) {
        KPAlertPtr alert = KPAlert::create(start);
        alert->setStartHour(start);
        alert->setEndHour(start);
        p.addAlert(alert);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zones.kpp"));
    QVERIFY(KPProjectFile::write(p, path).ok());
    const KPProjectFile::ReadResult read = KPProjectFile::read(path);
    QVERIFY2(read.ok(), qPrintable(read.error));
    const KPAlertList &alerts = read.project->projectAlerts();
    QCOMPARE(alerts.size(), 3);
    const QList<QByteArray> zones{paris.id(), tokyo.id(), paris.id()};
    // The hours 9, 17 and 9 follow from the zones, while the epoch seconds are equal for all
    // three.
    const QList<int> hours{9, 17, 9};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(alerts[i]->alertStartHour().timeZone().id(), zones[i]);
        QCOMPARE(alerts[i]->alertEndHour().timeZone().id(), zones[i]);
        QCOMPARE(alerts[i]->alertStartHour().hour(), hours[i]);
        QCOMPARE(alerts[i]->alertStartHour().toSecsSinceEpoch(), inParis.toSecsSinceEpoch());
    }
}

void tst_ProjectFile::snapshotWriterWritesReadableProjects()
{
    QTemporaryDir dir;
    KPProjectServices services;
    // A snapshot writer and a folder in the temporary directory let each change leave a snapshot
    // file that can be read back.
    services.snapshotWriter = std::make_shared<KPProjectSnapshotWriter>();
    services.snapshotFolder = dir.path();
    KPProject p(QStringLiteral("Ring"), services);
    // Quick changes: the files are written later, each with its own state.
    const QStringList states{QStringLiteral("first"), QStringLiteral("second"),
                             QStringLiteral("third"), QStringLiteral("fourth")};
    for (const QString &state : states)
        p.setComment(state);
    // Four changes leave current at index 3.
    QCOMPARE(p.current(), 3);
    // Walks back from index 2: allowUndo gives the file of the state before current, which must
    // hold comment states[i] and the unchanged name.
    for (int i = 2; i >= 0; --i) {
        const std::optional<QString> undo = p.allowUndo();
        QVERIFY(undo);
        KPProjectFile::ReadResult back = KPProjectFile::read(*undo);
        QVERIFY2(back.ok(), qPrintable(back.error));
        QCOMPARE(back.project->projectComment(), states.at(i));
        QCOMPARE(back.project->projectName(), QStringLiteral("Ring"));
        // Snapshot files must not be readable by the group or by others.
        QCOMPARE(QFile(*undo).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        // Steps current back by one for the next turn.
        p.setCurrent(p.current() - 1);
    }
}

void tst_ProjectFile::passwordAccepted_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // With no password set, an empty entry is accepted.
    QTest::newRow("no password") << QString() << QString() << true;
    QTest::newRow("same") << QStringLiteral("x") << QStringLiteral("x") << true;
    // The entry must match exactly: a different case, an empty entry and a trailing blank are all
    // refused.
    QTest::newRow("different case") << QStringLiteral("x") << QStringLiteral("X") << false;
    QTest::newRow("empty entry") << QStringLiteral("x") << QString() << false;
    QTest::newRow("trailing blank") << QStringLiteral("x") << QStringLiteral("x ") << false;
}

void tst_ProjectFile::passwordAccepted()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    KPProject p(QStringLiteral("P"), KPProjectServices());
    p.setPassword(password);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.kpp"));
    QVERIFY(KPProjectFile::write(p, path).ok());
    const KPProjectFile::ReadResult read = KPProjectFile::read(path);
    QVERIFY(read.ok());
    // The password is stored and read back unchanged before the typed entry is checked against it.
    QCOMPARE(read.project->projectPassword(), password);
    QCOMPARE(KPProjectFile::passwordAccepted(*read.project, typed), accepted);
}

// Runs the tests with a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(tst_ProjectFile)
#include "tst_projectfile.moc"

/*
 * Tests the keyed-archive writer and reader together and against foreign input. Values are
 * archived in binary or XML property-list form and then read back. XML archives are also built by
 * hand from $objects entries, using the small helpers in the anonymous namespace. Malformed,
 * cyclic or over-deep input must give an error or a sound graph, never a crash. Each result
 * exposes ok(), error() and the value through * and ->. Some checks compare object identity after
 * reading, to prove that shared and cyclic references survive. One check hands our output to
 * Python's plistlib as an independent reader, and the depth tests rely on kArchiveMaxDepth as the
 * limit shared by reader and writer.
 */
#include "platform/keyedarchiver.h"
#include "platform/keyedunarchiver.h"
#include "platform/typedstreamarchiver.h"

#include "../archivesamples/archivesamples.h"

#include "testskip.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <limits>

// Registering these types lets QTest data columns and QFETCH carry them.
Q_DECLARE_METATYPE(ArchiveValue)
Q_DECLARE_METATYPE(KeyedArchiver::Format)

namespace {

// Builds a QByteArray from a string literal with embedded NULs. Constructing from a plain const
// char* would stop at the first NUL.
template<size_t N> QByteArray bytes(const char (&s)[N])
{
    // N counts the literal's terminating NUL, so N - 1 keeps every written byte but that one;
    // "MM\0*" gives 4 bytes.
    return QByteArray(s, N - 1);
}

// An XML keyed archive around the given $objects entries (after "$null").
QByteArray xmlArchive(const QStringList &objects, int root = 1)
{
    // Index 0 of $objects is always "$null", so the caller's first entry is UID 1, which is why
    // root defaults to 1.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                 "<plist version=\"1.0\"><dict>"
                                 "<key>$archiver</key><string>NSKeyedArchiver</string>"
                                 "<key>$objects</key><array><string>$null</string>");
    // The entries are concatenated in order, so their position in the list (plus one) is the UID
    // other entries use to refer to them.
    xml += objects.join(QString());
    // Version 100000 and archiver name NSKeyedArchiver are the values the damaged-input rows alter
    // to provoke rejection.
    xml += QStringLiteral("</array><key>$top</key><dict><key>root</key>"
                          "<dict><key>CF$UID</key><integer>%1</integer></dict></dict>"
                          "<key>$version</key><integer>100000</integer></dict></plist>")
               .arg(root);
    return xml.toUtf8();
}

// The {CF$UID: n} dictionary is how XML keyed archives spell a reference to $objects[n].
QString uid(int n)
{
    return QStringLiteral("<dict><key>CF$UID</key><integer>%1</integer></dict>").arg(n);
}

// chain lists the class and its ancestors, most derived first. That first entry also becomes
// $classname, so chain must not be empty.
QString classRecord(const QStringList &chain)
{
    QString s = QStringLiteral("<dict><key>$classes</key><array>");
    for (const QString &c : chain)
        s += u"<string>" + c + u"</string>";
    return s + u"</array><key>$classname</key><string>" + chain.first() + u"</string></dict>";
}

// A binary property list of `depth` arrays, each holding the next.
QByteArray nestedBinaryPlist(int depth)
{
    // The result is a header, then the objects, then the offset table, then a 32-byte trailer. For
    // depth 2 the objects sit at offsets 8, 13 and 18, the table at 19, and the total length is 63
    // bytes.
    QByteArray b("bplist00");
    QList<quint32> offsets;
    // Writes v big-endian in exactly n bytes, dropping any higher bytes.
    auto be = [](quint64 v, int n) {
        QByteArray out(n, '\0');
        for (int i = n - 1; i >= 0; --i, v >>= 8)
            out[i] = char(v & 0xff);
        return out;
    };
    // Object i is a one-element array whose single 4-byte reference names object i + 1, so every
    // level holds the next.
    for (int i = 0; i < depth; ++i) {
        offsets << quint32(b.size());
        b += '\xa1';
        b += be(quint64(i + 1), 4);
    }
    // The innermost object is an empty array and ends the chain, giving depth + 1 objects in all.
    offsets << quint32(b.size());
    b += '\xa0';
    const quint64 table = quint64(b.size());
    for (quint32 o : offsets)
        b += be(o, 4);
    // Six unused bytes, then the offset width and the reference width, both 4 to match what was
    // written above.
    b += QByteArray(6, '\0') + char(4) + char(4);
    // The trailer's last three 8-byte fields are the object count, the top object (0, the
    // outermost array) and the offset of the table.
    b += be(quint64(offsets.size()), 8) + be(0, 8) + be(table, 8);
    return b;
}

} // namespace

class tst_KeyedArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test below builds its input itself and shares no state with the others.
    void roundTrip_data();
    void roundTrip();
    void customFields();
    void sharedObjectsStayShared();
    void cycleReadsAsWeakEdge();
    void colourPrecision();
    void largeArchive();
    void pythonReadsOurArchive();
    void readsPublishedExamples();
    void readsOtherWritersForms();
    void damagedInput_data();
    void damagedInput();
    void nestingLimit();
    void chainLimit();
};

// One row per sample value and format, so each value is checked once in binary and once in XML.
void tst_KeyedArchive::roundTrip_data()
{
    QTest::addColumn<ArchiveValue>("value");
    QTest::addColumn<KeyedArchiver::Format>("format");
    for (const auto &[name, value] : ArchiveSamples::values()) {
        QTest::addRow("%s, binary", name) << value << KeyedArchiver::Format::Binary;
        QTest::addRow("%s, XML", name) << value << KeyedArchiver::Format::Xml;
    }
}

// The format is checked by the data's leading bytes before reading. The reader is never told the
// format and has to detect it from the data itself.
void tst_KeyedArchive::roundTrip()
{
    QFETCH(ArchiveValue, value);
    QFETCH(KeyedArchiver::Format, format);
    const auto data = KeyedArchiver::archive(value, format);
    QVERIFY2(data.ok(), qPrintable(data.error()));
    QVERIFY(data->startsWith(format == KeyedArchiver::Format::Binary ? "bplist00" : "<?xml"));
    const auto back = KeyedUnarchiver::unarchive(*data);
    QVERIFY2(back.ok(), qPrintable(back.error()));
    // On mismatch, both values are printed to depth 4 to show where they differ.
    QVERIFY2(archiveDeepEqual(*back, value),
             qPrintable(archiveDescribe(*back, 4) + u" != " + archiveDescribe(value, 4)));
}

// Covers field values of each scalar kind, keys that collide with the archive's own $-prefixed
// keys, a non-ASCII key, and values appended without keys.
void tst_KeyedArchive::customFields()
{
    auto task = ArchiveObject::makeCustom(QStringLiteral("KPTask"));
    task->setField(QStringLiteral("task name"), ArchiveValue(QStringLiteral("Design")));
    task->setField(QStringLiteral("task notes"), ArchiveValue());
    task->setField(QStringLiteral("task duration"), ArchiveValue::integer(-4));
    // 1 << 40 is 1099511627776, beyond 32 bits, so the writer must use a wide integer form.
    task->setField(QStringLiteral("task big"), ArchiveValue::integer(1LL << 40));
    task->setField(QStringLiteral("task locked"), ArchiveValue::boolean(true));
    task->setField(QStringLiteral("task critical path"), ArchiveValue::boolean(false));
    task->setField(QStringLiteral("ratio"), ArchiveValue::real(0.375));
    task->setField(QStringLiteral("projectCost"), ArchiveValue::realNumber(0.0));
    task->setField(QStringLiteral("rect struct"), ArchiveValue::rect({10, 20.5, 1e6, 0.1}));
    task->setField(QStringLiteral("anchor"), ArchiveValue::point({-3, 4}));
    // "$class" is the key the format uses for the class reference, so this key must be escaped or
    // it would clash with it.
    task->setField(QStringLiteral("$class"), ArchiveValue(QStringLiteral("a key of ours")));
    task->setField(QStringLiteral("$$odd"), ArchiveValue::integer(7));
    // The minimum qint64 is the extreme of the signed range. A non-ASCII key checks that key text
    // survives encoding.
    task->setField(QStringLiteral("durée"),
                   ArchiveValue::integer(std::numeric_limits<qint64>::min()));

    // The archive result is dereferenced without checking ok(); the read result's check covers a
    // failed write only indirectly.
    const auto back = KeyedUnarchiver::unarchive(*KeyedArchiver::archive(ArchiveValue(task)));
    QVERIFY2(back.ok(), qPrintable(back.error()));
    const ArchiveObjectPtr t = back->object();
    QCOMPARE(t->className(), u"KPTask");
    // Equal counts prove that the null "task notes" field was kept rather than dropped.
    QCOMPARE(t->fields().size(), task->fields().size());
    QCOMPARE(t->field(u"task name").toString(), u"Design");
    QVERIFY(t->hasField(u"task notes"));
    QVERIFY(t->field(u"task notes").isNull());
    // Scalars stay inline; the number object stays an object.
    QCOMPARE(t->field(u"task duration"), ArchiveValue::integer(-4));
    QCOMPARE(t->field(u"task big").toInt(), 1LL << 40);
    QCOMPARE(t->field(u"task locked"), ArchiveValue::boolean(true));
    QCOMPARE(t->field(u"task critical path"), ArchiveValue::boolean(false));
    QCOMPARE(t->field(u"ratio"), ArchiveValue::real(0.375));
    QCOMPARE(t->field(u"projectCost").type(), ArchiveValue::Type::Number);
    QCOMPARE(t->field(u"projectCost").numberKind(), ArchiveValue::Type::Real);
    // Rectangles are the strings encodeRect: writes.
    QCOMPARE(t->field(u"rect struct").toString(), u"{{10, 20.5}, {1e+06, 0.1}}");
    QCOMPARE(*t->field(u"rect struct").toRect(), QRectF(10, 20.5, 1e6, 0.1));
    QCOMPARE(*t->field(u"anchor").toPoint(), QPointF(-3, 4));
    // Keys of the archive's own form are escaped on the way and back.
    QCOMPARE(t->field(u"$class").toString(), u"a key of ours");
    QCOMPARE(t->field(u"$$odd").toInt(), 7);
    QCOMPARE(t->field(u"durée").toInt(), std::numeric_limits<qint64>::min());

    // Values written without keys come back as "$0", "$1"...
    auto old = ArchiveObject::makeCustom(QStringLiteral("QVTask"), 11);
    // Values are appended in order with no key, so the reader names them by position: the first is
    // $0, the second $1, the third $2.
    old->appendValue("i", ArchiveValue::integer(11));
    old->appendValue("@", ArchiveValue(QStringLiteral("Old task")));
    old->appendValue("d", ArchiveValue::real(259200));
    const auto oldBack = KeyedUnarchiver::unarchive(*KeyedArchiver::archive(ArchiveValue(old)));
    QVERIFY(oldBack.ok());
    QCOMPARE(oldBack->object()->field(u"$0").toInt(), 11);
    QCOMPARE(oldBack->object()->field(u"$1").toString(), u"Old task");
    QCOMPARE(oldBack->object()->field(u"$2").toDouble(), 259200.0);
}

// Reads a sample project and checks by pointer comparison that objects reachable by several paths
// are one object after reading.
void tst_KeyedArchive::sharedObjectsStayShared()
{
    const ArchiveSamples::Project p = ArchiveSamples::project(true);
    const auto data = KeyedArchiver::archive(ArchiveValue(p.project));
    QVERIFY2(data.ok(), qPrintable(data.error()));
    const auto back = KeyedUnarchiver::unarchive(*data);
    QVERIFY2(back.ok(), qPrintable(back.error()));

    const ArchiveObjectPtr project = back->object();
    // The path is the resources-tree field, then its struct field, then the first item: the root
    // record of the tree.
    const ArchiveObjectPtr root = project->field(u"project ressources tree")
                                      .object()
                                      ->field(u"ressources tree struct")
                                      .object()
                                      ->items()
                                      .at(0)
                                      .object();
    const ArchiveObjectPtr alice = root->value(u"Childs").object()->items().at(0).object();
    const QList<ArchiveValue> tasks = project->field(u"project tasks").object()->items();
    const ArchiveObjectPtr link =
        project->field(u"project dependencies").object()->items().at(0).object();
    for (const ArchiveValue &t : tasks) {
        // Pointer equality, not equal contents, shows each task's first resource is the very
        // record found in the tree.
        QCOMPARE(t.object()->field(u"task ressources").object()->items().at(0).object(), alice);
        const ArchiveObjectPtr rect =
            t.object()->field(u"task rects").object()->items()[0].object();
        QCOMPARE(rect->className(), u"NSRectObject");
        QCOMPARE(*rect->field(u"rect struct").toRect(), QRectF(10, 20, 130, 18));
        QCOMPARE(t.object()->field(u"task begin date"),
                 ArchiveValue::date(ArchiveSamples::parisDate()));
    }
    QCOMPARE(link->field(u"dependency preceding task").object(), tasks[0].object());
    QCOMPARE(link->field(u"dependency following task").object(), tasks[1].object());
    QCOMPARE(link->field(u"preceding task ressource").object(), alice);
    // Renaming the record through the tree renames every task's row.
    alice->insert(QStringLiteral("Name"), ArchiveValue(QStringLiteral("Alicia")));
    QCOMPARE(tasks[1]
                 .object()
                 ->field(u"task ressources")
                 .object()
                 ->items()
                 .at(0)
                 .object()
                 ->value(u"Name")
                 .toString(),
             u"Alicia");
    // Each record is one entry of $objects: the file holds one "Alice".
    QCOMPARE(data->count("Alice"), 1);
}

// Covers cycles from both sides: a cycle written with a weak back edge, and self-references in
// foreign XML that has no weak marking.
void tst_KeyedArchive::cycleReadsAsWeakEdge()
{
    // Written: a group whose member points back at it.
    auto group = ArchiveObject::makeCustom(QStringLiteral("Group"));
    auto member = ArchiveObject::makeCustom(QStringLiteral("Member"));
    // The back edge is weak, so the group and member do not own each other.
    member->setField(QStringLiteral("parent"), ArchiveValue::weakObject(group));
    group->setField(QStringLiteral("member"), ArchiveValue(member));
    const auto back = KeyedUnarchiver::unarchive(*KeyedArchiver::archive(ArchiveValue(group)));
    QVERIFY2(back.ok(), qPrintable(back.error()));
    const ArchiveValue parent = back->object()->field(u"member").object()->field(u"parent");
    QVERIFY(parent.isWeak());
    // After reading, the weak field must point to the very root object, not to a copy.
    QCOMPARE(parent.object(), back->object());

    // Read from elsewhere: an array that holds itself, and an object whose
    // field is itself. Neither loops, and both free (the sanitizer build
    // checks for leaks).
    const auto array = KeyedUnarchiver::unarchive(
        xmlArchive({u"<dict><key>$class</key>" + uid(2) + u"<key>NS.objects</key><array>" + uid(1) +
                        u"</array></dict>",
                    classRecord({"NSMutableArray", "NSArray", "NSObject"})}));
    // Object 1 is an array whose only element is UID 1, itself; the class record sits at UID 2.
    QVERIFY2(array.ok(), qPrintable(array.error()));
    QCOMPARE(array->object()->items().at(0).object(), array->object());
    const auto self = KeyedUnarchiver::unarchive(
        xmlArchive({u"<dict><key>$class</key>" + uid(2) + u"<key>me</key>" + uid(1) + u"</dict>",
                    classRecord({"Node", "NSObject"})}));
    QVERIFY2(self.ok(), qPrintable(self.error()));
    // Here the object's field "me" refers to UID 1, the object itself.
    QCOMPARE(self->object()->field(u"me").object(), self->object());
}

// Here 1e-7 bounds the error of single-precision text for components between 0 and 1; a double
// would round-trip exactly, a float is off by far less than this.
void tst_KeyedArchive::colourPrecision()
{
    // Components travel as single-precision text: any colour comes back
    // within float precision, alpha included.
    const KPColor colour{0.1, 0.2, 0.3, 0.4};
    const auto back =
        KeyedUnarchiver::unarchive(*KeyedArchiver::archive(ArchiveValue::color(colour)));
    QVERIFY(back.ok());
    const KPColor c = *back->toColor();
    QVERIFY(qAbs(c.red - 0.1) < 1e-7 && qAbs(c.green - 0.2) < 1e-7);
    QVERIFY(qAbs(c.blue - 0.3) < 1e-7 && qAbs(c.alpha - 0.4) < 1e-7);
}

// Over 70000 distinct objects exceed the 65536 a 2-byte reference can address, so the writer must
// pick a wider width.
void tst_KeyedArchive::largeArchive()
{
    // Enough objects for references and offsets of several widths, long
    // strings, data and lists whose counts follow their markers.
    auto list = ArchiveObject::makeArray();
    // Odd indices give distinct numbers (i * 7919) and even ones distinct strings, so no two
    // entries can be merged into one object.
    for (int i = 0; i < 70000; ++i)
        list->appendItem(i % 2 ? ArchiveValue::intNumber(i * 7919LL)
                               : ArchiveValue(QStringLiteral("entry %1 – long enough").arg(i)));
    // 70000 bytes of data: a length that needs a multi-byte count after the marker.
    list->appendItem(ArchiveValue::data(QByteArray(70000, 'x')));
    auto wide = ArchiveObject::makeCustom(QStringLiteral("Wide"));
    // 40 fields give a dictionary whose entry count does not fit in the marker byte.
    for (int i = 0; i < 40; ++i)
        wide->setField(QStringLiteral("field %1").arg(i), ArchiveValue::real(i / 8.0));
    list->appendItem(ArchiveValue(wide));
    const auto data = KeyedArchiver::archive(ArchiveValue(list));
    QVERIFY2(data.ok(), qPrintable(data.error()));
    // In the 32-byte binary trailer the reference-width byte is followed by three 8-byte fields,
    // so it sits 25 bytes from the end.
    QCOMPARE(quint8(data->at(data->size() - 25)), quint8(4)); // 4-byte references
    const auto back = KeyedUnarchiver::unarchive(*data);
    QVERIFY2(back.ok(), qPrintable(back.error()));
    // The read value is compared with the list it was written from.
    QVERIFY(archiveDeepEqual(*back, ArchiveValue(list)));
}

// Python's plistlib serves as an independent reader. The script follows UIDs through $objects and
// prints the fields under test as JSON.
void tst_KeyedArchive::pythonReadsOurArchive()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Without python3 the test is skipped through the shared skip macro, not failed.
    if (python.isEmpty())
        KP_SKIP_WITHOUT_TOOL("python3 is not installed");
    const ArchiveSamples::Project p = ArchiveSamples::project(true);
    const auto data = KeyedArchiver::archive(ArchiveValue(p.project));
    QVERIFY(data.ok());

    // rows holds UIDs, not resolved records, so sameRecord compares $objects indices: equal only
    // if every task and the tree child share one entry.
    const char *script = R"(
import json, plistlib, sys
d = plistlib.loads(sys.stdin.buffer.read())
objs = d['$objects']
def at(ref):
    assert isinstance(ref, plistlib.UID), ref
    return objs[ref.data]
root = at(d['$top']['root'])
cls = at(root['$class'])
tasks = [at(r) for r in at(root['project tasks'])['NS.objects']]
rows = [at(t['task ressources'])['NS.objects'][0] for t in tasks]
tree = at(at(root['project ressources tree'])['ressources tree struct'])
group = at(tree['NS.objects'][0])
names = [at(k) for k in group['NS.keys']]
childs = at(group['NS.objects'][names.index('Childs')])
print(json.dumps({
    'archiver': d['$archiver'], 'version': d['$version'],
    'topKeys': sorted(d['$top']), 'null': objs[0],
    'classname': cls['$classname'], 'classes': cls['$classes'],
    'taskClasses': at(tasks[0]['$class'])['$classes'],
    'sameRecord': rows[0] == rows[1] == childs['NS.objects'][0],
    'recordClasses': at(at(rows[0])['$class'])['$classes'],
    'duration': tasks[1]['task duration'], 'locked': tasks[1]['task locked'],
    'name': at(tasks[0]['task name']), 'rect': at(at(at(tasks[0]['task rects'])['NS.objects'][0])['rect struct']),
}))
)";
    QProcess process;
    // The script is passed with -c and reads the archive from standard input.
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script)});
    QVERIFY(process.waitForStarted());
    process.write(*data);
    // Closing the write channel ends the script's stdin, so read() returns; without it the script
    // would wait until the timeout.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(30000));
    // Python's stderr, such as a failed assert on a non-UID reference, becomes the failure
    // message.
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QJsonObject out = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    QCOMPARE(out[u"archiver"].toString(), u"NSKeyedArchiver");
    QCOMPARE(out[u"version"].toInt(), 100000);
    // The only top-level key must be "root".
    QCOMPARE(out[u"topKeys"].toVariant().toStringList(), QStringList{"root"});
    QCOMPARE(out[u"null"].toString(), u"$null");
    QCOMPARE(out[u"classname"].toString(), u"KPProject");
    QCOMPARE(out[u"classes"].toVariant().toStringList(), (QStringList{"KPProject", "NSObject"}));
    QCOMPARE(out[u"taskClasses"].toVariant().toStringList(), (QStringList{"KPTask", "NSObject"}));
    QVERIFY(out[u"sameRecord"].toBool());
    QCOMPARE(out[u"recordClasses"].toVariant().toStringList(),
             (QStringList{"NSMutableDictionary", "NSDictionary", "NSObject"}));
    QCOMPARE(out[u"duration"].toInt(), 5);
    QCOMPARE(out[u"locked"].toBool(), true);
    QCOMPARE(out[u"name"].toString(), u"Design");
    QCOMPARE(out[u"rect"].toString(), u"{{10, 20}, {130, 18}}");
}

// Reads archives written by other tools: a minimal binary one, a small XML document graph and XML
// with comments and CDATA.
void tst_KeyedArchive::readsPublishedExamples()
{
    // The smallest archive: the string "Hi" as root, binary.
    const QByteArray hi = QByteArray::fromHex("6270 6c69 7374 3030 d401 0203 0405 0607"
                                              "0a59 2461 7263 6869 7665 7258 2476 6572"
                                              "7369 6f6e 5424 746f 7058 246f 626a 6563"
                                              "7473 5f10 0f4e 534b 6579 6564 4172 6368"
                                              "6976 6572 1200 0186 a0d1 0809 5472 6f6f"
                                              "7480 01a2 0b0c 5524 6e75 6c6c 5248 6908"
                                              "111b 2429 3244 494c 5153 565c 0000 0000"
                                              "0000 0101 0000 0000 0000 000d 0000 0000"
                                              "0000 0000 0000 0000 0000 005f");
    // The bytes are used as given and the test checks only the decoded root string.
    const auto root = KeyedUnarchiver::unarchive(hi);
    QVERIFY2(root.ok(), qPrintable(root.error()));
    QCOMPARE(root->toString(), u"Hi");

    // A document of two items, as an XML list with {CF$UID} references.
    const auto document = KeyedUnarchiver::unarchive(xmlArchive({
        u"<dict><key>$class</key>" + uid(10) + u"<key>items</key>" + uid(3) + u"<key>title</key>" +
            uid(2) + u"</dict>",
        QStringLiteral("<string>Project plan</string>"),
        u"<dict><key>$class</key>" + uid(9) + u"<key>NS.objects</key><array>" + uid(4) + uid(7) +
            u"</array></dict>",
        u"<dict><key>$class</key>" + uid(6) +
            u"<key>hours</key><integer>16</integer><key>name</key>" + uid(5) + u"</dict>",
        QStringLiteral("<string>Design</string>"),
        classRecord({"Item", "NSObject"}),
        u"<dict><key>$class</key>" + uid(6) +
            u"<key>hours</key><integer>40</integer><key>name</key>" + uid(8) + u"</dict>",
        QStringLiteral("<string>Build</string>"),
        classRecord({"NSArray", "NSObject"}),
        classRecord({"Document", "NSObject"}),
    }));
    QVERIFY2(document.ok(), qPrintable(document.error()));
    const ArchiveObjectPtr doc = document->object();
    QCOMPARE(doc->className(), u"Document");
    QCOMPARE(doc->field(u"title").toString(), u"Project plan");
    const QList<ArchiveValue> items = doc->field(u"items").object()->items();
    QCOMPARE(items.size(), 2);
    // The array's class record names NSArray rather than a mutable class, and the reader reports
    // that.
    QVERIFY(!items[0].object()->isMutable());
    QCOMPARE(items[0].object()->field(u"name").toString(), u"Design");
    QCOMPARE(items[1].object()->field(u"hours"), ArchiveValue::integer(40));

    // Markup the depth check must not count: comments and character data.
    QByteArray commented = xmlArchive({QStringLiteral(
        "<!-- <array><array> --><string><![CDATA[</array></dict><array>]]></string>")});
    const auto text = KeyedUnarchiver::unarchive(commented);
    QVERIFY2(text.ok(), qPrintable(text.error()));
    QCOMPARE(text->toString(), u"</array></dict><array>");
}

// Items are UIDs 3, 7, 9, 10, 18, 19 and 22. The numbered comments inside mark where each one sits
// in $objects.
void tst_KeyedArchive::readsOtherWritersForms()
{
    // Dates without named keys ($0 time, $1 format, $2 zone), a zone named by
    // $0, colours printed with %g and no NUL, a white colour, a font size as
    // a 4-byte real without flags, a paragraph style without alignment, an
    // inline date, an NSValue rect and an image with a bitmap representation.
    const auto read = KeyedUnarchiver::unarchive(xmlArchive({
        u"<dict><key>$class</key>" + uid(2) + u"<key>NS.objects</key><array>" + uid(3) + uid(7) +
            uid(9) + uid(10) + uid(18) + uid(19) + uid(22) + u"</array></dict>",
        classRecord({"NSArray", "NSObject"}),
        // 3: calendar date
        u"<dict><key>$class</key>" + uid(4) + u"<key>$0</key><real>-86400.5</real><key>$1</key>" +
            uid(5) + u"<key>$2</key>" + uid(6) + u"</dict>",
        classRecord({"NSCalendarDate", "NSDate", "NSObject"}),
        QStringLiteral("<string>%Y</string>"),
        u"<dict><key>$class</key>" + uid(8) + u"<key>$0</key>" + uid(17) + u"</dict>",
        // 7: colour, 8: zone class
        u"<dict><key>$class</key>" + uid(15) +
            u"<key>NSColorSpace</key><integer>1</integer><key>NSRGB</key>"
            u"<data>MC41IDAuMjUgMQ==</data></dict>", // "0.5 0.25 1"
        classRecord({"NSTimeZone", "NSObject"}),
        // 9: white
        u"<dict><key>$class</key>" + uid(15) +
            u"<key>NSColorSpace</key><integer>3</integer><key>NSWhite</key>"
            u"<data>MC41IDAuNQA=</data></dict>", // "0.5 0.5\0"
        // 10: attributes: NSFont and NSParagraphStyle
        u"<dict><key>$class</key>" + uid(16) + u"<key>NS.keys</key><array>" + uid(11) + uid(12) +
            u"</array><key>NS.objects</key><array>" + uid(13) + uid(14) + u"</array></dict>",
        QStringLiteral("<string>NSFont</string>"),
        QStringLiteral("<string>NSParagraphStyle</string>"),
        u"<dict><key>$class</key>" + uid(20) + u"<key>NSName</key>" + uid(21) +
            u"<key>NSSize</key><real>11</real></dict>",
        u"<dict><key>$class</key>" + uid(23) + u"</dict>", classRecord({"NSColor", "NSObject"}),
        classRecord({"NSMutableDictionary", "NSDictionary", "NSObject"}),
        QStringLiteral("<string>Asia/Tokyo</string>"),
        // 18: inline date, 19: NSValue rect
        QStringLiteral("<date>2001-01-02T00:00:00Z</date>"),
        u"<dict><key>$class</key>" + uid(24) + u"<key>NS.rectval</key>" + uid(25) +
            u"<key>NS.special</key><integer>3</integer></dict>",
        classRecord({"NSFont", "NSObject"}), QStringLiteral("<string>.AppleSystemUIFont</string>"),
        // 22: image
        u"<dict><key>$class</key>" + uid(26) + u"<key>NSReps</key>" + uid(27) +
            u"<key>NSSize</key>" + uid(31) + u"</dict>",
        classRecord({"NSMutableParagraphStyle", "NSParagraphStyle", "NSObject"}),
        classRecord({"NSValue", "NSObject"}),
        QStringLiteral("<string>{{0, 0}, {612, 792}}</string>"),
        classRecord({"NSImage", "NSObject"}),
        u"<dict><key>$class</key>" + uid(2) + u"<key>NS.objects</key><array>" + uid(28) +
            u"</array></dict>",
        u"<dict><key>$class</key>" + uid(2) + u"<key>NS.objects</key><array>" + uid(32) + uid(29) +
            u"</array></dict>",
        u"<dict><key>$class</key>" + uid(30) + u"<key>NSTIFFRepresentation</key>" + uid(33) +
            u"</dict>",
        classRecord({"NSBitmapImageRep", "NSImageRep", "NSObject"}),
        QStringLiteral("<string>{16, 8}</string>"), QStringLiteral("<integer>0</integer>"),
        QStringLiteral("<data>TU0AKg==</data>"), // "MM\0*"
    }));
    // Read back, the seven items are a calendar date, an RGB colour, a white colour, text
    // attributes, an inline date, a rect value and an image.
    QVERIFY2(read.ok(), qPrintable(read.error()));
    const QList<ArchiveValue> v = read->object()->items();
    QCOMPARE(v.size(), 7);
    const CalendarDate date = v[0].toDate();
    QVERIFY(date.isValid());
    QCOMPARE(date.timeZone().id(), QByteArray("Asia/Tokyo"));
    // -86400.5 is floored to -86401, not truncated toward zero to -86400.
    QCOMPARE(date.referenceInterval(), -86401.0); // floored
    QCOMPARE(v[0].dateFormat(), u"%Y");
    // Only three components are given, so alpha is 1.0.
    QCOMPARE(*v[1].toColor(), (KPColor{0.5, 0.25, 1.0, 1.0}));
    // White 0.5 is spread to all three channels; the second number is the alpha.
    QCOMPARE(*v[2].toColor(), (KPColor{0.5, 0.5, 0.5, 0.5}));
    QCOMPARE(v[3].type(), ArchiveValue::Type::TextAttributes);
    const KPTextAttributes attributes = *v[3].toTextAttributes();
    // The font's name is the system interface font, which is read as an empty family.
    QCOMPARE(attributes.font.family, QString()); // interface font: any will do
    QCOMPARE(attributes.font.pointSize, 11.0);
    // The paragraph style record has no alignment key, so alignment falls back to Natural.
    QCOMPARE(attributes.alignment, KPTextAlignment::Natural);
    // 2001-01-02T00:00:00Z is one day after the 2001-01-01 reference date, so 86400 seconds.
    QCOMPARE(v[4].toDate().referenceInterval(), 86400.0);
    QCOMPARE(*v[5].toRect(), QRectF(0, 0, 612, 792));
    // The image's reps array (27) holds an array (28) of the integer 0 (32) and a bitmap rep (29)
    // whose TIFF data is 33. Its size comes from "{16, 8}" at 31.
    const KPImage image = v[6].toImage();
    QCOMPARE(image.data, bytes("MM\0*"));
    QCOMPARE(image.width, 16);
    QCOMPARE(image.height, 8);
}

// Every row must be rejected; damagedInput checks only that reading fails with a message.
void tst_KeyedArchive::damagedInput_data()
{
    QTest::addColumn<QByteArray>("data");
    const QString arrayClass = classRecord({"NSArray", "NSObject"});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a property list") << QByteArray("hello, world");
    QTest::newRow("binary header only") << QByteArray("bplist00");
    // Output of the other archiver, written to the same value type, must not be taken for a keyed
    // archive.
    QTest::newRow("a typedstream")
        << *TypedStreamArchiver::archive(ArchiveValue(QStringLiteral("x")));
    QTest::newRow("a property list, no archive")
        << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");
    // The base has a single occurrence of "NSKeyedArchiver" and of "100000", so each replace
    // alters just the archiver name or version.
    QByteArray other = xmlArchive({QStringLiteral("<string>x</string>")});
    QTest::newRow("another archiver") << QByteArray(other).replace("NSKeyedArchiver", "Archiver");
    QTest::newRow("another version") << QByteArray(other).replace("100000", "200000");
    // With one entry, $objects has indices 0 and 1, so root 7 is out of range.
    QTest::newRow("root beyond the objects")
        << xmlArchive({QStringLiteral("<string>x</string>")}, 7);
    QTest::newRow("object without class")
        << xmlArchive({QStringLiteral("<dict><key>a</key><integer>1</integer></dict>")});
    // The $class reference leads to a plain string, not a class record.
    QTest::newRow("class reference to a string")
        << xmlArchive({u"<dict><key>$class</key>" + uid(2) + u"</dict>",
                       QStringLiteral("<string>NSArray</string>")});
    QTest::newRow("list entry out of range")
        << xmlArchive({u"<dict><key>$class</key>" + uid(2) + u"<key>NS.objects</key><array>" +
                           uid(99) + u"</array></dict>",
                       arrayClass});
    QTest::newRow("list of non-references")
        << xmlArchive({u"<dict><key>$class</key>" + uid(2) +
                           u"<key>NS.objects</key><array><integer>3</integer></array></dict>",
                       arrayClass});
    // The keys array has one entry and there is no NS.objects array to pair it with.
    QTest::newRow("keys without objects") << xmlArchive(
        {u"<dict><key>$class</key>" + uid(2) + u"<key>NS.keys</key><array>" + uid(3) +
             u"</array></dict>",
         classRecord({"NSDictionary", "NSObject"}), QStringLiteral("<string>k</string>")});
    // Dropping the last 5 bytes cuts into the trailer, whose fields are read from the end.
    QTest::newRow("truncated binary")
        << KeyedArchiver::archive(ArchiveValue(QStringLiteral("text")))->chopped(5);
    QTest::newRow("binary list holding itself")
        << QByteArray::fromHex("62706c6973743030"   // bplist00
                               "a100"               // object 0: an array holding object 0
                               "08"                 // offset table
                               "0000000000000101"   // trailer: widths 1 and 1
                               "0000000000000001"   // one object
                               "0000000000000000"   // the top one
                               "000000000000000a"); // table at 10
    // Each level is only 5 bytes, so the file is small while the nesting is extreme. A reader that
    // recursed per level could overflow the stack.
    QTest::newRow("binary lists nested 100000 deep") << nestedBinaryPlist(100000);
    QByteArray deepXml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // 200000 nested arrays, written as opening tags followed by the same number of closing ones.
    deepXml += QByteArray("<array>").repeated(200000) + QByteArray("</array>").repeated(200000);
    deepXml += "</plist>";
    QTest::newRow("XML lists nested 200000 deep") << deepXml;
}

void tst_KeyedArchive::damagedInput()
{
    QFETCH(QByteArray, data);
    const auto result = KeyedUnarchiver::unarchive(data);
    // Failure alone is not enough; an empty error string would leave the caller with nothing to
    // report.
    QVERIFY(!result.ok());
    QVERIFY(!result.error().isEmpty());
}

// Checks both directions of the depth limit: the reader on a reference chain, and the writer on
// nested arrays.
void tst_KeyedArchive::nestingLimit()
{
    // The object graph may nest deeply through references; past the limit the
    // reader and the writer both refuse, without exhausting the stack.
    auto chain = [](int depth) {
        // Builds depth arrays in which array k holds UID k + 1. The last holds UID 0, $null, and
        // the class record sits at depth + 1. For depth 3 that gives 1→2→3→$null, with the class
        // at 4.
        QStringList objects;
        for (int i = 0; i < depth; ++i) {
            const int self = 1 + i;
            const int next = self + 1 == depth + 1 ? 0 : self + 1;
            objects << u"<dict><key>$class</key>" + uid(depth + 1) +
                           u"<key>NS.objects</key><array>" + uid(next) + u"</array></dict>";
        }
        objects << classRecord({"NSArray", "NSObject"});
        return xmlArchive(objects);
    };
    // Ten levels of margin either side of the limit leave room for a few extra levels the reader
    // may count, such as the root.
    const auto fits = KeyedUnarchiver::unarchive(chain(kArchiveMaxDepth - 10));
    QVERIFY2(fits.ok(), qPrintable(fits.error()));
    QVERIFY(!KeyedUnarchiver::unarchive(chain(kArchiveMaxDepth + 10)).ok());

    // The writer side builds kArchiveMaxDepth + 10 arrays nested in memory and expects archive()
    // to fail.
    ArchiveObjectPtr top = ArchiveObject::makeArray();
    ArchiveObjectPtr inner = top;
    for (int i = 0; i < kArchiveMaxDepth + 10; ++i) {
        auto next = ArchiveObject::makeArray();
        inner->appendItem(ArchiveValue(next));
        inner = next;
    }
    QVERIFY(!KeyedArchiver::archive(ArchiveValue(top)).ok());
}

// Each pass builds its list, archives it, checks whether reading is accepted, and then unlinks the
// links. Only the longer length is refused.
void tst_KeyedArchive::chainLimit()
{
    // Each link refers to the one before, listed before it: reading never
    // nests deeply, but the links form one long chain of owned objects.
    // Past the limit the reader refuses it rather than hand out a graph that
    // recursion could not free.
    for (const int length : {kArchiveMaxDepth - 100, kArchiveMaxDepth + 200}) {
        auto list = ArchiveObject::makeArray();
        // Starts as a null value, so the first link's previous field is null and ends the chain.
        ArchiveValue previous;
        for (int i = 0; i < length; ++i) {
            auto link = ArchiveObject::makeCustom(QStringLiteral("Link"));
            link->setField(QStringLiteral("previous"), previous);
            previous = ArchiveValue(link);
            list->appendItem(previous);
        }
        // Writing succeeds at both lengths; only the reader applies the chain limit.
        const auto data = KeyedArchiver::archive(ArchiveValue(list));
        QVERIFY2(data.ok(), qPrintable(data.error()));
        const auto back = KeyedUnarchiver::unarchive(*data);
        // True for kArchiveMaxDepth - 100 and false for kArchiveMaxDepth + 200.
        QCOMPARE(back.ok(), length < kArchiveMaxDepth);
        // Unlink before the list goes, so the test itself frees it without
        // deep recursion.
        for (const ArchiveValue &item : list->items())
            item.object()->setField(QStringLiteral("previous"), ArchiveValue());
    }
}

// Runs the test class without a GUI application object. The .moc include supplies the meta-object
// code that Q_OBJECT needs for this class declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_KeyedArchive)
#include "tst_keyedarchive.moc"

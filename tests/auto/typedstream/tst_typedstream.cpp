/*
 * Tests the typed-stream archive reader and writer against a corpus of files written by the
 * platform, where present, and checks that those files are rewritten byte for byte. It also covers
 * round trips of sample values and of each type code, shared objects and weak back edges, and the
 * value reader that steps through groups. It checks that damaged input, over-deep nesting,
 * over-long chains and inconsistent groups are refused. Streams are read two ways: unarchive needs
 * a root object, while unarchiveGroups returns the top-level groups. Hand-built streams start from
 * kHeader and are assembled with bytes(), and the limit tests are tied to kArchiveMaxDepth.
 */
#include "platform/keyedarchiver.h"
#include "platform/typedstreamarchiver.h"
#include "platform/typedstreamunarchiver.h"

#include "../archivesamples/archivesamples.h"
#include "testcorpus.h"
#include "testskip.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Every corpus test checks that this directory exists before reading from it, so the suite still
// runs without the corpus.
QString corpusDir()
{
    return TestCorpus::path(QStringLiteral("typedstream"));
}

QByteArray corpusFile(const QString &name)
{
    // On an open failure the function returns an empty array, which then fails the caller's decode
    // checks instead of stopping here.
    QFile f(corpusDir() + u'/' + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

template<size_t N> QByteArray bytes(const char (&s)[N])
{
    // N counts the literal's terminating zero, so N - 1 drops only that byte, and embedded zero
    // bytes survive. For example, bytes("raw\0bytes") has N = 10 and yields 9 bytes.
    return QByteArray(s, N - 1);
}

// Every hand-built stream below starts with this header; the damaged rows alter or cut a copy of
// it.
const QByteArray kHeader = bytes("\x04\x0bstreamtyped\x81\xe8\x03");

// A chain of `depth` arrays, each holding the next; the last one is empty.
QByteArray nestedArrays(int depth)
{
    QByteArray b = kHeader;
    b += bytes("\x84\x01@"); // group "@": shared string 0
    // New object 0 of the new class NSArray (1), superclass NSObject (2).
    b += bytes("\x84\x84\x84\x07NSArray\x00\x84\x84\x08NSObject\x00\x85");
    // Each pass opens one more array inside the last, so depth 3 makes two passes and three arrays
    // in all. The "i" type string is spelled out on the first pass and referred to on later ones.
    for (int i = 1; i < depth; ++i) {
        b += i == 1 ? bytes("\x84\x01i\x01") : bytes("\x95\x01"); // "i" (string 3): 1
        b += bytes("\x92\x84\x93");                               // "@", a new object of class 1
    }
    // The innermost array gets a count of 0 and so is empty. At depth 1 the loop never ran, so "i"
    // must still be spelled out here.
    b += depth == 1 ? bytes("\x84\x01i\x00") : bytes("\x95\x00");
    // One closing byte is written per array opened, so depth 3 appends three.
    b += QByteArray(depth, '\x86');
    return b;
}

} // namespace

// This registration lets QTest::addColumn and QFETCH carry ArchiveValue in roundTrip's data table.
Q_DECLARE_METATYPE(ArchiveValue)

class tst_TypedStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void corpusDecodes_data();
    void corpusDecodes();
    void corpusValues();
    void corpusRewritesByteForByte_data();
    void corpusRewritesByteForByte();
    void handAssembledArray();
    void roundTrip_data();
    void roundTrip();
    void typeCodesRoundTrip();
    void sharedObjectsStayShared();
    void cycleReadsAsWeakEdge();
    void valueReaderFollowsGroups();
    void damagedInput_data();
    void damagedInput();
    void nestingLimit();
    void chainLimit();
    void writerRefusesBadGroups();
};

void tst_TypedStream::corpusDecodes_data()
{
    QTest::addColumn<QString>("file");
    // When no corpus directory is present, no rows are added.
    QTest::addColumn<QString>("rootClass"); // empty: the file holds several groups
    if (!QDir(corpusDir()).exists())
        return;
    QTest::newRow("NestedContainers") << "crabstep_NestedContainers"
                                      << "NSArray";
    QTest::newRow("NSDictionaryNested") << "crabstep_NSDictionaryNested"
                                        << "NSDictionary";
    QTest::newRow("NestedScalars") << "crabstep_NestedScalars"
                                   << "NSArray";
    QTest::newRow("NumberInt64") << "crabstep_NumberInt64"
                                 << "";
    QTest::newRow("NumberFloat") << "crabstep_NumberFloat"
                                 << "";
    QTest::newRow("TextStylesSingleRange") << "crabstep_TextStylesSingleRange"
                                           << "NSAttributedString";
    QTest::newRow("Mention") << "crabstep_Mention"
                             << "NSMutableAttributedString";
    QTest::newRow("WeirdText") << "crabstep_WeirdText"
                               << "NSMutableAttributedString";
    QTest::newRow("Attachment") << "crabstep_Attachment"
                                << "NSMutableAttributedString";
    QTest::newRow("AppleMusicLyrics") << "crabstep_AppleMusicLyrics"
                                      << "NSMutableAttributedString";
    QTest::newRow("NSNumberWithULongLong") << "uetchy_NSNumberWithULongLong"
                                           << "";
    QTest::newRow("NSArrayWithMixedType") << "uetchy_NSArrayWithMixedType"
                                          << "NSArray";
    QTest::newRow("Emacs colour list") << "pyts_Emacs.clr"
                                       << "";
    QTest::newRow("Grapher document") << "pyts_Empty2D_macOS_13.gcx"
                                      << "NSMutableDictionary";
}

// Every file must pass the signature check and decode into at least one group. Only rows that name
// a root class also go through unarchive, which needs a single root object.
void tst_TypedStream::corpusDecodes()
{
    if (!QDir(corpusDir()).exists())
        KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QStringLiteral("typedstream")));
    QFETCH(QString, file);
    QFETCH(QString, rootClass);
    const QByteArray data = corpusFile(file);
    QVERIFY(TypedStreamUnarchiver::looksLikeTypedStream(data));
    const auto groups = TypedStreamUnarchiver::unarchiveGroups(data);
    QVERIFY2(groups.ok(), qPrintable(groups.error()));
    QVERIFY(!groups->isEmpty());
    if (!rootClass.isEmpty()) {
        const auto root = TypedStreamUnarchiver::unarchive(data);
        QVERIFY2(root.ok(), qPrintable(root.error()));
        QVERIFY(root->object());
        QCOMPARE(root->object()->className(), rootClass);
    }
}

// Spot-checks decoded values, one block per corpus file. The indices follow the layout given in
// the comment above each block.
void tst_TypedStream::corpusValues()
{
    if (!QDir(corpusDir()).exists())
        KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QStringLiteral("typedstream")));

    // [[1, 2], NSMutableArray [3], [], {"k": 9}, NSMutableDictionary {"mk": 8}, {"s"}, {"ms"}]
    const auto nested = TypedStreamUnarchiver::unarchive(corpusFile("crabstep_NestedContainers"));
    QVERIFY2(nested.ok(), qPrintable(nested.error()));
    const QList<ArchiveValue> items = nested->object()->items();
    // The seven items match the seven containers listed in the comment above.
    QCOMPARE(items.size(), 7);
    QCOMPARE(items[0].object()->items().at(1).toInt(), 2);
    QVERIFY(items[1].object()->isMutable());
    QCOMPARE(items[1].object()->items().at(0).toInt(), 3);
    QVERIFY(items[2].object()->items().isEmpty());
    QCOMPARE(items[3].object()->value(u"k").toInt(), 9);
    QVERIFY(items[4].object()->isDictionary() && items[4].object()->isMutable());
    QCOMPARE(items[4].object()->value(u"mk").toInt(), 8);
    // The set is recognised by its class ancestry.
    QVERIFY(items[5].object()->inherits(u"NSSet"));
    QCOMPARE(items[6].object()->items().at(0).toString(), u"ms");

    const auto dict = TypedStreamUnarchiver::unarchive(corpusFile("crabstep_NSDictionaryNested"));
    QVERIFY(dict.ok());
    QCOMPARE(dict->object()->value(u"data").toData(), bytes("\x01\x02"));
    QCOMPARE(dict->object()->value(u"num").toInt(), 7);

    const auto scalars = TypedStreamUnarchiver::unarchive(corpusFile("crabstep_NestedScalars"));
    QVERIFY(scalars.ok());
    const ArchiveValue date = scalars->object()->items().at(0);
    QCOMPARE(date.type(), ArchiveValue::Type::Date);
    QCOMPARE(date.toDate().referenceInterval(), 21692800.0);
    QVERIFY(scalars->object()->items().at(3).isNull()); // NSNull

    const auto int64 = TypedStreamUnarchiver::unarchive(corpusFile("crabstep_NumberInt64"));
    QCOMPARE(int64->type(), ArchiveValue::Type::Number);
    // -9000000000 is outside the 32-bit range, so this checks that the full 64-bit width is kept.
    QCOMPARE(int64->toInt(), -9000000000LL);
    const auto ull = TypedStreamUnarchiver::unarchive(corpusFile("uetchy_NSNumberWithULongLong"));
    // 2^64 - 3 does not fit a signed 64-bit integer, so it must come back intact through toUInt.
    QCOMPARE(ull->toUInt(), 18446744073709551613ULL);
    const auto real = TypedStreamUnarchiver::unarchive(corpusFile("crabstep_NumberFloat"));
    QCOMPARE(real->toDouble(), 3.5);
    // The value reads as a double, yet code() still reports the float type code it was stored
    // with.
    QCOMPARE(real->code(), 'f');

    const auto mixed = TypedStreamUnarchiver::unarchive(corpusFile("uetchy_NSArrayWithMixedType"));
    const QList<ArchiveValue> m = mixed->object()->items();
    QCOMPARE(m[0].toString(), u"abc");
    QCOMPARE(m[1].toInt(), 123);
    QCOMPARE(m[2].toDouble(), 0.5);
    // numberKind separates a number stored as a bool from an integer that happens to be 1.
    QCOMPARE(m[3].numberKind(), ArchiveValue::Type::Bool);
    QVERIFY(m[3].toBool());

    // Ten 4-byte characters and a space, as UTF-8.
    const auto weird = TypedStreamUnarchiver::unarchive(corpusFile("crabstep_WeirdText"));
    const ArchiveValue text = weird->object()->groups().at(0).values.at(0);
    QVERIFY(text.isMutable());
    // Each 4-byte UTF-8 character becomes two UTF-16 units in QString, so ten of them plus the
    // space give 21.
    QCOMPARE(text.toString().size(), 21);

    const auto colours = TypedStreamUnarchiver::unarchiveGroups(corpusFile("pyts_Emacs.clr"));
    QVERIFY(colours.ok());
    QCOMPARE(colours->size(), 754);
    const ArchiveGroup &first = colours->at(2);
    // The group's type string "@@" shows it holds two objects, a colour and its name, read in that
    // order below.
    QCOMPARE(first.types, QByteArray("@@"));
    const KPColor green = *first.values[0].toColor();
    // Both sides are compared at single precision against the float literal.
    QCOMPARE(float(green.green), 0.93333334f);
    QCOMPARE(first.values[1].toString(), u"LightGreen");

    const auto grapher = TypedStreamUnarchiver::unarchive(corpusFile("pyts_Empty2D_macOS_13.gcx"));
    QVERIFY(grapher.ok());
    QCOMPARE(grapher->object()->entries().size(), 11);
    QCOMPARE(*grapher->object()->value(u"DocumentWindowSize").toSize(), QSizeF(1038, 645));
}

void tst_TypedStream::corpusRewritesByteForByte_data()
{
    // Each listed file must survive a read followed by a write with no byte changed.
    QTest::addColumn<QString>("file");
    // Files without shared number objects: written back from our model, they
    // come out as the platform wrote them.
    for (const char *f :
         {"crabstep_NestedContainers", "crabstep_NumberInt64", "crabstep_NumberFloat",
          "crabstep_WeirdText", "crabstep_AppleMusicLyrics", "uetchy_NSNumberWithULongLong",
          "uetchy_NSArrayWithMixedType", "pyts_Emacs.clr"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

void tst_TypedStream::corpusRewritesByteForByte()
{
    if (!QDir(corpusDir()).exists())
        KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QStringLiteral("typedstream")));
    QFETCH(QString, file);
    const QByteArray data = corpusFile(file);
    const auto groups = TypedStreamUnarchiver::unarchiveGroups(data);
    QVERIFY2(groups.ok(), qPrintable(groups.error()));
    const auto written = TypedStreamArchiver::archiveGroups(*groups);
    QVERIFY2(written.ok(), qPrintable(written.error()));
    // Comparing spaced hex makes a failure show the differing bytes one by one.
    QCOMPARE(written->toHex(' '), data.toHex(' '));
}

void tst_TypedStream::handAssembledArray()
{
    // An NSArray of one string twice (the second a reference) and the int 7.
    const QByteArray hex =
        "040b 7374 7265 616d 7479 7065 6481 e803 8401 4084 8484 074e 5341 7272 6179 0084"
        "8408 4e53 4f62 6a65 6374 0085 8401 6903 9284 8484 084e 5353 7472 696e 6701 9484"
        "012b 0248 6986 9295 9284 8484 084e 534e 756d 6265 7200 8484 074e 5356 616c 7565"
        "0094 8401 2a84 9595 0786 86";
    // QByteArray::fromHex skips the spaces between the hex groups, so the literal above can be
    // spaced freely.
    const auto root = TypedStreamUnarchiver::unarchive(QByteArray::fromHex(hex));
    QVERIFY2(root.ok(), qPrintable(root.error()));
    const QList<ArchiveValue> items = root->object()->items();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0].toString(), u"Hi");
    // The second item is a reference back to the first string, so it must equal it.
    QCOMPARE(items[1], items[0]);
    QCOMPARE(items[2].toInt(), 7);
}

void tst_TypedStream::roundTrip_data()
{
    QTest::addColumn<ArchiveValue>("value");
    // Adds one row for each named sample value from ArchiveSamples::values().
    for (const auto &[name, value] : ArchiveSamples::values())
        QTest::newRow(name) << value;
}

void tst_TypedStream::roundTrip()
{
    QFETCH(ArchiveValue, value);
    const auto bytes = TypedStreamArchiver::archive(value);
    QVERIFY2(bytes.ok(), qPrintable(bytes.error()));
    QVERIFY(TypedStreamUnarchiver::looksLikeTypedStream(*bytes));
    const auto back = TypedStreamUnarchiver::unarchive(*bytes);
    QVERIFY2(back.ok(), qPrintable(back.error()));
    // On a mismatch, both values are described for the failure message.
    QVERIFY2(archiveDeepEqual(*back, value),
             qPrintable(archiveDescribe(*back, 4) + u" != " + archiveDescribe(value, 4)));
}

void tst_TypedStream::typeCodesRoundTrip()
{
    // The values a class writes with encodeValueOfObjCType:, one group each,
    // and one group of several types.
    auto task = ArchiveObject::makeCustom(QStringLiteral("KPTask"), 3);
    task->appendValue("i", ArchiveValue::integer(-5));
    task->appendValue("i", ArchiveValue::integer(-70000));
    task->appendValue("c", ArchiveValue::integer(1));
    task->appendValue("f", ArchiveValue::real(2.5));
    task->appendValue("f", ArchiveValue::real(-1708.0));
    task->appendValue("d", ArchiveValue::real(-0.1));
    task->appendValue("d", ArchiveValue::real(1e12));
    task->appendValue("I", ArchiveValue::integer(4000000000LL));
    task->appendValue(":", ArchiveValue(QStringLiteral("compare:")));
    task->appendValue("*", ArchiveValue(QStringLiteral("a C string")));
    task->appendValue("{_NSPoint=ff}", ArchiveValue::point({1.5, -2}));
    task->appendValue("{_NSRect={_NSPoint=ff}{_NSSize=ff}}", ArchiveValue::rect({0, 0, 826, 539}));
    task->appendValue("{_NSSize=ff}", ArchiveValue::size({0, 2.5}));
    task->appendValue("{CGSize=dd}", ArchiveValue::size({826.25, 615}));
    task->appendValue("{Pair=ic}",
                      ArchiveValue::structValue(
                          "{Pair=ic}", {ArchiveValue::integer(5), ArchiveValue::integer(1)}));
    task->appendGroup(
        "cff", {ArchiveValue::integer(0), ArchiveValue::real(-2.5), ArchiveValue::real(529.25)});
    task->appendValue("[4c]", ArchiveValue::data("abcd"));
    task->appendValue("[3i]", ArchiveValue::structValue("[3i]", {ArchiveValue::integer(1),
                                                                 ArchiveValue::integer(-2),
                                                                 ArchiveValue::integer(300)}));
    // bytes() keeps the zero inside the literal, so this "+" value is nine bytes long.
    task->appendValue("+", ArchiveValue::data(bytes("raw\0bytes")));
    task->appendValue("#", ArchiveValue::classValue(
                               {{QStringLiteral("KPTask"), 3}, {QStringLiteral("NSObject"), 0}}));
    task->appendValue("#", ArchiveValue::classValue(
                               {{QStringLiteral("QVTask"), 11}, {QStringLiteral("NSObject"), 0}}));
    task->appendValue("s", ArchiveValue::integer(-300));
    task->appendValue("q", ArchiveValue::integer(1LL << 40));
    task->appendValue("Q", ArchiveValue::integer(-3, 'Q'));
    task->appendValue("C", ArchiveValue::integer(200));
    task->appendValue("S", ArchiveValue::integer(65000));
    task->appendValue("l", ArchiveValue::integer(-7));
    task->appendValue("L", ArchiveValue::integer(7));
    task->appendValue("B", ArchiveValue::boolean(true));
    // An empty object and an empty C string must also survive as their own groups.
    task->appendValue("@", ArchiveValue());
    task->appendValue("*", ArchiveValue());

    const auto bytes = TypedStreamArchiver::archive(ArchiveValue(task));
    QVERIFY2(bytes.ok(), qPrintable(bytes.error()));
    const auto back = TypedStreamUnarchiver::unarchive(*bytes);
    QVERIFY2(back.ok(), qPrintable(back.error()));
    const ArchiveObjectPtr read = back->object();
    // The class chain, with versions, must come back as written.
    QCOMPARE(read->classes(), task->classes());
    QVERIFY2(archiveDeepEqual(*back, ArchiveValue(task)), qPrintable(archiveDescribe(*back, 3)));
    const QList<ArchiveGroup> &g = read->groups();
    // Groups are numbered in append order, so g[7] is the "I" group. Its 4000000000 exceeds the
    // signed 32-bit range, so it is read through toUInt.
    QCOMPARE(g[7].values[0].toUInt(), 4000000000ULL);
    // g[23] is the "Q" group written as -3; as an unsigned 64-bit value that reads back as 2^64 -
    // 3.
    QCOMPARE(g[23].values[0].toUInt(), 18446744073709551613ULL);
    // g[11] is the NSRect group and g[13] the CGSize group, written with doubles. Both must come
    // back as typed rect and size values.
    QCOMPARE(g[11].values[0].type(), ArchiveValue::Type::Rect);
    QCOMPARE(g[13].values[0].type(), ArchiveValue::Type::Size);
}

void tst_TypedStream::sharedObjectsStayShared()
{
    // The resources library and an old project: records reached from the tree,
    // from two tasks and from a link read back as one object each.
    const ArchiveSamples::Project p = ArchiveSamples::project(false);
    const auto bytes = TypedStreamArchiver::archive(ArchiveValue(p.project));
    QVERIFY2(bytes.ok(), qPrintable(bytes.error()));
    const auto back = TypedStreamUnarchiver::unarchive(*bytes);
    QVERIFY2(back.ok(), qPrintable(back.error()));
    QVERIFY(archiveDeepEqual(*back, ArchiveValue(p.project)));

    // The reader returns the project's values in written order: the name, then the tree, the task
    // list and the link list. Each readObject moves past one value.
    ArchiveValueReader project(*back->object());
    QCOMPARE(project.readObject()->toString(), u"Plan");
    const ArchiveObjectPtr tree = project.readObject()->object();
    const ArchiveObjectPtr tasks = project.readObject()->object();
    const ArchiveObjectPtr links = project.readObject()->object();
    const ArchiveObjectPtr root =
        ArchiveValueReader(*tree).readObject()->object()->items().at(0).object();
    const ArchiveObjectPtr alice = root->value(u"Childs").object()->items().at(0).object();
    QCOMPARE(alice->value(u"Name").toString(), u"Alice");
    // resourceOf skips a task's begin date, then takes the first entry of the task's resource
    // list.
    auto resourceOf = [](const ArchiveObjectPtr &task) {
        ArchiveValueReader r(*task);
        r.readObject(); // begin date
        return r.readObject()->object()->items().at(0).object();
    };
    // Both tasks must reach the very record found through the tree, not copies of it.
    QCOMPARE(resourceOf(tasks->items().at(0).object()), alice);
    QCOMPARE(resourceOf(tasks->items().at(1).object()), alice);
    // The link's three values refer to the first task, the second task and the record, each of
    // which must match the objects already found.
    ArchiveValueReader link(*links->items().at(0).object());
    QCOMPARE(link.readObject()->object(), tasks->items().at(0).object());
    QCOMPARE(link.readObject()->object(), tasks->items().at(1).object());
    QCOMPARE(link.readObject()->object(), alice);
    // A change through one path shows through the others.
    alice->insert(QStringLiteral("Name"), ArchiveValue(QStringLiteral("Alicia")));
    QCOMPARE(resourceOf(tasks->items().at(1).object())->value(u"Name").toString(), u"Alicia");
}

void tst_TypedStream::cycleReadsAsWeakEdge()
{
    // A group whose member points back at it: the edge back reads weakly, so
    // dropping the root frees the graph (the sanitizer build checks leaks).
    auto group = ArchiveObject::makeCustom(QStringLiteral("Group"));
    auto member = ArchiveObject::makeCustom(QStringLiteral("Member"));
    // The member's edge back to the group is weak, and the group's second value refers weakly to
    // the group itself.
    member->appendValue("@", ArchiveValue::weakObject(group));
    group->appendValue("@", ArchiveValue(member));
    group->appendValue("@", ArchiveValue::weakObject(group));
    const auto bytes = TypedStreamArchiver::archive(ArchiveValue(group));
    QVERIFY2(bytes.ok(), qPrintable(bytes.error()));
    const auto back = TypedStreamUnarchiver::unarchive(*bytes);
    QVERIFY2(back.ok(), qPrintable(back.error()));
    const ArchiveObjectPtr g = back->object();
    // The member's first value is the edge back up to the group. It must stay weak after the read
    // and point at the group that was read.
    const ArchiveValue up = g->groups().at(0).values.at(0).object()->groups().at(0).values.at(0);
    QVERIFY(up.isWeak());
    QCOMPARE(up.object(), g);
    QCOMPARE(g->groups().at(1).values.at(0).object(), g);
    std::weak_ptr<ArchiveObject> watch = g;
    // Deep comparison must finish on the cyclic graph and match the original.
    QVERIFY(archiveDeepEqual(*back, ArchiveValue(group)));
}

void tst_TypedStream::valueReaderFollowsGroups()
{
    // An old project file may stop after the "shared" flag; the reader says so
    // instead of inventing values, and a wrong type does not move it.
    for (bool withWeb : {false, true}) {
        auto project = ArchiveObject::makeCustom(QStringLiteral("KPProject"));
        project->appendValue("@", ArchiveValue(QStringLiteral("Plan")));
        project->appendGroup(
            "cff", {ArchiveValue::integer(1), ArchiveValue::real(1.5), ArchiveValue::real(2)});
        project->appendValue("c", ArchiveValue::integer(1));
        if (withWeb) {
            project->appendValue("c", ArchiveValue::integer(1));
            project->appendValue("c", ArchiveValue::integer(0));
        }
        const auto back =
            TypedStreamUnarchiver::unarchive(*TypedStreamArchiver::archive(ArchiveValue(project)));
        QVERIFY(back.ok());
        ArchiveValueReader r(*back->object());
        QCOMPARE(r.nextType(), QByteArray("@"));
        // The next type is "@", so asking for "i" fails, and the following readObject still
        // returns "Plan".
        QVERIFY(!r.read("i"));
        QCOMPARE(r.readObject()->toString(), u"Plan");
        // A group of several types is read one value per call: first "c", then each "f".
        QCOMPARE(r.read("c")->toInt(), 1);
        QCOMPARE(r.read("f")->toDouble(), 1.5);
        QCOMPARE(r.read("f")->toDouble(), 2.0);
        QVERIFY(r.read("c")->toBool());
        // Without the extra flags the stream ends here, so both reads give nothing. With them both
        // succeed, including the second flag stored as 0, because bool() tests presence, not the
        // value.
        const auto web = r.read("c");
        const auto dotMac = r.read("c");
        QCOMPARE(bool(web), withWeb);
        QCOMPARE(bool(dotMac), withWeb);
        QVERIFY(r.atEnd());
        QVERIFY(r.nextType().isEmpty());
    }
}

void tst_TypedStream::damagedInput_data()
{
    QTest::addColumn<QByteArray>("data");
    // Every row must fail unarchive; rootOnly marks the rows that unarchiveGroups must still
    // accept.
    QTest::addColumn<bool>("rootOnly"); // only the root reader must refuse it
    // This is the shared start of a string object; the two string rows append a bad length and
    // some text to it.
    const QByteArray string = bytes("\x84\x01@\x84\x84\x84\x08NSString\x01\x84\x84\x08NSObject"
                                    "\x00\x85\x84\x01+");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("streamer version 3") << bytes("\x03\x0bstreamtyped\x81\xe8\x03") << false;
    QTest::newRow("foreign signature") << bytes("\x04\x0bstreamtypex\x81\xe8\x03") << false;
    QTest::newRow("truncated header") << bytes("\x04\x0bstream") << false;
    QTest::newRow("a keyed archive")
        << *KeyedArchiver::archive(ArchiveValue(QStringLiteral("x"))) << false;
    // The only rootOnly row: its groups are valid, but it holds no root object.
    QTest::newRow("no root object") << kHeader + bytes("\x84\x01i\x05") << true;
    QTest::newRow("string runs past the end") << kHeader + string + bytes("\x7fHi\x86") << false;
    QTest::newRow("string of negative length")
        << kHeader + string + bytes("\x81\x00\x80Hi\x86") << false;
    QTest::newRow("object reference out of range") << kHeader + bytes("\x84\x01@\x99") << false;
    // A reference index near the top of the 64-bit range must be refused like any other index out
    // of range.
    QTest::newRow("reference near 2^63")
        << kHeader + bytes("\x84\x01@\x87\xff\xff\xff\xff\xff\xff\xff\x7f") << false;
    QTest::newRow("shared string reference out of range") << kHeader + bytes("\x99") << false;
    QTest::newRow("object ends without end tag")
        << kHeader + bytes("\x84\x01@\x84\x84\x84\x07NSArray\x00\x85\x84\x01i\x00") << false;
    QTest::newRow("class reference to a non-class")
        << kHeader + bytes("\x84\x01@\x84\x84\x84\x07NSArray\x00\x85\x84\x01i\x01\x92\x84"
                           "\x92\x86\x86")
        << false;
    QTest::newRow("tag where an integer belongs") << kHeader + bytes("\x84\x01i\x86") << false;
    QTest::newRow("union type") << kHeader + bytes("\x84\x04(ic)\x01\x02") << false;
    QTest::newRow("array of nothing") << kHeader + bytes("\x84\x0c[999999999!]") << false;
    QTest::newRow("array longer than the data")
        << kHeader + bytes("\x84\x0b[99999999c]abc") << false;
    QTest::newRow("object without class") << kHeader + bytes("\x84\x01@\x84\x85\x86") << false;
    // One type string of 100 value-less types, then thousands of one-byte
    // groups naming it: far more values than bytes.
    QTest::newRow("values without bytes")
        << kHeader + "\x84\x64" + QByteArray(100, '!') + QByteArray(20000, '\x92') << false;
    // The arrays nest 50 levels past kArchiveMaxDepth.
    QTest::newRow("objects nested too deeply") << nestedArrays(kArchiveMaxDepth + 50) << false;
}

void tst_TypedStream::damagedInput()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, rootOnly);
    const auto root = TypedStreamUnarchiver::unarchive(data);
    QVERIFY(!root.ok());
    QVERIFY(!root.error().isEmpty());
    const auto groups = TypedStreamUnarchiver::unarchiveGroups(data);
    // Only the rootOnly rows may still parse as groups.
    QCOMPARE(groups.ok(), rootOnly);
}

void tst_TypedStream::nestingLimit()
{
    // Deep but within the limit reads; the writer refuses what the reader would.
    const auto deep = TypedStreamUnarchiver::unarchive(nestedArrays(kArchiveMaxDepth - 10));
    QVERIFY2(deep.ok(), qPrintable(deep.error()));
    ArchiveObjectPtr top = ArchiveObject::makeArray();
    ArchiveObjectPtr inner = top;
    // Builds top plus kArchiveMaxDepth + 10 nested arrays, one level deeper than the loop count.
    for (int i = 0; i < kArchiveMaxDepth + 10; ++i) {
        auto next = ArchiveObject::makeArray();
        inner->appendItem(ArchiveValue(next));
        inner = next;
    }
    const auto written = TypedStreamArchiver::archive(ArchiveValue(top));
    // The writer refuses nesting the reader would not accept.
    QVERIFY(!written.ok());
}

void tst_TypedStream::writerRefusesBadGroups()
{
    auto o = ArchiveObject::makeCustom(QStringLiteral("Odd"));
    // The type string names two values, but the group carries only one.
    o->appendGroup("ii", {ArchiveValue::integer(1)});
    QVERIFY(!TypedStreamArchiver::archive(ArchiveValue(o)).ok());

    auto text = ArchiveObject::makeCustom(QStringLiteral("Odd"));
    // A string is given where the "i" type needs an integer.
    text->appendValue("i", ArchiveValue(QStringLiteral("not a number")));
    QVERIFY(!TypedStreamArchiver::archive(ArchiveValue(text)).ok());

    auto keyedOnly = ArchiveObject::makeCustom(QStringLiteral("KPTask"));
    // An object with only keyed fields has no groups to write; the error must name its class.
    keyedOnly->setField(QStringLiteral("task name"), ArchiveValue(QStringLiteral("x")));
    const auto refused = TypedStreamArchiver::archive(ArchiveValue(keyedOnly));
    QVERIFY(!refused.ok());
    QVERIFY(refused.error().contains(u"KPTask"));

    auto data = ArchiveObject::makeCustom(QStringLiteral("Odd"));
    // The "[4c]" type needs four bytes, but the value carries three.
    data->appendValue("[4c]", ArchiveValue::data("abc"));
    QVERIFY(!TypedStreamArchiver::archive(ArchiveValue(data)).ok());
}

void tst_TypedStream::chainLimit()
{
    // Each link refers to the one before, listed before it: reading never
    // nests deeply, but the links form one long chain of owned objects.
    // Past the limit the reader refuses it rather than hand out a graph that
    // recursion could not free.
    for (const int length : {kArchiveMaxDepth - 100, kArchiveMaxDepth + 200}) {
        auto list = ArchiveObject::makeArray();
        ArchiveValue previous;
        for (int i = 0; i < length; ++i) {
            auto link = ArchiveObject::makeCustom(QStringLiteral("Link"));
            // The first link holds a default ArchiveValue, and each later link holds the link made
            // just before it.
            link->appendValue("@", previous);
            previous = ArchiveValue(link);
            list->appendItem(previous);
        }
        const auto data = TypedStreamArchiver::archive(ArchiveValue(list));
        // Writing succeeds at both lengths; only the reader enforces the chain limit.
        QVERIFY2(data.ok(), qPrintable(data.error()));
        const auto back = TypedStreamUnarchiver::unarchive(*data);
        // The read must succeed only for the length under kArchiveMaxDepth.
        QCOMPARE(back.ok(), length < kArchiveMaxDepth);
        // Unlink before the list goes, so the test itself frees it without
        // deep recursion.
        for (const ArchiveValue &item : list->items())
            item.object()->groups().clear();
    }
}

QTEST_GUILESS_MAIN(tst_TypedStream)
#include "tst_typedstream.moc"

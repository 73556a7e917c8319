/*
 * Tests the resources library storage: encoding a KPRessourcesTree into a typed-stream archive and
 * decoding it back, reading and writing library files, and choosing the startup library from a
 * current file, an older-generation file or the built-in samples. sampleTree builds a small tree
 * of groups, people, an image value, a non-ASCII name and large doubles. compareRecords walks two
 * trees in parallel and asserts every value and child matches. FakeIcons is the icon provider
 * wherever the library draws icons, so icon bytes are predictable. Tests that touch files work
 * inside a QTemporaryDir, either the shared m_dir or a local one.
 */
#include "model/kpressourcearchiving.h"
#include "model/kpressourceicons.h"
#include "model/kpressourceslibrary.h"
#include "platform/archiveobject.h"
#include "platform/fileservices.h"
#include "platform/typedstreamarchiver.h"
#include "platform/typedstreamunarchiver.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Icon provider with deterministic images: "png-" followed by the index in decimal, 32×32, so a
// test can tell which index an icon came from (index 8 gives "png-8"). An index below zero, or at
// or past KPRessourceIcons::count, yields a default KPImage.
class FakeIcons : public KPIconProvider
{
public:
    KPImage iconForIndex(int index) const override
    {
        if (index < 0 || index >= KPRessourceIcons::count)
            return {};
        return KPImage{"png-" + QByteArray::number(index), 32, 32};
    }
};

// Yields an empty array when the file cannot be opened, so reading a moved or missing file
// compares as empty instead of aborting the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The "iconFile" value is an icon index, not image data; records built here carry no "Icon" image
// unless a test sets one.
KPRessourceRecordPtr person(const QString &name, double cost, int icon)
{
    KPRessourceRecordPtr r = KPRessourceRecord::createResource(name);
    r->setValue(QStringLiteral("Cost"), cost);
    r->setValue(QStringLiteral("iconFile"), icon);
    return r;
}

// root " " ─ Staff ─ Alice, Bob(AB, ticked)
//          └ Rooms (empty)
//          └ Carol
KPRessourcesTree sampleTree()
{
    KPRessourcesTree tree;
    KPRessourceRecordPtr alice = person(QStringLiteral("Alice"), 420.5, 3);
    // Alice gets an explicit image so KPImage values go through the round trip and are checked
    // with KPImage equality in compareRecords.
    alice->setValue(QStringLiteral("Icon"), QVariant::fromValue(KPImage{"\x89PNG-bytes", 32, 32}));
    // Bob has a non-ASCII name and several integer flags, one of them negative, covering Unicode
    // strings and signed integers in the archive.
    KPRessourceRecordPtr bob = person(QStringLiteral("Bob é ✓"), 0, 8);
    bob->setValue(QStringLiteral("AB"), 1);
    bob->setValue(QStringLiteral("activated"), -1);
    bob->setValue(QStringLiteral("ressourceToAdd"), 1);
    bob->setValue(QStringLiteral("checkBox"), 0);
    KPRessourceRecordPtr staff = KPRessourceRecord::createGroup(QStringLiteral("Staff"));
    staff->setChilds({alice, bob});
    tree.rootChilds() = {staff, KPRessourceRecord::createGroup(QStringLiteral("Rooms")),
                         person(QStringLiteral("Carol"), 1e9 + 0.25, 169)};
    return tree;
}

// Recursively asserts that two records match: the same key list, equal values, the same group flag
// and, for groups, the same number of children compared pairwise. KPImage values are extracted and
// compared with KPImage's own equality, and doubles are compared as doubles. A failed check
// returns only from the current call.
void compareRecords(const KPRessourceRecordPtr &a, const KPRessourceRecordPtr &b)
{
    QVERIFY(a && b);
    // Keys must match exactly, so a lost or extra key fails before any value is compared.
    QCOMPARE(a->values().keys(), b->values().keys());
    for (const QString &k : a->values().keys()) {
        const QVariant va = a->value(k);
        const QVariant vb = b->value(k);
        if (va.metaType() == QMetaType::fromType<KPImage>()) {
            QCOMPARE(vb.value<KPImage>(), va.value<KPImage>());
        } else if (va.metaType().id() == QMetaType::Double) {
            QCOMPARE(vb.toDouble(), va.toDouble());
        } else {
            QCOMPARE(vb, va);
        }
    }
    QCOMPARE(a->isGroup(), b->isGroup());
    if (a->isGroup()) {
        QCOMPARE(a->childs()->size(), b->childs()->size());
        for (qsizetype i = 0; i < a->childs()->size(); ++i)
            compareRecords(a->childs()->at(i), b->childs()->at(i));
    }
}

} // namespace

// m_dir is one temporary directory shared by the tests that need no isolation; m_icons is the
// provider passed wherever the library draws icons.
class tst_RessourcesLibrary : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    FakeIcons m_icons;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Checks the on-disk layout: the bytes start with the typed-stream header, and the archive
    // holds one KPRessourcesTree object. The tree's only value is an array; its first item is the
    // root group dictionary, named with a single space and keeping its members under "Childs".
    // reader.atEnd() proves nothing follows the list.
    void fileIsASequentialArchiveOfTheTree()
    {
        const auto bytes = KPRessourcesLibrary::encode(sampleTree());
        QVERIFY2(bytes, qPrintable(bytes.error()));
        QVERIFY(bytes->startsWith(QByteArray("\x04\x0bstreamtyped")));
        const auto root = TypedStreamUnarchiver::unarchive(*bytes);
        QVERIFY2(root, qPrintable(root.error()));
        const ArchiveObjectPtr tree = root->object();
        QVERIFY(tree);
        QCOMPARE(tree->className(), QStringLiteral("KPRessourcesTree"));
        // One object value: the top-level list holding the root group.
        ArchiveValueReader reader(*tree);
        const auto list = reader.readObject();
        QVERIFY(list && list->object() && list->object()->isArray());
        QVERIFY(reader.atEnd());
        const ArchiveObjectPtr rootGroup = list->object()->items().value(0).object();
        QVERIFY(rootGroup && rootGroup->isDictionary());
        QCOMPARE(rootGroup->value(u"Name").toString(), QStringLiteral(" "));
        QVERIFY(rootGroup->value(u"Childs").object()->isArray());
    }

    // Writes sampleTree to a file, reads it back with status Loaded and compares it whole. The
    // rebuilt tree must also behave as a tree: sons() yields the three people Alice, Bob and
    // Carol, so index 2 is Carol with icon 169, and createNewRessource names its first record "New
    // resource 0".
    void roundTripKeepsEveryValue()
    {
        KPRessourcesTree tree = sampleTree();
        const QString file = path(QStringLiteral("lib.kpr"));
        QVERIFY(KPRessourcesLibrary::write(tree, file).ok());
        const auto read = KPRessourcesLibrary::read(file);
        QCOMPARE(read.status, KPRessourcesLibrary::ReadResult::Status::Loaded);
        KPRessourcesTree back = read.tree;
        QCOMPARE(back.ressourcesTree().size(), 1);
        compareRecords(tree.root(), back.root());
        // The rebuilt tree works as a tree.
        QCOMPARE(back.sons().size(), 3);
        QCOMPARE(back.createNewRessource()->name(), QStringLiteral("New resource 0"));
        QCOMPARE(back.sons().at(2)->value(QStringLiteral("iconFile")).toInt(), 169);
    }

    void sharedRecordStaysOneRecord()
    {
        // A record listed twice (never in a sound tree, but the file format
        // shares objects) reads back as one record, and a group holding
        // itself is cut instead of looping.
        KPRessourcesTree tree;
        KPRessourceRecordPtr shared = person(QStringLiteral("Shared"), 1, 1);
        KPRessourceRecordPtr g1 = KPRessourceRecord::createGroup(QStringLiteral("g1"));
        KPRessourceRecordPtr g2 = KPRessourceRecord::createGroup(QStringLiteral("g2"));
        g1->setChilds({shared});
        g2->setChilds({shared});
        tree.rootChilds() = {g1, g2};
        const auto bytes = KPRessourcesLibrary::encode(tree);
        QVERIFY(bytes);
        const auto back = KPRessourcesLibrary::decode(*bytes);
        QVERIFY(back);
        KPRessourcesTree t = *back;
        QCOMPARE(t.sons().size(), 2);
        // Both sons are the same pointer, so one archived object decodes to one record rather than
        // to two copies.
        QCOMPARE(t.sons().at(0), t.sons().at(1));
    }

    // The encoder writes records down to the archive's depth limit, counted
    // from the depth it starts at (a list's records are one level down), and
    // leaves deeper members out.
    void nestingBeyondTheArchiveLimitIsCut()
    {
        const KPRessourceRecordPtr top = KPRessourceRecord::createGroup(QStringLiteral("g0"));
        KPRessourceRecordPtr at = top;
        // Builds a chain of kArchiveMaxDepth + 50 groups, g0 down to the last, each holding only
        // the next, well past the limit.
        for (int i = 1; i < kArchiveMaxDepth + 50; ++i) {
            const KPRessourceRecordPtr next =
                KPRessourceRecord::createGroup(QStringLiteral("g%1").arg(i));
            at->setChilds({next});
            at = next;
        }
        // Counts nested dictionaries by following the first member of each "Childs" array. It
        // stops at a value that is not an object, or at a missing or empty member list.
        const auto levels = [](ArchiveValue record) {
            int n = 0;
            while (const ArchiveObjectPtr dict = record.object()) {
                ++n;
                const ArchiveObjectPtr members = dict->value(u"Childs").object();
                if (!members || members->items().isEmpty())
                    break;
                record = members->items().first();
            }
            return n;
        };
        // Encoding the top record directly keeps kArchiveMaxDepth + 1 levels. Inside encodeList
        // the records start one level down, so one level fewer fits: with a limit L, the direct
        // encoding has L + 1 levels and the list item has L.
        QCOMPARE(levels(KPRessourceEncoder().encode(top)), kArchiveMaxDepth + 1);
        const ArchiveObjectPtr list = KPRessourceEncoder().encodeList({top}).object();
        QVERIFY(list && list->items().size() == 1);
        QCOMPARE(levels(list->items().first()), kArchiveMaxDepth);
    }

    // Builds an archive by hand in which the group "loop" lists itself and then a leaf. Decoding
    // must drop the self reference and keep the leaf, so the root "loop" ends with one child and
    // sons() yields only "leaf".
    void selfContainingGroupIsCut()
    {
        ArchiveObjectPtr group = ArchiveObject::makeDictionary();
        ArchiveObjectPtr members = ArchiveObject::makeArray();
        group->insert(QStringLiteral("Name"), ArchiveValue::string(QStringLiteral("loop")));
        group->insert(QStringLiteral("Childs"), ArchiveValue(members));
        members->appendItem(ArchiveValue(group));
        ArchiveObjectPtr leaf = ArchiveObject::makeDictionary();
        leaf->insert(QStringLiteral("Name"), ArchiveValue::string(QStringLiteral("leaf")));
        members->appendItem(ArchiveValue(leaf));
        ArchiveObjectPtr tree = ArchiveObject::makeCustom(QStringLiteral("KPRessourcesTree"));
        // The tree's single "@" value is the top-level list whose first item becomes the root
        // group, the same layout the first test reads back.
        tree->appendValue("@", ArchiveValue(ArchiveObject::makeArray({ArchiveValue(group)})));
        const auto bytes = TypedStreamArchiver::archive(ArchiveValue(tree));
        // Break the strong cycle built above, or it outlives the test.
        members->items().clear();
        QVERIFY2(bytes, qPrintable(bytes.error()));

        const auto back = KPRessourcesLibrary::decode(*bytes);
        QVERIFY2(back, qPrintable(back.error()));
        KPRessourcesTree t = *back;
        QCOMPARE(t.root()->name(), QStringLiteral("loop"));
        QCOMPARE(t.root()->childs()->size(), 1);
        QCOMPARE(t.sons().size(), 1);
        QCOMPARE(t.sons().first()->name(), QStringLiteral("leaf"));
    }

    // Inputs that decode must refuse with an error message: no bytes, plain text, a keyed property
    // list header, a valid archive of a bare string, an archive whose class is another name, and a
    // KPRessourcesTree whose first list item is a plain record with no "Childs" instead of a
    // group.
    void notATreeIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("hello, world");
        QTest::newRow("keyed plist") << QByteArray("bplist00\xd0\x08\x00\x00\x00\x00\x00\x00");
        const auto string = TypedStreamArchiver::archive(ArchiveValue::string(QStringLiteral("x")));
        QTest::newRow("archive of a string") << *string;
        ArchiveObjectPtr other = ArchiveObject::makeCustom(QStringLiteral("KPProject"));
        other->appendValue("@", ArchiveValue(ArchiveObject::makeArray()));
        QTest::newRow("another class") << *TypedStreamArchiver::archive(ArchiveValue(other));
        ArchiveObjectPtr resourceFirst =
            ArchiveObject::makeCustom(QStringLiteral("KPRessourcesTree"));
        ArchiveObjectPtr resource = ArchiveObject::makeDictionary();
        resource->insert(QStringLiteral("Name"), ArchiveValue::string(QStringLiteral("r")));
        resourceFirst->appendValue(
            "@", ArchiveValue(ArchiveObject::makeArray({ArchiveValue(resource)})));
        QTest::newRow("root is no group")
            << *TypedStreamArchiver::archive(ArchiveValue(resourceFirst));
    }

    void notATreeIsRefused()
    {
        QFETCH(QByteArray, bytes);
        const auto result = KPRessourcesLibrary::decode(bytes);
        QVERIFY(!result);
        QVERIFY(!result.error().isEmpty());
    }

    // A missing file gives status Missing, the default empty tree whose root is named by one
    // space, and no kept-aside path.
    void missingFileStartsEmpty()
    {
        const auto read = KPRessourcesLibrary::read(path(QStringLiteral("nothing.kpr")));
        QCOMPARE(read.status, KPRessourcesLibrary::ReadResult::Status::Missing);
        QCOMPARE(read.tree.root()->name(), QStringLiteral(" "));
        QVERIFY(read.tree.root()->childs()->isEmpty());
        QVERIFY(read.keptAsidePath.isEmpty());
    }

    // The first 40 bytes of a valid encoding cannot decode. By default read renames the file to
    // its path plus ".unreadable-" and a suffix, keeping its bytes unchanged, leaves nothing at
    // the original path and returns an empty tree. Passing false as the second argument leaves the
    // damaged file where it is, still reported as Unreadable.
    void unreadableFileIsKeptAside()
    {
        QTemporaryDir dir;
        const QString file =
            dir.filePath(QStringLiteral("com.corvane.KeplanProject.Resources.kpr"));
        const QByteArray damaged = KPRessourcesLibrary::encode(sampleTree())->left(40);
        QVERIFY(FileServices::writeFileAtomically(file, damaged).ok());

        const auto read = KPRessourcesLibrary::read(file);
        QCOMPARE(read.status, KPRessourcesLibrary::ReadResult::Status::Unreadable);
        QVERIFY(!read.error.isEmpty());
        QVERIFY(read.keptAsidePath.startsWith(file + QStringLiteral(".unreadable-")));
        QCOMPARE(readAll(read.keptAsidePath), damaged);
        QVERIFY(!QFile::exists(file));
        QVERIFY(read.tree.root()->childs()->isEmpty());

        // Without moving aside, the file stays where it is.
        QVERIFY(FileServices::writeFileAtomically(file, damaged).ok());
        const auto kept = KPRessourcesLibrary::read(file, false);
        QCOMPARE(kept.status, KPRessourcesLibrary::ReadResult::Status::Unreadable);
        QCOMPARE(readAll(file), damaged);
    }

    // Writing to a path that is a directory must fail with an error message. The library written
    // earlier to another path in the same directory must keep its bytes.
    void failedWriteIsReportedAndKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lib.kpr"));
        QVERIFY(KPRessourcesLibrary::write(sampleTree(), file).ok());
        const QByteArray before = readAll(file);
        // A folder cannot be replaced by a file.
        const QString folder = dir.filePath(QStringLiteral("folder.kpr"));
        // mkpath creates folder.kpr together with a subfolder inside it.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/x")));
        const KPResult<void> failed = KPRessourcesLibrary::write(sampleTree(), folder);
        QVERIFY(!failed.ok());
        QVERIFY(!failed.error().isEmpty());
        QCOMPARE(readAll(file), before);
    }

    // The first-launch samples sit directly under the root, named in sorted order. Each uses icon
    // index 8, carries the image FakeIcons returns for 8 ("png-8") and costs zero.
    void firstLaunchLibraryHasFourSortedSamples()
    {
        const KPRessourcesTree tree = KPRessourcesLibrary::firstLaunchLibrary(&m_icons);
        QCOMPARE(tree.root()->name(), QStringLiteral(" "));
        const KPRessourceList &members = *tree.root()->childs();
        QStringList names;
        for (const auto &r : members) {
            names << r->name();
            QCOMPARE(r->value(QStringLiteral("iconFile")).toInt(), 8);
            QCOMPARE(r->value(QStringLiteral("Icon")).value<KPImage>().data, QByteArray("png-8"));
            QCOMPARE(r->value(QStringLiteral("Cost")).toDouble(), 0.0);
        }
        QCOMPARE(names, (QStringList{"Marketing manager", "Project manager", "Technical manager",
                                     "Webmaster"}));
    }

    // Each row gives whether this is the first launch, the state of the current file and of the
    // old-generation file, and what load should return. On later launches only the current file
    // counts, and a missing or damaged one gives an empty library. On the first launch a good
    // current file wins, then a good old library with resources; otherwise the four samples are
    // used. That covers an old file holding only an empty group, a damaged old file and no file at
    // all.
    void startupChoosesTheLibrary_data()
    {
        QTest::addColumn<bool>("firstLaunch");
        QTest::addColumn<QString>("current");  // "none", "good", "damaged"
        QTest::addColumn<QString>("old");      // "none", "good", "empty", "damaged"
        QTest::addColumn<QString>("expected"); // "current", "old", "samples", "empty"

        QTest::newRow("later start, file") << false << "good"
                                           << "none"
                                           << "current";
        QTest::newRow("later start, no file") << false << "none"
                                              << "good"
                                              << "empty";
        QTest::newRow("later start, damaged") << false << "damaged"
                                              << "good"
                                              << "empty";
        QTest::newRow("first, file wins over old") << true << "good"
                                                   << "good"
                                                   << "current";
        QTest::newRow("first, old library") << true << "none"
                                            << "good"
                                            << "old";
        QTest::newRow("first, damaged current, old") << true << "damaged"
                                                     << "good"
                                                     << "old";
        QTest::newRow("first, old without resources") << true << "none"
                                                      << "empty"
                                                      << "samples";
        QTest::newRow("first, damaged old") << true << "none"
                                            << "damaged"
                                            << "samples";
        QTest::newRow("first, nothing") << true << "none"
                                        << "none"
                                        << "samples";
    }

    // Writes the two files as the row says, runs load and checks the result by the names of its
    // sons. An old library comes back with fromOldGeneration set. Its stored "their" image is
    // replaced by the icon drawn from iconFile 40. Samples come back with sampleResources set.
    void startupChoosesTheLibrary()
    {
        QFETCH(bool, firstLaunch);
        QFETCH(QString, current);
        QFETCH(QString, old);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        const QString currentPath = dir.filePath(QStringLiteral("new.kpr"));
        const QString oldPath = dir.filePath(QStringLiteral("old.kpr"));
        // The same bytes are written as the damaged current file and as the damaged old file; the
        // explicit size keeps only the first 20 bytes of the literal.
        const QByteArray damaged("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@\x84\x84", 20);

        KPRessourcesTree currentTree;
        currentTree.rootChilds().append(person(QStringLiteral("Current"), 1, 2));
        KPRessourcesTree oldTree;
        KPRessourceRecordPtr oldPerson = person(QStringLiteral("Old"), 2, 40);
        oldPerson->setValue(QStringLiteral("Icon"), QVariant::fromValue(KPImage{"their", 32, 32}));
        KPRessourceRecordPtr oldGroup = KPRessourceRecord::createGroup(QStringLiteral("Old group"));
        oldGroup->setChilds({oldPerson});
        oldTree.rootChilds().append(oldGroup);
        KPRessourcesTree emptyOld;
        // This old library has a group but no resources, which the first-launch rows expect to be
        // passed over for the samples.
        emptyOld.rootChilds().append(KPRessourceRecord::createGroup(QStringLiteral("Nobody here")));

        if (current == u"good")
            QVERIFY(KPRessourcesLibrary::write(currentTree, currentPath).ok());
        else if (current == u"damaged")
            QVERIFY(FileServices::writeFileAtomically(currentPath, damaged).ok());
        if (old == u"good")
            QVERIFY(KPRessourcesLibrary::write(oldTree, oldPath).ok());
        else if (old == u"empty")
            QVERIFY(KPRessourcesLibrary::write(emptyOld, oldPath).ok());
        else if (old == u"damaged")
            QVERIFY(FileServices::writeFileAtomically(oldPath, damaged).ok());
        // Snapshot of the old file, empty when absent, so the end of the test can prove load never
        // changes it.
        const QByteArray oldBytes = readAll(oldPath);

        auto library = KPRessourcesLibrary::load(currentPath, oldPath, firstLaunch, &m_icons);
        QStringList names;
        for (const auto &r : library.tree.sons())
            names << r->name();
        if (expected == u"current") {
            QCOMPARE(names, QStringList{QStringLiteral("Current")});
        } else if (expected == u"old") {
            QCOMPARE(names, QStringList{QStringLiteral("Old")});
            QVERIFY(library.fromOldGeneration);
            // Icons drawn anew from the index.
            QCOMPARE(
                library.tree.sons().first()->value(QStringLiteral("Icon")).value<KPImage>().data,
                QByteArray("png-40"));
        } else if (expected == u"samples") {
            QCOMPARE(names.size(), 4);
            QVERIFY(library.sampleResources);
        } else {
            QVERIFY(names.isEmpty());
            QCOMPARE(library.tree.root()->name(), QStringLiteral(" "));
        }
        // Every resource has its picture.
        for (const auto &r : library.tree.sons())
            QVERIFY(!r->value(QStringLiteral("Icon")).value<KPImage>().isNull());
        // A damaged current file is kept aside; the old file is never touched.
        if (current == u"damaged") {
            QCOMPARE(readAll(library.keptAsidePath), damaged);
            QVERIFY(!QFile::exists(currentPath));
        }
        QCOMPARE(readAll(oldPath), oldBytes);
        // The returned tree keeps the provider passed to load.
        QCOMPARE(library.tree.iconProvider(), &m_icons);
    }

    // Decodes every prefix of a valid encoding, then copies with one to four random bytes
    // overwritten. Decoding must always return; accepted results have sons() called so the decoded
    // tree is walked too. The fixed seed repeats the same byte changes on each run, and fewer
    // rounds run when KP_SANITIZER_BUILD is set.
    void damagedInputNeverCrashes()
    {
        const QByteArray valid = *KPRessourcesLibrary::encode(sampleTree());
        int decoded = 0;
        // left(n) with n up to size - 1 never yields the complete input, so every prefix is
        // truncated.
        for (qsizetype n = 0; n < valid.size(); ++n) {
            if (KPRessourcesLibrary::decode(valid.left(n)))
                ++decoded;
        }
        QRandomGenerator random(20240607);
        const int rounds = qEnvironmentVariableIsSet("KP_SANITIZER_BUILD") ? 1000 : 3000;
        for (int i = 0; i < rounds; ++i) {
            QByteArray bytes = valid;
            const int flips = 1 + int(random.bounded(4));
            for (int f = 0; f < flips; ++f)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            const auto result = KPRessourcesLibrary::decode(bytes);
            if (result) {
                KPRessourcesTree tree = *result;
                tree.sons();
                ++decoded;
            }
        }
        // decoded counts successes out of valid.size() prefixes plus rounds attempts, so this
        // fails only if every damaged input was accepted.
        QVERIFY(decoded < valid.size() + rounds);
    }
};

QTEST_GUILESS_MAIN(tst_RessourcesLibrary)
#include "tst_ressourceslibrary.moc"

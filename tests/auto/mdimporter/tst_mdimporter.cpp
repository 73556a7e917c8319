/*
 * Tests a metadata importer plugin for project files in two ways: by running the keplan-mdimport
 * host on files and reading the JSON array it prints, and by loading the plugin with dlopen and
 * calling its entry points directly. The data-driven attributes test builds each file with a
 * FileMaker lambda. It writes the file under the row's data tag in a shared temporary directory
 * and compares the single result's attribute object with the expected one. Keyed files come from
 * KPProjectFile or from archive objects edited by the helpers. Unkeyed ones come from the shared
 * fixture.
 */
#include "../projectfile/projectfixture.h"

#include "importer/kpmdimporterplugin.h"
#include "model/kpprojectfile.h"
#include "platform/keyedarchiver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

#include <functional>

namespace {

// Keys of the attribute object the host prints; componentEntryPoints also expects the importer to
// report them in exactly this order for the crew project.
const QString kName = QStringLiteral("com_corvane_keplanproject_kpp_projectname");
const QString kStart = QStringLiteral("com_corvane_keplanproject_kpp_startdate");
const QString kEnd = QStringLiteral("com_corvane_keplanproject_kpp_enddate");
const QString kCost = QStringLiteral("com_corvane_keplanproject_kpp_projectcost");
const QString kComments = QStringLiteral("com_corvane_keplanproject_kpp_projectcomments");
const QString kResources = QStringLiteral("com_corvane_keplanproject_kpp_projectresources");
const QString kProtected = QStringLiteral("com_corvane_keplanproject_kpp_protected");

// Built from the build's bin directory; initTestCase stops the run early if the file is absent.
const QString kPlugin = QStringLiteral(KP_BIN_DIR "/KeplanProjectMetadataImporter.so");

// Team (Ann, Bob), then Van; 1250.75 in euros.
std::unique_ptr<KPProject> crew()
{
    auto p = std::make_unique<KPProject>(QStringLiteral("Crew"), KPProjectServices());
    p->setComment(QStringLiteral("Night shift"));
    p->setBeginDate(fixture::day(2025, 1, 6));
    p->setEndDate(fixture::day(2025, 2, 28));
    p->setProjectCost(1250.75);
    p->setCurrencySymbol(QStringLiteral("€"));
    KPRessourceRecordPtr team = KPRessourceRecord::createGroup(QStringLiteral("Team"));
    team->setChilds(
        {fixture::person(QStringLiteral("Ann"), 10), fixture::person(QStringLiteral("Bob"), 20)});
    // The expected resources list only the people Ann, Bob and Van, not the group name Team, in
    // this tree order.
    p->ressources().rootChilds() = {team, fixture::person(QStringLiteral("Van"), 30)};
    return p;
}

// A failed archive yields an empty array, which attributes() then rejects with its non-empty
// check.
QByteArray keyed(const ArchiveObjectPtr &root)
{
    const KPResult<QByteArray> bytes = KeyedArchiver::archive(ArchiveValue(root));
    return bytes ? *bytes : QByteArray();
}

ArchiveObjectPtr rootOf(const KPProject &p)
{
    return KPProjectArchiving::encode(p).object();
}

// Builds a new custom object with the same classes and every field except key, so a file looks as
// if that key had never been written; only the copy is filled.
ArchiveObjectPtr without(const ArchiveObjectPtr &o, const QString &key)
{
    ArchiveObjectPtr copy = ArchiveObject::make(ArchiveObject::Kind::Custom, o->classes());
    for (const auto &[k, value] : o->fields()) {
        if (k != key)
            copy->setField(k, value);
    }
    return copy;
}

// Goes through KPProjectFile, unlike keyed(), which archives a bare root object.
QByteArray saved(const KPProject &p)
{
    return KPProjectFile::encode(p).value();
}

} // namespace

using FileMaker = std::function<QByteArray()>;
// Lets a QTest data column hold the generator lambda.
Q_DECLARE_METATYPE(FileMaker)

class tst_MdImporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void attributes_data();
    void attributes();
    void severalFilesAndUnreadableOnes();
    void componentEntryPoints();

private:
    QJsonArray runHost(const QStringList &files, int *status = nullptr);
    QTemporaryDir m_dir;
};

void tst_MdImporter::initTestCase()
{
    QVERIFY(QFile::exists(kPlugin));
    QVERIFY(m_dir.isValid());
}

// Returns an empty array on a 60 s timeout without touching status, so a caller's preset -1 then
// fails its status check; a crash sets status to -1.
QJsonArray tst_MdImporter::runHost(const QStringList &files, int *status)
{
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dates are printed in local time.
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Paris"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(KP_BIN_DIR "/keplan-mdimport"), files);
    if (!host.waitForFinished(60000))
        return {};
    if (status)
        *status = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    // Output that is not a JSON array gives an empty array, which the callers' size checks reject.
    return QJsonDocument::fromJson(host.readAllStandardOutput()).array();
}

void tst_MdImporter::attributes_data()
{
    QTest::addColumn<FileMaker>("make");
    QTest::addColumn<QJsonObject>("expected");

    // 1250.75 shows as "€ 1250": the symbol, a space and the cost with its fraction dropped; the
    // end date is 23:59 local time on the last day.
    const QJsonObject crewAttributes{
        {kName, "Crew"},
        {kStart, "2025-01-06T00:00:00"},
        {kEnd, "2025-02-28T23:59:00"},
        {kCost, QStringLiteral("€ 1250")},
        {kComments, "Night shift"},
        {kResources, QJsonArray{"Ann", "Bob", "Van"}},
        {kProtected, false},
    };
    QTest::newRow("Team with Ann and Bob, then Van; 1250.75 in euros")
        << FileMaker([] { return saved(*crew()); }) << crewAttributes;

    // The whole object is compared, so a protected file must report the flag and nothing else.
    QTest::newRow("one-letter password: the flag alone") << FileMaker([] {
        auto p = crew();
        p->setPassword(QStringLiteral("k"));
        return saved(*p);
    }) << QJsonObject{{kProtected, true}};

    QJsonObject noCost = crewAttributes;
    noCost[kCost] = QStringLiteral("€ 0");
    // Dropping the projectCost field reads as a cost of 0 with the symbol still present.
    QTest::newRow("saved without a cost")
        << FileMaker([] { return keyed(without(rootOf(*crew()), QStringLiteral("projectCost"))); })
        << noCost;

    QJsonObject noSymbol = crewAttributes;
    noSymbol[kCost] = QStringLiteral(" 1250");
    // Without the symbol, the separating space stays, giving " 1250".
    QTest::newRow("saved without a currency symbol") << FileMaker([] {
        return keyed(without(rootOf(*crew()), QStringLiteral("currency symbol")));
    }) << noSymbol;

    QJsonObject negative = crewAttributes;
    negative[kCost] = QStringLiteral("€ -9000000000");
    // -9000000000.9 does not fit in 32 bits and shows as -9000000000, so the fraction is dropped
    // toward zero rather than rounded down to -9000000001.
    QTest::newRow("a cost beyond 32 bits") << FileMaker([] {
        auto p = crew();
        p->setProjectCost(-9000000000.9);
        return saved(*p);
    }) << negative;

    // Overwrites two fields with values of other types; the decoded attributes must still equal
    // the plain crew ones.
    QTest::newRow("damage outside the decoded keys does not matter") << FileMaker([] {
        ArchiveObjectPtr root = rootOf(*crew());
        root->setField(QStringLiteral("project tasks"), ArchiveValue::intNumber(5));
        root->setField(QStringLiteral("styles"), ArchiveValue::color(KPColor{}));
        return keyed(root);
    }) << crewAttributes;

    // The comment mixes non-ASCII text, quotes and a newline, checking that text passes through
    // the host's JSON unchanged.
    const QJsonObject moon{
        {kName, "Moon base"},
        {kStart, "2024-03-04T00:00:00"},
        {kEnd, "2024-06-28T23:59:00"},
        {kCost, QStringLiteral("€ 1250")},
        {kComments, QStringLiteral("Phase one — über alles € \"quoted\"\nsecond line")},
        {kResources, QJsonArray{"Nobody", "Ann", "Bob", "Van"}},
        {kProtected, false},
    };
    QTest::newRow("an old unkeyed file") << FileMaker([] {
        return fixture::unkeyedProjectFile(*fixture::makeRichProject().project);
    }) << moon;
    // The shortened unkeyed file must give the same attributes as the full one.
    QTest::newRow("an old unkeyed file ending after the shared flag") << FileMaker([] {
        return fixture::unkeyedProjectFile(*fixture::makeRichProject().project,
                                           fixture::UnkeyedEnd::AfterShared);
    }) << moon;
}

void tst_MdImporter::attributes()
{
    QFETCH(FileMaker, make);
    QFETCH(QJsonObject, expected);
    // Each row gets its own file, so the reported file path can be compared exactly.
    const QString path = m_dir.filePath(QStringLiteral("%1.kpp").arg(QTest::currentDataTag()));
    QFile file(path);
    const QByteArray bytes = make();
    QVERIFY(!bytes.isEmpty());
    // A short write fails here rather than as a confusing import result.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    int status = -1;
    // Status 0 requires a normal exit with code 0.
    const QJsonArray results = runHost({path}, &status);
    QCOMPARE(status, 0);
    QCOMPARE(results.size(), 1);
    const QJsonObject result = results[0].toObject();
    QCOMPARE(result[u"file"].toString(), path);
    QCOMPARE(result[u"imported"].toBool(), true);
    QCOMPARE(result[u"attributes"].toObject(), expected);
}

void tst_MdImporter::severalFilesAndUnreadableOnes()
{
    // Writes one good file, 5000 bytes of garbage and a keyed archive of a KPTask, and also passes
    // a path that does not exist.
    const QString good = m_dir.filePath(QStringLiteral("good.kpp"));
    const QString garbage = m_dir.filePath(QStringLiteral("garbage.kpp"));
    const QString other = m_dir.filePath(QStringLiteral("other.kpp"));
    QFile g(good);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write(saved(*crew()));
    g.close();
    QFile b(garbage);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write(QByteArray(5000, '\x84'));
    b.close();
    // A keyed archive of something else.
    ArchiveObjectPtr notAProject = ArchiveObject::makeCustom(QStringLiteral("KPTask"));
    QFile o(other);
    QVERIFY(o.open(QIODevice::WriteOnly));
    o.write(keyed(notAProject));
    o.close();

    int status = -1;
    const QJsonArray results =
        runHost({good, garbage, m_dir.filePath(QStringLiteral("missing.kpp")), other}, &status);
    // The host exits with 1 when some file fails, yet still reports all four, in the order given.
    QCOMPARE(status, 1);
    QCOMPARE(results.size(), 4);
    QCOMPARE(results[0].toObject()[u"imported"].toBool(), true);
    for (int i = 1; i < 4; ++i) {
        // The true default makes a result lacking the imported key fail.
        QCOMPARE(results[i].toObject()[u"imported"].toBool(true), false);
        QVERIFY(results[i].toObject()[u"attributes"].toObject().isEmpty());
    }
}

void tst_MdImporter::componentEntryPoints()
{
    // Checks the plugin's exported entry points, that the factory accepts only the importer type
    // ID, and the reference counts seen through QueryInterface, Release and the live-instance
    // counter.
    void *library = dlopen(QFile::encodeName(kPlugin).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    const auto factory =
        reinterpret_cast<KPMDFactoryFunction>(dlsym(library, KP_MD_FACTORY_SYMBOL));
    const auto live =
        reinterpret_cast<KPMDInstancesFunction>(dlsym(library, KP_MD_INSTANCES_SYMBOL));
    QVERIFY(factory && live);
    for (const char *name : {"MetadataImporterQueryInterface", "MetadataImporterPluginAddRef",
                             "MetadataImporterPluginRelease", "GetMetadataForFile"})
        QVERIFY2(dlsym(library, name), name);

    // Asking with the interface ID or no ID must create nothing.
    QVERIFY(!factory(nullptr, &kMDImporterInterfaceID)); // only the importer type
    QVERIFY(!factory(nullptr, nullptr));
    void *instance = factory(nullptr, &kMDImporterTypeID);
    QVERIFY(instance);
    QCOMPARE(live(), 1u);
    // The instance's first pointer-sized word points to its function table.
    MDImporterInterfaceStruct *table = *static_cast<MDImporterInterfaceStruct **>(instance);

    // Preset to a non-null value so the check below shows that a failed query clears the output.
    void *other = reinterpret_cast<void *>(1);
    QCOMPARE(table->QueryInterface(instance, kMDImporterTypeID, &other), KP_E_NOINTERFACE);
    QVERIFY(!other);
    void *base = nullptr;
    // The base query returns the same pointer; together with the importer query it raises the
    // count from 1 to 3, so the two releases below give 2 and then 1.
    QCOMPARE(table->QueryInterface(instance, kIUnknownUUID, &base), KP_S_OK);
    QCOMPARE(base, instance);
    void *importer = nullptr;
    QCOMPARE(table->QueryInterface(instance, kMDImporterInterfaceID, &importer), KP_S_OK);
    QCOMPARE(table->Release(base), 2u);
    QCOMPARE(table->Release(instance), 1u);
    // The importer reference still keeps the single instance alive.
    QCOMPARE(live(), 1u);

    // One call per file, each on its own.
    struct Sink
    {
        // Attribute names in the order the callbacks fire; values are ignored.
        QStringList names;
    } sink;
    // Context pointer, then callbacks for string, number, bool and string-array values.
    KPMDAttributes attributes{
        &sink,
        [](void *c, const char *name, const char *) {
            static_cast<Sink *>(c)->names.append(QString::fromUtf8(name));
        },
        [](void *c, const char *name, double) {
            static_cast<Sink *>(c)->names.append(QString::fromUtf8(name));
        },
        [](void *c, const char *name, bool) {
            static_cast<Sink *>(c)->names.append(QString::fromUtf8(name));
        },
        [](void *c, const char *name, const char *const *, size_t) {
            static_cast<Sink *>(c)->names.append(QString::fromUtf8(name));
        },
    };
    const QString path = m_dir.filePath(QStringLiteral("entry.kpp"));
    QVERIFY(KPProjectFile::write(*crew(), path).ok());
    // The importer pointer also begins with a pointer to its table.
    auto *importerTable = *static_cast<MDImporterInterfaceStruct **>(importer);
    QVERIFY(importerTable->ImporterImportData(importer, &attributes, KP_MD_CONTENT_TYPE,
                                              QFile::encodeName(path).constData()));
    QCOMPARE(sink.names,
             (QStringList{kName, kStart, kEnd, kCost, kComments, kResources, kProtected}));
    // A missing file and a null attribute sink both make the import report failure.
    QVERIFY(!importerTable->ImporterImportData(importer, &attributes, KP_MD_CONTENT_TYPE,
                                               "/no/such/file.kpp"));
    QVERIFY(!importerTable->ImporterImportData(importer, nullptr, KP_MD_CONTENT_TYPE,
                                               QFile::encodeName(path).constData()));
    // The last release drops the count to 0 and leaves no live instances.
    QCOMPARE(importerTable->Release(importer), 0u);
    QCOMPARE(live(), 0u);
    // The library stays loaded: Qt may keep references into it.
}

QTEST_GUILESS_MAIN(tst_MdImporter)
#include "tst_mdimporter.moc"

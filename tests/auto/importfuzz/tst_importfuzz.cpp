#include "exchange/mpxdocument.h"
#include "exchange/mpximporter.h"
#include "exchange/mpxreader.h"
#include "exchange/mspdiimporter.h"
#include "exchange/xmltree.h"
#include "model/kpproject.h"
#include "projectinvariants.h"
#include "testcorpus.h"
#include "testskip.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <functional>

// Damaged copies of the corpus files: cut at random places, with random bytes
// changed, or (for XML, to get past the syntax checks) with random values in
// place of element texts. Neither importer may crash or hang on them; what it
// answers (a project or an error) is its own choice, but a project it hands
// out must be sound and save and read back unchanged. Runs under the sanitizers too,
// so the number of copies stays modest; the seed is fixed so a failure can be
// replayed.
namespace {

QList<QByteArray> corpusFiles(const QString &folder, const QString &pattern)
{
    QList<QByteArray> files;
    for (const QString &path : TestCorpus::files(folder, {pattern})) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.append(file.readAll());
    }
    return files;
}

QByteArray truncated(const QByteArray &data, QRandomGenerator &random)
{
    return data.left(random.bounded(qMax<qsizetype>(data.size(), 1)));
}

// A few bytes changed: flipped bits, markup characters and NULs, the kinds of
// damage most likely to reach the code behind the XML syntax checks.
QByteArray flipped(QByteArray data, QRandomGenerator &random)
{
    static constexpr char kSpecial[] = {'<',  '>',  '&',  '"', '/', ';', ',',
                                        '\n', '\r', '\0', '-', ':', 'T', '9'};
    if (data.isEmpty())
        return data;
    const int changes = 1 + random.bounded(8);
    for (int i = 0; i < changes; ++i) {
        const qsizetype at = random.bounded(data.size());
        switch (random.bounded(3)) {
        case 0:
            data[at] = char(data.at(at) ^ (1 << random.bounded(8)));
            break;
        case 1:
            data[at] = kSpecial[random.bounded(int(sizeof kSpecial))];
            break;
        default:
            data[at] = char(random.bounded(256));
            break;
        }
    }
    return data;
}

// Element texts replaced by values an importer must survive: the file stays
// well-formed, so the import itself runs on them.
QByteArray withOddValues(QByteArray data, QRandomGenerator &random)
{
    static const QByteArray kValues[] = {"",
                                         "0",
                                         "1",
                                         "-1",
                                         "-65535",
                                         "true",
                                         "NaN",
                                         "1e308",
                                         "99999999999999999999",
                                         "2024-02-30T08:00:00",
                                         "0000-00-00T00:00:00",
                                         "9999-12-31T24:00:00",
                                         "2024-03-04",
                                         "1970-01-01T00:00",
                                         "-2024-03-04T08:00:00",
                                         "2024-03-04T08:00:00Z",
                                         "&amp;&lt;",
                                         "&#x10FFFF;",
                                         " ",
                                         "PT-8H0M0S",
                                         "200",
                                         "7"};
    QList<qsizetype> texts;
    for (qsizetype i = data.indexOf('>'); i >= 0 && i + 1 < data.size();
         i = data.indexOf('>', i + 1)) {
        if (data.at(i + 1) != '<')
            texts.append(i + 1);
    }
    if (texts.isEmpty())
        return data;
    const int changes = 1 + random.bounded(40);
    QList<qsizetype> chosen;
    for (int i = 0; i < changes; ++i)
        chosen.append(texts.at(random.bounded(texts.size())));
    std::sort(chosen.begin(), chosen.end(), std::greater<>());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    for (const qsizetype from : chosen) {
        const qsizetype to = data.indexOf('<', from);
        if (to < 0)
            continue;
        data.replace(from, to - from, kValues[random.bounded(int(std::size(kValues)))]);
    }
    return data;
}

// Copies per file: fewer for the big files so the whole run stays short.
int copiesFor(const QByteArray &data)
{
    return data.size() > 200000 ? 6 : data.size() > 50000 ? 9 : 24;
}

} // namespace

class tst_ImportFuzz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void damagedMspdiFiles()
    {
        const QList<QByteArray> files =
            corpusFiles(QStringLiteral("mspdi"), QStringLiteral("*.xml"));
        if (files.isEmpty())
            KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QStringLiteral("mspdi")));
        QRandomGenerator random(20240308);
        KPImportContext context;
        context.services = KPProjectServices{};
        const MspdiImporter importer(context);
        int imported = 0, refused = 0;
        for (const QByteArray &data : files) {
            for (int i = 0; i < copiesFor(data); ++i) {
                const QByteArray copy = i % 3 == 0   ? truncated(data, random)
                                        : i % 3 == 1 ? flipped(data, random)
                                                     : withOddValues(data, random);
                const KPResult<MspdiDocument> document = XMLTree::parseXMLData(copy);
                if (!document.ok()) {
                    QVERIFY(!document.error().isEmpty());
                    ++refused;
                    continue;
                }
                const KPResult<KPImportedProject> result =
                    importer.importDocument(document.value());
                QVERIFY(result.ok());
                for (const KPTaskPtr &task : result.value().project->projectTasks()) {
                    QVERIFY(task->duration() >= 0);
                    QVERIFY(!task->taskRessources().isEmpty());
                    QVERIFY(task->taskBeginDate().isValid());
                    QVERIFY(task->taskEndDate() >= task->taskBeginDate());
                }
                verifySound(*result.value().project);
                if (QTest::currentTestFailed())
                    return;
                ++imported;
            }
        }
        qInfo("MSPDI copies: %d imported, %d refused", imported, refused);
    }

    void damagedMpxFiles()
    {
        const QList<QByteArray> files = corpusFiles(QStringLiteral("mpx"), QStringLiteral("*.mpx"));
        if (files.isEmpty())
            KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QStringLiteral("mpx")));
        QRandomGenerator random(20240309);
        KPImportContext context;
        context.services = KPProjectServices{};
        const MpxImporter importer(context);
        int read = 0, refused = 0;
        for (const QByteArray &data : files) {
            for (int i = 0; i < 60; ++i) {
                const QByteArray copy = i % 2 ? flipped(data, random) : truncated(data, random);
                const KPResult<MpxFile> file = MpxReader::readData(copy);
                if (!file.ok()) {
                    ++refused;
                    continue;
                }
                ++read;
                const KPResult<KPImportedProject> result = importer.importDocument(
                    MpxDocument::fromFile(file.value()), QStringLiteral("f"));
                QVERIFY(result.ok());
                for (const KPTaskPtr &task : result.value().project->projectTasks()) {
                    QVERIFY(task->duration() >= 0);
                    QVERIFY(task->taskBeginDate().isValid());
                    QVERIFY(task->taskEndDate() >= task->taskBeginDate());
                }
                verifySound(*result.value().project);
                if (QTest::currentTestFailed())
                    return;
            }
        }
        qInfo("MPX copies: %d read, %d refused", read, refused);
    }
};

QTEST_GUILESS_MAIN(tst_ImportFuzz)
#include "tst_importfuzz.moc"

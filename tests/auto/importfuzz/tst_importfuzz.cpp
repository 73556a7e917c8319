#include "exchange/mpxdocument.h"
#include "exchange/mpxreader.h"
#include "exchange/xmltree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

// Damaged copies of the corpus files: cut at random places and with random
// bytes changed. Neither reader may crash or hang on them; what they answer
// (a project or an error) is theirs to choose. Runs under the sanitizers too,
// so the number of copies stays modest; the seed is fixed so a failure can be
// replayed.
namespace {

QList<QByteArray> corpusFiles(const QString &folder, const QString &pattern)
{
    QList<QByteArray> files;
    const QDir dir(QStringLiteral(KP_SHARED_DIR "/corpus/") + folder);
    for (const QString &name : dir.entryList({pattern}, QDir::Files)) {
        QFile file(dir.filePath(name));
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

// Copies per file: fewer for the big files so the whole run stays short.
int copiesFor(const QByteArray &data)
{
    return data.size() > 200000 ? 4 : data.size() > 50000 ? 8 : 24;
}

} // namespace

class tst_ImportFuzz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mspdiReader()
    {
        const QList<QByteArray> files =
            corpusFiles(QStringLiteral("mspdi"), QStringLiteral("*.xml"));
        if (files.isEmpty())
            QSKIP("The corpus folder ../shared/corpus/mspdi is not beside the source tree.");
        QRandomGenerator random(20240308);
        int read = 0, refused = 0;
        for (const QByteArray &data : files) {
            for (int i = 0; i < copiesFor(data); ++i) {
                const QByteArray copy = i % 2 ? flipped(data, random) : truncated(data, random);
                const ImportResult<MspdiDocument> result = XMLTree::parseXMLData(copy);
                (result.ok() ? read : refused)++;
                if (!result.ok())
                    QVERIFY(!result.error().message.isEmpty());
            }
        }
        qInfo("MSPDI copies: %d read, %d refused", read, refused);
    }

    void mpxReader()
    {
        const QList<QByteArray> files = corpusFiles(QStringLiteral("mpx"), QStringLiteral("*.mpx"));
        if (files.isEmpty())
            QSKIP("The corpus folder ../shared/corpus/mpx is not beside the source tree.");
        QRandomGenerator random(20240309);
        int read = 0, refused = 0;
        for (const QByteArray &data : files) {
            for (int i = 0; i < 60; ++i) {
                const QByteArray copy = i % 2 ? flipped(data, random) : truncated(data, random);
                const ImportResult<MpxFile> file = MpxReader::readData(copy);
                if (!file.ok()) {
                    ++refused;
                    continue;
                }
                ++read;
                const MpxDocument document = MpxDocument::fromFile(file.value());
                const int order = document.dateOrder.value_or(0);
                for (const MpxTaskRecord &task : document.tasks) {
                    if (task.start)
                        parseMpxDate(*task.start, order);
                    if (task.finish)
                        parseMpxDate(*task.finish, order);
                }
            }
        }
        qInfo("MPX copies: %d read, %d refused", read, refused);
    }
};

QTEST_GUILESS_MAIN(tst_ImportFuzz)
#include "tst_importfuzz.moc"

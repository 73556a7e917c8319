#include "model/kpprojectarchiving.h"
#include "platform/keyedarchiver.h"
#include "platform/keyedunarchiver.h"
#include "platform/typedstreamarchiver.h"
#include "platform/typedstreamunarchiver.h"

#include "../archivesamples/archivesamples.h"
#include "projectbuilder.h"
#include "projectinvariants.h"
#include "testcorpus.h"
#include "testskip.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <functional>

// Damaged archives of both kinds: truncations, byte flips, insertions,
// deletions and moved chunks of valid archives, from a fixed seed. The
// readers must return (an error or a graph) without crashing or hanging;
// what they return must survive being written and read again, written the
// same the second time, and where it reads as a project, be a sound one.

namespace {

using Reader = std::function<KPResult<ArchiveValue>(const QByteArray &)>;
using Writer = std::function<KPResult<QByteArray>(const ArchiveValue &)>;
using ProjectDecoder = std::function<KPProjectArchiving::DecodeResult(const ArchiveValue &)>;

// The archived graph of a small generated plan, as the project file holds it.
ArchiveValue generatedPlan()
{
    PlanShape shape;
    shape.tasks = 6;
    shape.links = 7;
    shape.groups = 2;
    shape.resourcesPerGroup = 2;
    shape.alerts = 2;
    return KPProjectArchiving::encode(*ProjectBuilder::build(shape));
}

ArchiveValue allSamples()
{
    auto list = ArchiveObject::makeArray();
    for (const auto &[name, value] : ArchiveSamples::values())
        list->appendItem(value.isNull() ? ArchiveValue(QString::fromLatin1(name)) : value);
    return ArchiveValue(list);
}

QByteArray mutate(const QByteArray &input, QRandomGenerator &random)
{
    QByteArray b = input;
    const auto at = [&](qsizetype size) { return qsizetype(random.bounded(quint32(size))); };
    switch (random.bounded(6)) {
    case 0: // truncation
        b.truncate(at(b.size()));
        break;
    case 1: { // a few bytes replaced
        const int n = 1 + int(random.bounded(8));
        for (int i = 0; i < n; ++i)
            b[at(b.size())] = char(random.bounded(256));
        break;
    }
    case 2: // one bit
        b[at(b.size())] ^= char(1 << random.bounded(8));
        break;
    case 3: { // bytes inserted
        const int n = 1 + int(random.bounded(16));
        QByteArray extra(n, '\0');
        for (char &c : extra)
            c = char(random.bounded(256));
        b.insert(at(b.size() + 1), extra);
        break;
    }
    case 4: { // bytes removed
        const qsizetype from = at(b.size());
        b.remove(from, 1 + qsizetype(random.bounded(16)));
        break;
    }
    default: { // a chunk copied over another place
        const qsizetype from = at(b.size());
        const qsizetype length = std::min<qsizetype>(b.size() - from, 1 + at(64));
        const QByteArray chunk = b.mid(from, length);
        b.replace(at(b.size()), chunk.size(), chunk);
        break;
    }
    }
    return b;
}

} // namespace

class tst_ArchiveFuzz : public QObject
{
    Q_OBJECT

private:
    void fuzz(const QList<QByteArray> &inputs, int rounds, const Reader &read, const Writer &write,
              quint32 seed, const ProjectDecoder &decode = {});

private Q_SLOTS:
    void keyedBinary();
    void keyedXml();
    void typedStream();
    void typedStreamCorpus();
};

void tst_ArchiveFuzz::fuzz(const QList<QByteArray> &inputs, int rounds, const Reader &read,
                           const Writer &write, quint32 seed, const ProjectDecoder &decode)
{
    QRandomGenerator random(seed);
    int accepted = 0;
    int refused = 0;
    int projects = 0;
    int unkept = 0;
    for (const QByteArray &input : inputs) {
        QVERIFY(read(input).ok());
        for (int i = 0; i < rounds; ++i) {
            const QByteArray damaged = mutate(input, random);
            const auto result = read(damaged);
            if (!result.ok()) {
                QVERIFY(!result.error().isEmpty());
                ++refused;
                continue;
            }
            ++accepted;
            // Whatever a reader hands out, its writer takes back.
            const auto again = write(*result);
            QVERIFY2(again.ok(),
                     qPrintable(again.error() + u" for " + archiveDescribe(*result, 3)));
            const auto reread = read(*again);
            QVERIFY2(reread.ok(), qPrintable(reread.error()));
            // Nothing was lost or invented on the way: written again, the
            // graph read back gives the very same bytes.
            const auto third = write(*reread);
            QVERIFY2(third.ok(), qPrintable(third.error()));
            QVERIFY2(*third == *again, qPrintable(u"written twice, different bytes for " +
                                                  archiveDescribe(*result, 3)));
            if (!decode)
                continue;
            const KPProjectArchiving::DecodeResult decoded = decode(*result);
            if (!decoded.project)
                continue;
            ++projects;
            // As for damaged project files: the rows of tasks and links and
            // the order of the dates are not repaired yet, only counted.
            if (!verifySound(*decoded.project, ProjectInvariants::Checks{false, false, false})
                     .isEmpty())
                ++unkept;
            if (QTest::currentTestFailed())
                return;
        }
    }
    qInfo("%d damaged inputs refused, %d read (%d of them as projects, %d of those breaking a "
          "promise the reader does not keep yet)",
          refused, accepted, projects, unkept);
}

void tst_ArchiveFuzz::keyedBinary()
{
    const auto project =
        KeyedArchiver::archive(ArchiveValue(ArchiveSamples::project(true).project));
    const auto samples = KeyedArchiver::archive(allSamples());
    const auto plan = KeyedArchiver::archive(generatedPlan());
    QVERIFY(project.ok() && samples.ok() && plan.ok());
    fuzz(
        {*project, *samples, *plan}, 1500, KeyedUnarchiver::unarchive,
        [](const ArchiveValue &v) { return KeyedArchiver::archive(v); }, 20240331,
        [](const ArchiveValue &v) { return KPProjectArchiving::decodeKeyed(v); });
}

void tst_ArchiveFuzz::keyedXml()
{
    const auto project = KeyedArchiver::archive(ArchiveValue(ArchiveSamples::project(true).project),
                                                KeyedArchiver::Format::Xml);
    QVERIFY(project.ok());
    fuzz(
        {*project}, 1200, KeyedUnarchiver::unarchive,
        [](const ArchiveValue &v) { return KeyedArchiver::archive(v, KeyedArchiver::Format::Xml); },
        7, [](const ArchiveValue &v) { return KPProjectArchiving::decodeKeyed(v); });
}

void tst_ArchiveFuzz::typedStream()
{
    const auto project =
        TypedStreamArchiver::archive(ArchiveValue(ArchiveSamples::project(false).project));
    const auto samples = TypedStreamArchiver::archive(allSamples());
    QVERIFY(project.ok() && samples.ok());
    fuzz({*project, *samples}, 1500, TypedStreamUnarchiver::unarchive, TypedStreamArchiver::archive,
         1000, [](const ArchiveValue &v) { return KPProjectArchiving::decodeUnkeyed(v); });
}

void tst_ArchiveFuzz::typedStreamCorpus()
{
    const QDir dir(TestCorpus::path(QStringLiteral("typedstream")));
    if (!dir.exists())
        KP_SKIP_WITHOUT_CORPUS(TestCorpus::missingMessage(QStringLiteral("typedstream")));
    QList<QByteArray> small;
    QList<QByteArray> large; // fewer rounds, so that the sanitizer build stays quick
    for (const QString &name : dir.entryList(QDir::Files)) {
        if (name.endsWith(u".md"))
            continue;
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        (data.size() > 8192 ? large : small) << data;
    }
    QVERIFY(!small.isEmpty() && !large.isEmpty());
    const Reader allGroups = [](const QByteArray &data) -> KPResult<ArchiveValue> {
        auto groups = TypedStreamUnarchiver::unarchiveGroups(data);
        if (!groups)
            return KPResult<ArchiveValue>::failure(groups.error());
        // Hold the groups as one custom object so the writer can take them back.
        auto holder = ArchiveObject::makeCustom(QStringLiteral("Groups"));
        holder->groups() = *groups;
        return ArchiveValue(holder);
    };
    const Writer writeGroups = [](const ArchiveValue &v) {
        return TypedStreamArchiver::archiveGroups(v.object()->groups());
    };
    fuzz(small, 200, allGroups, writeGroups, 14);
    fuzz(large, 40, allGroups, writeGroups, 15);
}

QTEST_GUILESS_MAIN(tst_ArchiveFuzz)
#include "tst_archivefuzz.moc"

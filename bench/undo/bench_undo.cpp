// A change to a large project writes an undo snapshot of the whole project.
// This generates 10,000 tasks, 15,000 links and 300 resources, then makes
// changes one by one (a task renamed, a link restyled, a task moved) and
// reports, per change, the time the main thread is busy (median, 90th
// percentile, worst) and the time until the snapshot is on disk (writers that
// archive on a worker thread return before that), the snapshot size, the peak
// memory, and the most heap held while a snapshot is written against the
// project's own.

#include "heapusage.h"
#include "snapshotwriters.h"

#include "bench/objectgraphtiming.h"

#include "model/kpproject.h"
#include "platform/processmemory.h"
#include "projectbuilder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double mebibytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// 10,000 tasks, 15,000 links, 300 resources in ten teams.
std::unique_ptr<KPProject> generate(const KPProjectServices &services)
{
    PlanShape shape;
    shape.name = QStringLiteral("Big plan");
    shape.tasks = 10000;
    shape.links = 15000;
    shape.groups = 10;
    shape.resourcesPerGroup = 30;
    shape.seed = 10000;
    return ProjectBuilder::build(shape, services);
}

// One change as the user makes them; each writes one snapshot.
void change(KPProject &project, int i, QRandomGenerator &rng)
{
    switch (i % 3) {
    case 0:
        project.projectTasks()
            .at(rng.bounded(int(project.projectTasks().size())))
            ->setName(QStringLiteral("Renamed %1").arg(i));
        break;
    case 1:
        project.projectDependencies()
            .at(rng.bounded(int(project.projectDependencies().size())))
            ->setStyle(i % 5);
        break;
    default: {
        const KPTaskPtr &task =
            project.projectTasks().at(rng.bounded(int(project.projectTasks().size())));
        task->setBeginDate(task->taskBeginDate().addDays(1), false);
        task->setEndDate(task->taskEndDate().addDays(1));
        project.projectHasBeenModified();
        break;
    }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    keepFreedMemoryForReuse(); // as the application does
    const int changes = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    QTemporaryDir dir;

    std::printf("project: 10000 tasks, 15000 links, 300 resources; %d changes per writer\n",
                changes);
    // The project's own heap: built without snapshots.
    qint64 own = 0;
    {
        const qint64 before = HeapUsage::inUse();
        auto project = generate(KPProjectServices());
        own = HeapUsage::inUse() - before;
    }
    if (HeapUsage::available())
        std::printf("the project's own heap: %.1f MiB\n", mebibytes(own));
    for (const NamedSnapshotWriter &named : snapshotWriters()) {
        KPProjectServices services;
        services.snapshotWriter = named.writer;
        services.snapshotFolder = dir.path();

        const qint64 base = HeapUsage::inUse();
        const auto t0 = Clock::now();
        auto project = generate(services);
        project->waitForSnapshots();
        const double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

        std::vector<double> ms, onDisk;
        qint64 mostWhileWriting = 0;
        QRandomGenerator rng(7);
        for (int i = 0; i < changes; ++i) {
            HeapUsage::resetPeak();
            const auto c0 = Clock::now();
            change(*project, i, rng);
            const auto c1 = Clock::now();
            project->waitForSnapshots();
            ms.push_back(std::chrono::duration<double, std::milli>(c1 - c0).count());
            onDisk.push_back(std::chrono::duration<double, std::milli>(Clock::now() - c0).count());
            mostWhileWriting = std::max(mostWhileWriting, HeapUsage::peak() - base);
        }
        const qint64 between = HeapUsage::inUse() - base;
        std::sort(ms.begin(), ms.end());
        std::sort(onDisk.begin(), onDisk.end());
        const qint64 size = QFileInfo(project->snapshotPath(project->current())).size();
        std::printf("%-46s build %6.0f ms | main thread per change: median %6.2f ms, p90 %6.2f "
                    "ms, worst %6.2f ms | on disk: median %6.1f ms | snapshot %6.1f KiB | peak "
                    "RSS %6.1f MiB\n",
                    named.name, buildMs, ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(),
                    onDisk[onDisk.size() / 2], double(size) / 1024.0, peakMegabytes());
        if (HeapUsage::available() && own > 0)
            std::printf("%-46s heap: project and snapshots %6.1f MiB between changes, at most "
                        "%6.1f MiB while writing = %.2f x the project's own\n",
                        "", mebibytes(between), mebibytes(mostWhileWriting),
                        double(mostWhileWriting) / double(own));
        const bool undoOffered = project->allowUndo().has_value();
        if (!undoOffered) {
            std::printf("undo not offered after the changes\n");
            return 1;
        }
    }
    // What the main thread does for the snapshot writers: build the
    // archive's object graph whole, or from the objects kept since the last
    // change (freeing it is the worker's).
    {
        KPProjectServices services;
        services.snapshotFolder = dir.path();
        auto project = generate(services);
        const ObjectGraphTimes times = timeObjectGraph(*project, 15);
        std::printf("the archive's object graph alone: built in %.2f ms, freed in %.2f ms "
                    "(medians)\n",
                    times.buildMs, times.freeMs);
        KPProjectArchiving::EncodeCache cache;
        KPProjectArchiving::encode(*project, cache);
        std::vector<double> kept;
        for (int i = 0; i < 15; ++i) {
            project->projectTasks().at(i * 613)->setNotes(QStringLiteral("Changed %1").arg(i));
            const auto t0 = Clock::now();
            const ArchiveValue graph = KPProjectArchiving::encode(*project, cache);
            kept.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::sort(kept.begin(), kept.end());
        std::printf("the same from kept objects after one task changed: built in %.2f ms "
                    "(median)\n",
                    kept[kept.size() / 2]);
    }
    return 0;
}

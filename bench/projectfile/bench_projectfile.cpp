// Saves and reads a generated project of 10,000 tasks, 15,000 links, 300
// resources in 20 groups and 500 alerts, and reports the median times of
// each step, the file size and the peak memory. For comparison, in the same
// run: the raw binary property-list parse of the same file (libplist) and
// python3's plistlib loading it.
// Usage: bench_projectfile [runs] [copy-of-the-file.kpp] [--return-memory]

#include "bench/objectgraphtiming.h"
#include "model/kpproject.h"
#include "model/kpprojectarchiving.h"
#include "model/kpprojectfile.h"
#include "platform/fileservices.h"
#include "platform/keyedarchiver.h"
#include "platform/keyedunarchiver.h"
#include "platform/processmemory.h"
#include "projectbuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak resident size so far, so later readings never go down; dividing
    // kilobytes by 1024 gives MiB.
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Runs the step runs times and returns the middle of the sorted times. For 7 runs that is index 3;
// for an even count it is the upper of the two middle values. main makes runs at least 1, so the
// list is never empty.
double medianMs(int runs, const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        step();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program name, so args[0] is the run count and args[1] the copy path.
    QStringList args = app.arguments().mid(1);
    // Like the application, keep freed memory for reuse unless told not to.
    const bool returnMemory = args.removeAll(QStringLiteral("--return-memory")) > 0;
    // This happens before the project is built, so every step below runs with the chosen behaviour
    // for freed memory.
    if (!returnMemory)
        keepFreedMemoryForReuse();
    // A first argument that is not a number gives 0, which the max raises to 1; with no argument
    // there are 7 runs.
    const int runs = !args.isEmpty() ? std::max(1, args[0].toInt()) : 7;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.kpp"));

    const auto t0 = Clock::now();
    PlanShape shape;
    shape.name = QStringLiteral("Big plan");
    shape.tasks = 10000;
    shape.links = 15000;
    // 20 groups of 15 make the 300 resources.
    shape.groups = 20;
    shape.resourcesPerGroup = 15;
    shape.alerts = 500;
    shape.iconBytes = 1200; // a small icon image, as every resource carries one
    // A fixed seed gives the same plan on each launch, so the times and file sizes can be
    // compared.
    shape.seed = 4;
    std::unique_ptr<KPProject> project = ProjectBuilder::build(shape);
    std::printf("project: 10000 tasks, 15000 links, 300 resources in 20 groups, 500 alerts "
                "(built in %.0f ms); median of %d runs; freed memory %s\n",
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), runs,
                returnMemory ? "returned to the system at once (--return-memory)"
                             : "kept for reuse, as the application does");
    const double peakBuilt = peakMegabytes();

    // Saving, and its two halves.
    const ObjectGraphTimes graphTimes = timeObjectGraph(*project, runs);
    // Encoded once, outside the timings, so the property-list step below times only the archiving
    // of a ready graph.
    const ArchiveValue graph = KPProjectArchiving::encode(*project);
    const double peakGraph = peakMegabytes();
    const double plistMs = medianMs(runs, [&] { (void)KeyedArchiver::archive(graph); });
    bool saved = true;
    // saved is ANDed across runs, so one failed write in any run is enough to fail.
    const double saveMs =
        medianMs(runs, [&] { saved = KPProjectFile::write(*project, path).ok() && saved; });
    const double peakSaved = peakMegabytes();
    if (!saved) {
        std::printf("saving failed\n");
        return 1;
    }
    if (args.size() > 1) // keep a copy for a look at the file
        QFile::copy(path, args[1]);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // These saved bytes feed the copy write, the unarchive and the libplist and plistlib
    // references.
    const QByteArray bytes = file.readAll();

    const QString copyPath = dir.filePath(QStringLiteral("copy.kpp"));
    // Writes the same bytes to a second path, timing only the atomic write.
    const double writeMs = medianMs(
        runs, [&] { saved = FileServices::writeFileAtomically(copyPath, bytes).ok() && saved; });

    // Reading, and its halves.
    bool read = true;
    // Each read also checks the task and link counts against the built shape.
    const double readMs = medianMs(runs, [&] {
        const KPProjectFile::ReadResult r = KPProjectFile::read(path);
        read = read && r.ok() && r.project->projectTasks().size() == 10000 &&
               r.project->projectDependencies().size() == 15000;
    });
    const double peakRead = peakMegabytes();
    const double unarchiveMs = medianMs(runs, [&] { (void)KeyedUnarchiver::unarchive(bytes); });
    // Unarchived once outside the timings, so the model step below times only building the project
    // from the root.
    const KPResult<ArchiveValue> root = KeyedUnarchiver::unarchive(bytes);
    const double modelMs =
        medianMs(runs, [&] { (void)KPProjectArchiving::decodeKeyed(*root, {}); });
    // This check comes after the unarchive and model timings, so those still run when reading
    // failed.
    if (!read) {
        std::printf("reading failed\n");
        return 1;
    }

    // The references: the raw parse of the same bytes, then plistlib.
    const double rawMs = medianMs(runs, [&] {
        plist_t p = nullptr;
        // Parses the whole file from memory and frees the result; nothing is decoded into the
        // model.
        plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &p);
        plist_free(p);
    });

    std::printf("file size            %8.1f KiB\n", double(bytes.size()) / 1024.0);
    std::printf("save (write file)    %8.1f ms   = graph %.1f ms (+ %.1f ms to free it) + property "
                "list %.1f ms + atomic write %.1f ms (flushed to disk)\n",
                saveMs, graphTimes.buildMs, graphTimes.freeMs, plistMs, writeMs);
    std::printf("read (read file)     %8.1f ms   = unarchive %.1f ms + model %.1f ms + file "
                "read\n",
                readMs, unarchiveMs, modelMs);
    std::printf("raw libplist parse   %8.1f ms   (parse and free, no archive decoding)\n", rawMs);

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!python.isEmpty()) {
        QProcess py;
        // The script gets the file path as argv[1] and the run count as argv[2]. It prints the
        // median of its own load times in ms.
        py.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import plistlib, statistics, sys, time\n"
                                         "data = open(sys.argv[1], 'rb').read()\n"
                                         "ts = []\n"
                                         "for _ in range(int(sys.argv[2])):\n"
                                         "    t = time.perf_counter(); plistlib.loads(data); "
                                         "ts.append((time.perf_counter() - t) * 1000)\n"
                                         "print('%.1f' % statistics.median(ts))\n"),
                          path, QString::number(runs)});
        // Waits up to 600,000 ms, which is ten minutes.
        py.waitForFinished(600000);
        // Empty or non-numeric output prints as 0.0.
        std::printf("python3 plistlib     %8.1f ms   (loads of the same bytes, no archive "
                    "decoding)\n",
                    py.readAllStandardOutput().trimmed().toDouble());
    } else {
        std::printf("python3 plistlib     (python3 not installed)\n");
    }
    std::printf("peak RSS             %8.1f MiB built, %.1f MiB with the archived-object graph, "
                "%.1f MiB after saving, %.1f MiB after reading\n",
                peakBuilt, peakGraph, peakSaved, peakRead);
    return 0;
}

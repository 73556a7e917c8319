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

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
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
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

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

std::unique_ptr<KPProject> generate()
{
    QRandomGenerator rng(4);
    auto project = std::make_unique<KPProject>(QStringLiteral("Big plan"), KPProjectServices());
    project->suspendSnapshots();
    const QTimeZone zone("Europe/Paris");
    const CalendarDate begin = CalendarDate::fromParts(2007, 1, 1, 0, 0, 0, zone);
    project->setBeginDate(begin);
    project->setEndDate(begin.addDays(3650));
    project->setComment(QStringLiteral("A generated plan"));
    project->setProjectCost(1.5e6);
    project->setCurrencySymbol(QStringLiteral("€"));

    KPRessourceList people;
    KPRessourceList &root = project->ressources().rootChilds();
    for (int g = 0; g < 20; ++g) {
        KPRessourceRecordPtr group =
            KPRessourceRecord::createGroup(QStringLiteral("Team %1").arg(g));
        KPRessourceList members;
        for (int i = 0; i < 15; ++i) {
            KPRessourceRecordPtr r =
                KPRessourceRecord::createResource(QStringLiteral("Person %1-%2").arg(g).arg(i));
            r->setValue(QStringLiteral("Cost"), 100.0 + i);
            r->setValue(QStringLiteral("iconFile"), 8);
            // A small icon image, as every resource carries one.
            r->setValue(QStringLiteral("Icon"),
                        QVariant::fromValue(KPImage{QByteArray(1200, char(g)), 32, 32}));
            members.append(r);
            people.append(r);
        }
        group->setChilds(members);
        root.append(group);
    }

    KPTaskList all;
    for (int i = 0; i < 10000; ++i) {
        KPTaskPtr t = KPTask::create(QStringLiteral("Task number %1").arg(i));
        const CalendarDate b = begin.addDays(rng.bounded(3600));
        t->storeBeginDate(b);
        t->setDuration(rng.bounded(20));
        t->storeEndDate(b.addDays(t->duration() + 2).withTime(23, 59, 0));
        t->setColor(KPColor{1.0, 1.0, 0.0, 1.0});
        t->setNotes(QStringLiteral("Notes of task %1").arg(i));
        t->setCompletion(int(rng.bounded(101)));
        t->addRessource(people.at(rng.bounded(people.size())), 1);
        if (i % 3 == 0) {
            const KPRessourceRecordPtr second = people.at(rng.bounded(people.size()));
            if (!t->isRessourceUsedHere(second))
                t->addRessource(second, 2);
        }
        t->addRect(KPRect{float(i), float(i % 500) * 20.0f, 80.0f, 18.0f});
        all.append(t);
    }
    project->setProjectTasks(all);

    KPDependencyList deps;
    QSet<QPair<int, int>> seen;
    while (deps.size() < 15000) {
        const int a = int(rng.bounded(10000));
        const int b = int(rng.bounded(10000));
        if (a == b || seen.contains({a, b}))
            continue;
        seen.insert({a, b});
        deps.append(KPDependency::create(all.at(a), all.at(b), all.at(a)->taskRessources().first(),
                                         all.at(b)->taskRessources().first()));
    }
    project->setProjectDependencies(deps);

    KPAlertList alerts;
    for (int i = 0; i < 500; ++i) {
        KPAlertPtr a = KPAlert::create(begin.addDays(i * 7).withTime(9, 30, 0));
        a->setAlertName(QStringLiteral("Alert %1").arg(i));
        a->setAlertComment(QStringLiteral("Weekly review %1").arg(i));
        alerts.append(a);
    }
    project->setProjectAlerts(alerts);
    project->resumeSnapshots();
    return project;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Like the application, keep freed memory for reuse unless told not to.
    const bool returnMemory = args.removeAll(QStringLiteral("--return-memory")) > 0;
    if (!returnMemory)
        keepFreedMemoryForReuse();
    const int runs = !args.isEmpty() ? std::max(1, args[0].toInt()) : 7;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.kpp"));

    const auto t0 = Clock::now();
    std::unique_ptr<KPProject> project = generate();
    std::printf("project: 10000 tasks, 15000 links, 300 resources in 20 groups, 500 alerts "
                "(built in %.0f ms); median of %d runs; freed memory %s\n",
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), runs,
                returnMemory ? "returned to the system at once (--return-memory)"
                             : "kept for reuse, as the application does");
    const double peakBuilt = peakMegabytes();

    // Saving, and its two halves.
    const ObjectGraphTimes graphTimes = timeObjectGraph(*project, runs);
    const ArchiveValue graph = KPProjectArchiving::encode(*project);
    const double peakGraph = peakMegabytes();
    const double plistMs = medianMs(runs, [&] { (void)KeyedArchiver::archive(graph); });
    bool saved = true;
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
    const QByteArray bytes = file.readAll();

    const QString copyPath = dir.filePath(QStringLiteral("copy.kpp"));
    const double writeMs = medianMs(
        runs, [&] { saved = FileServices::writeFileAtomically(copyPath, bytes).ok() && saved; });

    // Reading, and its halves.
    bool read = true;
    const double readMs = medianMs(runs, [&] {
        const KPProjectFile::ReadResult r = KPProjectFile::read(path);
        read = read && r.ok() && r.project->projectTasks().size() == 10000 &&
               r.project->projectDependencies().size() == 15000;
    });
    const double peakRead = peakMegabytes();
    const double unarchiveMs = medianMs(runs, [&] { (void)KeyedUnarchiver::unarchive(bytes); });
    const ArchiveResult<ArchiveValue> root = KeyedUnarchiver::unarchive(bytes);
    const double modelMs =
        medianMs(runs, [&] { (void)KPProjectArchiving::decodeKeyed(*root, {}); });
    if (!read) {
        std::printf("reading failed\n");
        return 1;
    }

    // The references: the raw parse of the same bytes, then plistlib.
    const double rawMs = medianMs(runs, [&] {
        plist_t p = nullptr;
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
        py.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import plistlib, statistics, sys, time\n"
                                         "data = open(sys.argv[1], 'rb').read()\n"
                                         "ts = []\n"
                                         "for _ in range(int(sys.argv[2])):\n"
                                         "    t = time.perf_counter(); plistlib.loads(data); "
                                         "ts.append((time.perf_counter() - t) * 1000)\n"
                                         "print('%.1f' % statistics.median(ts))\n"),
                          path, QString::number(runs)});
        py.waitForFinished(600000);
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

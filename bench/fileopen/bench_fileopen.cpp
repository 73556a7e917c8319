// File > Open of the generated 10,000-task / 300-resource plan (read, first
// undo snapshot, global project, library merge) against reading the file
// alone, median of N runs each; then the library merge of the plan's 300
// resources into a 5,000-entry library against the plain scan per resource.
// Usage: bench_fileopen [runs]

#include "app/kpfilecommands.h"
#include "app/kpopenprojects.h"
#include "gantt/kpgeneratedicons.h"
#include "model/kpproject.h"
#include "model/kpprojectfile.h"
#include "model/kpprojectsnapshotwriter.h"
#include "model/kpressourcesmerge.h"
#include "platform/kpcurrencyformatter.h"
#include "platform/preferences.h"
#include "projectbuilder.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Times only step(); after() runs outside the clock and puts back what step changed, so each run
// starts from the same state. runs must be at least one, or ms is empty and the indexing reads
// past it. With an even count the upper middle is taken: 4 runs sort to four times and index 2 is
// the third smallest.
double medianMs(int runs, const std::function<void()> &step, const std::function<void()> &after)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        step();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // An empty std::function, passed as {}, is skipped.
        if (after)
            after();
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The reference: for each resource, a scan of the library's flat list.
int naiveMerge(KPRessourcesTree &library, KPProject &project)
{
    const QString wanted = KPRessourcesMerge::groupName(project.projectName());
    KPRessourceRecordPtr group;
    int added = 0;
    for (const KPRessourceRecordPtr &record : project.ressources().sons()) {
        // Resources named Nobody are never copied into the library.
        if (record->name() == u"Nobody")
            continue;
        bool known = false;
        // One linear pass of the library per plan resource, so the cost grows with resources times
        // entries: 300 resources against 5,000 entries is up to 1.5 million name compares. Only
        // the name is compared, and the first match ends the pass.
        for (const KPRessourceRecordPtr &entry : library.sons()) {
            if (entry->name() == record->name()) {
                known = true;
                break;
            }
        }
        if (known)
            continue;
        // The group is made only when the first unknown resource turns up, so a plan whose
        // resources are all known adds no empty group.
        if (!group) {
            group = library.createNewGroup();
            group->setName(wanted);
            library.rootChilds().append(group);
        }
        group->childs()->append(record);
        ++added;
    }
    return added;
}

// Makes entries / 100 groups of 100 resources each, so 5000 gives 50 groups and 5,000 entries; a
// remainder under 100 is dropped (250 gives 200 entries).
KPRessourcesTree libraryOf(int entries)
{
    KPRessourcesTree library;
    for (int g = 0; g < entries / 100; ++g) {
        KPRessourceRecordPtr group =
            KPRessourceRecord::createGroup(QStringLiteral("Library group %1").arg(g));
        for (int i = 0; i < 100; ++i)
            group->childs()->append(
                KPRessourceRecord::createResource(QStringLiteral("Entry %1-%2").arg(g).arg(i)));
        library.rootChilds().append(group);
    }
    return library;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is set before QApplication is constructed, since Qt reads QT_QPA_PLATFORM then;
    // offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi returns 0 for text that is not a number, and std::max lifts that or a negative count to
    // one run; with no argument there are 5.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;

    KPGeneratedIcons icons;
    // The services are made the process defaults before the plan is built or read, so code that
    // takes the defaults gets the same snapshot writer and icons.
    KPProjectServices services = KPProjectServices::defaults();
    services.snapshotWriter = std::make_shared<KPProjectSnapshotWriter>();
    services.iconProvider = &icons;
    KPProjectServices::setDefaults(services);

    PlanShape shape;
    shape.name = QStringLiteral("Big plan");
    shape.tasks = 10000;
    shape.links = 15000;
    shape.groups = 20;
    shape.resourcesPerGroup = 15;
    const QString path = dir.filePath(QStringLiteral("big.kpp"));
    {
        std::unique_ptr<KPProject> plan = ProjectBuilder::build(shape, services);
        if (!KPProjectFile::write(*plan, path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    const double readMs = medianMs(runs,
                                   [&] {
                                       KPProjectFile::ReadOptions options;
                                       options.services = services;
                                       // The ReadResult is destroyed at the end of the lambda, so
                                       // each timed run includes freeing the project it read.
                                       KPProjectFile::ReadResult read =
                                           KPProjectFile::read(path, options);
                                       if (!read.ok())
                                           std::fprintf(stderr, "read failed\n");
                                   },
                                   {});

    Preferences prefs(dir.filePath(QStringLiteral("prefs.ini")));
    KPOpenProjects projects;
    KPCurrencyFormatter formatter;
    KPFileCommands files(&prefs, &projects, &icons, &formatter);
    // open() merges into this library through the pointer, which is why closeOpened rebuilds it
    // after every run.
    KPRessourcesTree library = libraryOf(5000);
    files.setLibrary(&library);
    files.openPanel = [&] { return QStringList{path}; };
    projects.buildGlobalProject(services, CalendarDate::fromParts(2007, 1, 1),
                                CalendarDate::fromParts(2017, 1, 1));
    // Until the command returns (the snapshot may still be on its way to
    // the disk on the worker), and until the snapshot is on the disk.
    auto closeOpened = [&] {
        // The opened project is taken to be the last in the list; if the last is still the global
        // project, the open added nothing.
        KPProject *opened = projects.projectsList().last();
        if (opened == projects.fusion())
            std::fprintf(stderr, "open failed\n");
        opened->waitForSnapshots();
        projects.remove(opened);
        // Posted deferred deletes are delivered here so objects queued for deleteLater are gone
        // before the next timed open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        library = libraryOf(5000);
    };
    // The first timing stops when open() returns; the second also waits for the snapshot writes,
    // and the gap between them is the work left on the worker.
    const double openMs = medianMs(
        runs, [&] { files.open(); }, closeOpened);
    const double openOnDiskMs = medianMs(
        runs,
        [&] {
            files.open();
            projects.projectsList().last()->waitForSnapshots();
        },
        closeOpened);

    // The merge alone: the plan's resources into a 5,000-entry library.
    KPProjectFile::ReadOptions options;
    options.services = services;
    // The plan is read once, outside every timing, and shared by the snapshot and merge
    // measurements below.
    KPProjectFile::ReadResult read = KPProjectFile::read(path, options);
    // What opening spends on writing the first undo snapshot.
    const double snapshotMs = medianMs(runs,
                                       [&] {
                                           read.project->projectHasBeenModified();
                                           read.project->waitForSnapshots();
                                       },
                                       {});
    int indexed = 0, scanned = 0;
    KPRessourcesTree target;
    // The first run merges into the empty tree made above; after() gives every later run a fresh
    // 5,000-entry library.
    const double indexMs = medianMs(
        runs,
        [&] { indexed = KPRessourcesMerge::mergeRessourcesFromProject(target, *read.project); },
        [&] { target = libraryOf(5000); });
    // Rebuilt so the scan does not start from the library the last indexed run filled.
    target = libraryOf(5000);
    const double scanMs = medianMs(
        runs, [&] { scanned = naiveMerge(target, *read.project); },
        [&] { target = libraryOf(5000); });

    std::printf("plan: %d tasks, %d resources; %d runs, median\n", shape.tasks,
                shape.groups * shape.resourcesPerGroup, runs);
    std::printf("read the file alone        %9.1f ms\n", readMs);
    std::printf("File > Open (all steps)    %9.1f ms  (%.2fx the read)\n", openMs, openMs / readMs);
    std::printf("... snapshot on the disk   %9.1f ms  (%.2fx the read)\n", openOnDiskMs,
                openOnDiskMs / readMs);
    std::printf("the snapshot alone         %9.1f ms\n", snapshotMs);
    std::printf("merge into 5,000 entries   %9.3f ms  (%d added, name index)\n", indexMs, indexed);
    std::printf("plain scan per resource    %9.3f ms  (%d added, %.0fx slower)\n", scanMs, scanned,
                scanMs / std::max(indexMs, 1e-6));
    return 0;
}

// The new-task sheet makes a weekly task's ~520 occurrences over a ten-year
// plan of 10,000 tasks and 300 resources as one change: one snapshot and one
// update of the global project. The naive reference marks the project after
// each occurrence, as a loop of single additions would. Then one undo step
// (the snapshot read, the project replaced in the open projects and the
// global project) against reading the same file alone.
//
// Usage: bench_sheets [runs]   (default 1; the median is reported)

#include "app/kpopenprojects.h"
#include "model/kpoccurrences.h"
#include "model/kpproject.h"
#include "model/kpprojectfile.h"
#include "model/kpprojectsnapshotwriter.h"
#include "projectbuilder.h"
#include "scheduling/kpcalendar.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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

// The sheet's loop: every occurrence, weekly for as long as the plan lasts.
int addWeekly(KPProject &project, const KPCalendar &calendar, bool oneChange)
{
    const QList<CalendarDate> begins = KPOccurrences::beginDates(
        project.projectBeginDate(), KPRepeat::Weekly, 0, project.projectEndDate());
    const KPRessourceRecordPtr nobody = project.createNobody();
    if (oneChange)
        project.suspendSnapshots();
    for (const CalendarDate &begin : begins) {
        const KPTaskPtr task = KPTask::create(QStringLiteral("Weekly"));
        task->setBeginDate(begin, false);
        task->setDuration(2);
        task->setEndDate(calendar.endDateWithBeginDate(begin, 2));
        task->addRessource(nobody, 0);
        project.addTaskToProject(task);
    }
    if (oneChange)
        project.resumeSnapshots();
    project.waitForSnapshots();
    return int(begins.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
    QTemporaryDir dir;
    KPProjectServices services;
    services.snapshotWriter = std::make_shared<KPProjectSnapshotWriter>();
    services.snapshotFolder = dir.path();
    KPProjectServices::setDefaults(services);
    KPCalendar calendar(nullptr, CalendarDate::fromParts(2007, 1, 1));

    std::vector<double> oneChange, perOccurrence, undoStep, readOnly;
    int occurrences = 0;
    for (int run = 0; run < runs; ++run) {
        for (const bool batched : {true, false}) {
            KPOpenProjects projects;
            projects.buildGlobalProject(services, {}, {});
            KPProject *project = generate(services).release();
            projects.add(project);
            projects.reloadFusion(project);
            project->projectHasBeenModified();
            project->waitForSnapshots();
            const Clock::time_point start = Clock::now();
            occurrences = addWeekly(*project, calendar, batched);
            (batched ? oneChange : perOccurrence).push_back(msSince(start));
            if (!batched)
                continue;

            // One undo step back to the plan before the weekly task.
            const std::optional<QString> path = project->allowUndo();
            if (!path) {
                std::fprintf(stderr, "no snapshot to undo to\n");
                return 1;
            }
            Clock::time_point readStart = Clock::now();
            KPProjectFile::ReadResult alone = KPProjectFile::read(*path);
            readOnly.push_back(msSince(readStart));
            if (!alone.ok())
                return 1;

            const Clock::time_point undoStart = Clock::now();
            KPProjectFile::ReadOptions options;
            options.services = services;
            KPProjectFile::ReadResult read = KPProjectFile::read(*path, options);
            if (!read.ok())
                return 1;
            KPProject *replacement = read.project.release();
            const int slot = project->current();
            replacement->continueUndoRing(*project);
            replacement->setCurrent(slot - 1);
            projects.replace(project, replacement);
            replacement->markModifiedWithoutSnapshot();
            undoStep.push_back(msSince(undoStart));
            delete project;
        }
    }
    std::printf("weekly task, count 0, ten-year plan of 10,000 tasks: %d occurrences\n",
                occurrences);
    std::printf("  one change (one snapshot, one global update): %8.1f ms\n", median(oneChange));
    std::printf("  marked per occurrence (naive reference):      %8.1f ms\n",
                median(perOccurrence));
    std::printf("one undo step: %8.1f ms; reading the same file: %8.1f ms (ratio %.2f)\n",
                median(undoStep), median(readOnly), median(undoStep) / median(readOnly));
    return 0;
}

// The inspector on a generated plan of 10,000 tasks over 300 resources (10
// groups of 30) with 3,000 links and a library of the same 300 names plus
// 300 others:
//  - one refresh after selecting a task, a resource row and the project
//    (the project page ticks the whole library);
//  - the library ticks alone: ours (the project's names gathered once) against
//    the reference (each library resource searched for in the project's
//    tree), answers checked equal.
// Times are the thread's CPU time: the best of several runs and the median.

#include "bench/benchtiming.h"
#include "projectbuilder.h"

#include "app/inspector/kpinspector.h"
#include "model/kpressourceticks.h"
#include "model/kpressourcewalk.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// The first way: every library resource asks the project's tree.
void referenceTicks(KPRessourcesTree &library, const KPProject &project)
{
    using KPRessourceWalk::Step;
    KPRessourceWalk::walk(library.ressourcesTree(), [&](const auto &visit) {
        if (!visit.record->isGroup())
            visit.record->setValue(KPRessourceTicks::activatedKey,
                                   project.isUsingRessource(visit.record) ? 1 : 0);
        return Step::Continue;
    });
    library.updateStates(KPRessourceTicks::activatedKey);
}

QList<int> ticks(const KPRessourcesTree &library)
{
    QList<int> out;
    KPRessourceWalk::walk(library.ressourcesTree(), [&](const auto &visit) {
        out.append(KPRessourcesTree::state(visit.record, KPRessourceTicks::activatedKey));
        return KPRessourceWalk::Step::Continue;
    });
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.plist")));
    prefs.setObject(QStringLiteral("active days"), QVariantList{0, 1, 1, 1, 1, 1, 0});
    KPCalendar calendar(&prefs);

    PlanShape shape;
    shape.tasks = 10000;
    shape.links = 3000;
    shape.groups = 10;
    shape.resourcesPerGroup = 30;
    shape.alerts = 200;
    std::unique_ptr<KPProject> project = ProjectBuilder::build(shape);

    // The library: the project's names as records of their own, and as
    // many names the project does not have.
    KPRessourcesTree library;
    int resources = 0;
    for (const KPRessourceRecordPtr &group : project->ressources().rootChilds()) {
        if (!group->childs())
            continue;
        KPRessourceRecordPtr copy = KPRessourceRecord::createGroup(group->name());
        for (const KPRessourceRecordPtr &member : *group->childs()) {
            copy->childs()->append(KPRessourceRecord::createResource(member->name()));
            copy->childs()->append(
                KPRessourceRecord::createResource(member->name() + QStringLiteral(" (other)")));
            ++resources;
        }
        library.rootChilds().append(copy);
    }

    KPInspectorContext context;
    context.prefs = &prefs;
    context.calendar = &calendar;
    context.library = &library;
    KPInspector inspector(context);
    inspector.resize(215, 800);
    inspector.show();
    inspector.setProject(project.get());

    const KPTaskPtr task = project->projectTasks().at(project->projectTasks().size() / 2);
    const KPRessourceRecordPtr ressource = task->taskRessources().value(0);
    const int runs = 15;
    const Timing taskRefresh = timeRuns(runs, [&] {
        project->deselectAll();
        task->setSelected(true);
        inspector.setSelectedRow(nullptr);
        inspector.refreshItemController();
    });
    const bool taskShown = inspector.currentPage() == KPInspector::Page::Task;
    const Timing ressourceRefresh = timeRuns(runs, [&] {
        project->deselectAll();
        inspector.setSelectedRow(ressource);
        inspector.refreshItemController();
    });
    const bool ressourceShown = inspector.currentPage() == KPInspector::Page::Ressource;
    const Timing projectRefresh = timeRuns(runs, [&] {
        project->deselectAll();
        inspector.setSelectedRow(nullptr);
        inspector.refreshItemController();
    });
    const bool projectShown = inspector.currentPage() == KPInspector::Page::Project;

    const Timing ours =
        timeRuns(runs, [&] { KPRessourceTicks::updateActivated(library, project.get()); });
    const QList<int> ourTicks = ticks(library);
    const Timing reference = timeRuns(5, [&] { referenceTicks(library, *project); });
    const bool same = ticks(library) == ourTicks;

    std::printf("Plan: %lld tasks, %d resources in the project, %d in the library\n",
                qlonglong(project->projectTasks().size()), resources, 2 * resources);
    std::printf("Refresh (CPU ms, best / median of %d):\n", runs);
    std::printf("  task selected      %8.2f / %8.2f %s\n", taskRefresh.best, taskRefresh.median,
                taskShown ? "" : "(wrong page)");
    std::printf("  resource selected  %8.2f / %8.2f %s\n", ressourceRefresh.best,
                ressourceRefresh.median, ressourceShown ? "" : "(wrong page)");
    std::printf("  project selected   %8.2f / %8.2f %s\n", projectRefresh.best,
                projectRefresh.median, projectShown ? "" : "(wrong page)");
    std::printf("Library ticks (CPU ms, best / median):\n");
    std::printf("  name index         %8.2f / %8.2f\n", ours.best, ours.median);
    std::printf("  search per record  %8.2f / %8.2f  (x%.0f)\n", reference.best, reference.median,
                ours.best > 0 ? reference.best / ours.best : 0.0);
    std::printf("Answers equal: %s\n", same ? "yes" : "NO");
    return same && taskShown && ressourceShown && projectShown ? 0 : 1;
}

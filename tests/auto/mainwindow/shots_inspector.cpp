#include "shots_inspector.h"

#include "app/inspector/kpinspector.h"
#include "app/kpcontroller.h"
#include "app/kpmainwindow.h"
#include "gantt/kpprojectview.h"
#include "gantt/kpressourcesoutline.h"
#include "model/kpproject.h"

#include <QDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

KPTaskPtr firstOfType(const KPProject &project, int type)
{
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (task->type() == type)
            return task;
    }
    return nullptr;
}

} // namespace

int takeInspectorShots(KPController &controller, const QString &out)
{
    KPProject *project = controller.openedProject();
    KPInspector *inspector = controller.inspector();
    KPMainWindow *window = controller.kpMainWindow();
    if (!project || !inspector || !window)
        return 1;
    controller.switchToView(View::GanttWithRessources);
    KPRowResizableOutlineView *outline = window->projectRessources();

    auto selectTask = [&](int type) {
        outline->deselectAll();
        project->deselectAll();
        if (const KPTaskPtr task = firstOfType(*project, type))
            task->setSelected(true);
        inspector->setSelectedRow(nullptr);
        inspector->refreshItemController();
    };
    auto selectRessource = [&] {
        project->deselectAll();
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            const KPRessourceRecordPtr record = outline->recordAtRow(row);
            if (record && !record->isGroup() && record != project->nobody()) {
                outline->selectRow(row);
                inspector->setSelectedRow(record);
                break;
            }
        }
        inspector->refreshItemController();
    };
    auto selectAlert = [&] {
        selectTask(-1);
        if (!project->projectAlerts().isEmpty())
            inspector->loadAlert(project->projectAlerts().first());
    };

    struct Shot
    {
        const char *name;
        std::function<void()> select;
    };
    const Shot shots[] = {
        {"inspector-project", [&] { selectTask(-1); }},
        {"inspector-task", [&] { selectTask(KPTask::TaskType); }},
        {"inspector-process", [&] { selectTask(KPTask::ProcessType); }},
        {"inspector-milestone", [&] { selectTask(KPTask::MilestoneType); }},
        {"inspector-resource", selectRessource},
        {"inspector-alert", selectAlert},
    };
    int failures = 0;
    for (const Shot &shot : shots) {
        shot.select();
        window->projectView()->update();
        QTest::qWait(150);
        const QString path = QDir(out).filePath(QString::fromLatin1(shot.name) + u".png");
        if (!window->grab().save(path)) {
            qWarning("Cannot write %s", qPrintable(path));
            ++failures;
        }
    }
    project->deselectAll();
    return failures;
}

/*
 * Takes one picture of the main window for each inspector page. The pages are the project, the
 * first task of each of three types, the first real resource and the first alert. Each selection
 * lambda clears earlier selections, selects its item and refreshes the inspector before the window
 * is grabbed. For the resource page, `writeSampleCard` first writes a contact card under the home
 * folder, and the preferences are reloaded. The function returns the number of pictures not
 * written and leaves nothing selected in the project.
 */
#include "shots_inspector.h"

#include "app/inspector/kpinspector.h"
#include "app/kpcontroller.h"
#include "app/kpmainwindow.h"
#include "gantt/kpprojectview.h"
#include "gantt/kpressourcesoutline.h"
#include "model/kpproject.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

// Returns the first task in project order whose type matches, or null.
KPTaskPtr firstOfType(const KPProject &project, int type)
{
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (task->type() == type)
            return task;
    }
    return nullptr;
}

} // namespace

// A card for the first resource of the sample, in the user's contacts
// folder, so the resource page shows its contact box filled.
void writeSampleCard(const QString &name)
{
    // The card goes under the home folder, which `main` points into a temporary folder through
    // HOME.
    const QString folder = QDir::home().filePath(QStringLiteral(".local/share/contacts"));
    QDir().mkpath(folder);
    QFile card(QDir(folder).filePath(QStringLiteral("sample.vcf")));
    // If the card cannot be written, the resource page is shot without it.
    if (!card.open(QIODevice::WriteOnly))
        return;
    // The first word fills the given name and the second the family name, so "A B" gives
    // "N:B;A;;;". With a single word, value(1) is an empty string.
    const QStringList words = name.split(u' ');
    card.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:%1\r\nN:%2;%3;;;\r\n"
                              "EMAIL;TYPE=work:claire.dubois@example.com\r\n"
                              "TEL;TYPE=work:+33 1 23 45 67 89\r\n"
                              "TEL;TYPE=cell:+33 6 12 34 56 78\r\nORG:Example Studio\r\n"
                              "ADR;TYPE=work:;;12 rue des Lilas;Lyon;Rhone;69003;France\r\n"
                              "END:VCARD\r\n")
                   .arg(name, words.value(1), words.value(0))
                   .toUtf8());
}

int takeInspectorShots(KPController &controller, const QString &out)
{
    KPProject *project = controller.openedProject();
    KPInspector *inspector = controller.inspector();
    KPMainWindow *window = controller.kpMainWindow();
    if (!project || !inspector || !window)
        return 1;
    // The resources outline exists in this view and is needed to select a resource row.
    controller.switchToView(View::GanttWithRessources);
    KPRowResizableOutlineView *outline = window->projectRessources();

    // Clears both the outline and the project selection before selecting, so each page shows only
    // its own item.
    auto selectTask = [&](int type) {
        outline->deselectAll();
        project->deselectAll();
        if (const KPTaskPtr task = firstOfType(*project, type))
            task->setSelected(true);
        // A null row makes the inspector follow the task selection rather than a resource.
        inspector->setSelectedRow(nullptr);
        inspector->refreshItemController();
    };
    // Picks the first row that is neither a group nor the project's nobody record, then stops.
    auto selectRessource = [&] {
        project->deselectAll();
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            const KPRessourceRecordPtr record = outline->recordAtRow(row);
            if (record && !record->isGroup() && record != project->nobody()) {
                writeSampleCard(record->name());
                // Reloaded after the card is written, before the resource is selected.
                controller.reloadPreferences();
                outline->selectRow(row);
                inspector->setSelectedRow(record);
                break;
            }
        }
        inspector->refreshItemController();
    };
    auto selectAlert = [&] {
        // Called with -1 so that, as long as no task has that type, nothing is selected before the
        // alert is loaded.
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
        // Repaints the chart so the new selection is visible when the window is grabbed.
        window->projectView()->update();
        QTest::qWait(150);
        const QString path = QDir(out).filePath(QString::fromLatin1(shot.name) + u".png");
        if (!window->grab().save(path)) {
            qWarning("Cannot write %s", qPrintable(path));
            ++failures;
        }
    }
    // Leaves the project unselected for the shots that follow.
    project->deselectAll();
    return failures;
}

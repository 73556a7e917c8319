// Pictures of the resource load across two plans and of the alerts of one
// day beside its tasks.

#include "app/kpcontroller.h"
#include "app/kpdayalerts.h"
#include "app/kpmainwindow.h"
#include "app/kpsampleproject.h"
#include "gantt/kpprojectview.h"
#include "model/kpproject.h"
#include "model/kptask.h"
#include "views/kpalertpanel.h"

#include <QDir>
#include <QTest>

namespace {

// Waits before grabbing so pending painting finishes; returns false when the file cannot be
// written.
bool save(QWidget *window, const QString &out, const char *name)
{
    QTest::qWait(200);
    const QString path = QDir(out).filePath(QString::fromLatin1(name) + u".png");
    if (window->grab().save(path))
        return true;
    qWarning("Cannot write %s", qPrintable(path));
    return false;
}

} // namespace

int takeLoadShots(KPController &controller, const QString &out)
{
    KPProject *sample = controller.openedProject();
    KPMainWindow *window = controller.kpMainWindow();
    if (!sample || !window)
        return 1;
    int failures = 0;

    // The alerts of the day with two overlapping events, the second chosen.
    KPAlertPtr chosen;
    // The match uses the translated name, so it works in any language; the last alert with that
    // name wins.
    for (const KPAlertPtr &alert : sample->projectAlerts()) {
        if (alert->alertName() == KPSampleProject::tr("Budget review"))
            chosen = alert;
    }
    if (chosen) {
        controller.switchToView(View::GanttWithRessources);
        // Day display at the alert's start hour, so the day's events are in view.
        controller.switchDisplay(DisplayPeriod::Day);
        window->projectView()->setDateToDisplay(chosen->alertStartHour());
        QTest::qWait(100);
        chosen->setSelected(true);
        if (KPAlertPanel *panel = controller.dayAlerts()->panel()) {
            panel->loadAlert(chosen);
            panel->alertsView()->update();
        }
        // A failed save adds 1.
        failures += !save(window, out, "alerts-day");
        controller.switchDisplay(DisplayPeriod::All);
    } else {
        // A missing alert counts as one failed picture.
        ++failures;
    }

    // A second plan three weeks later; one of its people on five tasks at
    // once, so all three load colours show.
    const CalendarDate begin = sample->projectBeginDate().addDays(21);
    // The second plan begins 21 days after the sample.
    KPProject *second = controller.addProject(
        KPSampleProject::create(*controller.rulerView(), &controller.preferences(), begin)
            .release());
    second->setName(QStringLiteral("Second plan"));
    KPTaskPtr busiest;
    // The first ordinary task that has at least one resource.
    for (const KPTaskPtr &task : second->projectTasks()) {
        if (task->type() == KPTask::TaskType && !task->taskRessources().isEmpty()) {
            busiest = task;
            break;
        }
    }
    if (busiest) {
        // Four copies plus the original put five tasks on the same resource and dates.
        for (int i = 0; i < 4; ++i) {
            auto copy = KPTask::create(busiest->taskName());
            copy->storeBeginDate(busiest->taskBeginDate());
            copy->storeEndDate(busiest->taskEndDate());
            copy->setDuration(busiest->duration());
            copy->addRessource(busiest->taskRessources().first(), 0);
            second->addTaskToProject(copy);
        }
    }
    controller.switchToView(View::RessourceLoad);
    controller.switchDisplay(DisplayPeriod::All);
    failures += !save(window, out, "resource-load");
    // Returns to the chart with resources for the shots that follow.
    controller.switchToView(View::GanttWithRessources);
    return failures;
}

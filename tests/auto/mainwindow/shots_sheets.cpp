// Pictures of the new-item sheets, the delete confirmation and the alert
// detail window, on the sample project.

#include "app/kpalertcommands.h"
#include "app/kpcontroller.h"
#include "app/kpeditcommands.h"
#include "app/kpnewitemcommands.h"
#include "app/sheets/kpitemsheet.h"
#include "app/sheets/kpnewalertsheet.h"
#include "app/sheets/kpnewgroupsheet.h"
#include "app/sheets/kpnewmilestonesheet.h"
#include "app/sheets/kpnewprocesssheet.h"
#include "app/sheets/kpnewprojectsheet.h"
#include "app/sheets/kpnewtasksheet.h"
#include "model/kpproject.h"

#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// Waits briefly so pending painting can finish, then saves a picture of the widget as
// out/<name>.png. On a failed write it warns and returns false, so each caller counts one failure
// per missing picture.
bool saveShot(QWidget *widget, const QString &out, const char *name)
{
    QTest::qWait(150);
    const QString path = QDir(out).filePath(QString::fromLatin1(name) + u".png");
    if (widget->grab().save(path))
        return true;
    qWarning("Cannot write %s", qPrintable(path));
    return false;
}

} // namespace

// Opens each new-item sheet in turn, types a sample name, saves a picture and dismisses the sheet.
// It then pictures a delete confirmation and an alert's detail window, and returns how many
// pictures could not be taken.
int takeSheetShots(KPController &controller, const QString &out)
{
    KPNewItemCommands *items = controller.newItemCommands();
    int failures = 0;
    // One row per sheet: the command that opens it, a lambda that fetches the sheet that command
    // opened, the name typed into it and the picture's file name.
    struct Shot
    {
        void (KPNewItemCommands::*open)();
        KPItemSheet *(*sheet)(KPNewItemCommands *);
        const char *typed;
        const char *name;
    };
    const Shot shots[] = {
        {&KPNewItemCommands::displayNewProjectWindow,
         [](KPNewItemCommands *i) -> KPItemSheet * { return i->projectSheet(); }, "Office move",
         "sheet-new-project"},
        {&KPNewItemCommands::displayNewTaskWindow,
         [](KPNewItemCommands *i) -> KPItemSheet * { return i->taskSheet(); }, "Weekly review",
         "sheet-new-task"},
        {&KPNewItemCommands::displayNewProcessWindow,
         [](KPNewItemCommands *i) -> KPItemSheet * { return i->processSheet(); }, "Approval",
         "sheet-new-process"},
        {&KPNewItemCommands::displayNewMilestoneWindow,
         [](KPNewItemCommands *i) -> KPItemSheet * { return i->milestoneSheet(); }, "Launch",
         "sheet-new-milestone"},
        {&KPNewItemCommands::displayNewAlertWindow,
         [](KPNewItemCommands *i) -> KPItemSheet * { return i->alertSheet(); }, "Steering meeting",
         "sheet-new-alert"},
        {&KPNewItemCommands::displayNewGroupWindow,
         [](KPNewItemCommands *i) -> KPItemSheet * { return i->groupSheet(); }, "Contractors",
         "sheet-new-group"},
    };
    for (const Shot &shot : shots) {
        (items->*shot.open)();
        KPItemSheet *sheet = shot.sheet(items);
        // A sheet that did not show counts as a failure and gets no picture; the loop moves on to
        // the next sheet.
        if (!sheet->isVisible()) {
            qWarning("%s did not open", shot.name);
            ++failures;
            continue;
        }
        sheet->nameField()->setText(QString::fromLatin1(shot.typed));
        failures += saveShot(sheet, out, shot.name) ? 0 : 1;
        // Rejecting closes the sheet without creating the item, so the project stays as it was for
        // the next sheet.
        sheet->reject();
    }

    // The confirmation, as Edit > "Delete" asks it.
    QMessageBox box(QMessageBox::Question, QObject::tr("alert"),
                    QObject::tr("Confirm supress task ?"), QMessageBox::NoButton,
                    controller.mainWindow());
    // The buttons are added by hand, with their roles, so the box has the same buttons as the
    // delete question without running the delete command.
    box.addButton(QObject::tr("OK"), QMessageBox::AcceptRole);
    box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    // show() rather than exec(): exec() would block until the box is answered, but the picture
    // must be taken while it is open.
    box.show();
    failures += saveShot(&box, out, "confirm-delete") ? 0 : 1;
    box.close();

    // The detail window of an alert of the project shown.
    if (KPProject *project = controller.openedProject()) {
        // value(0) gives a null pointer when the project has no alerts. In that case a two-hour
        // alert, from 9:00 to 11:00 on the project's first day, is built only for this picture.
        KPAlertPtr alert = project->projectAlerts().value(0);
        if (!alert) {
            alert = KPAlert::create(project->projectBeginDate().withTime(9, 0, 0));
            alert->setEndHour(project->projectBeginDate().withTime(11, 0, 0));
            alert->setAlertName(QStringLiteral("Steering meeting"));
        }
        // A comment is set so the detail window has text to show.
        alert->setAlertComment(QStringLiteral("Budget and planning review"));
        controller.alertCommands()->showAlertDetail(alert);
        failures +=
            saveShot(controller.alertCommands()->detailWindow(), out, "alert-detail") ? 0 : 1;
        // Closing the detail window returns the main window to how it was before this picture.
        controller.alertCommands()->closeAlertDetails();
    }
    return failures;
}

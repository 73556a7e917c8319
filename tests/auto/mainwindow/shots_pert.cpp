// Pictures of the PERT chart and the report of the sample project:
// pert.png (outline look, every toggle on), pert-looks.png (an image look
// with the critical path) and report.png (a few task lines open). The
// sample's tasks all end before the project does, which leaves no critical
// path: for the PERT pictures the project ends with its bug fixing.

#include "app/kpcontroller.h"
#include "app/kpmainwindow.h"
#include "model/kpproject.h"
#include "views/kpperttoolbar.h"
#include "views/kpreportmodel.h"
#include "views/kpreportview.h"

#include <QComboBox>
#include <QDir>
#include <QSlider>
#include <QTest>
#include <QToolButton>

int takePertShots(KPController &controller, QMainWindow *window, const QString &out)
{
    KPMainWindow *w = controller.kpMainWindow();
    int failures = 0;
    auto shoot = [&](const char *name) {
        QTest::qWait(150);
        const QString path = QDir(out).filePath(QString::fromLatin1(name) + u".png");
        if (!window->grab().save(path)) {
            qWarning("Cannot write %s", qPrintable(path));
            ++failures;
        }
    };
    auto setLook = [&](int look) {
        QComboBox *looks = w->pertToolbar()->looksPopUp();
        looks->setCurrentIndex(look);
        Q_EMIT looks->activated(look);
    };

    controller.switchToView(View::Report);
    KPReportView *report = w->reportOutline();
    const QModelIndex project = report->reportModel()->index(0, 0);
    for (int row = 0; row < 3; ++row)
        report->expand(report->reportModel()->index(row, 0, project));
    shoot("report");

    if (KPProject *project = controller.openedProject()) {
        for (const KPTaskPtr &task : project->projectTasks()) {
            if (task->taskName() == QStringLiteral("Bug fixing"))
                project->setEndDate(task->taskEndDate());
        }
    }
    controller.switchToView(View::Pert);
    KPPertToolbar *toolbar = w->pertToolbar();
    for (QToolButton *button : {toolbar->criticalPathButton(), toolbar->earliestLatestButton(),
                                toolbar->beginDateButton()}) {
        if (!button->isChecked())
            button->click();
    }
    setLook(0);
    shoot("pert");

    toolbar->earliestLatestButton()->click();
    setLook(1);
    shoot("pert-looks");
    setLook(0);

    return failures;
}

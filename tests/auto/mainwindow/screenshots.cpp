// Pictures of the sample project for the documentation: the chart with and
// without resources, in the periods All, Month and Week. Runs on a private
// account; writes PNG files into the folder given (default: the current one).

#include "app/kpcontroller.h"
#include "app/kpmainwindow.h"
#include "platform/preferences.h"
#include "shots_inspector.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

int takeCalendarShots(KPController &controller, const QString &out);
int takePertShots(KPController &controller, QMainWindow *window, const QString &out);
int takeSheetShots(KPController &controller, const QString &out);
int takeLoadShots(KPController &controller, const QString &out);
int takeFileShots(KPController &controller, const QString &out);

int main(int argc, char *argv[])
{
    // The temporary folder acts as the account's home; it is removed when `main` returns.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    // Both variables are set before QApplication exists, so everything started after them uses the
    // private folders.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Keplan Project"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KP_VERSION));
    // The first argument, if any, is the output folder, created when missing.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    KPEnvironment env;
    env.configFolder = home.filePath(QStringLiteral("config"));
    env.documentsFolder = home.filePath(QStringLiteral("Documents"));
    env.resourcesFolder = home.filePath(QStringLiteral("share"));
    // The preferences file lives in the temporary config folder, so each run starts from empty
    // preferences.
    KPController controller(std::make_unique<Preferences>(home.filePath(
                                QStringLiteral("config/com.corvane.KeplanProject.plist"))),
                            env);
    controller.start();
    controller.closeFirstTimeWindow();
    controller.openFilesAtStart({});
    QMainWindow *window = controller.mainWindow();
    // A fixed window size gives every picture the same dimensions from run to run.
    window->resize(1440, 860);
    // Short waits let queued events and painting finish before the grab.
    QTest::qWait(200);

    struct Shot
    {
        View mode;
        DisplayPeriod period;
        const char *name;
    };
    // Six pictures: two chart views, each in three periods.
    const Shot shots[] = {
        {View::GanttWithRessources, DisplayPeriod::All, "gantt-resources-all"},
        {View::GanttWithRessources, DisplayPeriod::Month, "gantt-resources-month"},
        {View::GanttWithRessources, DisplayPeriod::Week, "gantt-resources-week"},
        {View::GanttWithoutRessources, DisplayPeriod::All, "gantt-tasks-all"},
        {View::GanttWithoutRessources, DisplayPeriod::Month, "gantt-tasks-month"},
        {View::GanttWithoutRessources, DisplayPeriod::Week, "gantt-tasks-week"},
    };
    int failures = 0;
    for (const Shot &shot : shots) {
        // The view is switched before the period, for each shot.
        controller.switchToView(shot.mode);
        controller.switchDisplay(shot.period);
        QTest::qWait(150);
        const QString path = QDir(out).filePath(QString::fromLatin1(shot.name) + u".png");
        if (!window->grab().save(path)) {
            qWarning("Cannot write %s", qPrintable(path));
            ++failures;
        }
    }
    // Each group adds its count of pictures that could not be written.
    failures += takeInspectorShots(controller, out);
    failures += takeCalendarShots(controller, out);
    failures += takePertShots(controller, window, out);
    failures += takeSheetShots(controller, out);
    failures += takeLoadShots(controller, out);
    failures += takeFileShots(controller, out);
    // Exit status 1 if any picture is missing.
    return failures == 0 ? 0 : 1;
}

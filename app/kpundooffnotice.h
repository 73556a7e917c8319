#pragma once

#include <QCoreApplication>
#include <QString>

class KPProject;
class QWidget;

// Tells the user, in the window, that a project's undo is off: its undo
// snapshots could not be written, and its ring writes none from then on.
class KPUndoOffNotice
{
    Q_DECLARE_TR_FUNCTIONS(KPUndoOffNotice)

public:
    // Watches the project's snapshots for as long as both exist; the notice
    // is a window-modal message over `window` (none: the log alone).
    static void watch(KPProject *project, QWidget *window);
    // The message shown for that project and reason.
    static void show(QWidget *window, const QString &projectName, const QString &reason);
};

/*
 * Connects a project's snapshot-failure signal to a warning in the log and, when a window is still
 * there, to a window-modal message box that deletes itself on close. watch makes one connection
 * per call, and show builds the box for it.
 */
#include "app/kpundooffnotice.h"

#include "model/kpproject.h"

#include <QMessageBox>
#include <QPointer>

void KPUndoOffNotice::watch(KPProject *project, QWidget *window)
{
    if (!project)
        return;
    // Qt drops a connection when its sender or its context object is destroyed. The lambda
    // therefore runs only while the project exists, and also the window when one was given.
    QObject *context = window ? static_cast<QObject *>(window) : project;
    QObject::connect(project, &KPProject::snapshotFailed, context,
                     [project, window = QPointer<QWidget>(window)](const QString &reason) {
                         qWarning("Undo is off for %s: %s", qPrintable(project->projectName()),
                                  qPrintable(reason));
                         // The pointer is null when no window was given, and then the reason is
                         // only logged.
                         if (window)
                             show(window, project->projectName(), reason);
                     });
}

void KPUndoOffNotice::show(QWidget *window, const QString &projectName, const QString &reason)
{
    // Not modal for the application: the edit that failed to snapshot is
    // done, and the user may go on working without undo.
    auto *box =
        new QMessageBox(QMessageBox::Warning, tr("Undo is off"),
                        tr("Undo is off for \"%1\".").arg(projectName), QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("undoOffNotice"));
    box->setInformativeText(
        tr("Its undo steps cannot be written, so changes to it cannot be undone until it is "
           "opened again.\n\n%1")
            .arg(reason));
    // WindowModal together with open() returns at once and blocks only this window.
    // WA_DeleteOnClose frees the box when it is dismissed instead of leaving it as a child of the
    // window.
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

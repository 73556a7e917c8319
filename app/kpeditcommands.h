#pragma once

#include <QObject>
#include <QString>

#include <functional>

class KPController;
class KPProject;

// The editing commands on the project shown: deleting the selection (a
// task, a link, a resource row or the task of a row), undo and redo from
// the project's snapshots, and the critical path. The controller owns it
// and connects the menus, the toolbar and the delete keys to it.
class KPEditCommands : public QObject
{
    Q_OBJECT

public:
    explicit KPEditCommands(KPController *controller);

    // The question before a deletion; true goes on. Unset: an alert titled
    // "alert" with "OK" and "Cancel".
    std::function<bool(const QString &message)> confirmQuestion;
    // A refusal or failure. Unset: an alert titled "Alert" with "OK".
    std::function<void(const QString &message)> alertMessage;

    // Edit > "Delete", the toolbar and the delete keys of the chart and the
    // rows pane: the selected task or link, else (by the view) the resource
    // row or the row's task.
    void deleteSomething();
    // The tasks selected in the chart, or without `fromChart` the task of
    // the rows pane's selected row.
    void deleteSelectedTask(bool fromChart);
    // The selected task off the selected resource row.
    void deleteSelectedTaskForRessource();
    void deleteSelectedDependency();
    // The selected resource row; a group with members is refused, the row
    // of the tasks without a resource is never deleted.
    void deleteProjectRessourcesItem();

    // The project's snapshot a step back or forward takes its place.
    void undo() { step(true); }
    void redo() { step(false); }
    bool canUndo() const;
    bool canRedo() const;

    void computeCriticalPath();
    void deleteCriticalPath();

    // Whether the rows pane's selected row is the "Nobody" row.
    bool nobodyRowSelected() const;

Q_SIGNALS:
    // A project read back from a snapshot replaced `previous` (deleted later).
    void projectReplaced(KPProject *previous, KPProject *current);

private:
    void step(bool back);
    bool confirm(const QString &message) const;
    void alert(const QString &message) const;
    KPProject *editableProject() const;
    void refreshAfterDeletion();

    KPController *m_controller = nullptr;
};

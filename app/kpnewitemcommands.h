#pragma once

#include <QObject>
#include <QPointer>

class KPController;
class KPNewAlertSheet;
class KPNewGroupSheet;
class KPNewMilestoneSheet;
class KPNewProcessSheet;
class KPNewProjectSheet;
class KPNewTaskSheet;
class KPProject;

// The new-item commands: each opens its sheet on the main window for the
// project shown, and brings the views up to date after the sheet made its
// item. The controller owns it and connects the menus and toolbar to it.
class KPNewItemCommands : public QObject
{
    Q_OBJECT

public:
    explicit KPNewItemCommands(KPController *controller);
    ~KPNewItemCommands() override;

    void displayNewProjectWindow();
    void displayNewTaskWindow();
    void displayNewProcessWindow();
    void displayNewMilestoneWindow();
    // addAlert:
    void displayNewAlertWindow();
    // newProjectRessourcesGroup:
    void displayNewGroupWindow();

    // The sheets, made at first use.
    KPNewProjectSheet *projectSheet();
    KPNewTaskSheet *taskSheet();
    KPNewProcessSheet *processSheet();
    KPNewMilestoneSheet *milestoneSheet();
    KPNewAlertSheet *alertSheet();
    KPNewGroupSheet *groupSheet();

Q_SIGNALS:
    // The resources palette's new-project mode, on while the sheet is open.
    void newProjectMode(bool on);

private:
    KPProject *editableProject() const;
    void refreshViews(KPProject *project, bool rowsChanged);

    KPController *m_controller = nullptr;
    QPointer<KPNewProjectSheet> m_project;
    QPointer<KPNewTaskSheet> m_task;
    QPointer<KPNewProcessSheet> m_process;
    QPointer<KPNewMilestoneSheet> m_milestone;
    QPointer<KPNewAlertSheet> m_alert;
    QPointer<KPNewGroupSheet> m_group;
};

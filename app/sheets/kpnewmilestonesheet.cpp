/*
 * Adds a milestone to the project: a task of milestone type with the typed date and the ticked
 * resources. The date must not precede the project's begin. The colour comes from the
 * MilestonesColor preference, with a fixed fallback.
 */
#include "app/sheets/kpnewmilestonesheet.h"

#include "app/calendars/kpdatefield.h"
#include "app/sheets/kpressourcechecklist.h"
#include "model/kpproject.h"
#include "platform/preferences.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

KPNewMilestoneSheet::KPNewMilestoneSheet(const KPSheetContext &context, QWidget *parent)
    : KPItemSheet(context, parent)
{
    setObjectName(QStringLiteral("newMilestoneSheet"));
    setWindowTitle(tr("New Milestone"));
    m_date = makeDateField(13, QStringLiteral("dateField"));
    form()->addRow(tr("Date:"), m_date);
    m_ressources = new KPRessourceChecklist(this);
    form()->addRow(tr("Resources:"), m_ressources);
    resize(340, 300);
    // finished fires after both OK and Cancel, so the fields are cleared either way and prepare()
    // refills them.
    connect(this, &QDialog::finished, this, &KPNewMilestoneSheet::clearFields);
}

void KPNewMilestoneSheet::prepare(KPProject *project)
{
    m_project = project;
    nameField()->clear();
    okButton()->setEnabled(false);
    m_ressources->rebuild(project);
    if (project)
        m_date->setDate(project->projectBeginDate());
    nameField()->setFocus();
}

bool KPNewMilestoneSheet::validate()
{
    KPProject *project = m_project;
    if (!project)
        return false;
    const QString name = nameField()->text();
    if (name.isEmpty()) {
        showAlert(tr("name problem"));
        return false;
    }
    const std::optional<CalendarDate> date = m_date->date();
    if (!date || *date < project->projectBeginDate()) {
        showAlert(tr("date problem"));
        return false;
    }
    const KPTaskPtr task = KPTask::create(name, context().preferences);
    task->setBeginDate(*date, false);
    task->setEndDate(date->addDays(-1));
    // The nobody row may be made first: still one change.
    project->suspendSnapshots();
    m_ressources->assign(*task, *project);
    task->setType(KPTask::MilestoneType);
    const std::optional<KPColor> colour =
        context().preferences
            ? context().preferences->colorForKey(QStringLiteral("MilestonesColor"))
            : std::nullopt;
    // The fallback applies when there are no preferences or the key gives no colour.
    task->setColor(colour.value_or(KPColor{1.0, 0.1, 0.1, 1.0}));
    project->addTaskToProject(task);
    // This pairs with suspendSnapshots() above, bracketing the resource assignment and the adding
    // of the task; every suspend needs this resume.
    project->resumeSnapshots();
    Q_EMIT milestoneCreated(project, task);
    return true;
}

void KPNewMilestoneSheet::clearFields()
{
    nameField()->clear();
    m_date->setText(QString());
    // m_project may have become null since prepare(); the checklist is rebuilt from whatever the
    // pointer holds now.
    m_ressources->rebuild(m_project);
}

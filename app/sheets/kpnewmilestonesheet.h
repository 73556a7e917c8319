/*
 * Declares the milestone sheet, which on OK adds a milestone task with the typed date, the ticked
 * resources and the preference colour, then emits milestoneCreated.
 */
#pragma once

#include "app/sheets/kpitemsheet.h"
#include "model/kptask.h"

#include <QPointer>

class KPProject;
class KPRessourceChecklist;

// The new-milestone sheet: name, date and resources.
class KPNewMilestoneSheet : public KPItemSheet
{
    Q_OBJECT

public:
    KPNewMilestoneSheet(const KPSheetContext &context, QWidget *parent);

    void prepare(KPProject *project);
    bool validate() override;

    KPDateField *dateField() const { return m_date; }
    KPRessourceChecklist *ressourcesList() const { return m_ressources; }

Q_SIGNALS:
    void milestoneCreated(KPProject *project, const KPTaskPtr &task);

private:
    // Runs on finished, so after OK and Cancel alike.
    void clearFields();

    QPointer<KPProject> m_project;
    KPDateField *m_date = nullptr;
    KPRessourceChecklist *m_ressources = nullptr;
};

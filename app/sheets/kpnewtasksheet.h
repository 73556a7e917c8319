#pragma once

#include "app/sheets/kpitemsheet.h"
#include "model/kptask.h"

#include <QPointer>

class KPCalendar;
class KPColorWell;
class KPProject;
class KPRessourceChecklist;
class QComboBox;
class QSpinBox;

// The new-task sheet: name, begin, a duration or an end date, colour,
// style, resources, and a weekly or monthly repetition. One validation
// makes every occurrence as one change of the project.
class KPNewTaskSheet : public KPItemSheet
{
    Q_OBJECT

public:
    KPNewTaskSheet(const KPSheetContext &context, const KPCalendar *calendar, QWidget *parent);

    // Fills the sheet for the project (displayNewTaskWindow:).
    void prepare(KPProject *project);
    bool validate() override;

    // Type 0 duration, 1 end date.
    void changeChoice(int type);
    // Repetition 0 none, 1 weekly, 2 monthly.
    void changeRepeat(int repeat);

    KPDateField *beginField() const { return m_begin; }
    KPDateField *endField() const { return m_end; }
    QComboBox *typeChoice() const { return m_type; }
    QLineEdit *durationField() const { return m_duration; }
    QComboBox *repeatChoice() const { return m_repeat; }
    QSpinBox *countField() const { return m_count; }
    QComboBox *styleMenu() const { return m_style; }
    KPRessourceChecklist *ressourcesList() const { return m_ressources; }
    KPColorWell *colorWell() const { return m_color; }

Q_SIGNALS:
    void tasksCreated(KPProject *project, const KPTaskList &tasks);

private:
    void clearFields();

    const KPCalendar *m_calendar = nullptr;
    QPointer<KPProject> m_project;
    KPDateField *m_begin = nullptr;
    QComboBox *m_type = nullptr;
    QLineEdit *m_duration = nullptr;
    KPDateField *m_end = nullptr;
    KPColorWell *m_color = nullptr;
    QComboBox *m_style = nullptr;
    KPRessourceChecklist *m_ressources = nullptr;
    QComboBox *m_repeat = nullptr;
    QSpinBox *m_count = nullptr;
};

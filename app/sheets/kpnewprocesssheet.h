#pragma once

#include "app/sheets/kpitemsheet.h"
#include "model/kptask.h"

#include <QPointer>

class KPCalendar;
class KPProject;
class QComboBox;

// The new-process sheet: name, begin, and a duration or an end date on a
// later day. A process has no resource and is drawn in black.
class KPNewProcessSheet : public KPItemSheet
{
    Q_OBJECT

public:
    KPNewProcessSheet(const KPSheetContext &context, const KPCalendar *calendar, QWidget *parent);

    void prepare(KPProject *project);
    bool validate() override;
    // Type 0 duration, 1 end date (switchNewProcessType:).
    void switchNewProcessType(int type);

    KPDateField *beginField() const { return m_begin; }
    KPDateField *endField() const { return m_end; }
    QComboBox *typeChoice() const { return m_type; }
    QLineEdit *durationField() const { return m_duration; }

Q_SIGNALS:
    void processCreated(KPProject *project, const KPTaskPtr &task);

private:
    void clearFields();

    const KPCalendar *m_calendar = nullptr;
    QPointer<KPProject> m_project;
    KPDateField *m_begin = nullptr;
    QComboBox *m_type = nullptr;
    QLineEdit *m_duration = nullptr;
    KPDateField *m_end = nullptr;
};

#pragma once

#include "app/sheets/kpitemsheet.h"
#include "model/kpalert.h"

#include <QPointer>

class KPProject;
class QPlainTextEdit;

// The new-alert (daily event) sheet: name, day, start and end hours
// ("HH:MM") and a comment. The alert must lie within the project.
class KPNewAlertSheet : public KPItemSheet
{
    Q_OBJECT

public:
    KPNewAlertSheet(const KPSheetContext &context, QWidget *parent);

    void prepare(KPProject *project);
    bool validate() override;

    KPDateField *dateField() const { return m_date; }
    QLineEdit *startField() const { return m_start; }
    QLineEdit *endField() const { return m_end; }
    QPlainTextEdit *commentField() const { return m_comment; }

Q_SIGNALS:
    void alertCreated(KPProject *project, const KPAlertPtr &alert);

private:
    QPointer<KPProject> m_project;
    KPDateField *m_date = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QPlainTextEdit *m_comment = nullptr;
};

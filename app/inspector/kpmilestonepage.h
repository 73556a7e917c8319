/*
 * Declares the milestone page. It keeps only a weak pointer to its task, so a deleted milestone
 * leaves the page with nothing to fill or validate. The date field is exposed through dateField.
 */
#pragma once

#include "app/inspector/kpinspectorpage.h"
#include "model/kptask.h"

class KPColorWell;
class KPDateField;
class QPlainTextEdit;

// The milestone inspector: name, date, colour and notes.
class KPMilestonePage : public KPInspectorPage
{
    Q_OBJECT

public:
    explicit KPMilestonePage(const KPInspectorContext &context, QWidget *parent = nullptr);

    QString title() const override { return tr("Milestone Inspector"); }

    void showMilestone(KPProject *project, const KPTaskPtr &milestone);
    KPTaskPtr milestone() const { return m_milestone.lock(); }
    KPDateField *dateField() const { return m_date; }

    bool validateMilestone();

private:
    void refill();

    std::weak_ptr<KPTask> m_milestone;
    QLineEdit *m_name = nullptr;
    KPDateField *m_date = nullptr;
    KPColorWell *m_color = nullptr;
    QPlainTextEdit *m_notes = nullptr;
};

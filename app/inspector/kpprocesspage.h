/*
 * Declares the process page. Like the milestone page, it holds its task weakly. cancelProcess is
 * only a refill, so unvalidated edits are dropped. The begin date field is exposed through
 * beginDateField.
 */
#pragma once

#include "app/inspector/kpinspectorpage.h"
#include "model/kptask.h"

class KPDateField;
class QPlainTextEdit;

// The process inspector: name, begin, duration and notes.
class KPProcessPage : public KPInspectorPage
{
    Q_OBJECT

public:
    explicit KPProcessPage(const KPInspectorContext &context, QWidget *parent = nullptr);

    QString title() const override { return tr("Process Inspector"); }

    void showProcess(KPProject *project, const KPTaskPtr &process);
    KPTaskPtr process() const { return m_process.lock(); }
    KPDateField *beginDateField() const { return m_begin; }

    bool validateProcess();
    void cancelProcess() { refill(); }

private:
    void refill();

    std::weak_ptr<KPTask> m_process;
    QLineEdit *m_name = nullptr;
    KPDateField *m_begin = nullptr;
    QLineEdit *m_duration = nullptr;
    QPlainTextEdit *m_notes = nullptr;
};

#pragma once

#include "app/inspector/kpinspectorpage.h"
#include "app/inspector/kptaskstylemenu.h"
#include "model/kptask.h"

class KPAttachedFilesList;
class KPColorWell;
class KPDateField;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QSlider;

// The task inspector: name, begin, duration, colour, style, notes,
// completion, lock, display option, the project's resources with ticks and
// the attached files.
class KPTaskPage : public KPInspectorPage
{
    Q_OBJECT

public:
    explicit KPTaskPage(const KPInspectorContext &context, QWidget *parent = nullptr);

    QString title() const override { return tr("Task Inspector"); }

    void showTask(KPProject *project, const KPTaskPtr &task);
    KPTaskPtr task() const { return m_task.lock(); }
    // Rebuilt from the action styles of the preferences.
    void setStyleItems(const QList<KPTaskStyleItem> &items);

    KPDateField *beginDateField() const { return m_begin; }

    // Writes the fields back; false (with its alert) when a check fails.
    bool validateTask();
    void cancelTask() { refill(); }

private:
    void refill();
    void fillRessources(const KPTaskPtr &task);
    bool hasTick() const;

    std::weak_ptr<KPTask> m_task;
    QList<KPTaskStyleItem> m_styleItems;
    // The records behind the rows of the resources list.
    KPRessourceList m_listed;

    QLineEdit *m_name = nullptr;
    KPDateField *m_begin = nullptr;
    QLineEdit *m_duration = nullptr;
    KPColorWell *m_color = nullptr;
    QComboBox *m_style = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QSlider *m_completion = nullptr;
    QCheckBox *m_locked = nullptr;
    QCheckBox *m_displayOption = nullptr;
    QListWidget *m_ressources = nullptr;
    KPAttachedFilesList *m_files = nullptr;
};

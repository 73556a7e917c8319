/*
 * Edits one task of a project. showTask keeps the task only as a weak pointer, so once the task is
 * gone, refill and validateTask do nothing. refill copies the task into the fields and rebuilds
 * the resource list: one checkable row per named resource, with the records kept in m_listed in
 * row order. validateTask checks every field, then writes them and reconciles the ticks with the
 * task's resources inside one suspended-snapshot block. The begin-date field also validates by
 * itself when a date is picked or changed text is left.
 */
#include "app/inspector/kptaskpage.h"

#include "app/calendars/kpdatefield.h"
#include "app/inspector/kpattachedfileslist.h"
#include "app/inspector/kpvalidatebuttons.h"
#include "app/sheets/kpcolorwell.h"
#include "model/kpdatecheck.h"
#include "model/kpproject.h"
#include "scheduling/kpcalendar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextDocument>
#include <QVBoxLayout>

KPTaskPage::KPTaskPage(const KPInspectorContext &context, QWidget *parent)
    : KPInspectorPage(context, parent)
{
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("KPItaskName"));
    addField(tr("Name"), m_name);
    m_begin = new KPDateField;
    m_begin->setObjectName(QStringLiteral("KPItaskBeginDate"));
    m_begin->setPopUpTag(6);
    addField(tr("Begin date"), m_begin);
    m_duration = new QLineEdit;
    m_duration->setObjectName(QStringLiteral("KPItaskDuration"));
    addField(tr("Duration (days)"), m_duration);
    m_color = new KPColorWell;
    m_color->setObjectName(QStringLiteral("KPItaskColor"));
    addField(tr("Color"), m_color);
    m_style = new QComboBox;
    m_style->setObjectName(QStringLiteral("KPItaskStyle"));
    addField(tr("Style"), m_style);
    m_completion = new QSlider(Qt::Horizontal);
    m_completion->setObjectName(QStringLiteral("KPItaskCompletion"));
    m_completion->setRange(0, 100);
    addField(tr("Completion"), m_completion);
    m_locked = new QCheckBox(tr("Locked"));
    m_locked->setObjectName(QStringLiteral("KPItaskLocked"));
    addField({}, m_locked);
    m_displayOption = new QCheckBox(tr("Show in front"));
    m_displayOption->setObjectName(QStringLiteral("KPItaskDisplayOption"));
    addField({}, m_displayOption);
    m_ressources = new QListWidget;
    m_ressources->setObjectName(QStringLiteral("KPItaskAvailableRessources"));
    m_ressources->setMaximumHeight(110);
    addField(tr("Resources"), m_ressources);
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("KPItaskNotes"));
    m_notes->setMaximumHeight(70);
    addField(tr("Notes"), m_notes);
    m_files = new KPAttachedFilesList;
    m_files->list()->setObjectName(QStringLiteral("taskAttachedFiles"));
    addField(tr("Attached files"), m_files);
    addValidateButtons(
        pageLayout(), this, [this] { validateTask(); }, [this] { cancelTask(); });

    // The begin date validates on its own, when it changed: leaving the
    // field for the OK button must not make two undo steps.
    connect(m_begin, &KPDateField::editingFinished, this, [this] {
        const KPTaskPtr t = task();
        // The text is compared with the stored date as formatted for display. Only a real change
        // validates, so tabbing from an unchanged field to OK does not trigger it.
        if (t && m_begin->text() != dateText(t->taskBeginDate()))
            validateTask();
    });
    connect(m_begin, &KPDateField::dateChosen, this, [this] {
        if (task())
            validateTask();
    });
}

void KPTaskPage::setStyleItems(const QList<KPTaskStyleItem> &items)
{
    m_styleItems = items;
    fillTaskStyleMenu(m_style, items);
}

void KPTaskPage::showTask(KPProject *project, const KPTaskPtr &task)
{
    m_project = project;
    m_task = task;
    refill();
}

void KPTaskPage::refill()
{
    const KPTaskPtr t = task();
    if (!t || !m_project)
        return;
    // tryToRemoveNobody runs before fillRessources, so the list is built from the project as it
    // stands after that call.
    m_project->tryToRemoveNobody();
    fillRessources(t);
    m_files->setPaths(t->taskAttachedFiles());
    m_name->setText(t->taskName());
    // The field shows the stored duration plus one: a stored 0 shows "1". validateTask subtracts
    // the one again.
    m_duration->setText(QString::number(t->duration() + 1));
    m_begin->setDateFormat(m_context.dateFormat());
    m_begin->setDate(t->taskBeginDate());
    m_color->setColor(t->taskColor());
    m_notes->setPlainText(t->taskNotes());
    // Clears the document's modified flag, so the flag reflects only edits made after this fill.
    m_notes->document()->setModified(false);
    m_locked->setChecked(t->isLocked());
    m_completion->setValue(t->taskCompletion());
    // The box is ticked when the display priority is 0. validateTask writes 0 for ticked and 1
    // otherwise.
    m_displayOption->setChecked(t->displayPriority() == 0);
    const int style = shownTaskStyle(m_styleItems, t->taskStyle());
    // A style the menu does not carry is written back to the task as 0, so the task and the menu
    // agree.
    if (style != t->taskStyle())
        t->setTaskStyle(style);
    const int index = m_style->findData(style);
    // When findData finds no item (-1), the first item, "Default", is selected.
    m_style->setCurrentIndex(index < 0 ? 0 : index);
}

void KPTaskPage::fillRessources(const KPTaskPtr &task)
{
    m_ressources->clear();
    m_listed.clear();
    for (const KPRessourceRecordPtr &record : m_project->ressources().sons()) {
        // Unnamed records get neither a row nor an entry in m_listed, so row i and m_listed[i]
        // always refer to the same record.
        if (record->name().isEmpty())
            continue;
        m_listed.append(record);
        auto *item = new QListWidgetItem(record->name(), m_ressources);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(task->isRessourceUsedHere(record) ? Qt::Checked : Qt::Unchecked);
    }
}

bool KPTaskPage::hasTick() const
{
    for (int i = 0; i < m_ressources->count(); ++i) {
        if (m_ressources->item(i)->checkState() == Qt::Checked)
            return true;
    }
    return false;
}

bool KPTaskPage::validateTask()
{
    const KPTaskPtr t = task();
    if (!t || !m_project)
        return false;
    const QString name = m_name->text();
    if (name.isEmpty())
        return fail(tr("name problem"));
    if (!checkDates(m_begin->text().trimmed(), std::nullopt, m_context.dateFormat()))
        return fail(tr("date problem"));
    const std::optional<int> days = durationField(m_duration);
    if (!days)
        return fail(tr("duration problem"));
    // A task with no ticked resource is refused. The list is rebuilt from the task, which puts
    // back the ticks the user removed.
    if (!hasTick()) {
        fail(tr("Resources problem"));
        fillRessources(t);
        return false;
    }
    const CalendarDate begin = *m_begin->date();
    // The begin date may not fall before the project's begin date at midnight.
    if (begin < m_project->projectBeginDate().withTime(0, 0, 0))
        return fail(tr("date problem"));

    // One change, one snapshot: the setters below would each write one.
    KPProject *project = m_project;
    project->suspendSnapshots();
    t->setName(name);
    // The stored duration is the field's day count minus one, e.g. "5" stores 4.
    t->setDuration(*days - 1);
    t->setBeginDate(begin, false);
    if (m_context.calendar)
        t->setEndDate(m_context.calendar->endDateWithBeginDate(t->taskBeginDate(), t->duration()));
    t->setColor(m_color->color());
    t->setNotes(m_notes->toPlainText());
    t->setLocked(m_locked->isChecked());
    t->setCompletion(m_completion->value());
    // With no action styles known, the menu holds "Default" alone: keep the id.
    if (m_styleItems.size() > 1)
        t->setTaskStyle(m_style->currentData().toInt());
    // This loop relies on m_listed matching the rows from the last fillRessources. Newly ticked
    // records are added; for unticked ones, the dependency is deleted before the resource is
    // removed.
    for (int i = 0; i < m_listed.size(); ++i) {
        const KPRessourceRecordPtr &record = m_listed.at(i);
        const bool ticked = m_ressources->item(i)->checkState() == Qt::Checked;
        const bool used = t->isRessourceUsedHere(record);
        if (ticked && !used) {
            t->addRessource(record, 0);
        } else if (!ticked && used) {
            project->deleteDependencyForTask(t, record);
            t->removeRessource(record);
        }
    }
    const KPRessourceRecordPtr nobody = project->nobody();
    // Once the task has another resource, "Nobody" is taken off it. For example, ticking one
    // person on a task that had only Nobody leaves that person alone; tryToRemoveNobody then runs
    // on the project.
    if (nobody && t->taskRessources().size() > 1 && t->isRessourceUsedHere(nobody)) {
        project->deleteDependencyForTask(t, nobody);
        t->removeRessource(nobody);
        project->tryToRemoveNobody();
    }
    t->setDisplayPriority(m_displayOption->isChecked() ? 0 : 1);
    project->projectHasBeenModified();
    project->resumeSnapshots();
    Q_EMIT project->ressourcesNeedReload();
    Q_EMIT project->chartNeedsRedraw();
    // The fields are refilled from the stored values, e.g. the duration is shown again as stored
    // plus one.
    refill();
    return true;
}

/*
 * Creates one task, or one per occurrence of a weekly or monthly repeat, from a name, a schedule,
 * a colour, a style, resources and a repeat count. prepare() resets every field for a project.
 * changeChoice() and changeRepeat() keep the fields consistent: a repeat is offered only with a
 * duration, and a count only with a repeat. validate() runs its checks in a fixed order, then adds
 * all the tasks under one suspended snapshot.
 */
#include "app/sheets/kpnewtasksheet.h"

#include "app/calendars/kpdatefield.h"
#include "app/sheets/kpcolorwell.h"
#include "app/sheets/kpressourcechecklist.h"
#include "model/kpdatecheck.h"
#include "model/kpoccurrences.h"
#include "model/kpproject.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

KPNewTaskSheet::KPNewTaskSheet(const KPSheetContext &context, const KPCalendar *calendar,
                               QWidget *parent)
    : KPItemSheet(context, parent)
    , m_calendar(calendar)
{
    setObjectName(QStringLiteral("newTaskSheet"));
    setWindowTitle(tr("New Task"));
    const ScheduleFields schedule = addScheduleFields(3, 9);
    m_begin = schedule.begin;
    m_type = schedule.type;
    m_duration = schedule.duration;
    m_end = schedule.end;
    m_color = new KPColorWell(this);
    m_color->setObjectName(QStringLiteral("colorWell"));
    m_color->setColor(KPColor{0.4, 0.6, 0.9, 1.0});
    form()->addRow(tr("Color:"), m_color);
    m_style = new QComboBox(this);
    m_style->setObjectName(QStringLiteral("styleMenu"));
    form()->addRow(tr("Style:"), m_style);
    m_ressources = new KPRessourceChecklist(this);
    form()->addRow(tr("Resources:"), m_ressources);
    m_repeat = new QComboBox(this);
    m_repeat->setObjectName(QStringLiteral("repeatChoice"));
    m_repeat->addItems({tr("none"), tr("every week"), tr("every month")});
    form()->addRow(tr("Repeat:"), m_repeat);
    m_count = new QSpinBox(this);
    m_count->setObjectName(QStringLiteral("countField"));
    // The count spans 0 to 999. It is read only while enabled, which changeRepeat() ties to a
    // chosen repeat.
    m_count->setRange(0, 999);
    form()->addRow(tr("Occurrences:"), m_count);
    resize(380, 460);

    connect(m_type, &QComboBox::activated, this, &KPNewTaskSheet::changeChoice);
    connect(m_repeat, &QComboBox::activated, this, &KPNewTaskSheet::changeRepeat);
    connect(this, &QDialog::finished, this, &KPNewTaskSheet::clearFields);
}

void KPNewTaskSheet::prepare(KPProject *project)
{
    m_project = project;
    nameField()->clear();
    okButton()->setEnabled(false);
    m_repeat->setCurrentIndex(0);
    m_count->setValue(0);
    m_count->setEnabled(false);
    m_repeat->setEnabled(true);
    m_type->setCurrentIndex(0);
    m_duration->setEnabled(true);
    m_duration->setText(QStringLiteral("1"));
    m_end->setEnabled(false);
    m_end->setText(QString());
    m_ressources->rebuild(project);
    if (project)
        m_begin->setDate(project->projectBeginDate());
    m_style->clear();
    // Each style item's data is the style id handed to setTaskStyle(); Default carries 0.
    m_style->addItem(tr("Default"), 0);
    const QVariantList styles =
        context().preferences
            ? context().preferences->objectForKey(QStringLiteral("actions Styles")).toList()
            : QVariantList();
    for (qsizetype i = 0; i < styles.size(); ++i) {
        const QVariantMap style = styles.at(i).toMap();
        // Each preference style is listed by its position from 1 and its name: a first entry named
        // Bold with id 5 shows as "1 Bold" with data 5.
        m_style->addItem(QStringLiteral("%1 %2").arg(i + 1).arg(style.value("Name").toString()),
                         style.value("id").toInt());
    }
    m_style->setCurrentIndex(0);
    nameField()->setFocus();
}

void KPNewTaskSheet::changeChoice(int type)
{
    m_type->setCurrentIndex(type);
    const bool byDuration = type == 0;
    m_duration->setEnabled(byDuration);
    // Any switch puts the duration back to 1 and drops the repeat and its count. The end text is
    // kept when switching to end-date mode and cleared when switching back.
    m_duration->setText(QStringLiteral("1"));
    m_end->setEnabled(!byDuration);
    if (byDuration)
        m_end->setText(QString());
    m_repeat->setEnabled(byDuration);
    m_repeat->setCurrentIndex(0);
    m_count->setValue(0);
    m_count->setEnabled(false);
}

void KPNewTaskSheet::changeRepeat(int repeat)
{
    m_repeat->setCurrentIndex(repeat);
    m_count->setEnabled(repeat != 0);
}

bool KPNewTaskSheet::validate()
{
    KPProject *project = m_project;
    if (!project || !m_calendar)
        return false;
    const QString name = nameField()->text();
    if (name.isEmpty()) {
        showAlert(tr("name problem"));
        return false;
    }
    const QString format = dateFormat();
    if (!checkDates(m_begin->text(), std::nullopt, format)) {
        showAlert(tr("date problem"));
        return false;
    }
    const bool byDuration = m_type->currentIndex() == 0;
    // The combo index is cast straight to KPRepeat, so its items must stay in the enum's order;
    // end-date mode never repeats.
    const KPRepeat repeat = byDuration ? KPRepeat(m_repeat->currentIndex()) : KPRepeat::None;
    bool durationRead = false;
    // The duration is read in both modes but checked only in duration mode; setSchedule() uses the
    // end date when there is one.
    const qint64 days = m_duration->text().trimmed().toLongLong(&durationRead);
    if (byDuration && (!durationRead || !KPOccurrences::durationAccepted(days, repeat))) {
        showAlert(tr("duration problem"));
        return false;
    }
    // An end date that does not read is a date problem, not a missing date.
    if (!byDuration && !checkDates(m_begin->text(), m_end->text(), format)) {
        showAlert(tr("date problem"));
        return false;
    }
    const CalendarDate begin = *m_begin->date();
    // As in the other sheets, no task may begin before the project.
    if (begin < project->projectBeginDate()) {
        showAlert(tr("date problem"));
        return false;
    }

    // A disabled count field passes 0, whatever value it shows.
    const QList<CalendarDate> begins = KPOccurrences::beginDates(
        begin, repeat, m_count->isEnabled() ? m_count->value() : 0, project->projectEndDate());
    const std::optional<CalendarDate> end = byDuration ? std::nullopt : m_end->date();
    const int style = m_style->currentData().toInt();
    KPTaskList tasks;
    // One change of the project, one snapshot, one update of the global
    // project, however many occurrences.
    project->suspendSnapshots();
    for (const CalendarDate &date : begins) {
        const KPTaskPtr task = KPTask::create(name, context().preferences);
        setSchedule(*task, date, days, end, *m_calendar);
        // Without a chosen colour, the task keeps the colour it was created with.
        if (m_color->color())
            task->setColor(m_color->color());
        task->setTaskStyle(style);
        // Each occurrence gets the same ticked resources.
        m_ressources->assign(*task, *project);
        project->addTaskToProject(task);
        tasks.append(task);
    }
    project->resumeSnapshots();
    Q_EMIT tasksCreated(project, tasks);
    return true;
}

void KPNewTaskSheet::clearFields()
{
    nameField()->clear();
    m_begin->setText(QString());
    m_duration->setText(QString());
    // Repeat, count and type are left for prepare() to reset.
    m_ressources->rebuild(m_project);
}

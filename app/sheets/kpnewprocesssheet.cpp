/*
 * Adds a process, a black task of process type, from a begin date and either a duration or an end
 * date on a later day. The type combo's index switches which of the duration and end fields is
 * enabled. validate() reads the active field and hands both values to setSchedule(), which derives
 * the missing one from the calendar.
 */
#include "app/sheets/kpnewprocesssheet.h"

#include "app/calendars/kpdatefield.h"
#include "model/kpdatecheck.h"
#include "model/kpoccurrences.h"
#include "model/kpproject.h"
#include "scheduling/kpcalendar.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

KPNewProcessSheet::KPNewProcessSheet(const KPSheetContext &context, const KPCalendar *calendar,
                                     QWidget *parent)
    : KPItemSheet(context, parent)
    , m_calendar(calendar)
{
    setObjectName(QStringLiteral("newProcessSheet"));
    setWindowTitle(tr("New Process"));
    const ScheduleFields schedule = addScheduleFields(10, 11);
    m_begin = schedule.begin;
    m_type = schedule.type;
    m_duration = schedule.duration;
    m_end = schedule.end;
    resize(340, 220);
    connect(m_type, &QComboBox::activated, this, &KPNewProcessSheet::switchNewProcessType);
    connect(this, &QDialog::finished, this, &KPNewProcessSheet::clearFields);
}

void KPNewProcessSheet::prepare(KPProject *project)
{
    m_project = project;
    nameField()->clear();
    okButton()->setEnabled(false);
    m_type->setCurrentIndex(0);
    m_duration->setText(QStringLiteral("1"));
    m_end->setText(QString());
    // Called directly because setCurrentIndex() does not emit activated, so the field states would
    // not follow otherwise.
    switchNewProcessType(0);
    if (project)
        m_begin->setDate(project->projectBeginDate());
    nameField()->setFocus();
}

void KPNewProcessSheet::switchNewProcessType(int type)
{
    // Setting the index here keeps the combo in step when the method is called from code rather
    // than from the combo.
    m_type->setCurrentIndex(type);
    m_duration->setEnabled(type == 0);
    m_end->setEnabled(type != 0);
}

bool KPNewProcessSheet::validate()
{
    KPProject *project = m_project;
    // A missing calendar blocks creation as silently as a missing project.
    if (!project || !m_calendar)
        return false;
    const QString name = nameField()->text();
    if (name.isEmpty()) {
        showAlert(tr("name problem"));
        return false;
    }
    const std::optional<CalendarDate> begin = m_begin->date();
    if (!begin || *begin < project->projectBeginDate()) {
        showAlert(tr("date problem"));
        return false;
    }
    const bool byDuration = m_type->currentIndex() == 0;
    std::optional<CalendarDate> end;
    // days stays 0 in end-date mode; setSchedule() does not use it when an end is given.
    qint64 days = 0;
    if (byDuration) {
        bool read = false;
        days = m_duration->text().trimmed().toLongLong(&read);
        // Text that is not an integer, zero and negative values all give the date-problem alert;
        // only a count above kMaxDuration gives the duration alert.
        if (!read || days <= 0) {
            showAlert(tr("date problem"));
            return false;
        }
        if (days > KPOccurrences::kMaxDuration) {
            showAlert(tr("duration problem"));
            return false;
        }
    } else {
        // Two different days: the end must be a later day than the begin.
        end = m_end->date();
        if (!end || end->localDayNumber() <= begin->localDayNumber()) {
            showAlert(tr("date problem"));
            return false;
        }
    }

    const KPTaskPtr task = KPTask::create(name, context().preferences);
    // A process made from a duration gets its end date too.
    setSchedule(*task, *begin, days, end, *m_calendar);
    task->setType(KPTask::ProcessType);
    task->setColor(KPColor{0.0, 0.0, 0.0, 1.0});
    project->addTaskToProject(task);
    Q_EMIT processCreated(project, task);
    return true;
}

void KPNewProcessSheet::clearFields()
{
    nameField()->clear();
    m_begin->setText(QString());
    // The end field and the type are left as they are; prepare() resets them before the next
    // showing.
    m_duration->setText(QString());
}

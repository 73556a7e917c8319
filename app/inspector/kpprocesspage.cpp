/*
 * Process inspector page, holding its task weakly and showing the name, begin date, duration in
 * working days and notes. validateProcess checks every field, writes them between suspended and
 * resumed snapshots, and asks for a redraw. If a calendar is set, it recomputes the end date from
 * the begin date and duration. Choosing a date in the pop-up validates at once. Cancel refills
 * from the task.
 */
#include "app/inspector/kpprocesspage.h"

#include "app/calendars/kpdatefield.h"
#include "app/inspector/kpvalidatebuttons.h"
#include "model/kpdatecheck.h"
#include "model/kpproject.h"
#include "scheduling/kpcalendar.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

KPProcessPage::KPProcessPage(const KPInspectorContext &context, QWidget *parent)
    : KPInspectorPage(context, parent)
{
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("KPIProcessName"));
    addField(tr("Name"), m_name);
    m_begin = new KPDateField;
    m_begin->setObjectName(QStringLiteral("KPIProcessBeginDate"));
    m_begin->setPopUpTag(12);
    addField(tr("Begin date"), m_begin);
    m_duration = new QLineEdit;
    m_duration->setObjectName(QStringLiteral("KPIProcessDuration"));
    addField(tr("Duration (days)"), m_duration);
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("KPIProcessNotes"));
    m_notes->setMaximumHeight(90);
    addField(tr("Notes"), m_notes);
    addValidateButtons(
        pageLayout(), this, [this] { validateProcess(); }, [this] { cancelProcess(); });
    // The pop-up calendar validates after filling the field.
    connect(m_begin, &KPDateField::dateChosen, this, [this] {
        // Does nothing when the page has no live process, for example after its task was removed.
        if (process())
            validateProcess();
    });
}

void KPProcessPage::showProcess(KPProject *project, const KPTaskPtr &process)
{
    m_project = project;
    m_process = process;
    refill();
}

void KPProcessPage::refill()
{
    const KPTaskPtr p = process();
    if (!p)
        return;
    m_name->setText(p->taskName());
    // The field shows the stored duration plus one. A stored 4 shows as 5, and validation
    // subtracts 1 again before storing.
    m_duration->setText(QString::number(p->duration() + 1));
    m_begin->setDateFormat(m_context.dateFormat());
    m_begin->setDate(p->taskBeginDate());
    m_notes->setPlainText(p->taskNotes());
    m_notes->document()->setModified(false);
}

bool KPProcessPage::validateProcess()
{
    const KPTaskPtr p = process();
    if (!p || !m_project)
        return false;
    const QString name = m_name->text();
    if (name.isEmpty())
        return fail(tr("name problem"));
    if (!checkDates(m_begin->text().trimmed(), std::nullopt, m_context.dateFormat()))
        return fail(tr("date problem"));
    const std::optional<int> days = durationField(m_duration);
    if (!days)
        return fail(tr("duration problem"));
    const CalendarDate begin = *m_begin->date();
    // The project's begin date is taken at midnight, so a process may start at any time on the
    // project's first day but not the day before.
    if (begin < m_project->projectBeginDate().withTime(0, 0, 0))
        return fail(tr("date problem"));

    KPProject *project = m_project;
    project->suspendSnapshots();
    p->setName(name);
    p->setDuration(*days - 1);
    p->setBeginDate(begin, false);
    p->setNotes(m_notes->toPlainText());
    // Without a calendar in the context, the end date keeps its previous value.
    if (m_context.calendar)
        p->setEndDate(m_context.calendar->endDateWithBeginDate(p->taskBeginDate(), p->duration()));
    project->projectHasBeenModified();
    project->resumeSnapshots();
    Q_EMIT project->chartNeedsRedraw();
    refill();
    return true;
}

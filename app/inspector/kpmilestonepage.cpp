/*
 * Milestone inspector page. showMilestone stores the project and a weak reference to the task,
 * then refills the name, date, colour and notes fields. validateMilestone checks the name and date
 * and writes all four between suspended and resumed snapshots. It then asks for a chart redraw and
 * refills. Cancel only refills, which drops unvalidated edits.
 */
#include "app/inspector/kpmilestonepage.h"

#include "app/calendars/kpdatefield.h"
#include "app/inspector/kpvalidatebuttons.h"
#include "app/sheets/kpcolorwell.h"
#include "model/kpdatecheck.h"
#include "model/kpproject.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

KPMilestonePage::KPMilestonePage(const KPInspectorContext &context, QWidget *parent)
    : KPInspectorPage(context, parent)
{
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("milestoneInspectorName"));
    addField(tr("Name"), m_name);
    m_date = new KPDateField;
    m_date->setObjectName(QStringLiteral("milestoneInspectorDate"));
    addField(tr("Date"), m_date);
    m_color = new KPColorWell;
    m_color->setObjectName(QStringLiteral("milestoneInspectorColorWell"));
    addField(tr("Color"), m_color);
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("milestoneInspectorNotes"));
    m_notes->setMaximumHeight(90);
    addField(tr("Notes"), m_notes);
    addValidateButtons(
        pageLayout(), this, [this] { validateMilestone(); }, [this] { refill(); });
}

void KPMilestonePage::showMilestone(KPProject *project, const KPTaskPtr &milestone)
{
    m_project = project;
    m_milestone = milestone;
    refill();
}

void KPMilestonePage::refill()
{
    // If the task is gone, nothing is filled and the fields keep what they last showed.
    const KPTaskPtr m = milestone();
    if (!m)
        return;
    m_name->setText(m->taskName());
    m_date->setDateFormat(m_context.dateFormat());
    m_date->setDate(m->taskBeginDate());
    m_color->setColor(m->taskColor());
    m_notes->setPlainText(m->taskNotes());
    m_notes->document()->setModified(false);
}

bool KPMilestonePage::validateMilestone()
{
    const KPTaskPtr m = milestone();
    if (!m || !m_project)
        return false;
    const QString name = m_name->text();
    if (name.isEmpty())
        return fail(tr("name problem"));
    // No end date is passed, so only the date text is checked against the format. The date()
    // result is dereferenced only after this check passes.
    if (!checkDates(m_date->text().trimmed(), std::nullopt, m_context.dateFormat()))
        return fail(tr("date problem"));
    const CalendarDate date = *m_date->date();

    KPProject *project = m_project;
    project->suspendSnapshots();
    m->setName(name);
    // Day numbers are compared, not timestamps, so re-entering the same day leaves the end date
    // alone. Moving from day 100 to day 103 sets the end to day 102.
    const bool moved = m->taskBeginDate().localDayNumber() != date.localDayNumber();
    m->setBeginDate(date, false);
    // A milestone ends the day before it begins, as at creation: its
    // sub-rows and the exports rely on it.
    if (moved)
        m->setEndDate(m->taskBeginDate().addDays(-1));
    m->setColor(m_color->color());
    m->setNotes(m_notes->toPlainText());
    project->projectHasBeenModified();
    project->resumeSnapshots();
    Q_EMIT project->chartNeedsRedraw();
    refill();
    return true;
}

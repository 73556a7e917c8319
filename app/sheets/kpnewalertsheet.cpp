/*
 * Collects a named daily event with a day, start and end hours and a comment, and on OK adds it to
 * the project's sorted alert list. prepare() must run before each showing: it binds the project,
 * resets the fields and puts the day on the project's begin date with 09:00 to 11:00.
 */
#include "app/sheets/kpnewalertsheet.h"

#include "app/calendars/kpdatefield.h"
#include "model/kpdatecheck.h"
#include "model/kpoccurrences.h"
#include "model/kpproject.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

KPNewAlertSheet::KPNewAlertSheet(const KPSheetContext &context, QWidget *parent)
    : KPItemSheet(context, parent)
{
    setObjectName(QStringLiteral("newAlertSheet"));
    setWindowTitle(tr("New Daily Event"));
    m_date = makeDateField(7, QStringLiteral("dateField"));
    form()->addRow(tr("Date:"), m_date);
    m_start = new QLineEdit(this);
    m_start->setObjectName(QStringLiteral("startField"));
    form()->addRow(tr("Start:"), m_start);
    m_end = new QLineEdit(this);
    m_end->setObjectName(QStringLiteral("endField"));
    form()->addRow(tr("End:"), m_end);
    m_comment = new QPlainTextEdit(this);
    m_comment->setObjectName(QStringLiteral("commentField"));
    form()->addRow(tr("Comment:"), m_comment);
    resize(340, 280);
}

void KPNewAlertSheet::prepare(KPProject *project)
{
    m_project = project;
    nameField()->clear();
    m_comment->clear();
    okButton()->setEnabled(false);
    if (project)
        m_date->setDate(project->projectBeginDate());
    m_start->setText(QStringLiteral("09:00"));
    m_end->setText(QStringLiteral("11:00"));
    nameField()->setFocus();
}

bool KPNewAlertSheet::validate()
{
    // m_project is a QPointer, so a project deleted since prepare() reads as null, and validate()
    // then gives up without an alert.
    KPProject *project = m_project;
    if (!project)
        return false;
    const QString name = nameField()->text();
    if (name.isEmpty()) {
        showAlert(tr("name problem"));
        return false;
    }
    const QString format = dateFormat();
    if (!checkDates(m_date->text(), std::nullopt, format)) {
        showAlert(tr("date problem"));
        return false;
    }
    const QString day = m_date->text();
    // Start and end are each parsed from the day text, a space and the typed hours, using the date
    // format plus " %H:%M", so the hours are read as HH:MM.
    const QString pattern = format + QStringLiteral(" %H:%M");
    const std::optional<CalendarDate> start =
        m_start->text().isEmpty()
            ? std::nullopt
            : CalendarDate::parse(QStringLiteral("%1 %2").arg(day, m_start->text()), pattern);
    const std::optional<CalendarDate> end =
        m_end->text().isEmpty()
            ? std::nullopt
            : CalendarDate::parse(QStringLiteral("%1 %2").arg(day, m_end->text()), pattern);
    // An empty or unreadable hour fails here. The start may equal the end and must lie between the
    // project's begin and end, while the end is compared only with the start.
    if (!start || !end || *start > *end || *start > project->projectEndDate() ||
        *start < project->projectBeginDate()) {
        showAlert(tr("Date / hours"));
        return false;
    }
    const KPAlertPtr alert = KPAlert::create(*start);
    alert->setStartHour(*start);
    alert->setEndHour(*end);
    alert->setAlertName(name);
    alert->setAlertComment(m_comment->toPlainText());
    // The list is copied, extended, sorted and set back on the project as a whole.
    QList<KPAlertPtr> alerts = project->projectAlerts();
    alerts.append(alert);
    KPOccurrences::sortAlerts(alerts);
    project->setProjectAlerts(alerts);
    project->projectHasBeenModified();
    Q_EMIT alertCreated(project, alert);
    return true;
}

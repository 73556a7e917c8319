/*
 * Edits one alert of a project: its name, day, start and end times, and comment. loadAlert stores
 * the project and a weak reference to the alert, then fills the fields. validateAlert checks the
 * fields and writes them back to the alert, then emits alertDayRequested; cancel refills the
 * fields from the alert. After resetDetail the alert is forgotten, so validate and cancel do
 * nothing.
 */
#include "app/inspector/kpalertpage.h"

#include "app/calendars/kpdatefield.h"
#include "app/inspector/kpvalidatebuttons.h"
#include "model/kpdatecheck.h"
#include "model/kpproject.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

KPAlertPage::KPAlertPage(const KPInspectorContext &context, QWidget *parent)
    : KPInspectorPage(context, parent)
{
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("KPIalertName"));
    addField(tr("Name"), m_name);
    m_date = new KPDateField;
    m_date->setObjectName(QStringLiteral("KPIalertDate"));
    m_date->setPopUpTag(8);
    addField(tr("Date"), m_date);
    m_start = new QLineEdit;
    m_start->setObjectName(QStringLiteral("KPIalertStartHour"));
    addField(tr("Start"), m_start);
    m_end = new QLineEdit;
    m_end->setObjectName(QStringLiteral("KPIalertEndHour"));
    addField(tr("End"), m_end);
    m_comment = new QPlainTextEdit;
    m_comment->setObjectName(QStringLiteral("KPIalertComment"));
    m_comment->setMaximumHeight(90);
    addField(tr("Comment"), m_comment);
    // The validate and cancel buttons call validateAlert and cancelInspectorAlert.
    addValidateButtons(
        pageLayout(), this, [this] { validateAlert(); }, [this] { cancelInspectorAlert(); });
}

void KPAlertPage::loadAlert(KPProject *project, const KPAlertPtr &alert)
{
    m_project = project;
    // Held weakly: once the alert is deleted elsewhere, alert() returns null, and both refill and
    // validateAlert return early.
    m_alert = alert;
    refill();
}

void KPAlertPage::resetDetail()
{
    m_alert.reset();
    m_name->clear();
    m_date->setText(QString());
    m_start->clear();
    m_end->clear();
    m_comment->clear();
}

void KPAlertPage::refill()
{
    const KPAlertPtr a = alert();
    if (!a)
        return;
    m_name->setText(a->alertName());
    // The format is set before the date, so the day is written in the same format that
    // validateAlert parses.
    m_date->setDateFormat(m_context.dateFormat());
    m_date->setDate(a->alertStartHour());
    // Times are shown as hours and minutes; seconds are not shown.
    m_start->setText(a->alertStartHour().format(QStringLiteral("%H:%M")));
    m_end->setText(a->alertEndHour().format(QStringLiteral("%H:%M")));
    m_comment->setPlainText(a->alertComment());
    // Marks the comment as untouched, so the inspector does not treat refilled text as typing in
    // progress.
    m_comment->document()->setModified(false);
}

// The checks run in order, and the first that fails returns through fail with its message; the
// alert is changed only after all of them pass.
bool KPAlertPage::validateAlert()
{
    const KPAlertPtr a = alert();
    if (!a || !m_project)
        return false;
    const QString name = m_name->text();
    const QString day = m_date->text().trimmed();
    const QString format = m_context.dateFormat();
    if (name.isEmpty())
        return fail(tr("name problem"));
    if (!checkDates(day, std::nullopt, format))
        return fail(tr("date problem"));
    const QString startText = m_start->text().trimmed();
    const QString endText = m_end->text().trimmed();
    if (startText.isEmpty() || endText.isEmpty())
        return fail(tr("Date / hours"));
    // The day text and each time text are joined by a space and parsed with the date format
    // followed by " %H:%M".
    const QString pattern = format + QStringLiteral(" %H:%M");
    const std::optional<CalendarDate> start =
        CalendarDate::parse(QStringLiteral("%1 %2").arg(day, startText), pattern);
    const std::optional<CalendarDate> end =
        CalendarDate::parse(QStringLiteral("%1 %2").arg(day, endText), pattern);
    // A start of "09:00" with an end of "08:30" fails here. Only the start is checked against the
    // project's begin and end dates.
    if (!start || !end || *start > *end || *start > m_project->projectEndDate() ||
        *start < m_project->projectBeginDate())
        return fail(tr("Date / hours"));

    KPProject *project = m_project;
    // The four setters run while snapshots are suspended, and the project is marked modified once
    // before they resume.
    project->suspendSnapshots();
    a->setStartHour(*start);
    a->setEndHour(*end);
    a->setAlertName(name);
    a->setAlertComment(m_comment->toPlainText());
    project->projectHasBeenModified();
    project->resumeSnapshots();
    Q_EMIT project->chartNeedsRedraw();
    // Shows the stored values back in their formatted form.
    refill();
    Q_EMIT alertDayRequested(*start);
    return true;
}

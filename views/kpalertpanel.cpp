/*
 * Keeps the alert panel's count label, hour view and read-only fields in step with the project and
 * the chosen alert. showAlertsOnDate gives the view the day's alerts and column layout. loadAlert
 * fills or clears the fields and refreshes the remove button. removeGraphicalAlert deletes the
 * current alert, then redraws the same day. The view reports clicks through its loadAlert
 * callback, which the constructor routes to loadAlert and then to the alertClicked signal.
 */
#include "views/kpalertpanel.h"

#include "model/kpproject.h"
#include "platform/preferences.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KPAlertPanel::KPAlertPanel(Preferences *prefs, QWidget *parent)
    : QWidget(parent)
    , m_prefs(prefs)
    , m_currentDisplayedDate(CalendarDate::now())
{
    setObjectName(QStringLiteral("alertPanel"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    m_count = new QLabel(this);
    m_count->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_count);
    m_view = new KPAlertsView(prefs, this);
    m_view->setMinimumHeight(200);
    layout->addWidget(m_view, 1);
    auto *form = new QFormLayout;
    const auto field = [&](const QString &label) {
        auto *edit = new QLineEdit(this);
        edit->setReadOnly(true);
        form->addRow(label, edit);
        return edit;
    };
    m_name = field(tr("Name:"));
    m_comment = field(tr("Comment:"));
    m_date = field(tr("Date:"));
    m_start = field(tr("Start:"));
    m_end = field(tr("End:"));
    layout->addLayout(form);
    m_remove = new QPushButton(tr("Remove"), this);
    layout->addWidget(m_remove, 0, Qt::AlignRight);
    connect(m_remove, &QPushButton::clicked, this, &KPAlertPanel::removeGraphicalAlert);
    // The fields follow the clicked alert; the inspector shows it too.
    m_view->loadAlert = [this](const KPAlertPtr &alert) {
        loadAlert(alert);
        Q_EMIT alertClicked(alert);
    };
    // Starts with empty fields and the remove button disabled.
    loadAlert(nullptr);
}

QList<QLineEdit *> KPAlertPanel::fields() const
{
    return {m_name, m_comment, m_date, m_start, m_end};
}

void KPAlertPanel::setProject(KPProject *project)
{
    m_project = project;
    // A new project clears the current alert, which may belong to the old project.
    loadAlert(nullptr);
}

void KPAlertPanel::showAlertsOnDate(const CalendarDate &date)
{
    if (!date.isValid())
        return;
    const KPAlertList alerts =
        m_project ? KPAlertsDay::alertsOnDate(m_project->projectAlerts(), date) : KPAlertList();
    m_count->setText(KPAlertsDay::countLine(alerts.size()));
    const KPAlertsDay::Columns columns = KPAlertsDay::columns(alerts);
    m_view->setAlertDay(date);
    m_view->setAlertsArray(alerts);
    m_view->setAlertsPositions(columns.positions);
    m_view->setAlertsMaxLevel(columns.level);
    m_currentDisplayedDate = date;
    // An alert no longer among the day's alerts is cleared from the fields.
    if (m_currentAlert && !alerts.contains(m_currentAlert))
        loadAlert(nullptr);
    m_view->update();
}

void KPAlertPanel::loadAlert(const KPAlertPtr &alert)
{
    // Any load ends an edit in progress.
    m_dayViewIsEditing = false;
    m_currentAlert = alert;
    if (!alert) {
        for (QLineEdit *edit : fields())
            edit->clear();
    } else {
        const QString format =
            m_prefs ? m_prefs->stringForKey(QStringLiteral("user default date format")) : QString();
        m_name->setText(alert->alertName());
        m_comment->setText(alert->alertComment());
        m_date->setText(
            alert->alertStartHour().format(format.isEmpty() ? QStringLiteral("%Y/%m/%d") : format));
        m_start->setText(alert->alertStartHour().format(QStringLiteral("%H:%M")));
        m_end->setText(alert->alertEndHour().format(QStringLiteral("%H:%M")));
    }
    updateRemoveButton();
}

void KPAlertPanel::removeGraphicalAlert()
{
    // Kept in a local because loadAlert(nullptr) clears m_currentAlert before the signal is
    // emitted.
    const KPAlertPtr alert = m_currentAlert;
    if (!alert || !m_project || m_project->isLocked())
        return;
    m_project->removeAlert(alert);
    m_project->projectHasBeenModified();
    loadAlert(nullptr);
    // Redrawing the same day drops the removed alert from the view.
    showAlerts();
    Q_EMIT alertRemoved(alert);
}

void KPAlertPanel::updateRemoveButton()
{
    // Removal needs a current alert and an unlocked project, the same tests removeGraphicalAlert
    // makes.
    m_remove->setEnabled(m_currentAlert && m_project && !m_project->isLocked());
}

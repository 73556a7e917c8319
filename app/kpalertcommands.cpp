/*
 * Carries out alert commands for the controller's opened project. Removing an alert refreshes the
 * inspector's alerts list, the ruler and the project view. Showing a date switches the chart to
 * the day period on that date. A tool window, built on first use, shows one alert's name, date,
 * hours and comment. The shown alert is held as a weak pointer, so the window's Remove button acts
 * on it only while it still exists.
 */
#include "app/kpalertcommands.h"

#include "app/inspector/kpinspector.h"
#include "app/inspector/kpprojectpage.h"
#include "app/kpcontroller.h"
#include "app/kpmainwindow.h"
#include "gantt/kpprojectview.h"
#include "gantt/kprulerview.h"
#include "model/kpproject.h"
#include "platform/preferences.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KPAlertCommands::KPAlertCommands(KPController *controller)
    : QObject(controller)
    , m_controller(controller)
{
}

KPAlertCommands::~KPAlertCommands()
{
    // The window's parent is the main window, not this object, so it is deleted here. If it is
    // already gone, the QPointer yields null and deleting null does nothing.
    delete m_detail;
}

void KPAlertCommands::removeAlert(const KPAlertPtr &alert)
{
    KPProject *project = m_controller->openedProject();
    // Only an alert that belongs to the opened project is removed; a null or foreign alert is
    // ignored.
    if (!project || !alert || !project->projectAlerts().contains(alert))
        return;
    project->removeAlert(alert);
    project->projectHasBeenModified();
    if (KPInspector *inspector = m_controller->inspector()) {
        inspector->projectPage()->reloadAlerts();
        inspector->resetDetail();
    }
    if (KPMainWindow *w = m_controller->kpMainWindow()) {
        w->rulerView()->update();
        // In the day period, the view first moves to the removed alert's date, then refreshes.
        if (m_controller->displayPeriod() == DisplayPeriod::Day)
            w->projectView()->setDateToDisplay(alert->alertDate());
        w->projectView()->refreshView();
    }
}

void KPAlertCommands::removeGraphicalAlert()
{
    const KPAlertPtr alert = m_shown.lock();
    // The weak pointer is cleared before removal. If the alert has already expired, removeAlert
    // receives null and returns.
    m_shown.reset();
    if (m_detail) {
        // The labels exist whenever m_detail does, because buildDetailWindow creates them
        // together.
        for (QLabel *label : {m_name, m_date, m_hours, m_comment})
            label->clear();
    }
    removeAlert(alert);
}

void KPAlertCommands::showAlertsOnDate(const CalendarDate &date)
{
    if (KPMainWindow *w = m_controller->kpMainWindow())
        w->projectView()->setDateToDisplay(date);
    // The view's date is set before switching to the day period.
    m_controller->switchDisplay(DisplayPeriod::Day);
}

void KPAlertCommands::buildDetailWindow()
{
    m_detail = new QWidget(m_controller->mainWindow(), Qt::Tool);
    m_detail->setObjectName(QStringLiteral("alertDetailWindow"));
    m_detail->setWindowTitle(tr("Daily Event"));
    auto *rows = new QVBoxLayout(m_detail);
    auto *form = new QFormLayout;
    m_name = new QLabel;
    m_date = new QLabel;
    m_hours = new QLabel;
    m_comment = new QLabel;
    m_comment->setWordWrap(true);
    form->addRow(tr("Name:"), m_name);
    form->addRow(tr("Date:"), m_date);
    form->addRow(tr("Hours:"), m_hours);
    form->addRow(tr("Comment:"), m_comment);
    rows->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *remove = new QPushButton(tr("Remove"));
    remove->setObjectName(QStringLiteral("removeGraphicalAlert"));
    auto *close = new QPushButton(tr("Close"));
    buttons->addStretch(1);
    buttons->addWidget(remove);
    buttons->addWidget(close);
    rows->addLayout(buttons);
    connect(remove, &QPushButton::clicked, this, &KPAlertCommands::removeGraphicalAlert);
    connect(close, &QPushButton::clicked, this, &KPAlertCommands::closeAlertDetails);
    m_detail->resize(260, 160);
}

void KPAlertCommands::showAlertDetail(const KPAlertPtr &alert)
{
    if (!alert)
        return;
    // The window is built once; later calls refill the same labels.
    if (!m_detail)
        buildDetailWindow();
    const QString format =
        m_controller->preferences().stringForKey(QStringLiteral("user default date format"));
    m_shown = alert;
    m_name->setText(alert->alertName());
    m_date->setText(alert->alertDate().format(format));
    m_hours->setText(
        QStringLiteral("%1 - %2").arg(alert->alertStartHour().format(QStringLiteral("%H:%M")),
                                      alert->alertEndHour().format(QStringLiteral("%H:%M"))));
    m_comment->setText(alert->alertComment());
    m_detail->show();
    m_detail->raise();
    // Showing the details also moves the chart to the alert's date in the day period.
    showAlertsOnDate(alert->alertDate());
}

void KPAlertCommands::closeAlertDetails()
{
    // The window is hidden, not destroyed, so later calls show it again with its labels.
    if (m_detail)
        m_detail->hide();
}

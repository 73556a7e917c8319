/*
 * Builds the one-day alert panel inside the window's project chart and wires it up. Day changes
 * from the chart and clicks on the ruler's alert days show that date's alerts. A clicked alert
 * goes to the inspector, and a removed alert repaints the ruler and refreshes the inspector.
 * setProject does nothing until setWindow has created the panel.
 */
#include "app/kpdayalerts.h"

#include "app/inspector/kpinspector.h"
#include "app/kpmainwindow.h"
#include "gantt/kpganttview.h"
#include "gantt/kpprojectview.h"
#include "gantt/kprulerview.h"
#include "views/kpalertpanel.h"

KPDayAlerts::KPDayAlerts(Preferences *prefs, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
{
}

KPDayAlerts::~KPDayAlerts() = default;

KPAlertPanel *KPDayAlerts::panel() const
{
    return m_panel;
}

void KPDayAlerts::setWindow(KPMainWindow *window, KPInspector *inspector)
{
    m_inspector = inspector;
    KPProjectView *chart = window->projectView();
    // The chart is the panel's parent, so the chart owns it; m_panel is a QPointer and reads null
    // once the chart deletes it.
    m_panel = new KPAlertPanel(m_prefs, chart);
    chart->setDayPanel(m_panel);
    KPAlertPanel *panel = m_panel;
    connect(chart, &KPProjectView::displayedDayChanged, panel, &KPAlertPanel::showAlertsOnDate);
    connect(window->rulerView(), &KPRulerView::alertDayClicked, panel,
            &KPAlertPanel::showAlertsOnDate);
    connect(panel, &KPAlertPanel::alertClicked, this, [this](const KPAlertPtr &alert) {
        if (m_inspector)
            m_inspector->loadAlert(alert);
    });
    connect(panel, &KPAlertPanel::alertRemoved, this, [this, window] {
        window->rulerView()->update();
        if (m_inspector)
            m_inspector->refreshItemController();
    });
}

void KPDayAlerts::setProject(KPProject *project)
{
    if (!m_panel)
        return;
    m_panel->setProject(project);
    m_panel->showAlerts();
}

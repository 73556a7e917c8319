#pragma once

#include "model/kpalert.h"

#include <QObject>
#include <QPointer>

class KPAlertPanel;
class KPInspector;
class KPMainWindow;
class KPProject;
class Preferences;

// The alerts panel of the one-day display: shows the alerts of the day the
// chart or the ruler chooses, and sends a clicked alert to the inspector.
class KPDayAlerts : public QObject
{
    Q_OBJECT

public:
    explicit KPDayAlerts(Preferences *prefs, QObject *parent = nullptr);
    ~KPDayAlerts() override;

    // Places the panel in the window's chart and follows its days.
    void setWindow(KPMainWindow *window, KPInspector *inspector);
    void setProject(KPProject *project);
    KPAlertPanel *panel() const;

private:
    Preferences *m_prefs = nullptr;
    QPointer<KPAlertPanel> m_panel;
    QPointer<KPInspector> m_inspector;
};

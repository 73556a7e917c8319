#pragma once

#include "gantt/kpviewmodes.h"

#include <QObject>
#include <QPointer>

class KPCalendar;
class KPPertToolbar;
class KPPertView;
class KPProject;
class Preferences;

// The PERT commands: the toolbar strip drives the chart's options, and the
// PERT values are computed when the chart is shown (entering the PERT mode,
// or another project while in it) before the chart is laid out again.
class KPPertController : public QObject
{
    Q_OBJECT

public:
    // The preferences and the calendar must outlive the controller.
    KPPertController(KPPertView *view, KPPertToolbar *toolbar, Preferences *prefs,
                     KPCalendar *calendar, QObject *parent = nullptr);

    KPPertView *pertView() const;
    bool isShown() const { return m_shown; }

public Q_SLOTS:
    // Redraws the chart.
    void refresh();
    // Reads the looks pop-up and the toggles into the chart (refresh:).
    void refreshFromControls();
    // The slider's value (changeScale:).
    void changeScale(int scale);
    // Critical path, earliest/latest and begin date off, toggles cleared.
    void initializePert();
    void setProject(KPProject *project);
    void viewSwitched(View view);
    // The date format may have changed.
    void preferencesReloaded();

private:
    void showProject();

    QPointer<KPPertView> m_view;
    QPointer<KPPertToolbar> m_toolbar;
    Preferences *m_prefs = nullptr;
    KPCalendar *m_calendar = nullptr;
    QPointer<KPProject> m_project;
    bool m_shown = false;
};

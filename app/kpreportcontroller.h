#pragma once

#include "gantt/kpviewmodes.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class KPCalendar;
class KPProject;
class KPReportView;
class Preferences;
class QAction;
class QWidget;

// The report commands: the report is rebuilt while it is shown (entering
// the report mode, another project, new preferences, every change of the
// project), its columns follow the report preferences, and it is exported
// as tab-separated text.
class KPReportController : public QObject
{
    Q_OBJECT

public:
    // The preferences and the calendar must outlive the controller.
    KPReportController(KPReportView *view, QAction *exportItem, QWidget *window, Preferences *prefs,
                       KPCalendar *calendar, QObject *parent = nullptr);

    KPReportView *reportView() const;

    // The save panel: the chosen path, empty when cancelled. Unset: a
    // window-modal file dialog.
    std::function<QString()> savePanel;
    // A failed export. Unset: an alert on the window.
    std::function<void(const QString &title, const QString &message)> failureAlert;

public Q_SLOTS:
    // Rebuilds the report and lays out its columns.
    void refreshReport();
    void exportReportToTextFile();
    // `global`: the merged project, which has no report.
    void setProject(KPProject *project, bool global);
    void viewSwitched(View view);
    void preferencesReloaded();

private:
    void updateColumns();
    QString askForPath() const;

    QPointer<KPReportView> m_view;
    QPointer<QAction> m_exportItem;
    QPointer<QWidget> m_window;
    Preferences *m_prefs = nullptr;
    KPCalendar *m_calendar = nullptr;
    QPointer<KPProject> m_project;
    QMetaObject::Connection m_modified;
    bool m_shown = false;
};

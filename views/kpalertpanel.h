#pragma once

#include "views/kpalertsview.h"

#include <QWidget>

class KPProject;
class QLabel;
class QLineEdit;
class QPushButton;

// Beside the tasks of the one-day display: the count of the day's alerts,
// the day's hour scale with its alerts, and the fields of one alert with a
// button that removes it.
class KPAlertPanel : public QWidget
{
    Q_OBJECT

public:
    explicit KPAlertPanel(Preferences *prefs, QWidget *parent = nullptr);

    // The project whose alerts are shown (may be none).
    void setProject(KPProject *project);
    // Chooses the day's alerts (deselecting all of the project's), writes
    // the count line and lays out the columns.
    void showAlertsOnDate(const CalendarDate &date);
    // The day shown again.
    void showAlerts() { showAlertsOnDate(m_currentDisplayedDate); }
    CalendarDate currentDisplayedDate() const { return m_currentDisplayedDate; }
    // Fills the five fields, or empties them with none.
    void loadAlert(const KPAlertPtr &alert);
    KPAlertPtr currentAlert() const { return m_currentAlert; }
    // Removes the alert in the fields from the project.
    void removeGraphicalAlert();
    void switchEditingAlert() { m_dayViewIsEditing = !m_dayViewIsEditing; }
    bool isEditing() const { return m_dayViewIsEditing; }

    KPAlertsView *alertsView() const { return m_view; }
    QLabel *countLine() const { return m_count; }
    QList<QLineEdit *> fields() const;
    QPushButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    // A click chose an alert (or none): the inspector shows it.
    void alertClicked(const KPAlertPtr &alert);
    void alertRemoved(const KPAlertPtr &alert);

private:
    void updateRemoveButton();

    Preferences *m_prefs = nullptr;
    KPProject *m_project = nullptr;
    CalendarDate m_currentDisplayedDate;
    KPAlertPtr m_currentAlert;
    bool m_dayViewIsEditing = false;
    QLabel *m_count = nullptr;
    KPAlertsView *m_view = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_comment = nullptr;
    QLineEdit *m_date = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QPushButton *m_remove = nullptr;
};

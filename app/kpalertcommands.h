#pragma once

#include "model/kpalert.h"

#include <QObject>
#include <QPointer>

class KPController;
class QLabel;
class QWidget;

// The alerts list's commands: removing the selected alert, showing a day
// in the chart's day period, and the small alert detail window opened by a
// double-click in the list.
class KPAlertCommands : public QObject
{
    Q_OBJECT

public:
    explicit KPAlertCommands(KPController *controller);
    ~KPAlertCommands() override;

    // removeAlert:
    void removeAlert(const KPAlertPtr &alert);
    // removeGraphicalAlert: the alert of the detail window.
    void removeGraphicalAlert();
    // showAlertsOnDate:
    void showAlertsOnDate(const CalendarDate &date);
    void showAlertDetail(const KPAlertPtr &alert);
    void closeAlertDetails();

    QWidget *detailWindow() const { return m_detail; }

private:
    void buildDetailWindow();

    KPController *m_controller = nullptr;
    QPointer<QWidget> m_detail;
    QLabel *m_name = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_hours = nullptr;
    QLabel *m_comment = nullptr;
    std::weak_ptr<KPAlert> m_shown;
};

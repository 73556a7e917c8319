#pragma once

#include "ganttlayout/kpalertsday.h"

#include <QWidget>

#include <functional>

class Preferences;

// The alerts of one day on an hour scale, one rounded block per alert,
// overlapping alerts side by side. The hour span, the label style and the
// colour are read from the preferences at every draw.
class KPAlertsView : public QWidget
{
    Q_OBJECT

public:
    explicit KPAlertsView(Preferences *prefs, QWidget *parent = nullptr);

    void setAlertDay(const CalendarDate &date) { m_alertDay = date; }
    CalendarDate alertDay() const { return m_alertDay; }
    void setAlertsArray(const KPAlertList &alerts) { m_alerts = alerts; }
    const KPAlertList &alertsArray() const { return m_alerts; }
    void setAlertsPositions(const QList<int> &positions) { m_columns.positions = positions; }
    void setAlertsMaxLevel(int level) { m_columns.level = level; }
    // 1: "9 h" labels; otherwise "9 AM".
    void setHourFormat(int hourType) { m_hourType = hourType; }

    // The blocks as the next draw places them.
    QList<KPAlertsDay::Block> blocks() const;
    KPAlertsDay::HourSpan hourSpan() const;

    // Called with the clicked alert, or none for a click beside the blocks.
    std::function<void(const KPAlertPtr &)> loadAlert;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    Preferences *m_prefs = nullptr;
    CalendarDate m_alertDay;
    KPAlertList m_alerts;
    KPAlertsDay::Columns m_columns;
    int m_hourType = 1;
};

#pragma once

#include "app/inspector/kpinspectorpage.h"
#include "model/kpalert.h"

class KPDateField;
class QPlainTextEdit;

// The daily-event inspector: an alert chosen in the project's alerts list.
class KPAlertPage : public KPInspectorPage
{
    Q_OBJECT

public:
    explicit KPAlertPage(const KPInspectorContext &context, QWidget *parent = nullptr);

    QString title() const override { return tr("Daily Event Inspector"); }

    // loadAlert:
    void loadAlert(KPProject *project, const KPAlertPtr &alert);
    KPAlertPtr alert() const { return m_alert.lock(); }
    KPDateField *dateField() const { return m_date; }
    // Empties the fields and forgets the alert (resetDetail).
    void resetDetail();

    bool validateAlert();
    void cancelInspectorAlert() { refill(); }

Q_SIGNALS:
    // The alert was written: the chart shows its day.
    void alertDayRequested(const CalendarDate &day);

private:
    void refill();

    std::weak_ptr<KPAlert> m_alert;
    QLineEdit *m_name = nullptr;
    KPDateField *m_date = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QPlainTextEdit *m_comment = nullptr;
};

#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class CalendarDate;
class KPCalendar;
class KPDateField;
class KPDatePickers;
class KPTask;
class Preferences;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

// What every new-item sheet needs from the application.
struct KPSheetContext
{
    Preferences *preferences = nullptr;
    // The pop-up calendar of the date fields (may be null).
    KPDatePickers *datePickers = nullptr;
};

// A new-item sheet: a window-modal dialog on the main window with a name
// field, a form and the buttons "Cancel" and "OK". OK is enabled exactly
// while the name is not empty; it runs validate(), which either makes the
// item and closes the sheet or shows why not and keeps the typed values.
class KPItemSheet : public QDialog
{
    Q_OBJECT

public:
    KPItemSheet(const KPSheetContext &context, QWidget *parent);

    QLineEdit *nameField() const { return m_name; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // A check failed. Unset: an alert titled "Alert" with "OK".
    std::function<void(const QString &message)> alertMessage;

    // Runs the checks and makes the item; false (with an alert) when a check
    // failed, the sheet staying open.
    virtual bool validate() = 0;

protected:
    QString dateFormat() const;
    // A date field in the date format, with the pop-up calendar for `tag`.
    KPDateField *makeDateField(int tag, const QString &objectName);
    // A task's or a process's schedule in the form: the begin date, the
    // choice between "duration" and "end date", the duration, the end date.
    struct ScheduleFields
    {
        KPDateField *begin = nullptr;
        QComboBox *type = nullptr;
        QLineEdit *duration = nullptr;
        KPDateField *end = nullptr;
    };
    ScheduleFields addScheduleFields(int beginTag, int endTag);
    // The begin date, then from a duration (days as typed, at least 1) the
    // end date, or from an end date the working days between.
    static void setSchedule(KPTask &task, const CalendarDate &begin, qint64 days,
                            const std::optional<CalendarDate> &end, const KPCalendar &calendar);
    void showAlert(const QString &message);
    QFormLayout *form() const { return m_form; }
    const KPSheetContext &context() const { return m_context; }

private:
    KPSheetContext m_context;
    QLineEdit *m_name = nullptr;
    QFormLayout *m_form = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

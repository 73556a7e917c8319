/*
 * Builds the shared frame of every new-item sheet and the helpers its subclasses use to add date
 * and schedule rows. The constructor lays out the name row, the form and the buttons. It wires OK
 * so that the sheet closes only when the subclass's validate() succeeds. Date fields take their
 * format from the preferences, and setSchedule turns the schedule row's values into a task's
 * begin, duration and end.
 */
#include "app/sheets/kpitemsheet.h"

#include "app/calendars/kpdatefield.h"
#include "app/calendars/kpdatepickers.h"
#include "model/kptask.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

KPItemSheet::KPItemSheet(const KPSheetContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setWindowModality(Qt::WindowModal);
    auto *rows = new QVBoxLayout(this);
    m_form = new QFormLayout;
    rows->addLayout(m_form);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_form->addRow(tr("Name:"), m_name);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    // OK starts disabled, and the textChanged connection below enables it once the name holds any
    // character, so an empty name never reaches validate() through the button.
    m_ok->setEnabled(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    rows->addStretch(1);
    rows->addLayout(buttons);

    connect(m_name, &QLineEdit::textChanged, m_ok,
            [this](const QString &text) { m_ok->setEnabled(!text.isEmpty()); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // accept() runs only when validate() returns true; on false the dialog stays open with what
    // was typed.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (validate())
            accept();
    });
}

QString KPItemSheet::dateFormat() const
{
    const QString format =
        m_context.preferences
            ? m_context.preferences->stringForKey(QStringLiteral("user default date format"))
            : QString();
    // A null preferences pointer and an empty stored format both fall back to month/day/year.
    return format.isEmpty() ? QStringLiteral("%m/%d/%Y") : format;
}

KPDateField *KPItemSheet::makeDateField(int tag, const QString &objectName)
{
    auto *field = new KPDateField(this);
    field->setObjectName(objectName);
    field->setDateFormat(dateFormat());
    field->setPopUpTag(tag);
    // The field is attached to the pop-up calendar only when the context has one.
    if (m_context.datePickers)
        m_context.datePickers->attach(field);
    return field;
}

KPItemSheet::ScheduleFields KPItemSheet::addScheduleFields(int beginTag, int endTag)
{
    ScheduleFields fields;
    fields.begin = makeDateField(beginTag, QStringLiteral("beginField"));
    m_form->addRow(tr("Begin date:"), fields.begin);
    fields.type = new QComboBox(this);
    fields.type->setObjectName(QStringLiteral("typeChoice"));
    // Index 0 is duration and index 1 is end date; the subclasses test currentIndex() == 0 for the
    // duration case.
    fields.type->addItems({tr("duration"), tr("end date")});
    m_form->addRow(tr("Type:"), fields.type);
    fields.duration = new QLineEdit(this);
    fields.duration->setObjectName(QStringLiteral("durationField"));
    m_form->addRow(tr("Duration:"), fields.duration);
    fields.end = makeDateField(endTag, QStringLiteral("endField"));
    m_form->addRow(tr("End date:"), fields.end);
    return fields;
}

void KPItemSheet::setSchedule(KPTask &task, const CalendarDate &begin, qint64 days,
                              const std::optional<CalendarDate> &end, const KPCalendar &calendar)
{
    task.setBeginDate(begin, false);
    if (end) {
        task.setEndDate(*end);
        task.setDuration(calendar.workingDaysNumberBetween(begin, *end));
    } else {
        // The stored duration is one less than the days typed: 3 days gives a duration of 2, and
        // the calendar derives the end from the begin and that 2.
        task.setDuration(int(days - 1));
        task.setEndDate(calendar.endDateWithBeginDate(begin, int(days - 1)));
    }
}

void KPItemSheet::showAlert(const QString &message)
{
    if (alertMessage) {
        alertMessage(message);
        return;
    }
    QMessageBox box(QMessageBox::Warning, tr("Alert"), message, QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("sheetAlert"));
    box.addButton(tr("OK"), QMessageBox::AcceptRole);
    box.exec();
}

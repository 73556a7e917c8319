/*
 * Lays out a line edit and a calendar button and relays their signals: a click becomes
 * calendarRequested carrying this field, and the edit's editingFinished is re-emitted unchanged.
 * Text is written and parsed with m_dateFormat, so setDate and date() round-trip only while the
 * pattern stays the same.
 */
#include "app/calendars/kpdatefield.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

KPDateField::KPDateField(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_edit = new QLineEdit;
    m_edit->setObjectName(QStringLiteral("dateText"));
    m_button = new QToolButton;
    m_button->setObjectName(QStringLiteral("dateCalendarButton"));
    m_button->setText(tr("Calendar"));
    m_button->setAccessibleName(tr("Calendar"));
    m_button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // Focusing the field puts the focus in the edit.
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, [this] { Q_EMIT calendarRequested(this); });
    connect(m_edit, &QLineEdit::editingFinished, this, &KPDateField::editingFinished);
}

void KPDateField::setDateFormat(const QString &pattern)
{
    m_dateFormat = pattern;
}

void KPDateField::setDate(const CalendarDate &date)
{
    // An invalid date clears the text.
    m_edit->setText(date.isValid() ? date.format(m_dateFormat) : QString());
}

std::optional<CalendarDate> KPDateField::date() const
{
    // Parsed with the pattern current at call time; text written with an earlier pattern may no
    // longer parse.
    return CalendarDate::parse(m_edit->text(), m_dateFormat);
}

QString KPDateField::text() const
{
    return m_edit->text();
}

void KPDateField::setText(const QString &text)
{
    m_edit->setText(text);
}

void KPDateField::chooseDate(const CalendarDate &date)
{
    setDate(date);
    // Emitted after the text is set, so a receiver reading date() sees the new value.
    Q_EMIT dateChosen();
}

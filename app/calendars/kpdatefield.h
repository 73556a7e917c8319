#pragma once

#include "platform/calendardate.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

// A date typed in the user's date format, with a button that asks for the
// pop-up calendar. The field does not validate anything itself: its owner
// reads date() and reacts to editingFinished() or dateChosen().
class KPDateField : public QWidget
{
    Q_OBJECT

public:
    explicit KPDateField(QWidget *parent = nullptr);

    // strftime-like pattern ("user default date format").
    void setDateFormat(const QString &pattern);
    QString dateFormat() const { return m_dateFormat; }

    void setDate(const CalendarDate &date);
    // Parsed with the date format; nullopt when the text does not parse.
    std::optional<CalendarDate> date() const;
    QString text() const;
    void setText(const QString &text);

    // The pop-up calendar's tag for this field (what it validates after
    // filling the field); 0 for none.
    void setPopUpTag(int tag) { m_popUpTag = tag; }
    int popUpTag() const { return m_popUpTag; }

    // Sets the text from a calendar and emits dateChosen.
    void chooseDate(const CalendarDate &date);

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *calendarButton() const { return m_button; }

Q_SIGNALS:
    // The calendar button was pressed.
    void calendarRequested(KPDateField *field);
    // A calendar filled the field.
    void dateChosen();
    // Return or focus out in the text.
    void editingFinished();

private:
    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
    QString m_dateFormat = QStringLiteral("%m/%d/%Y");
    int m_popUpTag = 0;
};

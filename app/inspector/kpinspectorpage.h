#pragma once

#include "app/inspector/kpinspectorcontext.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class CalendarDate;
class KPProject;
class QLineEdit;
class QVBoxLayout;

// One content view of the inspector box. A page is filled from the model
// and writes its fields back in its validate operation; a failed check
// shows its alert and changes nothing.
class KPInspectorPage : public QWidget
{
    Q_OBJECT

public:
    KPInspectorPage(const KPInspectorContext &context, QWidget *parent = nullptr);

    // The box's header while the page is shown.
    virtual QString title() const = 0;

    KPProject *project() const { return m_project; }

    // A duration field holds working days (taskDuration + 1), 1 .. this.
    static constexpr int kMaxDurationField = 36501;

protected:
    // Adds a small caption and the field below it.
    void addField(const QString &caption, QWidget *field);
    QVBoxLayout *pageLayout() const { return m_layout; }
    // The alert "Alert" with the message; always false, for `return fail(...)`.
    bool fail(const QString &message) const;
    QString dateText(const CalendarDate &date) const;
    std::optional<CalendarDate> parseDate(const QString &text) const;
    // The working-day count of a duration field; nullopt outside 1 .. 36,501.
    static std::optional<int> durationField(const QLineEdit *field);

    const KPInspectorContext &m_context;
    QPointer<KPProject> m_project;

private:
    QVBoxLayout *m_layout = nullptr;
};

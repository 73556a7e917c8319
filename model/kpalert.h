#pragma once

#include "platform/calendardate.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class KPAlert;
// Alerts are owned by their project's list and shared with the views that
// show them; shared ownership keeps a removed alert valid for its viewers.
using KPAlertPtr = std::shared_ptr<KPAlert>;

// A timed note on a day, shown as a daily event.
class KPAlert
{
    Q_DECLARE_TR_FUNCTIONS(KPAlert)

public:
    // An empty alert, for the file readers.
    KPAlert() = default;
    // initWithDate: "New alert", from the date to one hour later.
    explicit KPAlert(const CalendarDate &date);
    static KPAlertPtr create(const CalendarDate &date) { return std::make_shared<KPAlert>(date); }

    // Moves on with every change of what the project file stores of the
    // alert, so that an archived copy can tell whether it is still current.
    quint64 revision() const { return m_revision; }

    QString alertName() const { return m_alertName; }
    void setAlertName(const QString &name)
    {
        m_alertName = name;
        ++m_revision;
    }
    QString alertComment() const { return m_alertComment; }
    void setAlertComment(const QString &comment)
    {
        m_alertComment = comment;
        ++m_revision;
    }
    // The alert's day is its start.
    CalendarDate alertDate() const { return m_startHour; }
    CalendarDate alertStartHour() const { return m_startHour; }
    void setStartHour(const CalendarDate &date)
    {
        m_startHour = date;
        ++m_revision;
    }
    CalendarDate alertEndHour() const { return m_endHour; }
    void setEndHour(const CalendarDate &date)
    {
        m_endHour = date;
        ++m_revision;
    }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected) { m_isSelected = selected; }

    // Name, the day in the given format, the hours "%H:%M >> %H:%M", then the
    // comment when there is one; one per line, each after "- ".
    QString stringForToolTip(const QString &dateFormat) const;

private:
    QString m_alertName;
    QString m_alertComment;
    CalendarDate m_startHour;
    CalendarDate m_endHour;
    bool m_isSelected = false;
    quint64 m_revision = 0;
};

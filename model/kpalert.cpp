/*
 * An alert with a name, a start time, an end time and an optional comment, shown as a multi-line
 * tool tip.
 */
#include "model/kpalert.h"

// A new alert spans one hour from the given date under a translated default name.
KPAlert::KPAlert(const CalendarDate &date)
    : m_alertName(tr("New alert"))
    , m_startHour(date)
    , m_endHour(date.addSeconds(3600))
{
}

QString KPAlert::stringForToolTip(const QString &dateFormat) const
{
    // Example: "Review", then "- " and the date in the caller's format, then "- 09:00 >> 10:00",
    // with a comment line only when one exists.
    QString text = m_alertName + QStringLiteral("\n- ") + m_startHour.format(dateFormat) +
                   QStringLiteral("\n- ") + m_startHour.format(QStringLiteral("%H:%M")) +
                   QStringLiteral(" >> ") + m_endHour.format(QStringLiteral("%H:%M"));
    if (!m_alertComment.isEmpty())
        text += QStringLiteral("\n- ") + m_alertComment;
    return text;
}

/*
 * Parses begin first and fails on that alone; an absent end passes at once, while a present one
 * must parse and compare <= begin.
 */
#include "model/kpdatecheck.h"

#include "platform/calendardate.h"

bool checkDates(const QString &begin, const std::optional<QString> &end, const QString &dateFormat)
{
    const std::optional<CalendarDate> b = CalendarDate::parse(begin, dateFormat);
    if (!b)
        return false;
    if (!end)
        return true;
    const std::optional<CalendarDate> e = CalendarDate::parse(*end, dateFormat);
    return e && *b <= *e;
}

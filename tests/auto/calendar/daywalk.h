#pragma once

#include "platform/calendardate.h"

// The plain day-by-day walks, step for step: the reference the fast calendar
// must agree with (tests) and race against (benchmark). `isWorking` answers
// for one date.

template<typename IsWorking>
int walkWorkingDaysBetween(const CalendarDate &begin, const CalendarDate &end, IsWorking isWorking)
{
    int n = 0;
    for (CalendarDate d = begin; d < end; d = d.addDays(1)) {
        if (isWorking(d))
            ++n;
    }
    return n;
}

template<typename IsWorking>
CalendarDate walkEndDate(const CalendarDate &begin, int duration, IsWorking isWorking)
{
    CalendarDate d = begin;
    int k = isWorking(d) ? duration : duration + 1;
    while (k > 0) {
        d = d.addDays(1);
        if (isWorking(d))
            --k;
    }
    return d;
}

template<typename IsWorking>
CalendarDate walkBeginDate(const CalendarDate &end, int duration, IsWorking isWorking)
{
    CalendarDate d = end;
    int k = isWorking(d) ? duration : duration + 1;
    while (k > 0) {
        d = d.addDays(-1);
        if (isWorking(d))
            --k;
    }
    return d;
}

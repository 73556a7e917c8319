/*
 * Answers import-time questions from the application's calendar, then its preferences, then fixed
 * defaults. It also computes task end dates on a KPWorkingDays snapshot: endDateWithBeginDate
 * converts the date to a local day number, works on day numbers, and adds the difference back to
 * the date.
 */
#include "exchange/importcontext.h"

#include "model/kpproject.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <algorithm>

std::array<bool, 7> KPImportContext::applicationWeek() const
{
    if (calendar)
        return calendar->activeDays();
    if (preferences)
        return KPDefaults::activeDays(*preferences);
    // The fallback week, Sunday first: Monday to Friday are working days.
    return {false, true, true, true, true, true, false};
}

std::array<bool, 7> KPImportContext::usableWeek(const std::array<bool, 7> &fileWeek) const
{
    // A week without a working day would make every task one day long.
    if (std::none_of(fileWeek.begin(), fileWeek.end(), [](bool working) { return working; }))
        return applicationWeek();
    return fileWeek;
}

KPWorkingDays KPImportContext::workingDays() const
{
    if (calendar)
        return calendar->workingDays();
    return KPWorkingDays(applicationWeek(), {});
}

CalendarDate KPImportContext::currentDate() const
{
    // A fixed today is moved into the import's zone, so tests and real runs agree on the local
    // day.
    return today.isValid() ? today.inTimeZone(zone) : CalendarDate::now(zone);
}

CalendarDate KPImportContext::endDateWithBeginDate(const KPWorkingDays &days,
                                                   const CalendarDate &begin, int duration)
{
    // The calendar's own rule, on a snapshot of its mask and closed days so
    // that thousands of tasks do not read the preferences each.
    if (!begin.isValid())
        return begin;
    const qint64 day = begin.localDayNumber();
    return begin.addDays(endDayWithBeginDay(days, day, duration) - day);
}

qint64 KPImportContext::endDayWithBeginDay(const KPWorkingDays &days, qint64 beginDay, int duration)
{
    // Durations above kMaxDuration are capped first. A duration of 0 on a working day gives k = 0,
    // so the result is the begin day itself. On a non-working day it gives k = 1, so forward moves
    // one step. Any k of zero or less returns the begin day.
    const qint64 n = qMin(duration, KPCalendar::kMaxDuration);
    const qint64 k = days.isWorkingDay(beginDay) ? n : n + 1;
    return k <= 0 ? beginDay : days.forward(beginDay, k);
}

KPImportContext::TaskDefaults KPImportContext::taskDefaults() const
{
    // A throwaway task built with the preferences yields the color and style once. createTask then
    // builds each task without the preferences and copies these values in.
    const KPTaskPtr probe = KPTask::create(QString(), preferences);
    return {probe->taskColor(), probe->taskStyle()};
}

KPTaskPtr KPImportContext::createTask(const QString &name, const TaskDefaults &defaults)
{
    KPTaskPtr task = KPTask::create(name);
    task->setColor(defaults.color);
    task->setTaskStyle(defaults.style);
    return task;
}

void KPImportContext::applyCurrency(KPProject &project) const
{
    project.setCurrencySymbol(currencySymbol);
    project.setFormatter(formatter);
}

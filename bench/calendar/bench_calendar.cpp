// Times the working-day questions three ways on the same dates:
//  - "walk": the day-by-day walk, every step asking the calendar (which reads
//    the closed-day list from the preferences at every question);
//  - "walk, list read once": the same walk over a list read beforehand;
//  - "fast": the calendar's week arithmetic.
// and prints the time per question and the ratios. Answers are checked equal.

#include "daywalk.h"

#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Median time of one call, in microseconds.
double timeIt(const std::function<void()> &call)
{
    // Enough repetitions for about 20 ms per sample.
    int reps = 1;
    // The batch size doubles until one batch takes more than 20 ms, or until it passes 2^20 calls.
    // For a 3 µs call, 4096 calls take about 12.3 ms, so the batch grows to 8192 calls, about 24.6
    // ms, and the loop stops.
    for (;;) {
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i)
            call();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        if (us > 20000.0 || reps > (1 << 20))
            break;
        reps *= 2;
    }
    std::vector<double> samples;
    // Seven samples at the chosen batch size, each divided by the batch size to give the time per
    // call; sorted index 3 is their median.
    for (int s = 0; s < 7; ++s) {
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i)
            call();
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() /
                          reps);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.plist")));
    // The default closed days (1 Jan, 4 Jul, 11 Nov, 25 Dec) and week.
    QList<CalendarDate> usa;
    for (const auto &md : {std::pair{1, 1}, {7, 4}, {11, 11}, {12, 25}})
        usa.append(CalendarDate::fromParts(2004, md.first, md.second, 12, 0, 0));
    prefs.setDateArray(QStringLiteral("USA no working days list"), usa);
    KPCalendar cal(&prefs);

    QList<std::pair<int, int>> monthDays;
    for (const CalendarDate &d : usa)
        monthDays.append({d.month(), d.day()});
    // `walkStep` asks the calendar at every day. `walkStepOnce` checks the weekday with the
    // calendar, then looks up the month and day in the local copy of the list.
    auto walkStep = [&](const CalendarDate &d) { return cal.isWorkingDay(d); };
    auto walkStepOnce = [&](const CalendarDate &d) {
        if (!cal.isActifDay(d.dayOfWeek()))
            return false;
        for (const auto &md : monthDays) {
            if (md.first == d.month() && md.second == d.day())
                return false;
        }
        return true;
    };

    const CalendarDate begin = CalendarDate::fromParts(2007, 6, 11, 0, 0, 0);
    struct Span
    {
        const char *name;
        int days;
    };
    const Span spans[] = {{"1 week", 7}, {"1 year", 365}, {"10 years", 3652}};

    std::printf("%-34s %12s %12s %12s %9s %9s\n", "question", "walk us", "walk-once us", "fast us",
                "walk/fast", "once/fast");
    bool allEqual = true;
    for (const Span &span : spans) {
        const CalendarDate end = begin.addDays(span.days);
        // One less than the working days between the two dates, so the end-date and begin-date
        // questions work on the same span.
        const int duration = cal.workingDaysNumberBetween(begin, end) - 1;

        // Answers are compared once before any timing. Any mismatch clears `allEqual`, and the
        // program then exits with status 1.
        allEqual &= cal.workingDaysNumberBetween(begin, end) ==
                    walkWorkingDaysBetween(begin, end, walkStep);
        allEqual &=
            cal.endDateWithBeginDate(begin, duration) == walkEndDate(begin, duration, walkStep);
        allEqual &=
            cal.beginDateWithEndDate(end, duration) == walkBeginDate(end, duration, walkStep);

        struct Question
        {
            QByteArray name;
            std::function<void()> walk, once, fast;
        };
        // Every timed call writes its result to a volatile variable, so the compiler cannot drop
        // the call as unused.
        volatile int sink = 0;
        const Question questions[] = {
            {QByteArray("workingDaysNumberBetween ") + span.name,
             [&] { sink = walkWorkingDaysBetween(begin, end, walkStep); },
             [&] { sink = walkWorkingDaysBetween(begin, end, walkStepOnce); },
             [&] { sink = cal.workingDaysNumberBetween(begin, end); }},
            {QByteArray("endDateWithBeginDate ") + span.name,
             [&] { sink = walkEndDate(begin, duration, walkStep).day(); },
             [&] { sink = walkEndDate(begin, duration, walkStepOnce).day(); },
             [&] { sink = cal.endDateWithBeginDate(begin, duration).day(); }},
            {QByteArray("beginDateWithEndDate ") + span.name,
             [&] { sink = walkBeginDate(end, duration, walkStep).day(); },
             [&] { sink = walkBeginDate(end, duration, walkStepOnce).day(); },
             [&] { sink = cal.beginDateWithEndDate(end, duration).day(); }},
        };
        // All three ways are timed for each question, and the ratios divide the walk times by the
        // fast time.
        for (const Question &q : questions) {
            const double walk = timeIt(q.walk);
            const double once = timeIt(q.once);
            const double fast = timeIt(q.fast);
            std::printf("%-34s %12.2f %12.2f %12.2f %8.1fx %8.1fx\n", q.name.constData(), walk,
                        once, fast, walk / fast, once / fast);
        }
    }
    std::printf("answers equal: %s\n", allEqual ? "yes" : "NO");
    return allEqual ? 0 : 1;
}

// Times, on generated projects with about 1.5 links per task:
//  - scheduling (critical path, PERT values, earliest/latest dates, margins)
//    by the step-by-step reference (passes over the whole link list until
//    nothing changes, every date step asked of the calendar) and by the
//    scheduling code, for 1,000, 10,000 and 100,000 tasks;
//  - an end date pushing a chain of 10,000 tasks, both ways.
// Where both run, their results are checked equal. Times are processor
// time of the running thread.
//
// Usage: bench_scheduling [--skip-reference-above N] [--fast-only] [--chain-only]
// (by default the reference is skipped above 10,000 tasks: it would take
// many minutes at 100,000).

#include "projectgenerator.h"
#include "referencescheduling.h"

#include "platform/preferences.h"
#include "scheduling/kpfastcalendar.h"
#include "scheduling/kpscheduling.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double threadCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Processor time of the calling thread: the machine may be shared, and
// waiting for a core is not the code's cost.
double millisecondsOf(const std::function<void()> &work)
{
    const double start = threadCpuMilliseconds();
    work();
    return threadCpuMilliseconds() - start;
}

// The reference pushes by recursion through the tasks' setters: a chain of
// 10,000 needs a deep stack.
void onBigStack(const std::function<void()> &work)
{
    QThread *thread = QThread::create(work);
    thread->setStackSize(1024u * 1024u * 1024u);
    thread->start();
    thread->wait();
    delete thread;
}

void usaClosedDays(GeneratedProject &shape)
{
    shape.closed = {{1, 1}, {7, 4}, {11, 11}, {12, 25}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int skipAbove = 10000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--skip-reference-above"));
    if (at >= 0 && at + 1 < args.size())
        skipAbove = args.at(at + 1).toInt();
    const bool fastOnly = args.contains(QStringLiteral("--fast-only"));
    const bool chainOnly = args.contains(QStringLiteral("--chain-only"));
    if (fastOnly)
        skipAbove = 0;

    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.plist")));

    std::printf("Scheduling (critical path + PERT values + earliest/latest + margins)\n");
    std::printf("%8s %8s %14s %12s %12s  %s\n", "tasks", "links", "reference ms", "fast ms",
                "speed-up", "results");
    for (const int n : {1000, 10000, 100000}) {
        if (chainOnly)
            break;
        QRandomGenerator rng(static_cast<quint32>(n));
        GeneratorOptions options;
        options.minTasks = options.maxTasks = n;
        options.loopChance = 0.0;
        options.varyZones = false;
        options.varyCalendars = false;
        options.linkSpread = 0.0;
        options.firstDay = KPWorkingDays::dayNumber(2023, 1, 2);
        GeneratedProject shape = randomProject(rng, options);
        usaClosedDays(shape);
        writeClosedDays(shape, &prefs);

        Side fast = buildSide(shape, &prefs, SideKind::Fast);
        // The first run also builds the working-day table; take the best of three.
        std::vector<double> runs;
        for (int i = 0; i < 3; ++i) {
            runs.push_back(millisecondsOf(
                [&] { KPScheduling::scheduleProject(*fast.project, *fast.calendar); }));
        }
        const double fastMs = *std::min_element(runs.begin(), runs.end());

        double referenceMs = -1.0;
        QString verdict = QStringLiteral("reference skipped");
        if (n <= skipAbove) {
            Side reference = buildSide(shape, &prefs, SideKind::LiteralPasses);
            referenceMs = millisecondsOf([&] {
                KPReference::scheduleProject(*reference.project, *reference.calendar,
                                             KPReference::Loops::Follow);
            });
            // The fast side ran three times: marks and values are repeatable.
            const QString difference = compareSides(fast, reference);
            verdict = difference.isEmpty() ? QStringLiteral("equal") : difference;
        }
        if (referenceMs >= 0)
            std::printf("%8d %8zu %14.1f %12.2f %11.0fx  %s\n", n, shape.links.size(), referenceMs,
                        fastMs, referenceMs / fastMs, qPrintable(verdict));
        else
            std::printf("%8d %8zu %14s %12.2f %12s  %s\n", n, shape.links.size(), "-", fastMs, "-",
                        qPrintable(verdict));

        if (n == 100000) {
            // The four steps of the fast version on their own.
            KPFastCalendar calendar(*fast.calendar);
            const double critical =
                millisecondsOf([&] { KPScheduling::printCriticalPath(*fast.project, calendar); });
            const double pert =
                millisecondsOf([&] { KPScheduling::calcPertValues(*fast.project, calendar); });
            const double dates =
                millisecondsOf([&] { KPScheduling::calcEarAndLatDates(*fast.project, calendar); });
            const double margins =
                millisecondsOf([&] { KPScheduling::calcMargins(*fast.project, calendar); });
            std::printf("  100000 tasks, by step: critical path %.1f ms, PERT values %.1f ms, "
                        "earliest/latest %.1f ms, margins %.1f ms\n",
                        critical, pert, dates, margins);
        }
    }

    std::printf("\nPush of a chain of 10,000 one-day tasks (first task's end set 3 days later)\n");
    {
        // One-day tasks from 1990: the chain's 14,000 days stay before 2038.
        // (Qt reads the offsets of later years from the zone's rule string,
        // about 7 us a question against 0.4 us: every date made there,
        // by any code, costs that much more.)
        GeneratedProject shape = chainProject(10000, KPWorkingDays::dayNumber(1990, 1, 1), 1);
        usaClosedDays(shape);
        writeClosedDays(shape, &prefs);
        const QTimeZone zone(shape.zone);
        Side fast = buildSide(shape, &prefs, SideKind::Fast);
        Side reference = buildSide(shape, &prefs, SideKind::LiteralPasses);
        const CalendarDate end = dateAt(zone, shape.tasks[0].endDay + 3, 23 * 3600 + 59 * 60);
        const double fastMs = millisecondsOf([&] { fast.tasks[0]->setEndDate(end); });
        double referenceMs = 0;
        if (!fastOnly) {
            onBigStack([&] {
                referenceMs = millisecondsOf([&] { reference.tasks[0]->setEndDate(end); });
            });
        }
        const QString difference =
            fastOnly ? QStringLiteral("not compared") : compareSides(fast, reference);
        // More pushes of the same chain, a day further each time.
        std::vector<double> runs{fastMs};
        for (int i = 1; i <= 5; ++i) {
            const CalendarDate later =
                dateAt(zone, shape.tasks[0].endDay + 3 + i, 23 * 3600 + 59 * 60);
            runs.push_back(millisecondsOf([&] { fast.tasks[0]->setEndDate(later); }));
        }
        std::sort(runs.begin(), runs.end());
        if (fastOnly) {
            std::printf("  fast %.2f ms (first), %.2f ms (median of 6)\n", fastMs,
                        runs[runs.size() / 2]);
        } else {
            std::printf("  reference %.1f ms, fast %.2f ms (first), %.2f ms (median of 6), "
                        "speed-up %.0fx, results %s\n",
                        referenceMs, fastMs, runs[runs.size() / 2], referenceMs / fastMs,
                        qPrintable(difference.isEmpty() ? QStringLiteral("equal") : difference));
        }
    }
    {
        // The same push on tasks of one to three days from 2024: the chain
        // reaches the 2090s, where each date costs Qt's rule-string path.
        const GeneratedProject shape = chainProject(10000);
        const QTimeZone zone(shape.zone);
        Side fast = buildSide(shape, nullptr, SideKind::Fast);
        const CalendarDate end = dateAt(zone, shape.tasks[0].endDay + 3, 23 * 3600 + 59 * 60);
        const double fastMs = millisecondsOf([&] { fast.tasks[0]->setEndDate(end); });
        std::printf("  10,000 tasks of 1-3 days from 2024 to %d: fast %.2f ms\n",
                    fast.tasks.back()->taskEndDate().year(), fastMs);
    }
    return 0;
}

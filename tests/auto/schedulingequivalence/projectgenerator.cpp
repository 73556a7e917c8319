/*
 * Builds project descriptions for comparing schedulers, either random or as a plain chain of
 * tasks, with days held as KPWorkingDays day numbers. buildSide turns one description into a
 * calendar, scheduler, project and tasks for a given scheduler kind, converting days to dates in
 * the description's time zone. scheduleSide runs the matching scheduling pass. compareSides
 * reports the first difference between two sides. describeProject prints a description in readable
 * form. The calendar reads closed days from the preferences given to buildSide, and
 * writeClosedDays stores them there.
 */
#include "projectgenerator.h"

#include "platform/preferences.h"
#include "scheduling/kpdependencyscheduler.h"
#include "scheduling/kpscheduling.h"

#include <algorithm>
#include <numeric>

namespace {

// 23:59:00 in seconds (86340), used as the time of the project's end date.
constexpr int kEndOfDay = 23 * 3600 + 59 * 60;

// On a working begin day, moves forward by duration working days. Otherwise it moves one step
// more, for example Saturday with duration 2 moves forward 3. A non-positive count returns begin,
// so duration 0 on a working day ends on the begin day.
qint64 endDayOf(const KPWorkingDays &days, qint64 begin, int duration)
{
    const qint64 k = days.isWorkingDay(begin) ? duration : duration + 1;
    return k <= 0 ? begin : days.forward(begin, k);
}

} // namespace

// Splits the seconds into hours, minutes and seconds, for example 37230 becomes 10:20:30, and
// builds the date at that local time in the zone.
CalendarDate dateAt(const QTimeZone &zone, qint64 day, int secondsAfterMidnight)
{
    qint64 year;
    int month, dayOfMonth;
    KPWorkingDays::civil(day, &year, &month, &dayOfMonth);
    return CalendarDate::fromParts(int(year), month, dayOfMonth, secondsAfterMidnight / 3600,
                                   secondsAfterMidnight / 60 % 60, secondsAfterMidnight % 60, zone);
}

GeneratedProject randomProject(QRandomGenerator &rng, const GeneratorOptions &o)
{
    auto chance = [&](double p) { return rng.generateDouble() < p; };
    // Inclusive on both ends: bounded(high − low + 1) returns 0 to high − low, so high must not be
    // below low.
    auto between = [&](int low, int high) { return low + int(rng.bounded(high - low + 1)); };

    GeneratedProject s;
    // Days up to the 28th only, so every month has the day.
    qint64 base = KPWorkingDays::dayNumber(2019 + between(0, 7), between(1, 12), between(1, 28));
    if (o.firstDay)
        base = *o.firstDay;
    // Without zone variation the draw is 0, which always selects Europe/Paris. Otherwise the
    // cumulative bounds give 60% Paris, 10% UTC, 15% Havana, 9% Santiago and 6% Apia.
    const double zone = o.varyZones ? rng.generateDouble() : 0.0;
    if (zone < 0.6) {
        s.zone = "Europe/Paris";
    } else if (zone < 0.7) {
        s.zone = "UTC";
    } else if (zone < 0.85) {
        // Clocks go from 00:00 to 01:00 in March and back from 01:00 to
        // 00:00 in November: midnight is missing, then doubled.
        s.zone = "America/Havana";
        base = chance(0.5) ? KPWorkingDays::dayNumber(2021, 3, 14)
                           : KPWorkingDays::dayNumber(2021, 11, 7);
        // Starting up to 30 days before the change keeps it inside the 40-day window in which
        // tasks begin.
        base -= between(0, 30);
    } else if (zone < 0.94) {
        // Midnight missing in September, 23:00 to 23:59 doubled in April.
        s.zone = "America/Santiago";
        base = chance(0.5) ? KPWorkingDays::dayNumber(2022, 9, 11)
                           : KPWorkingDays::dayNumber(2022, 4, 3);
        base -= between(0, 30);
    } else {
        // 30 December 2011 never happened there: the clock went from the
        // 29th straight to the 31st.
        s.zone = "Pacific/Apia";
        base = KPWorkingDays::dayNumber(2011, 12, 30) - between(0, 30);
    }

    if (o.varyCalendars && chance(0.3)) {
        // Each day of the week is active with probability 0.7, so the mask can come out with no
        // active day.
        for (bool &active : s.mask)
            active = chance(0.7);
    }
    if (o.varyCalendars && chance(0.3)) {
        const int count = between(1, 6);
        for (int i = 0; i < count; ++i) {
            qint64 year;
            KPMonthDay md;
            // Closed days are taken as month and day from dates 5 days before to 60 days after
            // base.
            KPWorkingDays::civil(base + between(-5, 60), &year, &md.month, &md.day);
            s.closed.append(md);
        }
        // 29 February is added to some lists whatever the year.
        if (chance(0.1))
            s.closed.append({2, 29});
    }
    // Working days used to derive task ends from durations below.
    const KPWorkingDays days(s.mask, s.closed);

    const int n = between(o.minTasks, o.maxTasks);
    s.tasks.resize(size_t(n));
    qint64 lastEnd = base;
    for (GeneratedTask &t : s.tasks) {
        const double kind = rng.generateDouble();
        // 75% tasks, 12% processes and 13% milestones.
        t.type = kind < 0.75 ? KPTask::TaskType
                             : (kind < 0.87 ? KPTask::ProcessType : KPTask::MilestoneType);
        t.beginDay = base + between(0, 40);
        t.duration = chance(0.1) ? between(7, 25) : between(0, 5);
        if (t.type == KPTask::MilestoneType) {
            t.duration = 0;
            // A milestone ends on the day before it begins.
            t.endDay = t.beginDay - 1;
        } else if (chance(0.85)) {
            t.endDay = endDayOf(days, t.beginDay, t.duration);
        } else {
            // About 15% of non-milestones get an end that ignores duration and may fall before the
            // begin.
            t.endDay = t.beginDay + between(-2, 10);
        }
        // Only about 3% of tasks get begin and end times set away from their default.
        if (chance(0.03)) {
            t.beginTime = between(0, 86399);
            t.endTime = between(0, 86399);
        }
        t.locked = chance(0.15);
        t.critical = chance(0.1);
        t.listed = !chance(0.04);
        t.level = between(0, 5);
        t.position = between(0, 5);
        t.margin = between(0, 5);
        // The latest end seen, never earlier than base, sets the project end drawn below.
        lastEnd = std::max(lastEnd, t.endDay);
    }

    // Links follow a random order of the tasks (so the list order is not
    // the order of the links), mostly to tasks close by in it.
    std::vector<int> rank(static_cast<size_t>(n));
    // rank maps a position in the random order to a task index.
    std::iota(rank.begin(), rank.end(), 0);
    std::shuffle(rank.begin(), rank.end(), rng);
    if (n > 1) {
        // spread ranges from 1 − linkSpread / 2 to 1 + linkSpread / 2. For example, 10 tasks at
        // 1.5 links per task with spread 1 give 15 links.
        const double spread = 1.0 - o.linkSpread / 2 + o.linkSpread * rng.generateDouble();
        const int m = int(n * o.linksPerTask * spread + 0.5);
        for (int k = 0; k < m; ++k) {
            // Since i ≤ n − 2, j is always above i, so every link here goes forward in the random
            // order and these links alone form no cycle.
            const int i = between(0, n - 2);
            const int j =
                chance(0.7) ? std::min(n - 1, i + 1 + between(0, 3)) : between(i + 1, n - 1);
            s.links.push_back({rank[size_t(i)], rank[size_t(j)], chance(0.1)});
        }
        if (chance(o.loopChance)) {
            s.hasLoop = true;
            const int count = between(1, 3);
            for (int k = 0; k < count; ++k) {
                const int i = between(0, n - 2);
                const int j = between(i + 1, n - 1);
                // Reversed links, from later to earlier in the order, close cycles.
                s.links.push_back({rank[size_t(j)], rank[size_t(i)], chance(0.1)});
            }
            if (chance(0.3)) {
                const int t = between(0, n - 1);
                // A link from a task to itself, indexed by task directly.
                s.links.push_back({t, t, false});
            }
        }
        if (!s.links.empty() && chance(0.05))
            s.links.push_back(s.links[size_t(between(0, int(s.links.size()) - 1))]);
        // Shuffling makes the link list order unrelated to how the links were drawn.
        std::shuffle(s.links.begin(), s.links.end(), rng);
    }

    // About 7% of projects leave the begin unset, and likewise the end.
    if (chance(0.93))
        s.beginDay = base + between(-5, 10);
    if (chance(0.93))
        s.endDay = lastEnd + between(-12, 8);
    s.rulerEndDay = base + between(-10, 70);
    return s;
}

// Needs n ≥ 1, since the last task sets the project end. Each task begins the day after the
// previous one ends and is linked to it, with durations cycling 0, 1, …, longestDays − 1.
GeneratedProject chainProject(int n, std::optional<qint64> firstDay, int longestDays)
{
    GeneratedProject s;
    const qint64 base = firstDay ? *firstDay : KPWorkingDays::dayNumber(2024, 1, 1);
    // The mask and closed list keep the defaults of a fresh GeneratedProject.
    const KPWorkingDays days(s.mask, s.closed);
    qint64 next = base;
    for (int i = 0; i < n; ++i) {
        GeneratedTask t;
        t.beginDay = next;
        // max(1, …) avoids a modulo by zero; a longestDays of 1 or less makes every duration 0.
        t.duration = i % std::max(1, longestDays);
        t.endDay = endDayOf(days, t.beginDay, t.duration);
        next = t.endDay + 1;
        s.tasks.push_back(t);
        if (i > 0)
            s.links.push_back({i - 1, i, false});
    }
    s.beginDay = base;
    s.endDay = s.tasks.back().endDay;
    s.rulerEndDay = s.tasks.back().endDay + 5;
    return s;
}

void writeClosedDays(const GeneratedProject &shape, Preferences *prefs)
{
    QList<CalendarDate> dates;
    // Year 2000 is a leap year, so a stored 29 February is a valid date; only month and day come
    // from the shape.
    for (const KPMonthDay &md : shape.closed)
        dates.append(CalendarDate::fromParts(2000, md.month, md.day, 12, 0, 0));
    prefs->setInteger(QStringLiteral("no working days"), 0);
    prefs->setDateArray(QStringLiteral("USA no working days list"), dates);
}

Side buildSide(const GeneratedProject &shape, Preferences *prefs, SideKind kind)
{
    Side side;
    const QTimeZone zone(shape.zone);
    // The calendar gets the preferences only when the shape has closed days. It starts 60 days
    // before the ruler end, at noon.
    side.calendar = std::make_unique<KPCalendar>(shape.closed.isEmpty() ? nullptr : prefs,
                                                 dateAt(zone, shape.rulerEndDay - 60, 12 * 3600));
    side.calendar->setActiveDays(shape.mask);
    side.calendar->setEndDate(dateAt(zone, shape.rulerEndDay, 12 * 3600));
    switch (kind) {
    case SideKind::Fast:
        side.scheduler = std::make_shared<KPDependencyScheduler>(side.calendar.get());
        break;
    case SideKind::Reference:
        side.scheduler =
            std::make_shared<KPReference::Scheduler>(side.calendar.get(), KPReference::Loops::Skip);
        break;
    case SideKind::LiteralPasses:
        side.scheduler = std::make_shared<KPReference::Scheduler>(side.calendar.get(),
                                                                  KPReference::Loops::Follow);
        break;
    }
    KPProjectServices services;
    services.scheduler = side.scheduler;
    side.project = std::make_unique<KPProject>(QStringLiteral("Generated"), services);
    // The project begins at midnight and ends at 23:59 on its days.
    if (shape.beginDay)
        side.project->setBeginDate(dateAt(zone, *shape.beginDay, 0));
    if (shape.endDay)
        side.project->setEndDate(dateAt(zone, *shape.endDay, kEndOfDay));

    KPTaskList listed;
    int i = 0;
    for (const GeneratedTask &t : shape.tasks) {
        const KPTaskPtr task = KPTask::create(QStringLiteral("T%1").arg(i++));
        task->storeBeginDate(dateAt(zone, t.beginDay, t.beginTime));
        task->storeEndDate(dateAt(zone, t.endDay, t.endTime));
        task->setDuration(t.duration);
        task->setType(t.type);
        task->setLocked(t.locked);
        task->setPartOfCriticalPath(t.critical);
        task->setPertLevel(t.level);
        task->setPertPosition(t.position);
        task->setMargin(t.margin);
        // Earliest is seeded three days after and latest three days before the begin, at 07:00;
        // compareSides compares both fields.
        task->setEarliestDate(dateAt(zone, t.beginDay + 3, 7 * 3600));
        task->setLatestDate(dateAt(zone, t.beginDay - 3, 7 * 3600));
        // side.tasks keeps every task, listed or not, in generator order; links and compareSides
        // index into it.
        side.tasks.push_back(task);
        if (t.listed)
            listed.append(task);
    }
    side.project->setProjectTasks(listed);
    KPDependencyList links;
    for (const GeneratedLink &l : shape.links) {
        // Links may join unlisted tasks, since they index side.tasks and not the listed ones.
        const KPDependencyPtr link = KPDependency::create(
            side.tasks[size_t(l.from)], side.tasks[size_t(l.to)], nullptr, nullptr);
        link->setPartOfCriticalPath(l.critical);
        links.append(link);
    }
    side.project->setProjectDependencies(links);
    return side;
}

void scheduleSide(Side &side, SideKind kind)
{
    switch (kind) {
    case SideKind::Fast:
        KPScheduling::scheduleProject(*side.project, *side.calendar);
        break;
    case SideKind::Reference:
        KPReference::scheduleProject(*side.project, *side.calendar, KPReference::Loops::Skip);
        break;
    case SideKind::LiteralPasses:
        KPReference::scheduleProject(*side.project, *side.calendar, KPReference::Loops::Follow);
        break;
    }
}

namespace {

// Invalid dates print as "none".
QString text(const CalendarDate &date)
{
    return date.isValid() ? date.toIsoString() : QStringLiteral("none");
}

} // namespace

// Returns an empty string when the sides agree, otherwise the first difference found. It checks
// tasks by index field by field, then the links' critical flags in project order, then the ruler
// end date. Sides must come from the same shape for the indexes to match.
QString compareSides(const Side &a, const Side &b)
{
    if (a.tasks.size() != b.tasks.size())
        return QStringLiteral("task counts differ");
    for (size_t i = 0; i < a.tasks.size(); ++i) {
        const KPTask &x = *a.tasks[i];
        const KPTask &y = *b.tasks[i];
        auto differs = [&](const char *what, const QString &u, const QString &v) {
            return QStringLiteral("task %1 %2: %3 vs %4").arg(i).arg(QLatin1String(what), u, v);
        };
        if (x.taskBeginDate() != y.taskBeginDate())
            return differs("begin", text(x.taskBeginDate()), text(y.taskBeginDate()));
        if (x.taskEndDate() != y.taskEndDate())
            return differs("end", text(x.taskEndDate()), text(y.taskEndDate()));
        if (x.earliestDate() != y.earliestDate())
            return differs("earliest", text(x.earliestDate()), text(y.earliestDate()));
        if (x.latestDate() != y.latestDate())
            return differs("latest", text(x.latestDate()), text(y.latestDate()));
        if (x.isPartOfCriticalPath() != y.isPartOfCriticalPath())
            return differs("critical", QString::number(x.isPartOfCriticalPath()),
                           QString::number(y.isPartOfCriticalPath()));
        if (x.pertLevel() != y.pertLevel())
            return differs("level", QString::number(x.pertLevel()), QString::number(y.pertLevel()));
        if (x.pertPosition() != y.pertPosition())
            return differs("position", QString::number(x.pertPosition()),
                           QString::number(y.pertPosition()));
        if (x.margin() != y.margin())
            return differs("margin", QString::number(x.margin()), QString::number(y.margin()));
    }
    const KPDependencyList &la = a.project->projectDependencies();
    const KPDependencyList &lb = b.project->projectDependencies();
    if (la.size() != lb.size())
        return QStringLiteral("link counts differ");
    for (qsizetype i = 0; i < la.size(); ++i) {
        if (la[i]->isPartOfCriticalPath() != lb[i]->isPartOfCriticalPath())
            return QStringLiteral("link %1 critical: %2 vs %3")
                .arg(i)
                .arg(la[i]->isPartOfCriticalPath())
                .arg(lb[i]->isPartOfCriticalPath());
    }
    if (a.calendar->rulerViewEndDate() != b.calendar->rulerViewEndDate())
        return QStringLiteral("ruler end: %1 vs %2")
            .arg(text(a.calendar->rulerViewEndDate()), text(b.calendar->rulerViewEndDate()));
    return {};
}

QString describeProject(const GeneratedProject &shape)
{
    const QTimeZone zone(shape.zone);
    // Shows each day at midnight in the shape's zone, with its weekday.
    auto day = [&](qint64 d) { return dateAt(zone, d, 0).format(QStringLiteral("%a %Y-%m-%d")); };
    QString text = QStringLiteral("zone %1, begin %2, end %3, ruler %4, mask ")
                       .arg(QString::fromLatin1(shape.zone),
                            shape.beginDay ? day(*shape.beginDay) : QStringLiteral("none"),
                            shape.endDay ? day(*shape.endDay) : QStringLiteral("none"),
                            day(shape.rulerEndDay));
    // One character per weekday of the mask, 1 when active.
    for (bool active : shape.mask)
        text += active ? QLatin1Char('1') : QLatin1Char('0');
    for (const KPMonthDay &md : shape.closed)
        text += QStringLiteral(" closed %1/%2").arg(md.month).arg(md.day);
    text += QLatin1Char('\n');
    for (size_t i = 0; i < shape.tasks.size(); ++i) {
        const GeneratedTask &t = shape.tasks[i];
        text += QStringLiteral("  T%1: %2 .. %3 dur %4 type %5%6%7%8 times %9/%10\n")
                    .arg(i)
                    .arg(day(t.beginDay), day(t.endDay))
                    .arg(t.duration)
                    .arg(t.type)
                    .arg(t.locked ? QStringLiteral(" locked") : QString(),
                         t.critical ? QStringLiteral(" critical") : QString(),
                         t.listed ? QString() : QStringLiteral(" unlisted"))
                    .arg(t.beginTime)
                    .arg(t.endTime);
    }
    for (const GeneratedLink &l : shape.links)
        text += QStringLiteral("  T%1 -> T%2%3\n")
                    .arg(l.from)
                    .arg(l.to)
                    .arg(l.critical ? QStringLiteral(" critical") : QString());
    return text;
}

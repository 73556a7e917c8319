#pragma once

#include "model/kpproject.h"
#include "platform/kpworkingdays.h"
#include "referencescheduling.h"
#include "scheduling/kpcalendar.h"

#include <QRandomGenerator>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class Preferences;

// Random projects described as plain data, built twice over: once for the
// scheduling code, once for the step-by-step reference, each with its own
// calendar (the ruler's range is part of what is compared).

struct GeneratedTask
{
    qint64 beginDay = 0; // local Julian day numbers
    qint64 endDay = 0;
    int beginTime = 0; // seconds after midnight
    int endTime = 23 * 3600 + 59 * 60;
    int duration = 0;
    int type = 0;
    bool locked = false;
    bool critical = false;
    bool listed = true; // in the task list, or only named by links
    int level = 0;
    int position = 0;
    int margin = 0;
};

struct GeneratedLink
{
    int from = 0;
    int to = 0;
    bool critical = false;
};

struct GeneratedProject
{
    QByteArray zone = "Europe/Paris";
    std::optional<qint64> beginDay;
    std::optional<qint64> endDay;
    std::array<bool, 7> mask{false, true, true, true, true, true, false};
    QList<KPMonthDay> closed;
    qint64 rulerEndDay = 0;
    std::vector<GeneratedTask> tasks;
    std::vector<GeneratedLink> links;
    bool hasLoop = false;
};

struct GeneratorOptions
{
    int minTasks = 1;
    int maxTasks = 30;
    // Chance of links that close loops, of self-links, of unusual times.
    double loopChance = 0.25;
    bool varyZones = true;
    bool varyCalendars = true;
    // Links mostly to nearby tasks (long chains), some anywhere; the count
    // varies by up to `linkSpread` times the mean around it.
    double linksPerTask = 1.5;
    double linkSpread = 1.4;
    // The first day of the tasks; random when absent.
    std::optional<qint64> firstDay;
};

GeneratedProject randomProject(QRandomGenerator &rng, const GeneratorOptions &options);
// A chain of n tasks, each beginning the day after the previous one ends,
// from Monday 1 January 2024 unless told, lasting 1, 2, ... longestDays
// working days in turn.
GeneratedProject chainProject(int n, std::optional<qint64> firstDay = std::nullopt,
                              int longestDays = 3);

CalendarDate dateAt(const QTimeZone &zone, qint64 day, int secondsAfterMidnight);

// One side of a comparison: a calendar, a scheduler and the project.
struct Side
{
    std::unique_ptr<KPCalendar> calendar;
    std::shared_ptr<KPScheduler> scheduler;
    std::unique_ptr<KPProject> project;
    // Every task built, listed or not, in the order generated.
    std::vector<KPTaskPtr> tasks;
};

enum class SideKind
{
    Fast,
    Reference,     // loops skipped, as the scheduling code does
    LiteralPasses, // loops followed (bounded passes); never propagate with a loop
};

// `prefs` holds the closed days (written here); the calendar reads them
// only when the shape has any.
Side buildSide(const GeneratedProject &shape, Preferences *prefs, SideKind kind);
void writeClosedDays(const GeneratedProject &shape, Preferences *prefs);

// Runs critical path, PERT values, earliest/latest dates and margins.
void scheduleSide(Side &side, SideKind kind);

// The generated project in a few lines, for failure messages.
QString describeProject(const GeneratedProject &shape);

// Empty when both sides hold the same dates, flags, levels, positions,
// margins and ruler range; else the first difference.
QString compareSides(const Side &a, const Side &b);

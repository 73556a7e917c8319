#pragma once

#include "model/kpproject.h"

#include <QTimeZone>

#include <memory>

// Generated plans for the tests and the benchmarks: tasks spread over the
// years after `begin`, each on one resource of the groups (every third on a
// second one), distinct random links, weekly alerts. The same shape and
// seed give the same plan. The chart's options (milestones, links to tasks
// soon after, link styles) are off by default.
struct PlanShape
{
    QString name = QStringLiteral("Generated plan");
    int tasks = 100;
    int links = 150; // distinct ordered pairs of different tasks
    int groups = 5;
    int resourcesPerGroup = 10;
    int alerts = 0;
    int iconBytes = 0;          // an icon image of this size on every resource; 0 for none
    int beginSpreadDays = 3600; // tasks begin within this many days of `begin`
    int longestDuration = 19;
    int endSlackDays = 2; // a task ends this many days after its duration
    quint32 seed = 1;
    QTimeZone zone = QTimeZone("Europe/Paris");
    int beginYear = 2007;        // the project begins on 1 January and lasts ten years
    int secondResourceEvery = 3; // every Nth task is also on a second resource
    int milestoneOneIn = 0;      // one task in N, at random, is a milestone; 0 for none
    // 0: a link joins any two tasks. Else, as in real plans, a link goes to a
    // task that begins within this many days after the first one ends, most
    // often in the same group.
    int linkReachDays = 0;
    QList<int> linkStyles; // half the links, at random, take one of these styles
};

namespace ProjectBuilder {

std::unique_ptr<KPProject> build(const PlanShape &shape,
                                 const KPProjectServices &services = KPProjectServices());

} // namespace ProjectBuilder

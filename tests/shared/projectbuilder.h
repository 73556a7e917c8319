#pragma once

#include "model/kpproject.h"

#include <QTimeZone>

#include <memory>

// Generated plans for the tests and the benchmarks: tasks spread over the
// years after `begin`, each on one resource of the groups (every third on a
// second one), distinct random links, weekly alerts. The same shape and
// seed give the same plan.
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
    quint32 seed = 1;
    QTimeZone zone = QTimeZone("Europe/Paris");
    int beginYear = 2007; // the project begins on 1 January and lasts ten years
};

namespace ProjectBuilder {

std::unique_ptr<KPProject> build(const PlanShape &shape,
                                 const KPProjectServices &services = KPProjectServices());

} // namespace ProjectBuilder

#pragma once

#include "model/kpproject.h"
#include "model/kpprojectarchiving.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

// Medians of building a project's archived-object graph and of freeing it,
// timed apart, one graph at a time (as a save or an undo snapshot has it).
struct ObjectGraphTimes
{
    double buildMs = 0;
    double freeMs = 0;
};

inline ObjectGraphTimes timeObjectGraph(const KPProject &project, int runs)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> build, release;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        std::optional<ArchiveValue> graph = KPProjectArchiving::encode(project);
        const auto t1 = Clock::now();
        graph.reset();
        build.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        release.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t1).count());
    }
    std::sort(build.begin(), build.end());
    std::sort(release.begin(), release.end());
    return {build[build.size() / 2], release[release.size() / 2]};
}

#pragma once

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

// CPU time of this thread: the machine may be busy with other work, which
// wall-clock time would count.
inline double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Timing
{
    double best = 0;
    double median = 0;
};

// Best and median CPU time of n calls.
inline Timing timeRuns(int n, const std::function<void()> &call)
{
    std::vector<double> samples;
    for (int i = 0; i < n; ++i) {
        const double start = cpuMs();
        call();
        samples.push_back(cpuMs() - start);
    }
    std::sort(samples.begin(), samples.end());
    return {samples.front(), samples[samples.size() / 2]};
}

#pragma once
// What the benchmarks measure with: milliseconds on the steady clock, and the median of runs.

#include <algorithm>
#include <chrono>
#include <vector>

namespace pomelda::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace pomelda::bench

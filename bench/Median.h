#pragma once
// The median the benchmarks report, robust against the odd sample a busy machine slows down.

#include <algorithm>
#include <vector>

namespace mox::bench {

// The middle sample, or the mean of the middle two; samples must not be empty.
inline double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    return samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

}  // namespace mox::bench

#pragma once
// Times the raw system calls and the library's call doing the same work, alternately in the same
// process, and reports the median of each and their ratio.

#include <benchmark/benchmark.h>

#include <functional>

namespace mox::bench {

struct Contestants {
    // Each does one operation and says whether it worked.
    std::function<bool()> raw;
    std::function<bool()> library;
    // Operations timed together as one sample, for operations too short to time one by one.
    int operationsPerSample = 1;
};

// Each benchmark iteration takes one sample of each, in alternating order. The counters raw_us
// and library_us are the medians per operation; ratio is library over raw, so above 1 the
// library is slower.
void CompareSideBySide(benchmark::State& state, const Contestants& contestants);

}  // namespace mox::bench

#include "bench/SideBySide.h"

#include <chrono>
#include <vector>

#include "bench/Median.h"

namespace mox::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Microseconds per operation, or a negative value when an operation failed.
double TimeSample(const std::function<bool()>& operation, int operations) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < operations; ++i) {
        if (!operation()) return -1;
    }
    const std::chrono::duration<double, std::micro> elapsed = Clock::now() - start;
    return elapsed.count() / operations;
}

}  // namespace

void CompareSideBySide(benchmark::State& state, const Contestants& contestants) {
    std::vector<double> raw;
    std::vector<double> library;
    bool rawFirst = true;
    for (auto _ : state) {
        double rawSample;
        double librarySample;
        if (rawFirst) {
            rawSample = TimeSample(contestants.raw, contestants.operationsPerSample);
            librarySample = TimeSample(contestants.library, contestants.operationsPerSample);
        } else {
            librarySample = TimeSample(contestants.library, contestants.operationsPerSample);
            rawSample = TimeSample(contestants.raw, contestants.operationsPerSample);
        }
        rawFirst = !rawFirst;
        if (rawSample < 0 || librarySample < 0) {
            state.SkipWithError(rawSample < 0 ? "the raw system calls failed"
                                              : "the library call failed");
            return;
        }
        raw.push_back(rawSample);
        library.push_back(librarySample);
    }
    if (raw.empty()) return;
    const double rawMedian = Median(raw);
    const double libraryMedian = Median(library);
    state.counters["raw_us"] = rawMedian;
    state.counters["library_us"] = libraryMedian;
    state.counters["ratio"] = libraryMedian / rawMedian;
}

}  // namespace mox::bench

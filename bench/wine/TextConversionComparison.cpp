// SendStringW of the DLL against one WideCharToMultiByte call converting the same text, in turns
// in the same process under Wine: raw converts into room made ready beforehand, fresh into room
// it takes for the call, as an application sending the text itself would. Prints the median of
// each and the ratios (library over raw and over fresh: above 1 the DLL is slower). The port is
// NUL, so the conversion is what is timed. Run by hand: wine build/win32/wine_text_compare.exe
// [ROUNDS]

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MoxPrinterDll.h"
#include "bench/Median.h"
#include "bench/TextSamples.h"

namespace mox::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Comparison {
    const char* name;
    const Sample& sample;
    std::size_t units;
};

const Comparison Comparisons[] = {
    {"Utf8", Utf8Text, SmallText},
    {"Utf8_16Mi", Utf8Text, LargeText},
    {"Cp1252", WesternText, SmallText},
    {"Cp1252_16Mi", WesternText, LargeText},
    {"Cp437", OemText, SmallText},
    {"Cp437_16Mi", OemText, LargeText},
    {"Cp936", ChineseText, SmallText},
    {"Cp936_16Mi", ChineseText, LargeText},
    {"Cp1252FivePercentUnmappable", UnmappableText, SmallText},
    {"Cp1252FivePercentUnmappable_16Mi", UnmappableText, LargeText},
};

// Milliseconds of one operation, or a negative value when it failed.
template <typename Operation>
double TimeOne(Operation&& operation) {
    const Clock::time_point start = Clock::now();
    if (!operation()) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool Compare(const Comparison& comparison, uint32_t port, int rounds) {
    const std::u16string text = TextOf(comparison.sample, comparison.units);
    const auto* wide = reinterpret_cast<const wchar_t*>(text.c_str());
    // Written through once, so that the raw side never pays for fresh memory.
    std::vector<char> room(4 * text.size() + 4, '\0');
    const auto raw = [&] {
        return WideCharToMultiByte(comparison.sample.codePage, 0, wide,
                                   static_cast<int>(text.size()), room.data(),
                                   static_cast<int>(room.size()), nullptr, nullptr) > 0;
    };
    // What an application that sends the text itself does: one conversion into room it takes
    // for it, written once and given back.
    const auto fresh = [&] {
        std::unique_ptr<char[]> output(new char[room.size()]);
        return WideCharToMultiByte(comparison.sample.codePage, 0, wide,
                                   static_cast<int>(text.size()), output.get(),
                                   static_cast<int>(room.size()), nullptr, nullptr) > 0;
    };
    const auto library = [&] {
        return SendStringW(MOX_KIND_COM, port, reinterpret_cast<const MoxWideChar*>(wide),
                           comparison.sample.codePage) > 0;
    };
    // Each round times the three in a turning order, so that none always runs first.
    const std::function<bool()> operations[] = {raw, fresh, library};
    std::vector<double> times[3];
    for (int round = 0; round < rounds; ++round) {
        for (int step = 0; step < 3; ++step) {
            const int which = (round + step) % 3;
            const double time = TimeOne(operations[which]);
            if (time < 0) return false;
            times[which].push_back(time);
        }
    }
    const double rawMedian = Median(times[0]);
    const double freshMedian = Median(times[1]);
    const double libraryMedian = Median(times[2]);
    std::printf("%-34s raw_ms=%8.3f fresh_ms=%8.3f library_ms=%8.3f ratio=%.3f ratio_fresh=%.3f\n",
                comparison.name, rawMedian, freshMedian, libraryMedian, libraryMedian / rawMedian,
                libraryMedian / freshMedian);
    return true;
}

}  // namespace
}  // namespace mox::bench

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    const int32_t port = OpenComW("NUL", 9600, 0, 8, 1, 0);
    if (port <= 0 || rounds <= 0) {
        std::fprintf(stderr, "NUL did not open as a port, or no rounds were asked for\n");
        return 1;
    }
    int failures = 0;
    for (const mox::bench::Comparison& comparison : mox::bench::Comparisons) {
        if (!mox::bench::Compare(comparison, static_cast<uint32_t>(port), rounds)) {
            std::fprintf(stderr, "%s: a conversion or a send failed\n", comparison.name);
            ++failures;
        }
    }
    CloseCom(static_cast<uint32_t>(port));
    return failures == 0 ? 0 : 1;
}

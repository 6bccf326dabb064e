// How fast each dithering makes dots, against the fastest a printer prints them: at 250 mm/s and
// 8 dots a millimetre, a 576-dot line printer takes 576 x 2000 dots a second. The counter
// "of_printer" is that multiple: above 1, the builder outruns the paper.
// Run by hand: build/linux/bench/dithering_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "MoxReceipt.h"
#include "receipt/Dithering.h"
#include "receipt/ImageCommands.h"
#include "receipt/ReceiptProfile.h"

namespace {

using mox::receipt::Dithering;
using mox::receipt::GreyImage;

constexpr std::uint32_t LineDots = 576;
constexpr std::uint32_t PrinterRowsPerSecond = 2000;
constexpr double PrinterDotsPerSecond = double{LineDots} * PrinterRowsPerSecond;

// One second of printing: smooth shading with noise, as a photograph has, so that the
// diffusions do their whole work.
GreyImage OneSecondOfPicture() {
    GreyImage image{LineDots, PrinterRowsPerSecond, {}};
    image.levels.resize(std::size_t{LineDots} * PrinterRowsPerSecond);
    std::mt19937 random(22);
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const int level = static_cast<int>((x + y) * 255 / (LineDots + PrinterRowsPerSecond)) +
                              static_cast<int>(random() % 33) - 16;
            image.levels[std::size_t{y} * LineDots + x] =
                static_cast<std::uint8_t>(std::clamp(level, 0, 255));
        }
    return image;
}

void Report(benchmark::State& state) {
    const double dots = static_cast<double>(state.iterations()) * LineDots * PrinterRowsPerSecond;
    state.counters["dots_per_s"] = benchmark::Counter(dots, benchmark::Counter::kIsRate);
    state.counters["of_printer"] =
        benchmark::Counter(dots / PrinterDotsPerSecond, benchmark::Counter::kIsRate);
}

void BM_Dither(benchmark::State& state, Dithering dithering) {
    const GreyImage image = OneSecondOfPicture();
    for (auto _ : state) benchmark::DoNotOptimize(mox::receipt::Dither(image, dithering));
    Report(state);
}

// Dithered and made GS v 0 bands with the real-time guard: what a picture costs beyond decoding.
void BM_DitherAndCommands(benchmark::State& state, Dithering dithering) {
    const GreyImage image = OneSecondOfPicture();
    const auto profile = mox::receipt::FindReceiptProfile(nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(mox::receipt::ImageCommands(mox::receipt::Dither(image, dithering),
                                                             *profile, MOX_RECEIPT_ALIGN_LEFT));
    Report(state);
}

BENCHMARK_CAPTURE(BM_Dither, FloydSteinberg, Dithering::FloydSteinberg)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dither, Atkinson, Dithering::Atkinson)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dither, Ordered, Dithering::Ordered)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dither, Threshold, Dithering::Threshold)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DitherAndCommands, FloydSteinberg, Dithering::FloydSteinberg)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// How fast MoxReceipt makes a grey picture into printer dots, for each dithering, against the
// fastest a printer takes them: 250 mm of paper a second at 8 dots a millimetre, 576 dots across,
// is 576 x 2000 dots a second. One picture of that size is one second of printing; each
// iteration adds it to an emptied builder through the public call, commands and all.
//
// Run by hand: build/linux/bench/dithering_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "MoxReceipt.h"
#include "bench/GreyPicture.h"

namespace {

constexpr std::uint32_t printLineDots = 576;
constexpr std::uint32_t rowsPerSecond = 2000;
constexpr double pictureDots = double{printLineDots} * rowsPerSecond;

void Dithering(benchmark::State& state, std::int32_t dithering) {
    const std::vector<std::uint8_t> picture = mox::bench::GreyPicture(printLineDots, rowsPerSecond);
    MoxReceipt* builder = nullptr;
    if (MoxReceiptCreate(mox::bench::receiptBenchProfile, &builder) != MOX_RECEIPT_OK) {
        state.SkipWithError("MoxReceiptCreate failed");
        return;
    }
    for (auto _ : state) {
        MoxReceiptReset(builder);
        if (MoxReceiptAddImageGrey(builder, picture.data(), printLineDots, rowsPerSecond,
                                   printLineDots, printLineDots, dithering) < 0) {
            state.SkipWithError(MoxReceiptLastError(builder));
            break;
        }
    }
    MoxReceiptDestroy(builder);
    state.counters["Mdots_per_s"] =
        benchmark::Counter(pictureDots / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    // Pictures a second, each a second of printing: above 1 the dithering outruns the printer.
    state.counters["x_printer"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(Dithering, floyd_steinberg, MOX_RECEIPT_DITHER_FLOYD_STEINBERG)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Dithering, atkinson, MOX_RECEIPT_DITHER_ATKINSON)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Dithering, ordered, MOX_RECEIPT_DITHER_ORDERED)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Dithering, threshold, MOX_RECEIPT_DITHER_THRESHOLD)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

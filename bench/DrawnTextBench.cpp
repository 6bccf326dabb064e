// A 48-column line of Arabic through MoxReceiptAddTextW: ordered, shaped, drawn and made an
// ESC * band, against what a 250 mm/s printer prints: a line of 24 dots and its spacing every
// 14 ms, about 71 lines a second. The counter "of_printer" is that multiple:
// above 1, the builder outruns the paper. Run by hand: build/linux/bench/drawn_text_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "MoxReceipt.h"
#include "bench/GreyPicture.h"

namespace {

constexpr double PrinterLinesPerSecond = 1000.0 / 14;
constexpr std::size_t LineColumns = 48;

// Words of a shop's receipt, joined letters, spaces and digits among them.
std::u16string ArabicLine() {
    const std::u16string words =
        u"\u0634\u0643\u0631\u0627 \u0644\u0632\u064A\u0627\u0631\u062A"
        u"\u0643\u0645 \u0627\u0644\u0645\u062C\u0645\u0648\u0639 "
        u"\u0661\u0662\u0663 \u0631\u064A\u0627\u0644 ";
    std::u16string line;
    while (line.size() < LineColumns) line += words;
    line.resize(LineColumns);
    return line;
}

void BM_DrawnArabicLine(benchmark::State& state) {
    const std::u16string line = ArabicLine();
    const auto* text = reinterpret_cast<const MoxWideChar*>(line.c_str());
    MoxReceipt* builder = nullptr;
    if (MoxReceiptCreate(mox::bench::receiptBenchProfile, &builder) != MOX_RECEIPT_OK) {
        state.SkipWithError("MoxReceiptCreate failed");
        return;
    }
    // The fonts are read once, by the first line.
    MoxReceiptAddTextW(builder, text);
    for (auto _ : state) {
        MoxReceiptReset(builder);
        if (MoxReceiptAddTextW(builder, text) != 0) {
            state.SkipWithError("the line was not all drawn");
            break;
        }
    }
    uint32_t size = 0;
    MoxReceiptGetBytes(builder, nullptr, 0, &size);
    state.counters["job_bytes"] = size;
    const auto lines = static_cast<double>(state.iterations());
    state.counters["lines_per_s"] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
    state.counters["of_printer"] =
        benchmark::Counter(lines / PrinterLinesPerSecond, benchmark::Counter::kIsRate);
    MoxReceiptDestroy(builder);
}
BENCHMARK(BM_DrawnArabicLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Throughput of the library's own work, apart from any device: hex text parsing, handle
// resolution and the one-shot serial writer into /dev/null.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MoxPrinterDll.h"
#include "PortTable.h"
#include "printer/HexText.h"

namespace {

void HexTextParsing(benchmark::State& state) {
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0))) text += "1B 40 1d5601\r\n";
    std::vector<std::uint8_t> out(text.size() + 1);
    for (auto _ : state) benchmark::DoNotOptimize(mox::HexTextToBytes(text.c_str(), out.data()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(HexTextParsing)->Arg(1 << 10)->Arg(1 << 16);

void HandleResolution(benchmark::State& state) {
    struct Entry {
        int value;
    };
    mox::PortTable<Entry> table;
    for (int i = 0; i < 100; ++i) table.AppendEntry({i});
    std::uint32_t handle = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.ResolveEntry(handle));
        handle = (handle + 7) % 120;
    }
}
BENCHMARK(HandleResolution);

void OneShotSerialWrite(benchmark::State& state) {
    const std::vector<std::uint8_t> job(static_cast<std::size_t>(state.range(0)), 0x41);
    for (auto _ : state) {
        if (comportwrite("/dev/null", 9600, 0, 8, 1, 0, static_cast<uint32_t>(job.size()),
                         job.data()) != 0) {
            state.SkipWithError("comportwrite into /dev/null failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * job.size()));
}
BENCHMARK(OneShotSerialWrite)->Arg(1 << 16)->Arg(1 << 22);

}  // namespace

BENCHMARK_MAIN();

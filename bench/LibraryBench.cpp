// Throughput of the library's own work, apart from any device: hex text parsing, handle
// resolution, the one-shot serial writer into /dev/null and the platform's code-page conversions.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MoxPrinterDll.h"
#include "PortTable.h"
#include "os/Platform.h"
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

// A megabyte of UTF-16 receipt text, every character in code page 1252 (so that the bytes are the
// same text read back).
constexpr std::size_t ConvertedUnits = 1u << 20;
constexpr std::uint32_t WesternCodePage = 1252;

std::u16string WesternText() {
    const std::u16string line = u"Cr\u00E8me br\u00FBl\u00E9e, Gr\u00F6\u00DFe 12,70 \u20AC\n";
    std::u16string text;
    while (text.size() < ConvertedUnits) text += line;
    text.resize(ConvertedUnits);
    return text;
}

void TextToCodePage(benchmark::State& state) {
    using namespace mox::platform;
    const std::u16string text = WesternText();
    for (auto _ : state) {
        const std::optional<std::string> bytes =
            NarrowToCodePage(WesternCodePage, text, Unconvertible::Replace);
        if (!bytes) {
            state.SkipWithError("the text did not convert");
            break;
        }
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}
BENCHMARK(TextToCodePage)->Unit(benchmark::kMillisecond);

void CodePageToText(benchmark::State& state) {
    using namespace mox::platform;
    const std::string bytes =
        NarrowToCodePage(WesternCodePage, WesternText(), Unconvertible::Replace).value_or("");
    for (auto _ : state) {
        const std::optional<std::u16string> text =
            WidenFromCodePage(WesternCodePage, bytes, Unconvertible::Replace);
        if (!text) {
            state.SkipWithError("the bytes did not convert");
            break;
        }
        benchmark::DoNotOptimize(text->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(CodePageToText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

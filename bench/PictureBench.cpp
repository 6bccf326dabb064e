// How long the virtual printer takes to draw a job as a picture, and the most heap it holds
// while drawing: 1 MB and 16 MB jobs of receipts with logos (raster images), bit-image stripes,
// styled text, QR codes and barcodes, and a long receipt of text lines, from the decoded commands
// to the finished PNG files (their bytes counted, not kept).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "HeapPeak.h"
#include "escpos/Decoder.h"
#include "picture/JobPicture.h"

namespace {

std::string Word(int value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string SymbolFunction(const std::string& body) {
    return "\x1d(k" + Word(static_cast<int>(body.size())) + body;
}

// One receipt of about 21 KB: most of its bytes are images, as in real jobs.
std::string Receipt(int number, std::mt19937& random) {
    std::string job =
        "\x1b@\x1b"
        "a\x01";
    // A 576 x 200 logo, dithered grey.
    job += std::string("\x1dv0\0", 4) + Word(72) + Word(200);
    for (int i = 0; i < 72 * 200; ++i) job += static_cast<char>(random() & 0xFF);
    job += "\x1d!\x11MOX CAFE\n\x1d!" + std::string(1, '\0') +
           "\x1b"
           "a" +
           std::string(1, '\0');
    for (int line = 0; line < 20; ++line) {
        if (line % 5 == 0)
            job +=
                "\x1b"
                "E\x01";
        job += "Item " + std::to_string(number * 100 + line) + " caf\xe9 cr\xe8me" +
               std::string(22, '.') + "  3,20\n";
        if (line % 5 == 0)
            job +=
                "\x1b"
                "E" +
                std::string(1, '\0');
    }
    // Three 24-dot stripes of a bit image, joined at line spacing 0.
    job +=
        "\x1b"
        "3" +
        std::string(1, '\0');
    for (int stripe = 0; stripe < 3; ++stripe) {
        job += "\x1b*\x21" + Word(576);
        for (int i = 0; i < 576 * 3; ++i) job += static_cast<char>(random() & 0xFF);
        job += "\n";
    }
    job +=
        "\x1b"
        "2\x1b"
        "a\x01";
    job += SymbolFunction(std::string("1A2\0", 4)) + SymbolFunction("1C\x05") +
           SymbolFunction("1E1") +
           SymbolFunction("1P0https://example.com/r/" + std::to_string(number)) +
           SymbolFunction("1Q0");
    job +=
        "\x1dH\x02\x1dkC\x0c"
        "590123412345\x1dkI\x0a{BABC-" +
        std::to_string(1000 + number);
    return job + "\n\n\n\x1dV\x01";
}

std::string MixedJob(std::size_t size) {
    std::mt19937 random(42);
    std::string job;
    for (int number = 0; job.size() < size; ++number) job += Receipt(number, random);
    return job;
}

// One receipt of text lines only, `lines` of them: 30 rows each, far longer than the others.
std::string LongReceipt(int lines) {
    std::string job = "\x1b@";
    for (int line = 0; line < lines; ++line)
        job += "Line " + std::to_string(line) + " of a very long receipt\n";
    return job;
}

// The files' bytes counted, not kept: what the tool's files hold on disk is not the drawing's.
class CountedPng final : public mox::picture::PngSink {
  public:
    explicit CountedPng(std::size_t& bytes) : bytes_(bytes) {}
    bool Append(std::span<const std::uint8_t> bytes) override {
        bytes_ += bytes.size();
        return true;
    }
    bool Overwrite(std::size_t, std::span<const std::uint8_t>) override { return true; }
    std::string Why() const override { return {}; }

  private:
    std::size_t& bytes_;
};

void DrawJob(benchmark::State& state, const std::string& job) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(job.data()), job.size());
    if (const auto why = mox::picture::PicturesUnavailable()) {
        state.SkipWithError(why->c_str());
        return;
    }
    const std::vector<mox::escpos::Command> commands = mox::escpos::DecodeAll(bytes);
    std::size_t pngBytes = 0;
    int height = 0;
    std::size_t files = 0;
    bool clipped = false;
    std::size_t peak = 0;
    for (auto _ : state) {
        mox::bench::ResetHeapPeak();
        pngBytes = 0;
        const auto picture = mox::picture::StartJobPicture(
            mox::picture::Paper80mm,
            [&pngBytes](int) { return std::make_unique<CountedPng>(pngBytes); });
        for (const mox::escpos::Command& command : commands) picture->Apply(command);
        const mox::picture::DrawnPicture drawn = picture->Finish();
        peak = std::max(peak, mox::bench::HeapPeakSinceReset());
        if (drawn.failure || drawn.heights.empty()) {
            state.SkipWithError("the picture was not drawn");
            break;
        }
        height = drawn.Height();
        files = drawn.heights.size();
        clipped = drawn.clipped;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * job.size()));
    state.counters["job_bytes"] = static_cast<double>(job.size());
    state.counters["png_bytes"] = static_cast<double>(pngBytes);
    state.counters["picture_rows"] = height;
    state.counters["files"] = static_cast<double>(files);
    state.counters["clipped"] = clipped ? 1 : 0;
    state.counters["peak_heap_mib"] = static_cast<double>(peak) / (1 << 20);
}

void DrawJobAsPng(benchmark::State& state) {
    DrawJob(state, MixedJob(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(DrawJobAsPng)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

// 8,000 lines: 240,000 rows, three times what a picture held before it was written as drawn.
void DrawLongReceiptAsPng(benchmark::State& state) {
    DrawJob(state, LongReceipt(static_cast<int>(state.range(0))));
}
BENCHMARK(DrawLongReceiptAsPng)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

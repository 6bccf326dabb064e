// The peak memory of moxprint render, its own process, for text jobs of growing size: the
// receipt as text (its output thrown away), and the picture of one job with --png.
// Run by hand: build/linux/bench/render_memory_bench [FOLDER [MOXPRINT]]   (the jobs and the
// picture go in FOLDER, default the current folder, and are removed afterwards; MOXPRINT is
// another build's moxprint to measure, default this build's)

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "PeakMemory.h"

namespace {

constexpr std::uint64_t MiB = 1ull << 20;
constexpr std::uint64_t TextJobBytes[] = {1 * MiB, 64 * MiB, 400 * MiB};
constexpr std::uint64_t PictureJobBytes = 64 * MiB;

// One receipt of a shop: a bold centred heading, item lines, a double-size total and a cut.
std::string Receipt(int number) {
    using namespace std::string_literals;
    std::string receipt =
        "\x1b"
        "a\x01\x1b"
        "E\x01"
        "MOX CORNER SHOP\n\x1b"
        "E\x00\x1b"
        "a\x00"s;
    receipt += "Receipt " + std::to_string(number) + "\n";
    for (int item = 1; item <= 20; ++item) {
        char line[64];
        std::snprintf(line, sizeof line, "Item %04d ........................ %3d.%02d\n", item,
                      item * 7 % 100, item * 13 % 100);
        receipt += line;
    }
    receipt +=
        "\x1b!\x30TOTAL 123.45\n\x1b!\x00\x1d"
        "V\x42\x00"s;
    return receipt;
}

void WriteTextJob(const std::string& path, std::uint64_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write("\x1b@", 2);
    std::string block;
    for (int number = 1; block.size() < MiB; ++number) block += Receipt(number);
    for (std::uint64_t at = 2; at < size; at += block.size())
        file.write(block.data(),
                   static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), size - at)));
}

void Measure(const char* what, std::uint64_t size, const std::vector<std::string>& command,
             const std::string& folder) {
    const auto start = std::chrono::steady_clock::now();
    const long peak = mox::bench::PeakKib(command, folder, "/dev/null");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (peak < 0) {
        std::printf("  %-6s job of %4llu MiB    failed\n", what,
                    static_cast<unsigned long long>(size / MiB));
        return;
    }
    std::printf("  %-6s job of %4llu MiB    %8.1f MiB  %7.1f s\n", what,
                static_cast<unsigned long long>(size / MiB), peak / 1024.0, seconds);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const std::string moxprint = argc > 2 ? argv[2] : MOX_MOXPRINT;
    const std::string job = folder + "/render-memory-bench.bin";
    std::printf("Peak memory of moxprint render (its largest resident set) and its time:\n");
    for (const std::uint64_t size : TextJobBytes) {
        WriteTextJob(job, size);
        Measure("text", size, {moxprint, "render", job}, folder);
    }
    const std::string png = folder + "/render-memory-bench.png";
    WriteTextJob(job, PictureJobBytes);
    Measure("--png", PictureJobBytes, {moxprint, "render", job, "--png", png}, folder);
    std::remove(png.c_str());
    std::remove(job.c_str());
    return 0;
}

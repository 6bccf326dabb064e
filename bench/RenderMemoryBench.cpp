// The peak memory of moxprint render, its own process, for jobs of growing size: receipts of
// text and jobs of raster images shown as text (the output thrown away), and the picture of a
// job of receipts with --png.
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
constexpr std::uint64_t JobBytes[] = {1 * MiB, 64 * MiB, 400 * MiB};
constexpr std::uint64_t PictureJobBytes = 64 * MiB;
// A render that needs more fails instead of taking the memory of a shared machine.
constexpr std::uint64_t MostMemory = 8192 * MiB;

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

// A raster image across the paper, 576 x 240 dots of a pattern, and a feed.
std::string Image(int number) {
    using namespace std::string_literals;
    constexpr int WidthBytes = 72;
    constexpr int Rows = 240;
    std::string image = "\x1dv0\x00"s;
    image += {static_cast<char>(WidthBytes), '\0', static_cast<char>(Rows), '\0'};
    for (int i = 0; i < WidthBytes * Rows; ++i) image += static_cast<char>((i + number) * 131 + 7);
    return image + "\n";
}

// ESC @, then the unit of `make` over and over to `size` bytes.
void WriteJob(const std::string& path, std::uint64_t size, std::string (*make)(int)) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write("\x1b@", 2);
    std::string block;
    for (int number = 1; block.size() < MiB; ++number) block += make(number);
    for (std::uint64_t at = 2; at < size; at += block.size())
        file.write(block.data(),
                   static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), size - at)));
}

void Measure(const char* what, std::uint64_t size, std::vector<std::string> command,
             const std::string& folder) {
    command.insert(command.begin(),
                   {"/usr/bin/prlimit", "--as=" + std::to_string(MostMemory), "--"});
    const auto start = std::chrono::steady_clock::now();
    const long peak = mox::bench::PeakKib(command, folder, "/dev/null");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (peak < 0) {
        std::printf("  %-6s job of %4llu MiB    failed: more than %llu MiB?\n", what,
                    static_cast<unsigned long long>(size / MiB),
                    static_cast<unsigned long long>(MostMemory / MiB));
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
    for (const std::uint64_t size : JobBytes) {
        WriteJob(job, size, Receipt);
        Measure("text", size, {moxprint, "render", job}, folder);
    }
    for (const std::uint64_t size : JobBytes) {
        WriteJob(job, size, Image);
        Measure("images", size, {moxprint, "render", job}, folder);
    }
    const std::string png = folder + "/render-memory-bench.png";
    WriteJob(job, PictureJobBytes, Receipt);
    Measure("--png", PictureJobBytes, {moxprint, "render", job, "--png", png}, folder);
    std::remove(png.c_str());
    std::remove(job.c_str());
    return 0;
}

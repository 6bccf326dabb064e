// The virtual printer's decoder as moxprint serve runs it, side by side with the npos parser in
// node (bench/npos-analyze.js, kept running, timed from the request to its answer) on the same
// 64 MiB job: plain text in lines, and receipts with style commands. The decoder's side decodes
// the bytes in the pieces serve decodes, applies each command to the receipt and takes the
// printed lines as serve shows them. raw_us is npos, library_us the decoder (ratio above 1: the
// decoder is slower); npos_MBps and decoder_MBps are the same medians as rates.
//
// Usage: decode_compare [--benchmark_filter=Plain|Mixed]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/SideBySide.h"
#include "escpos/Decoder.h"
#include "escpos/ReceiptRenderer.h"

extern char** environ;

namespace {

constexpr std::size_t JobBytes = std::size_t{64} << 20;
constexpr int Columns = 48;
// serve reads up to 4096 bytes at a time, decodes them 256 at a time and shows the printed
// lines after each read.
constexpr std::size_t ReadBytes = 4096;
constexpr std::size_t DecodePiece = 256;
constexpr int Rounds = 5;

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t Gs = 0x1D;

void Append(Bytes& job, std::string_view text) {
    job.insert(job.end(), text.begin(), text.end());
}

void Append(Bytes& job, std::initializer_list<std::uint8_t> command) {
    job.insert(job.end(), command.begin(), command.end());
}

// Printable ASCII in lines of 8 to 48 characters.
Bytes PlainText() {
    Bytes job;
    job.reserve(JobBytes + 64);
    for (std::size_t line = 0; job.size() < JobBytes; ++line) {
        const std::size_t length = 8 + line * 7 % 41;
        for (std::size_t i = 0; i < length; ++i)
            job.push_back(static_cast<std::uint8_t>(0x20 + (line + i) % 95));
        job.push_back('\n');
    }
    return job;
}

// One receipt: centred double-size heading, underlined column heads, items with every third in
// bold, a line in code page 1252, reversed and double-size total, a feed and a cut.
Bytes MixedReceipt() {
    Bytes receipt;
    Append(receipt, {Esc, '@', Esc, 'a', 1, Esc, '!', 0x30});
    Append(receipt, "MOX CAFE\n");
    Append(receipt, {Esc, '!', 0});
    Append(receipt, "12 High Street\n");
    Append(receipt, {Esc, 'a', 0, Esc, '-', 1});
    Append(receipt, "Item                       Qty   Price");
    Append(receipt, {Esc, '-', 0, '\n'});
    for (int item = 0; item < 12; ++item) {
        const bool bold = item % 3 == 0;
        if (bold) Append(receipt, {Esc, 'E', 1});
        Append(receipt, "Espresso doppio, item " + std::to_string(item) + "           2    5.60\n");
        if (bold) Append(receipt, {Esc, 'E', 0});
    }
    Append(receipt, {Esc, 't', 16});
    Append(receipt,
           "Caf\xe9 cr\xe8me br\xfbl\xe9"
           "e             1    4.20\n");
    Append(receipt, {Esc, 't', 0, Gs, 'B', 1});
    Append(receipt, " TOTAL ");
    Append(receipt, {Gs, 'B', 0, ' ', Gs, '!', 0x11});
    Append(receipt, "71.40");
    Append(receipt, {Gs, '!', 0, '\n', Esc, 'd', 3, Gs, 'V', 66, 0});
    Bytes job;
    job.reserve(JobBytes + receipt.size());
    while (job.size() < JobBytes) job.insert(job.end(), receipt.begin(), receipt.end());
    return job;
}

// The printed lines of the job, decoded and printed as serve does.
std::size_t DecodeAsServeDoes(const Bytes& job) {
    using namespace mox::escpos;
    Decoder decoder;
    ReceiptRenderer renderer(Columns);
    std::vector<Command> commands;
    std::size_t lines = 0;
    const auto apply = [&] {
        for (const Command& command : commands) renderer.Apply(command);
        decoder.Recycle(commands);
    };
    const std::span<const std::uint8_t> bytes(job);
    for (std::size_t read = 0; read < bytes.size(); read += ReadBytes) {
        const std::size_t end = std::min(bytes.size(), read + ReadBytes);
        for (std::size_t at = read; at < end; at += DecodePiece) {
            decoder.Feed(bytes.subspan(at, std::min(DecodePiece, end - at)), commands);
            apply();
        }
        std::vector<ReceiptLine> printed = renderer.TakeLines();
        lines += printed.size();
        renderer.Recycle(std::move(printed));
    }
    decoder.Finish(commands);
    apply();
    renderer.Finish();
    return lines + renderer.TakeLines().size();
}

// The job in a file of its own for node to read, removed at the end.
class JobFile {
  public:
    explicit JobFile(const Bytes& job)
        : path_(std::filesystem::temp_directory_path() /
                ("decode_compare_" + std::to_string(getpid()) + ".bin")) {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(job.data()),
                   static_cast<std::streamsize>(job.size()));
    }
    ~JobFile() { std::filesystem::remove(path_); }
    JobFile(const JobFile&) = delete;
    JobFile& operator=(const JobFile&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// npos-analyze.js in node, asked for one parse of its job at a time.
class NposProcess {
  public:
    explicit NposProcess(const std::filesystem::path& job) {
        int toNode[2];
        int fromNode[2];
        if (pipe2(toNode, O_CLOEXEC) != 0 || pipe2(fromNode, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toNode[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromNode[1], 1);
        const std::string jobPath = job.string();
        std::vector<char*> argv{const_cast<char*>(MOX_NODE), const_cast<char*>(MOX_NPOS_SCRIPT),
                                const_cast<char*>(MOX_NPOS_MODULES),
                                const_cast<char*>(jobPath.c_str()), nullptr};
        if (posix_spawn(&pid_, MOX_NODE, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(toNode[0]);
        close(fromNode[1]);
        requests_ = fdopen(toNode[1], "w");
        answers_ = fdopen(fromNode[0], "r");
        ready_ = pid_ > 0 && Answer() == "ready";
    }
    ~NposProcess() {
        if (requests_ != nullptr) std::fclose(requests_);
        if (answers_ != nullptr) std::fclose(answers_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    NposProcess(const NposProcess&) = delete;
    NposProcess& operator=(const NposProcess&) = delete;

    // The nodes npos found; empty when it failed.
    std::string Parse() {
        if (!ready_ || std::fputs("parse\n", requests_) < 0 || std::fflush(requests_) != 0)
            return {};
        const std::string answer = Answer();
        return answer == "error" ? std::string() : answer;
    }

  private:
    std::string Answer() {
        char line[64];
        if (answers_ == nullptr || std::fgets(line, sizeof line, answers_) == nullptr) return {};
        std::string answer(line);
        if (!answer.empty() && answer.back() == '\n') answer.pop_back();
        return answer;
    }

    pid_t pid_ = -1;
    std::FILE* requests_ = nullptr;
    std::FILE* answers_ = nullptr;
    bool ready_ = false;
};

void CompareOn(benchmark::State& state, const Bytes& job) {
    const JobFile file(job);
    NposProcess npos(file.path());
    // Each side must find what it found the first time.
    const std::string nodes = npos.Parse();
    const std::size_t lines = DecodeAsServeDoes(job);
    if (nodes.empty() || lines == 0) {
        state.SkipWithError(nodes.empty() ? "npos failed" : "the decoder printed nothing");
        return;
    }
    mox::bench::CompareSideBySide(state, {[&] { return npos.Parse() == nodes; },
                                          [&] { return DecodeAsServeDoes(job) == lines; }});
    if (state.counters.count("raw_us") == 0) return;
    const double bytes = static_cast<double>(job.size());
    state.counters["npos_MBps"] = bytes / state.counters["raw_us"].value;
    state.counters["decoder_MBps"] = bytes / state.counters["library_us"].value;
    state.counters["printed_lines"] = static_cast<double>(lines);
}

void BM_PlainText(benchmark::State& state) {
    static const Bytes job = PlainText();
    CompareOn(state, job);
}

void BM_MixedReceipts(benchmark::State& state) {
    static const Bytes job = MixedReceipt();
    CompareOn(state, job);
}

BENCHMARK(BM_PlainText)->Iterations(Rounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedReceipts)->Iterations(Rounds)->Unit(benchmark::kMillisecond);

}  // namespace

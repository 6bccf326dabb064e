// moxprint print --file against the library's one-shot writer: the time of a 64 MiB job over
// loopback, streamed from the file through the open port, beside one Netportwrite call of the
// same bytes and the tool's port writer given them in memory, in the same run; and the peak
// memory of the moxprint process for growing files.
// Run by hand: build/linux/bench/print_file_bench [FOLDER]   (the files go in FOLDER, default
// the current folder, and are removed afterwards)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "MoxPrinterDll.h"
#include "PeakMemory.h"
#include "moxprint/Commands.h"
#include "moxprint/PrinterPort.h"
#include "platform/Sockets.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t Loopback = 0x7F000001;
constexpr std::uint64_t TimedJobBytes = 64ull << 20;
constexpr int Rounds = 15;
constexpr std::uint64_t MemoryJobBytes[] = {1ull << 20, 64ull << 20, 256ull << 20, 1ull << 30};

// Takes every connection and throws its bytes away, as a fast printer would.
// The answer to DLE EOT 1 of a printer that can print.
constexpr std::uint8_t Online[] = {0x12};

class DiscardingPrinter {
  public:
    DiscardingPrinter() {
        std::string error;
        listener_ = mox::tools::ListenTcp(Loopback, 0, error);
        if (!listener_) throw std::runtime_error("cannot listen: " + error);
        thread_ = std::thread([this] {
            std::vector<std::uint8_t> buffer(1 << 20);
            while (auto connection = listener_->Accept()) {
                bool first = true;
                for (;;) {
                    const mox::tools::ReadResult read =
                        connection->Read(buffer, std::chrono::seconds(10));
                    if (read.outcome != mox::tools::ReadResult::Outcome::Data) break;
                    // moxprint asks whether the printer can print before the job: online.
                    if (first && read.count >= 3 && buffer[0] == 0x10 && buffer[1] == 0x04)
                        connection->Write(Online, std::chrono::seconds(1));
                    first = false;
                }
            }
        });
    }
    ~DiscardingPrinter() {
        listener_->Stop();
        thread_.join();
    }
    std::uint16_t Port() const { return listener_->Port(); }

  private:
    std::unique_ptr<mox::tools::TcpListener> listener_;
    std::thread thread_;
};

void WriteFile(const std::string& path, std::uint64_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
    for (std::uint64_t at = 0; at < size; at += block.size())
        file.write(block.data(),
                   static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), size - at)));
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename F>
double Seconds(F&& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    DiscardingPrinter printer;
    const std::string to = "net:127.0.0.1:" + std::to_string(printer.Port());

    const std::string timedPath = folder + "/print-file-bench-64M.bin";
    WriteFile(timedPath, TimedJobBytes);
    std::vector<char> job(TimedJobBytes);
    std::ifstream(timedPath, std::ios::binary)
        .read(job.data(), static_cast<std::streamsize>(job.size()));

    std::vector<double> oneCall;
    std::vector<double> fromMemory;
    std::vector<double> streamed;
    mox::print::PortAddress address;
    address.kind = mox::print::PortKind::Net;
    address.ip = Loopback;
    address.port = printer.Port();
    address.text = to;
    for (int round = 0; round < Rounds; ++round) {
        oneCall.push_back(Seconds([&] {
            if (Netportwrite(Loopback, printer.Port(), 3000, static_cast<std::uint32_t>(job.size()),
                             job.data()) != 0)
                throw std::runtime_error("Netportwrite failed");
        }));
        fromMemory.push_back(Seconds([&] {
            const auto port =
                mox::print::PrinterPort::Open(address, std::chrono::milliseconds(3000));
            port->WriteAll({reinterpret_cast<const std::uint8_t*>(job.data()), job.size()});
        }));
        streamed.push_back(Seconds([&] {
            if (mox::print::RunPrint({"--to", to, "--file", timedPath}) != 0)
                throw std::runtime_error("print --file failed");
        }));
    }
    std::remove(timedPath.c_str());
    // The fastest round shows what each way costs; the median, what a busy machine made of it.
    const double base = *std::min_element(oneCall.begin(), oneCall.end());
    const double ours = *std::min_element(streamed.begin(), streamed.end());
    std::printf("\n64 MiB over loopback, %d rounds each, taking turns:  fastest   median\n",
                Rounds);
    std::printf("  Netportwrite, one call                        %6.1f ms %6.1f ms\n", base * 1e3,
                Median(oneCall) * 1e3);
    std::printf("  the tool's port writer, from memory           %6.1f ms %6.1f ms\n",
                *std::min_element(fromMemory.begin(), fromMemory.end()) * 1e3,
                Median(fromMemory) * 1e3);
    std::printf("  print --file, streamed from the file          %6.1f ms %6.1f ms\n", ours * 1e3,
                Median(streamed) * 1e3);
    std::printf(
        "  time ratio                                    %6.2f    %6.2f    (goal: at most 1.10)\n",
        ours / base, Median(streamed) / Median(oneCall));

    std::printf("\nPeak memory of the moxprint process (its largest resident set):\n");
    const std::string moxprint = MOX_MOXPRINT;
    for (const std::uint64_t size : MemoryJobBytes) {
        const std::string path = folder + "/print-file-bench-peak.bin";
        WriteFile(path, size);
        const long peak =
            mox::bench::PeakKib({moxprint, "print", "--to", to, "--file", path}, folder);
        std::remove(path.c_str());
        std::printf("  job of %5llu MiB                %8.1f MiB\n",
                    static_cast<unsigned long long>(size >> 20), peak / 1024.0);
    }
    return 0;
}

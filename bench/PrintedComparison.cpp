// What knowing a receipt printed costs: ConfirmPrinted after a job against the raw job with
// GS ( H and a recv of its answer, and QueryPrinterStatus against four raw DLE EOT round trips,
// both on moxprint's instant virtual printer in this process over loopback TCP.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MoxPrinterDll.h"
#include "bench/RawCalls.h"
#include "bench/SideBySide.h"
#include "moxprint/VirtualPrinter.h"
#include "platform/Sockets.h"

namespace mox::bench {
namespace {

constexpr std::uint32_t AnswerTimeoutMs = 5000;

class DiscardingSink final : public print::ReceiptSink {
  public:
    void JobStarted(int, const std::string&) override {}
    void Printed(int, const std::vector<escpos::ReceiptLine>&) override {}
    void JobEnded(int, const print::JobSummary&) override {}
};

// The virtual printer on a free loopback port, each connection served on its own thread.
class InProcessPrinter {
  public:
    InProcessPrinter() : printer_(print::PrinterSettings{}, sink_, nullptr) {
        std::string error;
        listener_ = tools::ListenTcp(LoopbackIp, 0, error);
        if (!listener_) return;
        accepter_ = std::thread([this] {
            while (std::shared_ptr<tools::TcpConnection> connection = listener_->Accept())
                servers_.emplace_back(
                    [this, connection] { printer_.Serve(*connection, connection->Peer(), false); });
        });
    }
    ~InProcessPrinter() {
        if (!listener_) return;
        listener_->Stop();
        printer_.Stop();
        accepter_.join();
        for (std::thread& server : servers_) server.join();
    }
    std::uint16_t Port() const { return listener_ ? listener_->Port() : 0; }

  private:
    DiscardingSink sink_;
    print::VirtualPrinter printer_;
    std::unique_ptr<tools::TcpListener> listener_;
    std::thread accepter_;
    std::vector<std::thread> servers_;
};

// A receipt of a few lines and a cut.
std::vector<std::uint8_t> Receipt() {
    std::string job = "\x1b@";
    for (int n = 1; n <= 20; ++n)
        job += "Item " + std::to_string(n) + "  ....................  1.00\n";
    job += "\x1dV\x01";
    return {job.begin(), job.end()};
}

bool ReceiveExactly(int fd, std::uint8_t* into, std::size_t count) {
    while (count > 0) {
        const ssize_t got = recv(fd, into, count, 0);
        if (got <= 0) return false;
        into += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool SendAll(int fd, const std::vector<std::uint8_t>& bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Both sides' connections to one printer, and the library's net layer for the run.
struct Connections {
    explicit Connections(std::uint16_t port)
        : fd(ConnectToLoopback(port)),
          started(InitNetSev() == 1),
          handle(started ? ConnectNetPort(LoopbackIp, port, ConnectTimeoutMs) : -1) {}
    ~Connections() {
        if (handle > 0) CloseNetPor(static_cast<uint32_t>(handle));
        if (started) CloseNetServ();
        if (fd >= 0) close(fd);
    }
    bool Made() const { return fd >= 0 && handle > 0; }
    int fd;
    bool started;
    int32_t handle;
};

// With `twoSends`, the raw side sends the job and GS ( H apart, as the library does: what TCP
// does with the second small send is then the same on both sides.
void ConfirmPrintedVsProcessIdRoundTrip(benchmark::State& state, bool twoSends) {
    InProcessPrinter printer;
    Connections connections(printer.Port());
    if (!connections.Made()) {
        state.SkipWithError("the connections were not made");
        return;
    }
    const std::vector<std::uint8_t> job = Receipt();
    const std::string id = std::string("\x1d(H\x06\x00", 5) + "00RAW1";
    const std::vector<std::uint8_t> processId(id.begin(), id.end());
    std::vector<std::uint8_t> rawJob = job;
    rawJob.insert(rawJob.end(), processId.begin(), processId.end());
    const auto handle = static_cast<uint32_t>(connections.handle);
    CompareSideBySide(
        state,
        {.raw =
             [&] {
                 std::uint8_t answer[7];
                 const bool sent =
                     twoSends ? SendAll(connections.fd, job) && SendAll(connections.fd, processId)
                              : SendAll(connections.fd, rawJob);
                 return sent && ReceiveExactly(connections.fd, answer, sizeof answer) &&
                        answer[0] == 0x37 && answer[1] == 0x22;
             },
         .library =
             [&] {
                 MoxPrinterStatus status{};
                 return WriteToNetPort(handle, job.data(), static_cast<uint32_t>(job.size())) ==
                            static_cast<int32_t>(job.size()) &&
                        ConfirmPrinted(MOX_KIND_NET, handle, AnswerTimeoutMs, &status) ==
                            MOX_CONFIRM_PRINTED;
             },
         .operationsPerSample = 20});
}
BENCHMARK_CAPTURE(ConfirmPrintedVsProcessIdRoundTrip, one_send, false)
    ->Iterations(21)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConfirmPrintedVsProcessIdRoundTrip, two_sends, true)
    ->Iterations(21)
    ->Unit(benchmark::kMillisecond);

void QueryPrinterStatusVsFourRoundTrips(benchmark::State& state) {
    InProcessPrinter printer;
    Connections connections(printer.Port());
    if (!connections.Made()) {
        state.SkipWithError("the connections were not made");
        return;
    }
    const auto handle = static_cast<uint32_t>(connections.handle);
    CompareSideBySide(state, {.raw =
                                  [&] {
                                      for (std::uint8_t n = 1; n <= 4; ++n) {
                                          const std::vector<std::uint8_t> request{0x10, 0x04, n};
                                          std::uint8_t answer = 0;
                                          if (!SendAll(connections.fd, request) ||
                                              !ReceiveExactly(connections.fd, &answer, 1) ||
                                              (answer & 0x93) != 0x12)
                                              return false;
                                      }
                                      return true;
                                  },
                              .library =
                                  [&] {
                                      MoxPrinterStatus status{};
                                      return QueryPrinterStatus(MOX_KIND_NET, handle,
                                                                AnswerTimeoutMs,
                                                                &status) == MOX_REPLY_READ;
                                  },
                              .operationsPerSample = 50});
}
BENCHMARK(QueryPrinterStatusVsFourRoundTrips)->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mox::bench

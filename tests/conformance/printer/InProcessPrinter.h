#pragma once
// moxprint's virtual printer as the far end of the shared cases, run in this process on threads
// of its own: it serves a loopback listener or the far end of a port pair, and the case changes
// its paper, cover and errors through its state while the library talks to it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "moxprint/VirtualPrinter.h"
#include "platform/Sockets.h"
#include "tests/conformance/Platform.h"

namespace mox::conformance {

// The receipt as it prints: the text of every printed line, over all jobs, in order.
class PrintedText final : public print::ReceiptSink {
  public:
    void JobStarted(int, const std::string&) override {}
    void Printed(int, const std::vector<escpos::ReceiptLine>& lines) override;
    void JobEnded(int, const print::JobSummary&) override {}

    std::vector<std::string> Lines() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

enum class FarEnd { Loopback, SerialPair };

class InProcessPrinter {
  public:
    InProcessPrinter(FarEnd where, print::PrinterSettings settings);
    InProcessPrinter(const InProcessPrinter&) = delete;
    InProcessPrinter& operator=(const InProcessPrinter&) = delete;
    // Stops serving; what is not printed by then is dropped.
    ~InProcessPrinter();

    // False, with a failure added, when it could not start.
    bool Started() const { return started_; }
    // Loopback: the port on 127.0.0.1 it listens on.
    std::uint16_t Port() const;
    // SerialPair: the name the library opens.
    const std::string& PortName() const;

    void Apply(print::PrinterChange change) { printer_.Apply(change); }
    std::vector<std::string> PrintedLines() const { return receipt_.Lines(); }

  private:
    void ServeConnections();

    PrintedText receipt_;
    print::VirtualPrinter printer_;
    std::unique_ptr<tools::TcpListener> listener_;
    std::unique_ptr<PortPair> pair_;
    std::unique_ptr<tools::Channel> pairChannel_;
    bool started_ = false;
    // The connections' servers, started by the accepting thread.
    std::vector<std::thread> served_;
    std::thread main_;
};

}  // namespace mox::conformance

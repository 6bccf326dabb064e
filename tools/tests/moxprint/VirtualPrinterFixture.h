#pragma once
// The virtual printer on a free loopback port, serving every connection in turn and keeping the
// bytes and the receipt lines, for tests that run moxprint's commands against it.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "escpos/Command.h"
#include "moxprint/VirtualPrinter.h"
#include "platform/Sockets.h"

namespace mox::print::test {

// The printer profile of the virtual printer: 576 dots, 48 columns in font A, 64 in font B.
inline constexpr const char* VirtualProfile = "MOX-T80 virtual";
// DLE EOT 1: print asks whether the printer can print before a job on a port that reads back.
inline const std::string StatusAsked("\x10\x04\x01", 3);

class VirtualPrinterFixture : private ReceiptSink {
  public:
    VirtualPrinterFixture();
    ~VirtualPrinterFixture() override;

    // The --to address of the virtual printer.
    std::string To() const;
    // Waits until `count` jobs have ended (at most a few seconds).
    void WaitForJobs(int count);
    int Connections() const { return connections_; }
    // Everything received, and decoded, so far.
    std::string Received();
    std::vector<escpos::Command> Commands();
    // The receipt lines as printed, as text.
    std::vector<std::string> Lines();
    // The same with their styles as marks, **bold**, _underline_ and ==reverse==, and each line
    // cut after its last character.
    std::vector<std::string> MarkedLines();

  private:
    void JobStarted(int, const std::string&) override {}
    void Printed(int job, const std::vector<escpos::ReceiptLine>& lines) override;
    void JobEnded(int, const JobSummary&) override;

    std::unique_ptr<tools::TcpListener> listener_;
    VirtualPrinter printer_;
    std::mutex mutex_;
    std::string received_;
    std::vector<std::string> lines_;
    std::vector<std::string> markedLines_;
    std::atomic<int> connections_ = 0;
    std::atomic<int> jobsEnded_ = 0;
    std::thread server_;
};

// RunPrint as main runs it: its exit status, with a usage error 2 and a printer failure 1.
int PrintExitStatus(const std::vector<std::string>& args);

}  // namespace mox::print::test

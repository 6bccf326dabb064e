#pragma once
// The virtual printer in-process on a thread, fed through a pipe of bounded room as a socket
// is: a test sends as a client would, sees where its writes stall, and reads the answers.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "moxprint/VirtualPrinter.h"

namespace mox::print::test {

std::vector<std::uint8_t> Bytes(const std::string& text);

class PipeChannel final : public tools::Channel {
  public:
    explicit PipeChannel(std::size_t room) : room_(room) {}

    // As a client's blocking send: waits while the pipe is full. Returns how many times it had
    // to wait.
    int Send(const std::vector<std::uint8_t>& bytes);
    void Close();
    // What the printer has read so far.
    std::uint64_t Taken();
    // Waits (a few seconds at most) until the printer has read everything sent.
    bool WaitUntilTaken();
    // Waits (a few seconds at most) for `count` bytes of answers; returns all so far.
    std::vector<std::uint8_t> WaitForAnswers(std::size_t count);
    std::vector<std::uint8_t> Answers();

    tools::ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds idle) override;
    bool Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait) override;

  private:
    std::size_t room_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::uint8_t> inbox_;
    std::vector<std::uint8_t> answers_;
    std::uint64_t sent_ = 0;
    std::uint64_t taken_ = 0;
    bool closed_ = false;
};

// What the printer showed, in order: "|TEXT" for a receipt line, "stopped: WHY", "went on",
// "end: N bytes".
class RecordingSink final : public ReceiptSink {
  public:
    void JobStarted(int, const std::string&) override {}
    void Printed(int job, const std::vector<escpos::ReceiptLine>& lines) override;
    void JobEnded(int job, const JobSummary& summary) override;
    void Stopped(int job, const std::string& why) override;
    void WentOn(int job) override;

    std::vector<std::string> Events();
    // The receipt lines alone.
    std::vector<std::string> Lines();
    std::size_t LineCount();
    // Waits (a few seconds at most) until `times` events equal `event`.
    bool WaitFor(const std::string& event, int times = 1);

  private:
    void Add(std::string event);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    std::size_t lines_ = 0;
};

// A printer serving one pipe until the test ends.
class RunningPrinter {
    RecordingSink sink_;

  public:
    explicit RunningPrinter(PrinterSettings settings, std::size_t pipeRoom = 65536);
    ~RunningPrinter();

    RecordingSink& sink() { return sink_; }
    VirtualPrinter printer;
    PipeChannel channel;

  private:
    std::thread server_;
};

// Settings of a printer that starts healthy.
PrinterSettings Healthy();

}  // namespace mox::print::test

#pragma once
// One connection's side of the virtual printer: its receive buffer, what of it has printed, and
// its answers. It reads only while the buffer has room, prints at the printer's speed while the
// printer can, and acts on real-time requests as they arrive.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "escpos/Decoder.h"
#include "escpos/ReceiptRenderer.h"
#include "moxprint/PaperFeed.h"
#include "moxprint/RealTimeScanner.h"
#include "moxprint/VirtualPrinter.h"

namespace mox::print {

class PrintEngine {
  public:
    PrintEngine(VirtualPrinter& printer, tools::Channel& channel, std::string source,
                bool pauseEndsJob);
    void Run();

  private:
    using Clock = std::chrono::steady_clock;

    // The receipt of one job in progress.
    struct Job {
        Job(int number, const PrinterSettings& settings, const PictureFiles* pictures);
        int number;
        escpos::ReceiptRenderer renderer;
        std::unique_ptr<picture::JobPicture> picture;
        JobSummary summary;
        bool printedAnything = false;
    };

    // Bytes received and not printed.
    std::size_t Buffered() const;
    void Receive(std::span<const std::uint8_t> bytes);
    void ActOnRealTime(std::span<const std::uint8_t> bytes);
    // True when it cleared the buffers.
    bool ActOnDc4(const escpos::Command& command);
    void ClearBuffers();
    // Prints what it holds as far as its speed allows by now, while the printer can.
    void PrintDue();
    bool DecodeMore();
    void Print(const escpos::Command& command);
    void ShowLines();
    void NoticeChanges(const escpos::PrinterCondition& condition);
    void MarkStop(const escpos::PrinterCondition& condition);
    void SendAutomaticStatus(const escpos::PrinterCondition& condition);
    bool Answer(std::span<const std::uint8_t> bytes);
    void EndJob();
    // Closes a connection whose job has stood unfinished past the stall time-out while the
    // printer waited on nothing but the client.
    void CheckStall(bool canPrint, Clock::time_point now);
    // How long a read may wait without keeping the printer from its work.
    std::chrono::milliseconds ReadWait(bool canPrint) const;

    VirtualPrinter& printer_;
    const PrinterSettings& settings_;
    tools::Channel& channel_;
    std::string source_;
    bool pauseEndsJob_;
    std::chrono::milliseconds answerWait_;

    std::optional<Job> job_;
    RealTimeScanner scanner_;
    escpos::Decoder decoder_;
    PaperFeed feed_;
    // Received, not yet decoded; decoded, not yet printed.
    std::vector<std::uint8_t> held_;
    std::size_t heldStart_ = 0;
    std::deque<escpos::Command> queue_;
    std::size_t queuedBytes_ = 0;
    Clock::time_point busyUntil_{};

    // n of the last GS a on the channel: it outlives the job on a channel that stays open.
    std::uint8_t automaticStatus_ = 0;
    std::optional<std::array<std::uint8_t, 4>> lastAutomatic_;
    std::uint64_t changesSeen_ = 0;
    bool stopShown_ = false;
    // No more is read: the far end closed, or sent nothing for the idle time.
    bool closed_ = false;
    bool answersRefused_ = false;
    // Since when the job has stood unfinished; nothing while it does not.
    std::optional<Clock::time_point> unfinishedSince_;
    bool stalled_ = false;
};

}  // namespace mox::print

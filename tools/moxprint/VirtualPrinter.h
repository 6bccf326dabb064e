#pragma once
// The virtual printer: takes jobs from channels, answers their status requests as a printer in
// its condition would, and renders each job as a receipt for a sink to show. Its paper, cover
// and errors change while it runs: it stops where it is and goes on when it can, as a printer.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "escpos/Receipt.h"
#include "escpos/ReceiptRenderer.h"
#include "escpos/StatusReplies.h"
#include "moxprint/PrinterState.h"
#include "picture/JobPicture.h"
#include "platform/Channel.h"

namespace mox::print {

struct JobSummary {
    std::uint64_t bytes = 0;
    int statusReplies = 0;
    // The client took none of an answer for its idle time, and its connection was closed.
    bool answersRefused = false;
    // Its job stood unfinished past the stall time-out, and its connection was closed.
    bool stalled = false;
    // With pictures: where the job's picture went, or why it could not be written.
    std::string picture;
    bool pictureWritten = false;
};

// Where each job's picture goes: the PNG file of job N (from 1), on paper of this size.
struct PictureFiles {
    picture::PaperSize paper;
    std::function<std::string(int job)> pathOf;
};

// Receives each job's receipt as it prints. Jobs on different channels may overlap; calls come
// from the threads that serve the channels.
class ReceiptSink {
  public:
    virtual ~ReceiptSink() = default;
    virtual void JobStarted(int job, const std::string& source) = 0;
    virtual void Printed(int job, const std::vector<escpos::ReceiptLine>& lines) = 0;
    virtual void JobEnded(int job, const JobSummary& summary) = 0;
    // The printer stopped in the middle of the job, for `why` ("paper out"), and went on.
    virtual void Stopped(int /*job*/, const std::string& /*why*/) {}
    virtual void WentOn(int /*job*/) {}
};

// Every byte received on any channel, in the order of arrival, kept in a file.
class RawRecorder {
  public:
    // False when the file cannot be made.
    bool Open(const std::string& path);
    void Append(std::span<const std::uint8_t> bytes);

  private:
    std::mutex mutex_;
    std::ofstream file_;
};

struct PrinterSettings {
    int columns = 48;
    escpos::KanjiEncoding kanji = escpos::KanjiEncoding::ShiftJis;
    // What ESC t selects: the printer profile's tables.
    escpos::CodeTableSet codeTables;
    // From the print line up to the knife.
    int cutterDots = 0;
    escpos::PrinterCondition condition;
    // A connection that sends nothing for this long is closed; zero for never.
    std::chrono::milliseconds idleTimeout{0};
    // A connection whose job stands unfinished this long (a command begun, or text waiting for
    // its line's end) is closed, however it trickles on; zero for never.
    std::chrono::milliseconds stallTimeout{0};
    // What a connection may have received and not printed while the printer prints.
    std::size_t bufferBytes = 4096;
    // ... and while it cannot print, so that it still reads, and answers, real-time requests.
    std::size_t holdBytes = std::size_t{4} << 20;
    // Paper fed per second; 0 prints at once.
    double speedMmPerS = 0;
    // The roll runs out after this much paper; 0 for never.
    std::uint64_t paperLengthMm = 0;
};

class VirtualPrinter {
  public:
    // With `pictures`, each job is also drawn as a PNG file.
    VirtualPrinter(PrinterSettings settings, ReceiptSink& sink, RawRecorder* raw,
                   std::optional<PictureFiles> pictures = std::nullopt)
        : settings_(std::move(settings)),
          state_(settings_.condition, settings_.paperLengthMm),
          sink_(sink),
          raw_(raw),
          pictures_(std::move(pictures)) {}
    // A healthy printer of `columns` that never times a connection out.
    VirtualPrinter(int columns, ReceiptSink& sink, RawRecorder* raw,
                   std::optional<PictureFiles> pictures = std::nullopt)
        : VirtualPrinter(OfColumns(columns), sink, raw, std::move(pictures)) {}

    // Serves the channel until it closes, fails, or sends nothing or takes none of its answers
    // past the time-out. A job is what one connection sends; on a channel that stays open (a
    // pseudo-terminal), a pause ends the job instead, and the channel is served until it fails.
    // Throws what running out of memory throws.
    // What a connection has received and not printed when it closes is printed once the printer
    // can, as a printer's buffer is: the call returns then, or once Stop was called.
    void Serve(tools::Channel& channel, const std::string& source, bool pauseEndsJob);

    // A line of the control channel ("paper out", ...): "ok", or "error: " and why.
    std::string Control(std::string_view line);
    void Apply(PrinterChange change) { state_.Apply(change); }
    escpos::PrinterCondition Condition() const { return state_.Condition(); }
    // Ends every Serve soon, what is not printed dropped, for a printer that is shut down.
    void Stop() { stopping_ = true; }

  private:
    static PrinterSettings OfColumns(int columns) {
        PrinterSettings settings;
        settings.columns = columns;
        return settings;
    }

    friend class PrintEngine;

    PrinterSettings settings_;
    PrinterState state_;
    ReceiptSink& sink_;
    RawRecorder* raw_;
    std::optional<PictureFiles> pictures_;
    std::atomic<int> jobs_ = 0;
    std::atomic<bool> stopping_ = false;
};

}  // namespace mox::print

#pragma once
// The virtual printer: takes jobs from channels, answers their status requests as a healthy
// printer, and renders each job as a receipt for a sink to show.

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "escpos/Receipt.h"
#include "picture/JobPicture.h"
#include "platform/Channel.h"

namespace mox::print {

struct JobSummary {
    std::uint64_t bytes = 0;
    int statusReplies = 0;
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

class VirtualPrinter {
  public:
    // With `pictures`, each job is also drawn as a PNG file.
    VirtualPrinter(int columns, ReceiptSink& sink, RawRecorder* raw,
                   std::optional<PictureFiles> pictures = std::nullopt)
        : columns_(columns), sink_(sink), raw_(raw), pictures_(std::move(pictures)) {}

    // Serves the channel until it closes. A job is what one connection sends; on a channel that
    // stays open (a pseudo-terminal), a pause ends the job instead.
    void Serve(tools::Channel& channel, const std::string& source, bool pauseEndsJob);

  private:
    int columns_;
    ReceiptSink& sink_;
    RawRecorder* raw_;
    std::optional<PictureFiles> pictures_;
    std::atomic<int> jobs_ = 0;
};

}  // namespace mox::print

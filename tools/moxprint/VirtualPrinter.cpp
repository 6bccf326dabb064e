#include "moxprint/VirtualPrinter.h"

#include <optional>

#include "escpos/Decoder.h"
#include "escpos/ReceiptRenderer.h"
#include "escpos/StatusReplies.h"
#include "moxprint/PictureOutput.h"

namespace mox::print {
namespace {

using namespace std::chrono_literals;

constexpr auto ReadWait = 100ms;
constexpr auto JobPause = 500ms;
constexpr std::size_t ReadBytes = 4096;

// One job in progress: its decoder, its receipt and what it has received.
class Job {
  public:
    Job(int number, int columns, const PictureFiles* pictures)
        : number_(number), renderer_(columns), pictures_(pictures) {
        if (pictures_ == nullptr) return;
        try {
            picture_ = picture::StartJobPicture(pictures_->paper);
        } catch (const std::exception& error) {
            summary_.picture = error.what();
        }
    }

    int Number() const { return number_; }
    const JobSummary& Summary() const { return summary_; }

    // The lines printed by these bytes; status replies go back on the channel at once.
    std::vector<escpos::ReceiptLine> Take(std::span<const std::uint8_t> bytes,
                                          tools::Channel& channel) {
        summary_.bytes += bytes.size();
        std::vector<escpos::Command> commands;
        decoder_.Feed(bytes, commands);
        Apply(commands, channel);
        return renderer_.TakeLines();
    }

    std::vector<escpos::ReceiptLine> Finish(tools::Channel& channel) {
        std::vector<escpos::Command> commands;
        decoder_.Finish(commands);
        Apply(commands, channel);
        renderer_.Finish();
        if (picture_) {
            summary_.picture = WritePicture(pictures_->pathOf(number_), picture_->Finish(),
                                            pictures_->paper, summary_.pictureWritten);
        }
        return renderer_.TakeLines();
    }

  private:
    void Apply(const std::vector<escpos::Command>& commands, tools::Channel& channel) {
        for (const escpos::Command& command : commands) {
            if (const auto reply = escpos::HealthyStatusReply(command)) {
                channel.Write({&*reply, 1});
                ++summary_.statusReplies;
            }
            renderer_.Apply(command);
            if (picture_) picture_->Apply(command);
        }
    }

    int number_;
    escpos::Decoder decoder_;
    escpos::ReceiptRenderer renderer_;
    const PictureFiles* pictures_;
    std::unique_ptr<picture::JobPicture> picture_;
    JobSummary summary_;
};

}  // namespace

bool RawRecorder::Open(const std::string& path) {
    file_.open(path, std::ios::binary | std::ios::trunc);
    return file_.is_open();
}

void RawRecorder::Append(std::span<const std::uint8_t> bytes) {
    const std::lock_guard lock(mutex_);
    file_.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    file_.flush();
}

void VirtualPrinter::Serve(tools::Channel& channel, const std::string& source, bool pauseEndsJob) {
    std::optional<Job> job;
    std::uint8_t buffer[ReadBytes];
    auto lastData = std::chrono::steady_clock::now();
    const auto endJob = [&] {
        sink_.Printed(job->Number(), job->Finish(channel));
        sink_.JobEnded(job->Number(), job->Summary());
        job.reset();
    };
    for (;;) {
        const tools::ReadResult read = channel.Read(buffer, ReadWait);
        if (read.outcome == tools::ReadResult::Outcome::Data) {
            const std::span<const std::uint8_t> bytes(buffer, read.count);
            lastData = std::chrono::steady_clock::now();
            if (!job) {
                job.emplace(++jobs_, columns_, pictures_ ? &*pictures_ : nullptr);
                sink_.JobStarted(job->Number(), source);
            }
            if (raw_ != nullptr) raw_->Append(bytes);
            const auto lines = job->Take(bytes, channel);
            if (!lines.empty()) sink_.Printed(job->Number(), lines);
        } else if (read.outcome == tools::ReadResult::Outcome::Idle) {
            if (job && pauseEndsJob && std::chrono::steady_clock::now() - lastData >= JobPause)
                endJob();
        } else {
            if (job) endJob();
            return;
        }
    }
}

}  // namespace mox::print

#include "moxprint/VirtualPrinter.h"

#include <optional>
#include <thread>

#include "escpos/Decoder.h"
#include "moxprint/PictureOutput.h"

namespace mox::print {
namespace {

using namespace std::chrono_literals;

constexpr auto ReadWait = 100ms;
constexpr auto JobPause = 500ms;
constexpr std::size_t ReadBytes = 4096;
// How long an answer waits for room: on a pseudo-terminal, before its unread answers are
// dropped; on a connection without an idle time-out, before it is closed.
constexpr auto PtyAnswerWait = 100ms;
constexpr auto LongestAnswerWait = 60s;

// One job in progress: its decoder, its receipt and what it has received. Status replies go back
// on the channel at once.
class Job {
  public:
    Job(int number, const PrinterSettings& settings, tools::Channel& channel,
        std::chrono::milliseconds answerWait, std::uint8_t& automaticStatus,
        const PictureFiles* pictures)
        : number_(number),
          condition_(settings.condition),
          channel_(channel),
          answerWait_(answerWait),
          automaticStatus_(automaticStatus),
          renderer_(settings.columns, settings.kanji),
          pictures_(pictures) {
        if (pictures_ == nullptr) return;
        try {
            picture_ = picture::StartJobPicture(pictures_->paper, settings.kanji);
        } catch (const std::exception& error) {
            summary_.picture = error.what();
        }
    }

    int Number() const { return number_; }
    const JobSummary& Summary() const { return summary_; }
    // The far end took none of an answer within the wait.
    bool AnswersRefused() const { return summary_.answersRefused; }

    // The lines printed by these bytes.
    std::vector<escpos::ReceiptLine> Take(std::span<const std::uint8_t> bytes) {
        summary_.bytes += bytes.size();
        std::vector<escpos::Command> commands;
        decoder_.Feed(bytes, commands);
        Apply(commands);
        return TakeLines();
    }

    std::vector<escpos::ReceiptLine> Finish() {
        std::vector<escpos::Command> commands;
        decoder_.Finish(commands);
        Apply(commands);
        renderer_.Finish();
        SendAutomaticStatus();
        std::vector<escpos::ReceiptLine> lines = TakeLines();
        // A job that printed nothing, such as one of status requests, leaves no picture either.
        if (picture_ && printedAnything_) {
            summary_.picture = WritePicture(pictures_->pathOf(number_), picture_->Finish(),
                                            pictures_->paper, summary_.pictureWritten);
        }
        return lines;
    }

  private:
    void Apply(const std::vector<escpos::Command>& commands) {
        for (const escpos::Command& command : commands) {
            const auto reply = escpos::StatusReply(command, condition_);
            if (!reply.empty() && Answer(reply)) ++summary_.statusReplies;
            renderer_.Apply(command);
            if (command.id == escpos::CommandId::AutomaticStatusBack) {
                automaticStatus_ = command.At(2);
                SendAutomaticStatus();
            }
            if (command.id == escpos::CommandId::Cut ||
                command.id == escpos::CommandId::LegacyPartialCut)
                SendAutomaticStatus();
            if (picture_) picture_->Apply(command);
        }
    }

    void SendAutomaticStatus() {
        if (automaticStatus_ == 0) return;
        Answer(escpos::AutomaticStatus(condition_));
    }

    bool Answer(std::span<const std::uint8_t> bytes) {
        if (!summary_.answersRefused && !channel_.Write(bytes, answerWait_))
            summary_.answersRefused = true;
        return !summary_.answersRefused;
    }

    // A printer that is not ready holds the job; the receipt says so before its first line.
    std::vector<escpos::ReceiptLine> TakeLines() {
        std::vector<escpos::ReceiptLine> lines = renderer_.TakeLines();
        if (!lines.empty()) printedAnything_ = true;
        if (lines.empty() || condition_.Ready() || notReadyShown_) return lines;
        notReadyShown_ = true;
        std::string why = condition_.paperOut    ? "paper out"
                          : condition_.coverOpen ? "cover open"
                                                 : "offline";
        lines.insert(lines.begin(),
                     {escpos::LineKind::Note,
                      escpos::AsciiCells("[ " + why + ": a real printer would not print this ]")});
        return lines;
    }

    int number_;
    const escpos::PrinterCondition& condition_;
    tools::Channel& channel_;
    std::chrono::milliseconds answerWait_;
    // n of the last GS a on the channel: it outlives the job on a channel that stays open.
    std::uint8_t& automaticStatus_;
    escpos::Decoder decoder_;
    escpos::ReceiptRenderer renderer_;
    const PictureFiles* pictures_;
    std::unique_ptr<picture::JobPicture> picture_;
    JobSummary summary_;
    bool notReadyShown_ = false;
    bool printedAnything_ = false;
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
    std::uint8_t automaticStatus = 0;
    std::uint8_t buffer[ReadBytes];
    auto lastData = std::chrono::steady_clock::now();
    // A client that takes no answers for its idle time is done with as one that sends nothing.
    const std::chrono::milliseconds answerWait = pauseEndsJob ? PtyAnswerWait
                                                 : settings_.idleTimeout.count() > 0
                                                     ? settings_.idleTimeout
                                                     : LongestAnswerWait;
    const auto endJob = [&] {
        sink_.Printed(job->Number(), job->Finish());
        sink_.JobEnded(job->Number(), job->Summary());
        job.reset();
    };
    for (;;) {
        const tools::ReadResult read = channel.Read(buffer, ReadWait);
        const auto now = std::chrono::steady_clock::now();
        if (read.outcome == tools::ReadResult::Outcome::Data) {
            const std::span<const std::uint8_t> bytes(buffer, read.count);
            lastData = now;
            if (!job) {
                job.emplace(++jobs_, settings_, channel, answerWait, automaticStatus,
                            pictures_ ? &*pictures_ : nullptr);
                sink_.JobStarted(job->Number(), source);
            }
            if (raw_ != nullptr) raw_->Append(bytes);
            const auto lines = job->Take(bytes);
            if (!lines.empty()) sink_.Printed(job->Number(), lines);
            if (job->AnswersRefused() && !pauseEndsJob) {
                endJob();
                return;
            }
        } else if (read.outcome == tools::ReadResult::Outcome::Idle ||
                   (pauseEndsJob && read.outcome == tools::ReadResult::Outcome::Failed)) {
            if (job && pauseEndsJob && now - lastData >= JobPause) endJob();
            if (!pauseEndsJob && settings_.idleTimeout.count() > 0 &&
                now - lastData >= settings_.idleTimeout) {
                if (job) endJob();
                return;
            }
            // A channel that failed for now is tried again after a pause, not in a busy loop.
            if (read.outcome == tools::ReadResult::Outcome::Failed)
                std::this_thread::sleep_for(ReadWait);
        } else {
            if (job) endJob();
            return;
        }
    }
}

}  // namespace mox::print

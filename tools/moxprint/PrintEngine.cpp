/*
 * Serves one connection of the virtual printer: Run alternates between printing what is due and
 * reading what has come. Received bytes wait in held_, pass through the decoder into queue_, and
 * reach Print one command at a time. Real-time requests are picked out of the raw bytes before
 * that, so they work even while printing is stopped. The first bytes received open a job; EndJob
 * closes it after a pause or when the loop ends. The printer's condition, job counter and sink are
 * reached through printer_, while the buffers belong to this engine.
 */
#include "moxprint/PrintEngine.h"

#include <algorithm>
#include <array>
#include <thread>

#include "moxprint/PictureOutput.h"

namespace mox::print {
namespace {

using namespace std::chrono_literals;

constexpr auto IdleReadWait = 100ms;
// While the printer holds a job, or a client wants to hear of changes, changes are looked for
// this often.
constexpr auto PollWait = 10ms;
// Measured from the last data read, not from the last line printed; it counts only for an engine
// built with pauseEndsJob.
constexpr auto JobPause = 500ms;
constexpr std::size_t ReadBytes = 4096;
// Decoded a little at a time, so that a slow printer answers what it reached, not what it read.
constexpr std::size_t DecodePiece = 256;
// How long an answer waits for room: on a pseudo-terminal, before its unread answers are
// dropped; on a connection without an idle time-out, before it is closed.
constexpr auto PtyAnswerWait = 100ms;
constexpr auto LongestAnswerWait = 60s;
constexpr std::uint8_t RecoverAndGoOn = 1;
constexpr std::uint8_t RecoverClearingBuffers = 2;
// DLE DC4 functions: a drawer pulse (m, then t in 100 ms), and clearing the buffers, whose
// parameters are fixed so that no stray bytes clear them.
constexpr std::uint8_t Dc4Pulse = 1;
constexpr int Dc4PulseUnitMs = 100;
constexpr std::uint8_t Dc4ClearBuffers = 8;
constexpr std::array<std::uint8_t, 7> Dc4ClearParameters{1, 3, 20, 1, 6, 2, 8};

// Several causes can hold at once and the first match in this order is named: no paper under an
// open cover reads as "paper out".
std::string WhyStopped(const escpos::PrinterCondition& c) {
    return c.unrecoverableError ? "error"
           : c.cutterError      ? "cutter error"
           : c.paperOut         ? "paper out"
           : c.coverOpen        ? "cover open"
                                : "offline";
}

}  // namespace

// A picture that cannot be started does not stop the job: the error text goes into the summary and
// picture stays null, so each use of it must test for null first.
PrintEngine::Job::Job(int number, const PrinterSettings& settings, const PictureFiles* pictures)
    : number(number), renderer(settings.columns, settings.kanji, settings.codeTables) {
    renderer.SetCutterDistance(settings.cutterDots);
    if (pictures == nullptr) return;
    try {
        picture =
            picture::StartJobPicture(pictures->paper, PictureFilesAt(pictures->pathOf(number)),
                                     settings.kanji, settings.codeTables, settings.cutterDots);
    } catch (const std::exception& error) {
        summary.picture = error.what();
    }
}

// The engine keeps references to the printer and the channel, so both must outlive it.
// changesSeen_ starts at the present count, so only later changes are noticed. With an idle
// time-out of 30 s a connection's answer waits up to 30 s, with none set up to 60 s.
PrintEngine::PrintEngine(VirtualPrinter& printer, tools::Channel& channel, std::string source,
                         bool pauseEndsJob)
    : printer_(printer),
      settings_(printer.settings_),
      channel_(channel),
      source_(std::move(source)),
      pauseEndsJob_(pauseEndsJob),
      // A client that takes no answers for its idle time is done with as one that sends nothing.
      answerWait_(pauseEndsJob                        ? PtyAnswerWait
                  : settings_.idleTimeout.count() > 0 ? settings_.idleTimeout
                                                      : LongestAnswerWait),
      changesSeen_(printer.state_.Changes()) {}

void PrintEngine::Run() {
    std::uint8_t buffer[ReadBytes];
    auto lastData = Clock::now();
    for (;;) {
        if (printer_.stopping_) break;
        // Taken once a pass, so that the notice, the stop mark and the read bound below agree on
        // whether the printer can print.
        const escpos::PrinterCondition condition = printer_.state_.Condition();
        NoticeChanges(condition);
        const bool canPrint = condition.Ready();
        if (canPrint) {
            PrintDue();
        } else {
            MarkStop(condition);
        }
        // One refused answer ends a connection, even with bytes still held. A pseudo-terminal goes
        // on printing without its answers.
        if (answersRefused_ && !pauseEndsJob_) break;
        // A closed channel is done with only when what it sent has printed, so a stopped printer
        // keeps the loop here until it can print again. Half a command in the decoder is not
        // counted; EndJob deals with it.
        if (closed_ && Buffered() == 0) break;
        const std::size_t bound = canPrint ? settings_.bufferBytes : settings_.holdBytes;
        // The bound can fall below what is already held when the printer stops: with 4000 bytes
        // held and a bound of 1000, the unsigned subtraction would wrap round, so the room is 0
        // instead.
        const std::size_t room = bound > Buffered() ? bound - Buffered() : 0;
        if (closed_ || room == 0) {
            // Nothing is read: the sender's writes stall, as on a printer with a full buffer.
            std::this_thread::sleep_for(std::min<Clock::duration>(
                PollWait, std::max<Clock::duration>(busyUntil_ - Clock::now(), 1ms)));
            continue;
        }
        const tools::ReadResult read =
            channel_.Read({buffer, std::min(room, ReadBytes)}, ReadWait(canPrint));
        const auto now = Clock::now();
        if (read.outcome == tools::ReadResult::Outcome::Data) {
            lastData = now;
            Receive({buffer, read.count});
        } else if (read.outcome == tools::ReadResult::Outcome::Idle ||
                   (pauseEndsJob_ && read.outcome == tools::ReadResult::Outcome::Failed)) {
            // Silence alone does not end the job: while bytes wait to be printed, a slow printer
            // would otherwise lose the rest of its receipt to EndJob, which clears the buffers.
            if (job_ && pauseEndsJob_ && Buffered() == 0 && now - lastData >= JobPause) EndJob();
            if (!pauseEndsJob_ && settings_.idleTimeout.count() > 0 &&
                now - lastData >= settings_.idleTimeout)
                closed_ = true;
            // A channel that failed for now is tried again after a pause, not in a busy loop.
            if (read.outcome == tools::ReadResult::Outcome::Failed)
                std::this_thread::sleep_for(IdleReadWait);
        } else {
            closed_ = true;
        }
        CheckStall(canPrint, now);
    }
    // Reached by each way out of the loop, so a job cut short by stopping_ is still finished and
    // reported to the sink.
    if (job_) EndJob();
}

// Times how long the job has had nothing left to print but an incomplete command or line. Bytes
// that leave the line open do not restart the clock: with a time-out of 5 s, a line begun at 0 s
// and added to at 4 s still stalls at about 5 s.
void PrintEngine::CheckStall(bool canPrint, Clock::time_point now) {
    // A printer that cannot print is not waiting on the client; one that has yet to print what
    // came in a moment ago tells nothing new.
    if (pauseEndsJob_ || settings_.stallTimeout.count() == 0 || !canPrint || !job_ || closed_) {
        unfinishedSince_.reset();
        return;
    }
    if (Buffered() > 0) return;
    if (decoder_.PendingBytes() == 0 && !job_->renderer.LineWaiting()) {
        unfinishedSince_.reset();
        return;
    }
    if (!unfinishedSince_) unfinishedSince_ = now;
    if (now - *unfinishedSince_ < settings_.stallTimeout) return;
    // Kept for the job's summary; closed_ then makes Run leave on its next pass, as nothing is
    // buffered.
    stalled_ = true;
    closed_ = true;
}

std::chrono::milliseconds PrintEngine::ReadWait(bool canPrint) const {
    if (!canPrint || automaticStatus_ != 0) return PollWait;
    if (Buffered() == 0) return IdleReadWait;
    // Rounded up, because waking early would find the printer still busy: 2.3 ms left waits 3 ms.
    // A busy time already past gives a negative value, which the clamp raises to 1 ms.
    const auto untilFree = std::chrono::ceil<std::chrono::milliseconds>(busyUntil_ - Clock::now());
    return std::clamp<std::chrono::milliseconds>(untilFree, 1ms, IdleReadWait);
}

// The part of held_ before heldStart_ is already decoded and must not count twice: 300 bytes held
// with 256 decoded, and 40 queued, make 84.
std::size_t PrintEngine::Buffered() const {
    return held_.size() - heldStart_ + queuedBytes_;
}

void PrintEngine::Receive(std::span<const std::uint8_t> bytes) {
    if (!job_) {
        job_.emplace(++printer_.jobs_, settings_,
                     printer_.pictures_ ? &*printer_.pictures_ : nullptr);
        printer_.sink_.JobStarted(job_->number, source_);
    }
    // Recorded before real-time requests are acted on, so bytes that a clearing request drops are
    // in the record too.
    if (printer_.raw_ != nullptr) printer_.raw_->Append(bytes);
    job_->summary.bytes += bytes.size();
    // Decoded bytes are erased only once they fill half of held_, so that the rest is not moved
    // for each small piece: at 600 of 1000 decoded, 400 bytes move down.
    if (heldStart_ > 0 && heldStart_ >= held_.size() / 2) {
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(heldStart_));
        heldStart_ = 0;
    }
    ActOnRealTime(bytes);
}

// Needs a job, which Receive has opened. A clearing request drops what was held and what precedes
// it in this piece: in a piece of 10 bytes, one ending at 6 leaves the last 4. Requests that clear
// nothing stay in the stream and are decoded later, where Print does not answer a status request
// again.
void PrintEngine::ActOnRealTime(std::span<const std::uint8_t> bytes) {
    std::size_t keepFrom = 0;
    // The answers to one piece go in one write, as a printer's would in one packet.
    std::vector<std::uint8_t> answers;
    int answered = 0;
    for (const RealTimeRequest& request : scanner_.Scan(bytes)) {
        if (request.command.id == escpos::CommandId::RealTimeStatus) {
            const auto reply = escpos::StatusReply(request.command, printer_.state_.Condition());
            answers.insert(answers.end(), reply.begin(), reply.end());
            if (!reply.empty()) ++answered;
            continue;
        }
        if (request.command.id == escpos::CommandId::RealTimeCommand) {
            if (ActOnDc4(request.command)) keepFrom = request.end;
            continue;
        }
        const std::uint8_t n = request.command.At(2);
        if (n != RecoverAndGoOn && n != RecoverClearingBuffers) continue;
        printer_.state_.Recover();
        if (n == RecoverClearingBuffers) {
            ClearBuffers();
            keepFrom = request.end;
        }
    }
    // Replies count only when the channel took the write.
    if (!answers.empty() && Answer(answers)) job_->summary.statusReplies += answered;
    held_.insert(held_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(keepFrom), bytes.end());
}

bool PrintEngine::ActOnDc4(const escpos::Command& command) {
    const std::uint8_t fn = command.At(2);
    if (fn == Dc4Pulse) {
        job_->renderer.Note(std::string("real-time cash drawer pulse on pin ") +
                            (command.At(3) == 1 ? "5" : "2") + ": " +
                            std::to_string(command.At(4) * Dc4PulseUnitMs) + " ms");
        return false;
    }
    // Both ranges are given with their ends, so a command with too few or too many parameters does
    // not match either.
    if (fn != Dc4ClearBuffers || !std::equal(Dc4ClearParameters.begin(), Dc4ClearParameters.end(),
                                             command.bytes.begin() + 3, command.bytes.end()))
        return false;
    printer_.state_.Recover();
    ClearBuffers();
    return true;
}

// The decoder is replaced as well: half a command left in it would swallow the next bytes as its
// own rest. Lines already rendered stay.
void PrintEngine::ClearBuffers() {
    held_.clear();
    heldStart_ = 0;
    queue_.clear();
    queuedBytes_ = 0;
    decoder_ = escpos::Decoder{};
}

void PrintEngine::PrintDue() {
    if (stopShown_ && job_) {
        ShowLines();
        printer_.sink_.WentOn(job_->number);
        if (job_->picture) job_->picture->Mark("went on");
    }
    stopShown_ = false;
    const bool timed = settings_.speedMmPerS > 0;
    // Asked again before each command, since a command's own paper feed changes the state.
    while (printer_.state_.Ready()) {
        if (timed && Clock::now() < busyUntil_) break;
        if (queue_.empty() && !DecodeMore()) break;
        // The bytes just decoded may complete no command; then more are fed.
        if (queue_.empty()) continue;
        escpos::Command command = std::move(queue_.front());
        queue_.pop_front();
        queuedBytes_ -= std::min<std::size_t>(queuedBytes_, command.Length());
        Print(command);
        decoder_.Recycle(std::move(command.bytes));
    }
    ShowLines();
}

// True means that bytes were taken, not that a command came out. With 600 held, successive calls
// take 256, 256 and 88.
bool PrintEngine::DecodeMore() {
    const std::size_t count = std::min(DecodePiece, held_.size() - heldStart_);
    if (count == 0) return false;
    std::vector<escpos::Command> commands;
    decoder_.Feed({held_.data() + heldStart_, count}, commands);
    heldStart_ += count;
    for (escpos::Command& command : commands) {
        queuedBytes_ += command.Length();
        queue_.push_back(std::move(command));
    }
    return true;
}

// Replies are worked out before the command's feed is counted, so they tell the condition the
// command found.
void PrintEngine::Print(const escpos::Command& command) {
    using escpos::CommandId;
    // Real-time requests were answered as they arrived.
    if (command.id != CommandId::RealTimeStatus) {
        const auto reply = escpos::StatusReply(command, printer_.state_.Condition());
        if (!reply.empty() && Answer(reply)) ++job_->summary.statusReplies;
    }
    if (const auto processed = escpos::ProcessIdReply(command); !processed.empty()) {
        // Whoever hears the answer may look at the receipt: it is shown first.
        ShowLines();
        Answer(processed);
    }
    // Its requests were acted on as they arrived; the receipt tells where they hid.
    for (const RealTimeRequest& inside : RealTimeInsideData(command)) {
        const std::string note = "real-time " + escpos::CommandName(inside.command) +
                                 " inside the data of " + escpos::CommandName(command) +
                                 ": acted on as it arrived";
        job_->renderer.Note(note);
        if (job_->picture) job_->picture->Mark(note);
    }
    job_->renderer.Apply(command);
    if (job_->picture) {
        if (const std::string note = escpos::UnknownFunctionNote(command); !note.empty())
            job_->picture->Mark(note);
        job_->picture->Apply(command);
    }
    // Time is added to the later of now and the end of the last feed, so idle time is not saved up
    // for later. At 100 mm/s and, say, 8 dots per mm, 400 dots take half a second.
    if (const std::uint32_t dots = feed_.Dots(command); dots > 0) {
        printer_.state_.Feed(dots);
        if (settings_.speedMmPerS > 0) {
            busyUntil_ = std::max(busyUntil_, Clock::now()) +
                         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                             dots / (settings_.speedMmPerS * DotsPerMm)));
        }
    }
    if (command.id == CommandId::AutomaticStatusBack) {
        automaticStatus_ = command.At(2);
        SendAutomaticStatus(printer_.state_.Condition());
    }
    // A cut reports the status even when nothing has changed, which NoticeChanges would not do.
    if (command.id == CommandId::Cut || command.id == CommandId::LegacyPartialCut)
        SendAutomaticStatus(printer_.state_.Condition());
}

void PrintEngine::ShowLines() {
    if (!job_) return;
    std::vector<escpos::ReceiptLine> lines = job_->renderer.TakeLines();
    if (lines.empty()) return;
    job_->printedAnything = true;
    printer_.sink_.Printed(job_->number, lines);
    job_->renderer.Recycle(std::move(lines));
}

void PrintEngine::NoticeChanges(const escpos::PrinterCondition& condition) {
    const std::uint64_t changes = printer_.state_.Changes();
    // The count says cheaply that something changed; the status bytes are compared after that, so
    // a change they do not show sends nothing.
    if (changes == changesSeen_) return;
    changesSeen_ = changes;
    if (automaticStatus_ != 0 && lastAutomatic_ != escpos::AutomaticStatus(condition))
        SendAutomaticStatus(condition);
}

void PrintEngine::MarkStop(const escpos::PrinterCondition& condition) {
    // A stop is told once, and only if it holds something up; half a command in the decoder counts
    // here too. PrintDue clears the mark.
    if (stopShown_ || !job_ || Buffered() + decoder_.PendingBytes() == 0) return;
    stopShown_ = true;
    ShowLines();
    const std::string why = WhyStopped(condition);
    printer_.sink_.Stopped(job_->number, why);
    if (job_->picture) job_->picture->Mark("stopped: " + why);
}

void PrintEngine::SendAutomaticStatus(const escpos::PrinterCondition& condition) {
    if (automaticStatus_ == 0) return;
    lastAutomatic_ = escpos::AutomaticStatus(condition);
    Answer(*lastAutomatic_);
}

// After the first refused write no other is tried, so a client that does not read costs the
// printer one answerWait_, not one for each answer.
bool PrintEngine::Answer(std::span<const std::uint8_t> bytes) {
    if (closed_) return false;
    if (!answersRefused_ && !channel_.Write(bytes, answerWait_)) answersRefused_ = true;
    return !answersRefused_;
}

// The order matters: commands left in the decoder are printed while the job exists, the renderer
// then finishes its open line, and ShowLines must run before printedAnything is tested. What is
// still held or queued is dropped, not printed.
void PrintEngine::EndJob() {
    std::vector<escpos::Command> commands;
    decoder_.Finish(commands);
    for (const escpos::Command& command : commands) Print(command);
    decoder_ = escpos::Decoder{};
    job_->renderer.Finish();
    SendAutomaticStatus(printer_.state_.Condition());
    ShowLines();
    JobSummary& summary = job_->summary;
    summary.answersRefused = answersRefused_;
    summary.stalled = stalled_;
    // A job that printed nothing, such as one of status requests, leaves no picture either.
    if (job_->picture && job_->printedAnything) {
        summary.picture =
            DescribePicture(printer_.pictures_->pathOf(job_->number), job_->picture->Finish(),
                            printer_.pictures_->paper, summary.pictureWritten);
    }
    printer_.sink_.JobEnded(job_->number, summary);
    job_.reset();
    ClearBuffers();
}

}  // namespace mox::print

#include "PrinterHarness.h"

#include <algorithm>

namespace mox::print::test {
namespace {

using namespace std::chrono_literals;

constexpr auto LongestWait = 10s;

}  // namespace

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

int PipeChannel::Send(const std::vector<std::uint8_t>& bytes) {
    int stalls = 0;
    std::unique_lock lock(mutex_);
    for (const std::uint8_t byte : bytes) {
        if (inbox_.size() >= room_) {
            ++stalls;
            changed_.wait(lock, [&] { return inbox_.size() < room_; });
        }
        inbox_.push_back(byte);
        ++sent_;
        changed_.notify_all();
    }
    return stalls;
}

void PipeChannel::Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

std::uint64_t PipeChannel::Taken() {
    const std::lock_guard lock(mutex_);
    return taken_;
}

bool PipeChannel::WaitUntilTaken() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, LongestWait, [&] { return taken_ == sent_; });
}

std::vector<std::uint8_t> PipeChannel::WaitForAnswers(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, LongestWait, [&] { return answers_.size() >= count; });
    return answers_;
}

std::vector<std::uint8_t> PipeChannel::Answers() {
    const std::lock_guard lock(mutex_);
    return answers_;
}

tools::ReadResult PipeChannel::Read(std::span<std::uint8_t> buffer,
                                    std::chrono::milliseconds idle) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, idle, [&] { return !inbox_.empty() || closed_; }))
        return {tools::ReadResult::Outcome::Idle};
    if (inbox_.empty()) return {tools::ReadResult::Outcome::Closed};
    const std::size_t count = std::min(buffer.size(), inbox_.size());
    std::copy_n(inbox_.begin(), count, buffer.begin());
    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(count));
    taken_ += count;
    changed_.notify_all();
    return {tools::ReadResult::Outcome::Data, count};
}

bool PipeChannel::Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds) {
    const std::lock_guard lock(mutex_);
    answers_.insert(answers_.end(), bytes.begin(), bytes.end());
    changed_.notify_all();
    return true;
}

void RecordingSink::Printed(int, const std::vector<escpos::ReceiptLine>& lines) {
    for (const escpos::ReceiptLine& line : lines) Add("|" + line.Text());
}

void RecordingSink::JobEnded(int, const JobSummary& summary) {
    Add("end: " + std::to_string(summary.bytes) + " bytes");
}

void RecordingSink::Stopped(int, const std::string& why) {
    Add("stopped: " + why);
}

void RecordingSink::WentOn(int) {
    Add("went on");
}

std::vector<std::string> RecordingSink::Events() {
    const std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> RecordingSink::Lines() {
    std::vector<std::string> lines;
    for (const std::string& event : Events())
        if (event.starts_with("|")) lines.push_back(event.substr(1));
    return lines;
}

std::size_t RecordingSink::LineCount() {
    const std::lock_guard lock(mutex_);
    return lines_;
}

bool RecordingSink::WaitFor(const std::string& event, int times) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, LongestWait, [&] {
        return std::count(events_.begin(), events_.end(), event) >= times;
    });
}

void RecordingSink::Add(std::string event) {
    const std::lock_guard lock(mutex_);
    if (event.starts_with("|")) ++lines_;
    events_.push_back(std::move(event));
    changed_.notify_all();
}

RunningPrinter::RunningPrinter(PrinterSettings settings, std::size_t pipeRoom)
    : printer(std::move(settings), sink_, nullptr),
      channel(pipeRoom),
      server_([this] { printer.Serve(channel, "pipe", false); }) {}

RunningPrinter::~RunningPrinter() {
    channel.Close();
    printer.Stop();
    server_.join();
}

PrinterSettings Healthy() {
    PrinterSettings settings;
    settings.columns = 48;
    return settings;
}

}  // namespace mox::print::test

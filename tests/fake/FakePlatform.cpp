#include "tests/fake/FakePlatform.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace mox::fake {

namespace {

std::string Hex(OsHandle handle) {
    std::ostringstream text;
    text << "0x" << std::hex << handle;
    return text.str();
}

thread_local Dword lastError = platform::ErrorSuccess;

}  // namespace

std::unique_lock<std::recursive_mutex> HoldFake() {
    static std::recursive_mutex mutex;
    return std::unique_lock{mutex};
}

void Gate::Pass() {
    std::unique_lock lock{mutex_};
    arrived_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
}

bool Gate::WaitForArrival() {
    std::unique_lock lock{mutex_};
    return changed_.wait_for(lock, std::chrono::seconds{5}, [this] { return arrived_; });
}

void Gate::Open() {
    const std::lock_guard lock{mutex_};
    open_ = true;
    changed_.notify_all();
}

Dword FakeClockNow() {
    return Fake().Now();
}

FakePlatform& Fake() {
    static FakePlatform fake;
    return fake;
}

void FakePlatform::Reset() {
    const auto lock = HoldFake();
    calls_.clear();
    scripts_.clear();
    readSources_.clear();
    farEnds_.clear();
    clockMs_ = ClockStart;
    written_.clear();
    keepWritten_ = false;
    ledger_.clear();
    misuses_.clear();
    nextHandle_ = FirstHandle;
    lastError = platform::ErrorSuccess;
    sockets_ = FakeSockets{};
    usbInterfaces_ = FakeUsbInterfaces{};
}

void FakePlatform::Script(std::string_view function, Outcome outcome) {
    const auto lock = HoldFake();
    scripts_[std::string(function)].push_back(outcome);
}

void FakePlatform::FeedReads(OsHandle file, std::string_view bytes) {
    const auto lock = HoldFake();
    readSources_[file].Feed(bytes);
}

void FakePlatform::FeedReads(OsHandle file, const ReadPiece& piece) {
    const auto lock = HoldFake();
    readSources_[file].Feed(piece);
}

void FakePlatform::AnswerWrites(OsHandle file, ReadSource::Answer answer) {
    const auto lock = HoldFake();
    farEnds_[file] = std::move(answer);
}

std::vector<std::string> FakePlatform::Functions() const {
    const auto lock = HoldFake();
    std::vector<std::string> names;
    for (const Call& call : calls_) {
        if (call.function != "WidenFromCodePage") names.push_back(call.function);
    }
    return names;
}

std::size_t FakePlatform::CountOf(std::string_view function) const {
    const auto lock = HoldFake();
    return static_cast<std::size_t>(std::count_if(
        calls_.begin(), calls_.end(), [&](const Call& call) { return call.function == function; }));
}

bool FakePlatform::IsOpen(OsHandle handle) const {
    const auto lock = HoldFake();
    const auto record = ledger_.find(handle);
    return record != ledger_.end() && record->second.closes == 0;
}

int FakePlatform::ClosesOf(OsHandle handle) const {
    const auto lock = HoldFake();
    const auto record = ledger_.find(handle);
    return record != ledger_.end() ? record->second.closes : 0;
}

std::vector<std::string> FakePlatform::Misuses() const {
    const auto lock = HoldFake();
    std::vector<std::string> misuses = misuses_;
    for (std::string& misuse : sockets_.Misuses()) misuses.push_back(std::move(misuse));
    return misuses;
}

std::vector<std::string> FakePlatform::Problems() const {
    const auto lock = HoldFake();
    std::vector<std::string> problems = Misuses();
    for (std::string& problem : sockets_.Problems()) problems.push_back(std::move(problem));
    for (const auto& [handle, record] : ledger_) {
        if (record.closes == 0) {
            problems.push_back("handle " + Hex(handle) + " from " + record.openedAs +
                               " was never closed");
        }
    }
    for (const auto& [function, queue] : scripts_) {
        if (!queue.empty()) {
            problems.push_back(std::to_string(queue.size()) + " scripted outcome(s) of " +
                               function + " never used");
        }
    }
    return problems;
}

void FakePlatform::Record(std::string function, Args args) {
    const auto lock = HoldFake();
    calls_.push_back({std::move(function), std::move(args)});
}

Outcome FakePlatform::TakeOutcome(std::string_view function) {
    Outcome outcome;
    {
        const auto lock = HoldFake();
        const auto queue = scripts_.find(function);
        if (queue == scripts_.end() || queue->second.empty()) return outcome;
        outcome = queue->second.front();
        queue->second.pop_front();
    }
    // Outside the lock, so that the test and other threads go on meanwhile.
    if (outcome.gate) outcome.gate->Pass();
    return outcome;
}

void FakePlatform::SetLastError(Dword error) {
    lastError = error;
}

Dword FakePlatform::LastError() const {
    return lastError;
}

OsHandle FakePlatform::HandOut(std::string_view openedAs) {
    const auto lock = HoldFake();
    const OsHandle handle = nextHandle_;
    nextHandle_ += HandleStep;
    ledger_[handle].openedAs = openedAs;
    return handle;
}

bool FakePlatform::Use(std::string_view function, OsHandle handle) {
    const auto lock = HoldFake();
    const auto record = ledger_.find(handle);
    if (record == ledger_.end()) {
        misuses_.push_back(std::string(function) + " used handle " + Hex(handle) +
                           ", which was never handed out");
        return false;
    }
    if (record->second.closes > 0) {
        misuses_.push_back(std::string(function) + " used handle " + Hex(handle) +
                           " after it was closed");
        return false;
    }
    return true;
}

bool FakePlatform::Close(OsHandle handle) {
    const auto lock = HoldFake();
    const auto record = ledger_.find(handle);
    if (record != ledger_.end() && record->second.closes > 0) {
        misuses_.push_back("CloseHandle closed handle " + Hex(handle) + " again");
        ++record->second.closes;
        return false;
    }
    if (!Use("CloseHandle", handle)) return false;
    ++record->second.closes;
    return true;
}

std::string FakePlatform::TakeReadBytes(OsHandle file, std::size_t count, bool& lineEnded) {
    const auto lock = HoldFake();
    ReadSource& source = readSources_[file];
    // A read waits as long as a serial port's read of a byte would, for bytes to arrive.
    const std::optional<Dword> wait = source.Wait();
    clockMs_ += wait && *wait <= EmptyReadMs ? *wait : EmptyReadMs;
    std::string taken = source.Take(count);
    lineEnded = taken.empty() && source.HasEnded();
    clockMs_ += 1;
    return taken;
}

std::string FakePlatform::WrittenTo(OsHandle file) const {
    const auto lock = HoldFake();
    const auto found = written_.find(file);
    return found != written_.end() ? found->second : std::string{};
}

void FakePlatform::NoteWritten(OsHandle file, const void* bytes, std::size_t count) {
    const auto lock = HoldFake();
    const auto farEnd = farEnds_.find(file);
    if (!keepWritten_ && farEnd == farEnds_.end()) return;
    const std::string_view taken(static_cast<const char*>(bytes), count);
    written_[file].append(taken);
    if (farEnd != farEnds_.end()) farEnd->second(taken, readSources_[file]);
}

void PrintTo(const CreateFileArgs& args, std::ostream* out) {
    *out << std::hex << "{\"" << args.name << "\", access 0x" << args.desiredAccess << ", share 0x"
         << args.shareMode << ", security " << args.securityAttributes << ", creation 0x"
         << args.creationDisposition << ", flags 0x" << args.flagsAndAttributes << ", template 0x"
         << args.templateFile << "}" << std::dec;
}

void PrintTo(const TransferArgs& args, std::ostream* out) {
    *out << "{file 0x" << std::hex << args.file << std::dec << ", buffer " << args.buffer
         << ", count " << args.count << ", overlapped " << args.overlapped << "}";
}

void PrintTo(const PurgeArgs& args, std::ostream* out) {
    *out << "{file 0x" << std::hex << args.file << ", flags 0x" << args.flags << "}" << std::dec;
}

void PrintTo(const RecordArgs& args, std::ostream* out) {
    *out << "{file 0x" << std::hex << args.file << ", bytes";
    for (const std::uint8_t byte : args.bytes) *out << ' ' << static_cast<int>(byte);
    *out << "}" << std::dec;
}

void PrintTo(const FlushArgs& args, std::ostream* out) {
    *out << "{file 0x" << std::hex << args.file << "}" << std::dec;
}

void PrintTo(const CloseArgs& args, std::ostream* out) {
    *out << "{object 0x" << std::hex << args.object << "}" << std::dec;
}

void PrintTo(const ConversionArgs& args, std::ostream* out) {
    *out << "{code page " << args.codePage << ", \"" << args.input << "\", "
         << (args.unconvertible == platform::Unconvertible::Fail ? "exact" : "replacing") << "}";
}

}  // namespace mox::fake

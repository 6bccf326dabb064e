#include "tests/fake/FakePlatform.h"

#include <algorithm>
#include <sstream>

namespace mox::fake {

namespace {

std::string Hex(OsHandle handle) {
    std::ostringstream text;
    text << "0x" << std::hex << handle;
    return text.str();
}

}  // namespace

FakePlatform& Fake() {
    static FakePlatform fake;
    return fake;
}

void FakePlatform::Reset() {
    *this = FakePlatform{};
}

void FakePlatform::Script(std::string_view function, Outcome outcome) {
    scripts_[std::string(function)].push_back(outcome);
}

void FakePlatform::FeedReads(OsHandle file, std::string_view bytes) {
    readSources_[file].append(bytes);
}

std::vector<std::string> FakePlatform::Functions() const {
    std::vector<std::string> names;
    for (const Call& call : calls_) {
        if (call.function != "WidenFromCodePage") names.push_back(call.function);
    }
    return names;
}

std::size_t FakePlatform::CountOf(std::string_view function) const {
    return static_cast<std::size_t>(std::count_if(
        calls_.begin(), calls_.end(), [&](const Call& call) { return call.function == function; }));
}

std::vector<std::string> FakePlatform::Problems() const {
    std::vector<std::string> problems = misuses_;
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
    calls_.push_back({std::move(function), std::move(args)});
}

Outcome FakePlatform::TakeOutcome(std::string_view function) {
    const auto queue = scripts_.find(function);
    if (queue == scripts_.end() || queue->second.empty()) return {};
    const Outcome outcome = queue->second.front();
    queue->second.pop_front();
    return outcome;
}

OsHandle FakePlatform::HandOut(std::string_view openedAs) {
    const OsHandle handle = nextHandle_;
    nextHandle_ += HandleStep;
    ledger_[handle].openedAs = openedAs;
    return handle;
}

bool FakePlatform::Use(std::string_view function, OsHandle handle) {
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
    if (!Use("CloseHandle", handle)) return false;
    ++ledger_[handle].closes;
    return true;
}

std::string FakePlatform::TakeReadBytes(OsHandle file, std::size_t count) {
    std::string& source = readSources_[file];
    std::string taken = source.substr(0, count);
    source.erase(0, taken.size());
    return taken;
}

std::string FakePlatform::WrittenTo(OsHandle file) const {
    const auto found = written_.find(file);
    return found != written_.end() ? found->second : std::string{};
}

void FakePlatform::NoteWritten(OsHandle file, const void* bytes, std::size_t count) {
    if (keepWritten_) written_[file].append(static_cast<const char*>(bytes), count);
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

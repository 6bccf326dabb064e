#include "tests/fake/FakeSockets.h"

#include <sstream>

namespace mox::fake {

namespace {

std::string Hex(Socket s) {
    std::ostringstream text;
    text << "0x" << std::hex << s;
    return text.str();
}

template <std::size_t N>
void PrintBytes(const std::array<std::uint8_t, N>& bytes, std::ostream* out) {
    *out << std::hex;
    for (const std::uint8_t byte : bytes) *out << ' ' << static_cast<int>(byte);
    *out << std::dec;
}

const char* NameOf(platform::SocketCondition condition) {
    switch (condition) {
        case platform::SocketCondition::Writable:
            return "writable";
        case platform::SocketCondition::Connected:
            return "connected";
        case platform::SocketCondition::Readable:
            return "readable";
    }
    return "no condition";
}

}  // namespace

bool FakeSockets::CleanUp() {
    const auto lock = HoldFake();
    if (startups_ == 0) return false;
    --startups_;
    return true;
}

Socket FakeSockets::HandOut() {
    const auto lock = HoldFake();
    const Socket s = nextSocket_;
    nextSocket_ += SocketStep;
    closes_[s] = 0;
    return s;
}

bool FakeSockets::Use(std::string_view function, Socket s) {
    const auto lock = HoldFake();
    const auto record = closes_.find(s);
    if (record == closes_.end()) {
        misuses_.push_back(std::string(function) + " used socket " + Hex(s) +
                           ", which was never handed out");
        return false;
    }
    if (record->second > 0) {
        misuses_.push_back(std::string(function) + " used socket " + Hex(s) +
                           " after it was closed");
        return false;
    }
    return true;
}

bool FakeSockets::Close(Socket s) {
    const auto lock = HoldFake();
    const auto record = closes_.find(s);
    if (record != closes_.end() && record->second > 0) {
        misuses_.push_back("closesocket closed socket " + Hex(s) + " again");
        ++record->second;
        return false;
    }
    if (!Use("closesocket", s)) return false;
    ++record->second;
    return true;
}

bool FakeSockets::IsOpen(Socket s) const {
    const auto lock = HoldFake();
    const auto record = closes_.find(s);
    return record != closes_.end() && record->second == 0;
}

int FakeSockets::ClosesOf(Socket s) const {
    const auto lock = HoldFake();
    const auto record = closes_.find(s);
    return record != closes_.end() ? record->second : 0;
}

std::vector<std::string> FakeSockets::Misuses() const {
    const auto lock = HoldFake();
    return misuses_;
}

std::string FakeSockets::TakeReceived(Socket s, std::size_t count, bool& lineEnded) {
    const auto lock = HoldFake();
    ReadSource& source = pending_[s];
    std::string taken = source.Take(count);
    lineEnded = taken.empty() && source.HasEnded();
    return taken;
}

void FakeSockets::NoteSent(Socket s, const void* bytes, std::size_t count) {
    const auto lock = HoldFake();
    const auto farEnd = farEnds_.find(s);
    if (farEnd == farEnds_.end()) return;
    const std::string_view taken(static_cast<const char*>(bytes), count);
    sent_[s].append(taken);
    farEnd->second(taken, pending_[s]);
}

std::vector<std::string> FakeSockets::Problems() const {
    const auto lock = HoldFake();
    std::vector<std::string> problems;
    if (startups_ != 0) {
        problems.push_back(std::to_string(startups_) + " WSAStartup(s) never cleaned up");
    }
    for (const auto& [s, closes] : closes_) {
        if (closes == 0) problems.push_back("socket " + Hex(s) + " was never closed");
    }
    return problems;
}

void PrintTo(const StartupArgs& args, std::ostream* out) {
    *out << "{version 0x" << std::hex << args.versionRequested << std::dec
         << (args.withData ? ", data}" : ", no data}");
}

void PrintTo(const SocketArgs& args, std::ostream* out) {
    *out << "{family " << args.addressFamily << ", type " << args.type << ", protocol "
         << args.protocol << "}";
}

void PrintTo(const IoctlArgs& args, std::ostream* out) {
    *out << "{socket 0x" << std::hex << args.s << ", command 0x" << args.command << std::dec
         << ", value ";
    if (args.value) {
        *out << *args.value;
    } else {
        *out << "null";
    }
    *out << "}";
}

void PrintTo(const ConnectArgs& args, std::ostream* out) {
    *out << "{socket 0x" << std::hex << args.s << std::dec << ", family " << args.family
         << ", port";
    PrintBytes(args.portBytes, out);
    *out << ", address";
    PrintBytes(args.addressBytes, out);
    *out << ", zero";
    PrintBytes(args.zeroBytes, out);
    *out << ", length " << args.nameLength << "}";
}

void PrintTo(const SocketWaitArgs& args, std::ostream* out) {
    *out << "{socket 0x" << std::hex << args.s << std::dec << ", " << NameOf(args.condition) << ", "
         << args.timeoutMs << " ms}";
}

void PrintTo(const SocketTransferArgs& args, std::ostream* out) {
    *out << "{socket 0x" << std::hex << args.s << std::dec << ", buffer " << args.buffer
         << ", length " << args.length << ", flags " << args.flags << "}";
}

void PrintTo(const CloseSocketArgs& args, std::ostream* out) {
    *out << "{socket 0x" << std::hex << args.s << "}" << std::dec;
}

}  // namespace mox::fake

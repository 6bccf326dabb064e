#include "printer/ReplyPort.h"

#include <algorithm>

namespace mox {

using namespace platform;

namespace {

PortEnd WriteToDevice(OsHandle device, std::span<const std::uint8_t> request) {
    std::size_t sent = 0;
    while (sent < request.size()) {
        Dword written = 0;
        const auto left = static_cast<Dword>(request.size() - sent);
        if (!WriteFile(device, request.data() + sent, left, &written, nullptr) || written == 0) {
            return PortEnd::Failed;
        }
        sent += std::min(written, left);
    }
    return PortEnd::Done;
}

// The device's read time-out bounds each read; the loop goes on until the deadline.
PortRead ReadFromDevice(OsHandle device, std::uint8_t* buffer, std::uint32_t count,
                        const ReplyDeadline& until, bool readsMayFail) {
    do {
        Dword read = 0;
        if (!ReadFile(device, buffer, count, &read, nullptr)) {
            return {readsMayFail ? PortEnd::Silent : PortEnd::Failed};
        }
        if (read > 0) return {PortEnd::Done, std::min(read, count)};
    } while (!until.HasPassed());
    return {PortEnd::TimedOut};
}

PortEnd SendToSocket(Socket s, std::span<const std::uint8_t> request, const ReplyDeadline& startBy,
                     const ReplyDeadline& finishBy) {
    std::size_t sent = 0;
    while (sent < request.size()) {
        const int taken =
            send(s, request.data() + sent, static_cast<int>(request.size() - sent), 0);
        if (taken > 0) {
            sent += static_cast<std::size_t>(taken);
            continue;
        }
        if (taken == 0 || WSAGetLastError() != WsaEWouldBlock) return PortEnd::Failed;
        const ReplyDeadline& until = sent == 0 ? startBy : finishBy;
        switch (WaitForSocket(s, SocketCondition::Writable, until.LeftMs())) {
            case SocketWaitResult::Ready:
                break;
            case SocketWaitResult::TimedOut:
                if (!until.HasPassed()) break;
                return sent == 0 ? PortEnd::TimedOut : PortEnd::Failed;
            case SocketWaitResult::Failed:
                return PortEnd::Failed;
        }
    }
    return PortEnd::Done;
}

// A receive of 0 is the printer closing the line. The receive follows a timed-out wait too: a
// reset connection ends its wait at once, timed out, and only the receive tells why.
PortRead ReceiveFromSocket(Socket s, std::uint8_t* buffer, std::uint32_t count,
                           const ReplyDeadline& until) {
    do {
        if (WaitForSocket(s, SocketCondition::Readable, until.LeftMs()) ==
            SocketWaitResult::Failed) {
            return {PortEnd::Failed};
        }
        const int received = recv(s, buffer, static_cast<int>(count), 0);
        if (received > 0) return {PortEnd::Done, static_cast<std::uint32_t>(received)};
        if (received == 0 || WSAGetLastError() != WsaEWouldBlock) return {PortEnd::Failed};
    } while (!until.HasPassed());
    return {PortEnd::TimedOut};
}

}  // namespace

PortEnd ReplyPort::Write(std::span<const std::uint8_t> request, const ReplyDeadline& startBy,
                         const ReplyDeadline& finishBy) const {
    if (const auto* device = std::get_if<SharedHandle>(&owner_)) {
        return WriteToDevice((*device)->Get(), request);
    }
    return SendToSocket(std::get<SharedSocket>(owner_)->Get(), request, startBy, finishBy);
}

PortRead ReplyPort::Read(std::uint8_t* buffer, std::uint32_t count,
                         const ReplyDeadline& until) const {
    if (const auto* device = std::get_if<SharedHandle>(&owner_)) {
        return ReadFromDevice((*device)->Get(), buffer, count, until, readsMayFail_);
    }
    return ReceiveFromSocket(std::get<SharedSocket>(owner_)->Get(), buffer, count, until);
}

}  // namespace mox

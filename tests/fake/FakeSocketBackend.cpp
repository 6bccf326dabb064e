// The socket calls of os/Platform.h, answered by the recording fake. Unscripted, they behave
// like WinSock on a network where every connection is made at once: socket needs a start-up,
// a wait finds every socket connected and writable, and readable once bytes are fed to it, and
// recv gives what was fed or would block.

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "tests/fake/FakePlatform.h"

namespace mox::platform {

using fake::Fake;
using fake::Outcome;

namespace {

fake::FakeSockets& Sockets() {
    return Fake().Sockets();
}

// SOCKET_ERROR or INVALID_SOCKET, with the error for WSAGetLastError.
template <typename Result>
Result WsaFailure(int error, Result result) {
    Fake().SetLastError(static_cast<Dword>(error));
    return result;
}

}  // namespace

int WSAStartup(std::uint16_t versionRequested, WsaData* data) {
    Fake().Record("WSAStartup", fake::StartupArgs{versionRequested, data != nullptr});
    const Outcome outcome = Fake().TakeOutcome("WSAStartup");
    if (!outcome.succeeds) return static_cast<int>(outcome.error);
    if (data == nullptr) return WsaEFault;
    data->wVersion = outcome.grantedVersion.value_or(WinSockVersion11);
    data->wHighVersion = data->wVersion;
    Sockets().StartUp();
    return 0;
}

int WSACleanup() {
    Fake().Record("WSACleanup", fake::NoArgs{});
    const Outcome outcome = Fake().TakeOutcome("WSACleanup");
    if (!outcome.succeeds) return WsaFailure(static_cast<int>(outcome.error), SocketError);
    if (!Sockets().CleanUp()) return WsaFailure(WsaNotInitialised, SocketError);
    return 0;
}

int WSAGetLastError() {
    Fake().Record("WSAGetLastError", fake::NoArgs{});
    return static_cast<int>(Fake().LastError());
}

Socket socket(int addressFamily, int type, int protocol) {
    Fake().Record("socket", fake::SocketArgs{addressFamily, type, protocol});
    const Outcome outcome = Fake().TakeOutcome("socket");
    if (!Sockets().IsStarted()) return WsaFailure(WsaNotInitialised, InvalidSocket);
    if (!outcome.succeeds) return WsaFailure(static_cast<int>(outcome.error), InvalidSocket);
    return Sockets().HandOut();
}

int ioctlsocket(Socket s, std::int32_t command, std::uint32_t* argument) {
    Fake().Record("ioctlsocket",
                  fake::IoctlArgs{s, command, argument ? std::optional{*argument} : std::nullopt});
    if (!Sockets().Use("ioctlsocket", s)) return WsaFailure(WsaENotSock, SocketError);
    const Outcome outcome = Fake().TakeOutcome("ioctlsocket");
    if (!outcome.succeeds) return WsaFailure(static_cast<int>(outcome.error), SocketError);
    return argument == nullptr ? WsaFailure(WsaEFault, SocketError) : 0;
}

// Not recorded: a byte swap, whose result shows in the address that connect receives.
std::uint16_t htons(std::uint16_t hostShort) {
    if constexpr (std::endian::native == std::endian::big) return hostShort;
    return static_cast<std::uint16_t>(hostShort >> 8 | hostShort << 8);
}

int connect(Socket s, const SockAddrIn* name, int nameLength) {
    fake::ConnectArgs args{s, 0, {}, {}, {}, nameLength};
    if (name != nullptr) {
        args.family = name->sinFamily;
        std::memcpy(args.portBytes.data(), &name->sinPort, sizeof name->sinPort);
        std::memcpy(args.addressBytes.data(), name->sinAddr, sizeof name->sinAddr);
        std::memcpy(args.zeroBytes.data(), name->sinZero, sizeof name->sinZero);
    }
    Fake().Record("connect", args);
    if (!Sockets().Use("connect", s)) return WsaFailure(WsaENotSock, SocketError);
    const Outcome outcome = Fake().TakeOutcome("connect");
    if (!outcome.succeeds) return WsaFailure(static_cast<int>(outcome.error), SocketError);
    if (name == nullptr || nameLength < static_cast<int>(sizeof *name)) {
        return WsaFailure(WsaEFault, SocketError);
    }
    return 0;
}

SocketWaitResult WaitForSocket(Socket s, SocketCondition condition, std::uint32_t timeoutMs) {
    Fake().Record("WaitForSocket", fake::SocketWaitArgs{s, condition, timeoutMs});
    if (!Sockets().Use("WaitForSocket", s)) {
        return WsaFailure(WsaENotSock, SocketWaitResult::Failed);
    }
    const Outcome outcome = Fake().TakeOutcome("WaitForSocket");
    if (!outcome.succeeds) {
        return WsaFailure(static_cast<int>(outcome.error), SocketWaitResult::Failed);
    }
    if (outcome.timesOut) {
        Fake().Advance(timeoutMs);
        return SocketWaitResult::TimedOut;
    }
    if (condition != SocketCondition::Readable) return SocketWaitResult::Ready;
    // Bytes that arrive within the wait end it when they come.
    const std::optional<Dword> arrival = Sockets().ReceivableIn(s);
    if (arrival && *arrival <= timeoutMs) {
        Fake().Advance(*arrival);
        return SocketWaitResult::Ready;
    }
    Fake().Advance(timeoutMs);
    return SocketWaitResult::TimedOut;
}

int send(Socket s, const void* buffer, int length, int flags) {
    Fake().Record("send", fake::SocketTransferArgs{s, buffer, length, flags});
    if (!Sockets().Use("send", s)) return WsaFailure(WsaENotSock, SocketError);
    const Outcome outcome = Fake().TakeOutcome("send");
    if (!outcome.succeeds) return WsaFailure(static_cast<int>(outcome.error), SocketError);
    if (length < 0 || (buffer == nullptr && length != 0)) return WsaFailure(WsaEFault, SocketError);
    const int taken = std::min(length, static_cast<int>(outcome.transferred.value_or(length)));
    if (taken > 0) Sockets().NoteSent(s, buffer, static_cast<std::size_t>(taken));
    return taken;
}

int recv(Socket s, void* buffer, int length, int flags) {
    Fake().Record("recv", fake::SocketTransferArgs{s, buffer, length, flags});
    if (!Sockets().Use("recv", s)) return WsaFailure(WsaENotSock, SocketError);
    const Outcome outcome = Fake().TakeOutcome("recv");
    if (!outcome.succeeds) return WsaFailure(static_cast<int>(outcome.error), SocketError);
    if (length < 0 || (buffer == nullptr && length != 0)) return WsaFailure(WsaEFault, SocketError);
    const auto limit = std::min(static_cast<Dword>(length), outcome.transferred.value_or(length));
    bool lineEnded = false;
    const std::string arrived = Sockets().TakeReceived(s, limit, lineEnded);
    Fake().Advance(1);
    if (lineEnded) return 0;
    // Nothing fed and nothing scripted: on a non-blocking socket nothing has arrived yet.
    if (arrived.empty() && !outcome.transferred) return WsaFailure(WsaEWouldBlock, SocketError);
    if (!arrived.empty()) std::memcpy(buffer, arrived.data(), arrived.size());
    return static_cast<int>(arrived.size());
}

int closesocket(Socket s) {
    Fake().Record("closesocket", fake::CloseSocketArgs{s});
    if (!Sockets().Close(s)) return WsaFailure(WsaENotSock, SocketError);
    const Outcome outcome = Fake().TakeOutcome("closesocket");
    return outcome.succeeds ? 0 : WsaFailure(static_cast<int>(outcome.error), SocketError);
}

}  // namespace mox::platform

// Start-up and clean-up as WinSock counts them. Linux sockets need neither, but the library's
// callers must keep the same calling order on both platforms, so a socket call made before
// WSAStartup fails here as it does on Windows.

#include <atomic>
#include <climits>

#include "os/Platform.h"
#include "os/posix/HandleRecords.h"
#include "os/posix/sockets/SocketErrors.h"
#include "os/posix/sockets/SocketLayer.h"

namespace mox::platform {

namespace {

// Any thread may start and clean up.
constinit std::atomic<int> startups = 0;

// MAKEWORD(1, 0): the one version below 1.1 that is granted as asked.
constexpr std::uint16_t WinSockVersion10 = 0x0001;

}  // namespace

int WSAStartup(std::uint16_t versionRequested, WsaData* data) {
    if ((versionRequested & 0xFF) == 0) return WsaVerNotSupported;
    if (data == nullptr) return WsaEFault;
    data->wVersion = versionRequested == WinSockVersion10 ? WinSockVersion10 : WinSockVersion11;
    data->wHighVersion = WinSockVersion11;
    ++startups;
    return 0;
}

int WSACleanup() {
    int count = startups.load();
    do {
        if (count == 0) return posix::SocketFailure(WsaNotInitialised);
    } while (!startups.compare_exchange_weak(count, count - 1));
    return 0;
}

namespace posix {

bool SocketsLayerStarted() noexcept {
    return startups > 0;
}

std::optional<int> SocketDescriptor(Socket s) noexcept {
    const std::optional<HandleRecord> record =
        s <= INT_MAX ? FindHandleRecord(static_cast<int>(s)) : std::nullopt;
    if (!record || !record->socket) {
        SocketFailure(WsaENotSock);
        return std::nullopt;
    }
    return static_cast<int>(s);
}

std::optional<int> StartedSocketDescriptor(Socket s) noexcept {
    if (!SocketsLayerStarted()) {
        SocketFailure(WsaNotInitialised);
        return std::nullopt;
    }
    return SocketDescriptor(s);
}

}  // namespace posix

}  // namespace mox::platform

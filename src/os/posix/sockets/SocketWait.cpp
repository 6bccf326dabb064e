// The wait on one socket, over poll. A socket without a peer (a connect that failed, or a
// connection reset) is never reported ready: WinSock reports a failed connect only in its
// exception set, and a caller waiting for a connection must not take it for one. Nothing more
// can come of such a socket, so its wait ends at once, timed out.

#include "os/Platform.h"
#include "os/posix/files/Deadline.h"
#include "os/posix/sockets/SocketErrors.h"
#include "os/posix/sockets/SocketLayer.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>

namespace mox::platform {

namespace {

using namespace posix;

// Linux has no failed connect to tell apart from a connection: a socket without a peer is never
// ready, so Connected is Writable here.
std::optional<short> EventsFor(SocketCondition condition) noexcept {
    switch (condition) {
        case SocketCondition::Writable:
        case SocketCondition::Connected:
            return POLLOUT;
        case SocketCondition::Readable:
            return POLLIN;
    }
    return std::nullopt;
}

bool HasPeer(int fd) noexcept {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

SocketWaitResult WaitFailure(int wsaError) noexcept {
    SocketFailure(wsaError);
    return SocketWaitResult::Failed;
}

}  // namespace

// A hang-up or an error on a socket with a peer counts as ready, so that the next recv or send
// reports it at once, as on Windows. A signal does not end the wait: it goes on to the same end.
SocketWaitResult WaitForSocket(Socket s, SocketCondition condition, std::uint32_t timeoutMs) {
    const std::optional<int> fd = StartedSocketDescriptor(s);
    if (!fd) return SocketWaitResult::Failed;
    const std::optional<short> events = EventsFor(condition);
    if (!events) return WaitFailure(WsaEInval);
    const Deadline deadline = Deadline::In(timeoutMs);
    for (;;) {
        pollfd polled{*fd, *events, 0};
        const int ready = poll(&polled, 1, deadline.PollTimeout());
        if (ready > 0) {
            if ((polled.revents & POLLNVAL) != 0) return WaitFailure(WsaENotSock);
            return HasPeer(*fd) ? SocketWaitResult::Ready : SocketWaitResult::TimedOut;
        }
        if (ready < 0 && errno != EINTR) return WaitFailure(WsaErrorFromErrno(errno));
        if (ready == 0 || deadline.HasPassed()) return SocketWaitResult::TimedOut;
    }
}

}  // namespace mox::platform

// WinSock's select over poll. The descriptor bound is computed here, the first argument is
// ignored as WinSock ignores it, and a socket without a peer (a connect that failed, or a
// connection reset) is never reported readable or writable: WinSock reports a failed connect
// only in the exception set, and a caller waiting for a connection must not take it for one.

#include "os/Platform.h"
#include "os/posix/files/Deadline.h"
#include "os/posix/sockets/SocketErrors.h"
#include "os/posix/sockets/SocketLayer.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

namespace mox::platform {

namespace {

using namespace posix;

// One socket asked about, in however many sets.
struct Watched {
    Socket s;
    int fd;
    short events;
    bool readable = false;
    bool writable = false;
    bool exceptional = false;
    // Nothing more can come of it: it has no peer, or it is ready only in a set not asked for.
    bool settled = false;
};

std::optional<Deadline> DeadlineOf(const TimeVal* timeout) noexcept {
    if (timeout == nullptr) return Deadline::Never();
    if (timeout->tvSec < 0 || timeout->tvUsec < 0) return std::nullopt;
    const auto microseconds =
        std::uint64_t(timeout->tvSec) * 1000000 + std::uint64_t(timeout->tvUsec);
    return Deadline::In((microseconds + 999) / 1000);
}

bool HasPeer(int fd) noexcept {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

// Takes the error a failed connect left behind, as getsockopt(SO_ERROR) does on Windows.
bool TakePendingError(int fd) noexcept {
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0;
}

// False, with the last error set, when a socket of the set is no socket.
bool AddSet(const FdSet* set, short events, std::vector<Watched>& watched) {
    if (set == nullptr) return true;
    for (std::uint32_t i = 0; i < set->fdCount; ++i) {
        const Socket s = set->fdArray[i];
        const auto known = std::find_if(watched.begin(), watched.end(),
                                        [s](const Watched& w) { return w.s == s; });
        if (known != watched.end()) {
            known->events |= events;
            continue;
        }
        const std::optional<int> fd = SocketDescriptor(s);
        if (!fd) return false;
        watched.push_back({s, *fd, events});
    }
    return true;
}

// What poll saw, in WinSock's terms. A hang-up or error counts as readable and writable, so that
// the next recv or send reports it at once, as on Windows.
void Classify(Watched& w, short revents) noexcept {
    if (HasPeer(w.fd)) {
        const bool broken = (revents & (POLLHUP | POLLERR)) != 0;
        w.readable = (w.events & POLLIN) && ((revents & POLLIN) || broken);
        w.writable = (w.events & POLLOUT) && ((revents & POLLOUT) || broken);
        w.exceptional = (w.events & POLLPRI) && (revents & POLLPRI);
    } else {
        w.exceptional = (w.events & POLLPRI) && TakePendingError(w.fd);
    }
    w.settled = !w.readable && !w.writable && !w.exceptional;
}

// Leaves in the set only the sockets reported in it; how many those are.
template <typename Reported>
int KeepReported(FdSet* set, const std::vector<Watched>& watched, Reported&& reported) {
    if (set == nullptr) return 0;
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < set->fdCount; ++i) {
        const Socket s = set->fdArray[i];
        const auto w = std::find_if(watched.begin(), watched.end(),
                                    [s](const Watched& candidate) { return candidate.s == s; });
        if (w != watched.end() && reported(*w)) set->fdArray[kept++] = s;
    }
    set->fdCount = kept;
    return static_cast<int>(kept);
}

int Report(FdSet* readFds, FdSet* writeFds, FdSet* exceptFds, const std::vector<Watched>& watched) {
    return KeepReported(readFds, watched, [](const Watched& w) { return w.readable; }) +
           KeepReported(writeFds, watched, [](const Watched& w) { return w.writable; }) +
           KeepReported(exceptFds, watched, [](const Watched& w) { return w.exceptional; });
}

// Polls the sockets not yet settled until one is reported, all are settled, or the deadline
// passes; false, with the last error set, when poll fails.
bool PollUntilReported(std::vector<Watched>& watched, const Deadline& deadline) {
    std::vector<pollfd> polled;
    std::vector<Watched*> polledFor;
    for (;;) {
        polled.clear();
        polledFor.clear();
        for (Watched& w : watched) {
            if (w.settled) continue;
            polled.push_back({w.fd, w.events, 0});
            polledFor.push_back(&w);
        }
        if (polled.empty()) return true;
        const int ready = poll(polled.data(), polled.size(), deadline.PollTimeout());
        if (ready < 0 && errno != EINTR) {
            SocketFailureFromErrno(errno);
            return false;
        }
        if (ready == 0 || (ready < 0 && deadline.HasPassed())) return true;
        bool reported = false;
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (polled[i].revents == 0) continue;
            if (polled[i].revents & POLLNVAL) {
                SocketFailure(WsaENotSock);
                return false;
            }
            Classify(*polledFor[i], polled[i].revents);
            reported = reported || !polledFor[i]->settled;
        }
        if (reported) return true;
    }
}

}  // namespace

int select(int, FdSet* readFds, FdSet* writeFds, FdSet* exceptFds, const TimeVal* timeout) {
    if (!SocketsLayerStarted()) return SocketFailure(WsaNotInitialised);
    for (const FdSet* set : {readFds, writeFds, exceptFds}) {
        if (set != nullptr && set->fdCount > FdSetSize) return SocketFailure(WsaEInval);
    }
    const std::optional<Deadline> deadline = DeadlineOf(timeout);
    if (!deadline) return SocketFailure(WsaEInval);
    try {
        std::vector<Watched> watched;
        if (!AddSet(readFds, POLLIN, watched) || !AddSet(writeFds, POLLOUT, watched) ||
            !AddSet(exceptFds, POLLPRI, watched)) {
            return SocketError;
        }
        // WinSock is no sleep call: at least one socket must be asked about.
        if (watched.empty()) return SocketFailure(WsaEInval);
        if (!PollUntilReported(watched, *deadline)) return SocketError;
        return Report(readFds, writeFds, exceptFds, watched);
    } catch (const std::bad_alloc&) {
        return SocketFailure(WsaENoBufs);
    }
}

}  // namespace mox::platform

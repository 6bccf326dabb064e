// WinSock's socket calls over Linux sockets: descriptors stand for SOCKETs, errno becomes the
// WinSock error number, and no send raises SIGPIPE.

// Before the system headers: glibc may make htons a macro, which would rewrite its declaration.
#include "os/Platform.h"
#include "os/posix/HandleRecords.h"
#include "os/posix/sockets/SocketErrors.h"
#include "os/posix/sockets/SocketLayer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace mox::platform {

namespace {

using namespace posix;

// WinSock's MSG_OOB, MSG_PEEK and MSG_DONTROUTE have the same values on Linux.
static_assert(MSG_OOB == 1 && MSG_PEEK == 2 && MSG_DONTROUTE == 4);
constexpr int SendFlags = MSG_OOB | MSG_DONTROUTE;
constexpr int ReceiveFlags = MSG_OOB | MSG_PEEK;

// The checks send and recv share; the descriptor, or nothing with the last error set.
std::optional<int> TransferDescriptor(Socket s, const void* buffer, int length, int flags,
                                      int allowedFlags) noexcept {
    const std::optional<int> fd = StartedSocketDescriptor(s);
    if (!fd) return std::nullopt;
    if (length < 0 || (buffer == nullptr && length != 0)) {
        SocketFailure(WsaEFault);
        return std::nullopt;
    }
    if ((flags & ~allowedFlags) != 0) {
        SocketFailure(WsaEOpNotSupp);
        return std::nullopt;
    }
    return fd;
}

Socket NoSocket(int wsaError) noexcept {
    SocketFailure(wsaError);
    return InvalidSocket;
}

template <typename Transfer>
int Retried(Transfer&& transfer) noexcept {
    for (;;) {
        const ssize_t n = transfer();
        if (n >= 0) return static_cast<int>(n);
        if (errno != EINTR) return SocketFailureFromErrno(errno);
    }
}

}  // namespace

Socket socket(int addressFamily, int type, int protocol) {
    if (!SocketsLayerStarted()) return NoSocket(WsaNotInitialised);
    if (addressFamily != AfInet) return NoSocket(WsaEAfNoSupport);
    if (type != SockStream) return NoSocket(WsaESockTNoSupport);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, protocol);
    if (fd < 0) return NoSocket(WsaErrorFromErrno(errno));
    HandleRecord record;
    record.socket = true;
    if (!StartHandleRecord(fd, std::move(record))) {
        close(fd);
        return NoSocket(WsaENoBufs);
    }
    return static_cast<Socket>(fd);
}

int ioctlsocket(Socket s, std::int32_t command, std::uint32_t* argument) {
    const std::optional<int> fd = StartedSocketDescriptor(s);
    if (!fd) return SocketError;
    if (argument == nullptr) return SocketFailure(WsaEFault);
    if (command != FionBio) return SocketFailure(WsaEInval);
    const int flags = fcntl(*fd, F_GETFL);
    if (flags < 0) return SocketFailureFromErrno(errno);
    const int wanted = *argument != 0 ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    if (wanted != flags && fcntl(*fd, F_SETFL, wanted) != 0) return SocketFailureFromErrno(errno);
    return 0;
}

int setsockopt(Socket s, int level, int optionName, const void* value, int length) {
    const std::optional<int> fd = StartedSocketDescriptor(s);
    if (!fd) return SocketError;
    if (value == nullptr || length < static_cast<int>(sizeof(int))) return SocketFailure(WsaEFault);
    if (level != IpProtoTcp || optionName != TcpNoDelay) return SocketFailure(WsaENoProtoOpt);
    if (::setsockopt(*fd, IPPROTO_TCP, TCP_NODELAY, value, sizeof(int)) != 0) {
        return SocketFailureFromErrno(errno);
    }
    return 0;
}

int connect(Socket s, const SockAddrIn* name, int nameLength) {
    const std::optional<int> fd = StartedSocketDescriptor(s);
    if (!fd) return SocketError;
    if (name == nullptr || nameLength < static_cast<int>(sizeof *name)) {
        return SocketFailure(WsaEFault);
    }
    if (name->sinFamily != AfInet) return SocketFailure(WsaEAfNoSupport);
    sockaddr_in native{};
    native.sin_family = AF_INET;
    // Both already in network byte order.
    std::memcpy(&native.sin_port, &name->sinPort, sizeof native.sin_port);
    std::memcpy(&native.sin_addr, name->sinAddr, sizeof native.sin_addr);
    if (::connect(*fd, reinterpret_cast<const sockaddr*>(&native), sizeof native) != 0) {
        return SocketFailureFromErrno(errno);
    }
    return 0;
}

int send(Socket s, const void* buffer, int length, int flags) {
    const std::optional<int> fd = TransferDescriptor(s, buffer, length, flags, SendFlags);
    if (!fd) return SocketError;
    const auto count = static_cast<std::size_t>(length);
    return Retried([&] { return ::send(*fd, buffer, count, flags | MSG_NOSIGNAL); });
}

int recv(Socket s, void* buffer, int length, int flags) {
    const std::optional<int> fd = TransferDescriptor(s, buffer, length, flags, ReceiveFlags);
    if (!fd) return SocketError;
    const auto count = static_cast<std::size_t>(length);
    return Retried([&] { return ::recv(*fd, buffer, count, flags); });
}

// After the last clean-up WinSock has already freed every socket and reports that it is not
// started; the descriptor is released here all the same.
int closesocket(Socket s) {
    const std::optional<int> fd = SocketDescriptor(s);
    if (!fd) return SocketError;
    TakeHandleRecord(*fd);
    const int closed = close(*fd);
    if (!SocketsLayerStarted()) return SocketFailure(WsaNotInitialised);
    // Linux releases the descriptor even when close reports an error.
    return closed == 0 ? 0 : SocketFailureFromErrno(errno);
}

}  // namespace mox::platform

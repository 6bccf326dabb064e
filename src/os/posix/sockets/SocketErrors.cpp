#include "os/posix/sockets/SocketErrors.h"

#include <cerrno>

#include "os/posix/Errors.h"

namespace mox::platform {

int WSAGetLastError() {
    return static_cast<int>(GetLastError());
}

namespace posix {

int WsaErrorFromErrno(int error) noexcept {
    // A non-blocking connect in progress is reported by WinSock like any call that would block.
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS) return WsaEWouldBlock;
    switch (error) {
        case EINTR:
            return WsaEIntr;
        case EACCES:
        case EPERM:
            return WsaEAcces;
        case EFAULT:
            return WsaEFault;
        case EINVAL:
            return WsaEInval;
        case EMFILE:
        case ENFILE:
            return WsaEMFile;
        case EALREADY:
            return WsaEAlready;
        case ENOTSOCK:
        case EBADF:
            return WsaENotSock;
        case EMSGSIZE:
            return WsaEMsgSize;
        case ENOPROTOOPT:
            return WsaENoProtoOpt;
        case EPROTONOSUPPORT:
            return WsaEProtoNoSupport;
        case ESOCKTNOSUPPORT:
            return WsaESockTNoSupport;
        case EOPNOTSUPP:
            return WsaEOpNotSupp;
        case EAFNOSUPPORT:
            return WsaEAfNoSupport;
        case EADDRINUSE:
            return WsaEAddrInUse;
        case EADDRNOTAVAIL:
            return WsaEAddrNotAvail;
        case ENETDOWN:
            return WsaENetDown;
        case ENETUNREACH:
            return WsaENetUnreach;
        case ECONNABORTED:
            return WsaEConnAborted;
        // The platform offers no shutdown, so a broken pipe is always the peer's doing.
        case ECONNRESET:
        case EPIPE:
            return WsaEConnReset;
        case ENOBUFS:
        case ENOMEM:
            return WsaENoBufs;
        case EISCONN:
            return WsaEIsConn;
        case ENOTCONN:
            return WsaENotConn;
        case ETIMEDOUT:
            return WsaETimedOut;
        case ECONNREFUSED:
            return WsaEConnRefused;
        case EHOSTUNREACH:
        case EHOSTDOWN:
            return WsaEHostUnreach;
        default:
            return WsaENetDown;
    }
}

int SocketFailure(int wsaError) noexcept {
    SetLastError(static_cast<Dword>(wsaError));
    return SocketError;
}

int SocketFailureFromErrno(int error) noexcept {
    return SocketFailure(WsaErrorFromErrno(error));
}

}  // namespace posix

}  // namespace mox::platform

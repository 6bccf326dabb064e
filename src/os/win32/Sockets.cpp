// The socket calls on Windows: each goes straight to WinSock 1.1 in WSOCK32.dll, the wait on one
// socket to its select. As in the rest of the backend, only the records are translated, field by
// field.

#include <winsock.h>

#include <algorithm>
#include <cstring>

#include "os/Platform.h"

namespace mox::platform {

namespace {

static_assert(sizeof(Socket) == sizeof(SOCKET));

fd_set OnlySocket(Socket s) {
    fd_set set{};
    set.fd_count = 1;
    set.fd_array[0] = s;
    return set;
}

sockaddr_in ToNative(const SockAddrIn& address) {
    sockaddr_in native{};
    native.sin_family = address.sinFamily;
    native.sin_port = address.sinPort;
    std::memcpy(&native.sin_addr, address.sinAddr, sizeof native.sin_addr);
    std::memcpy(native.sin_zero, address.sinZero, sizeof native.sin_zero);
    return native;
}

timeval ToTimeval(std::uint32_t timeoutMs) {
    timeval native{};
    native.tv_sec = static_cast<long>(timeoutMs / 1000);
    native.tv_usec = static_cast<long>(timeoutMs % 1000 * 1000);
    return native;
}

}  // namespace

int WSAStartup(std::uint16_t versionRequested, WsaData* data) {
    if (data == nullptr) return ::WSAStartup(versionRequested, nullptr);
    WSADATA native{};
    const int result = ::WSAStartup(versionRequested, &native);
    data->wVersion = native.wVersion;
    data->wHighVersion = native.wHighVersion;
    return result;
}

int WSACleanup() {
    return ::WSACleanup();
}

int WSAGetLastError() {
    return ::WSAGetLastError();
}

Socket socket(int addressFamily, int type, int protocol) {
    return ::socket(addressFamily, type, protocol);
}

int ioctlsocket(Socket s, std::int32_t command, std::uint32_t* argument) {
    if (argument == nullptr) return ::ioctlsocket(s, command, nullptr);
    u_long native = *argument;
    const int result = ::ioctlsocket(s, command, &native);
    *argument = static_cast<std::uint32_t>(native);
    return result;
}

int setsockopt(Socket s, int level, int optionName, const void* value, int length) {
    return ::setsockopt(s, level, optionName, static_cast<const char*>(value), length);
}

std::uint16_t htons(std::uint16_t hostShort) {
    return ::htons(hostShort);
}

int connect(Socket s, const SockAddrIn* name, int nameLength) {
    if (name == nullptr) return ::connect(s, nullptr, nameLength);
    const sockaddr_in native = ToNative(*name);
    return ::connect(s, reinterpret_cast<const sockaddr*>(&native),
                     std::min<int>(nameLength, sizeof native));
}

// Connected asks for the read set too but takes only the write set's answer: WinSock reports a
// failed connect in neither (its exception set is not asked for), Wine in the read set.
SocketWaitResult WaitForSocket(Socket s, SocketCondition condition, std::uint32_t timeoutMs) {
    if (condition != SocketCondition::Writable && condition != SocketCondition::Connected &&
        condition != SocketCondition::Readable) {
        ::WSASetLastError(WSAEINVAL);
        return SocketWaitResult::Failed;
    }
    fd_set readable = OnlySocket(s);
    fd_set writable = OnlySocket(s);
    const bool asksRead = condition != SocketCondition::Writable;
    const bool asksWrite = condition != SocketCondition::Readable;
    timeval timeout = ToTimeval(timeoutMs);
    if (::select(0, asksRead ? &readable : nullptr, asksWrite ? &writable : nullptr, nullptr,
                 &timeout) == SOCKET_ERROR) {
        return SocketWaitResult::Failed;
    }
    const fd_set& answer = condition == SocketCondition::Readable ? readable : writable;
    return answer.fd_count != 0 ? SocketWaitResult::Ready : SocketWaitResult::TimedOut;
}

int send(Socket s, const void* buffer, int length, int flags) {
    return ::send(s, static_cast<const char*>(buffer), length, flags);
}

int recv(Socket s, void* buffer, int length, int flags) {
    return ::recv(s, static_cast<char*>(buffer), length, flags);
}

int closesocket(Socket s) {
    return ::closesocket(s);
}

}  // namespace mox::platform

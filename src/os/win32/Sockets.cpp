// The socket calls on Windows: each goes straight to WinSock 1.1 in WSOCK32.dll. As in the rest
// of the backend, only the records are translated, field by field.

#include <winsock.h>

#include <algorithm>
#include <cstring>

#include "os/Platform.h"

namespace mox::platform {

namespace {

static_assert(sizeof(Socket) == sizeof(SOCKET));
static_assert(FdSetSize == FD_SETSIZE);

void ToNative(const FdSet& set, fd_set& native) {
    native.fd_count = std::min<u_int>(set.fdCount, FD_SETSIZE);
    std::copy(set.fdArray, set.fdArray + native.fd_count, native.fd_array);
}

void FromNative(const fd_set& native, FdSet& set) {
    set.fdCount = native.fd_count;
    std::copy(native.fd_array, native.fd_array + native.fd_count, set.fdArray);
}

// A set goes in as the caller filled it and comes back with only the sockets reported ready.
class NativeSet {
  public:
    explicit NativeSet(FdSet* set) : set_(set) {
        if (set_ != nullptr) ToNative(*set_, native_);
    }
    NativeSet(const NativeSet&) = delete;
    NativeSet& operator=(const NativeSet&) = delete;

    fd_set* Get() { return set_ != nullptr ? &native_ : nullptr; }
    void CopyBack() {
        if (set_ != nullptr) FromNative(native_, *set_);
    }

  private:
    FdSet* set_;
    fd_set native_{};
};

sockaddr_in ToNative(const SockAddrIn& address) {
    sockaddr_in native{};
    native.sin_family = address.sinFamily;
    native.sin_port = address.sinPort;
    std::memcpy(&native.sin_addr, address.sinAddr, sizeof native.sin_addr);
    std::memcpy(native.sin_zero, address.sinZero, sizeof native.sin_zero);
    return native;
}

timeval ToNative(const TimeVal& timeout) {
    timeval native{};
    native.tv_sec = timeout.tvSec;
    native.tv_usec = timeout.tvUsec;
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

std::uint16_t htons(std::uint16_t hostShort) {
    return ::htons(hostShort);
}

int connect(Socket s, const SockAddrIn* name, int nameLength) {
    if (name == nullptr) return ::connect(s, nullptr, nameLength);
    const sockaddr_in native = ToNative(*name);
    return ::connect(s, reinterpret_cast<const sockaddr*>(&native),
                     std::min<int>(nameLength, sizeof native));
}

int select(int nfds, FdSet* readFds, FdSet* writeFds, FdSet* exceptFds, const TimeVal* timeout) {
    for (const FdSet* set : {readFds, writeFds, exceptFds}) {
        if (set != nullptr && set->fdCount > FD_SETSIZE) {
            ::WSASetLastError(WSAEINVAL);
            return SOCKET_ERROR;
        }
    }
    NativeSet readable{readFds}, writable{writeFds}, exceptional{exceptFds};
    timeval nativeTimeout{};
    if (timeout != nullptr) nativeTimeout = ToNative(*timeout);
    const int result = ::select(nfds, readable.Get(), writable.Get(), exceptional.Get(),
                                timeout != nullptr ? &nativeTimeout : nullptr);
    readable.CopyBack();
    writable.CopyBack();
    exceptional.CopyBack();
    return result;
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

// TCP network printers: sockets-layer start-up and clean-up, connect with a time-out, send,
// receive, close, one-shot write. Every socket is non-blocking for its whole life.

#include <algorithm>
#include <optional>
#include <utility>

#include "MoxPrinterDll.h"
#include "PieceWriter.h"
#include "PortTables.h"

using namespace mox;
using namespace mox::platform;

namespace {

constexpr int SockAddrInBytes = 16;
static_assert(sizeof(SockAddrIn) == SockAddrInBytes);
// send and recv hand SOCKET_ERROR back unchanged: it is the caller's "nothing taken" and
// "nothing there" result.
static_assert(SocketError == MOX_NET_WRITE_FAILED && SocketError == MOX_NET_NO_DATA);

// True when the layer started at exactly version 1.1; any other grant is handed back.
bool StartSocketsLayer() {
    WsaData data{};
    if (WSAStartup(WinSockVersion11, &data) != 0) return false;
    if (data.wVersion != WinSockVersion11) {
        WSACleanup();
        return false;
    }
    return true;
}

SockAddrIn PrinterAddress(uint32_t ip, uint32_t port) {
    SockAddrIn address{};
    address.sinFamily = AfInet;
    address.sinPort = htons(static_cast<std::uint16_t>(port & 0xFFFF));
    address.sinAddr[0] = static_cast<std::uint8_t>(ip >> 24);
    address.sinAddr[1] = static_cast<std::uint8_t>(ip >> 16);
    address.sinAddr[2] = static_cast<std::uint8_t>(ip >> 8);
    address.sinAddr[3] = static_cast<std::uint8_t>(ip);
    return address;
}

// A connect of a non-blocking socket only starts; the connection is made once the wait reports
// it. A failed attempt is never reported, so it runs into the time-out.
int32_t WaitForConnection(Socket s, uint32_t timeoutMs) {
    switch (WaitForSocket(s, SocketCondition::Connected, timeoutMs)) {
        case SocketWaitResult::Ready:
            return 0;
        case SocketWaitResult::TimedOut:
            return MOX_NET_TIMED_OUT;
        case SocketWaitResult::Failed:
            break;
    }
    return MOX_NET_SELECT_FAILED;
}

// A printer that reads slowly fills the socket buffers long before a large job is through.
//
// The time-out bounds a wait in which the printer takes nothing, not the time a large job takes.
// WinSock reports a socket writable as soon as send would take bytes; Linux, and Wine on it,
// only once a third of its send buffer is free, which with an auto-tuned buffer of several
// megabytes can take far longer than the time-out while the printer keeps reading. So the wait is
// made of short slices with a send after each, and only slices in which nothing was taken count
// towards the time-out: both platforms then go on while the printer takes bytes and give up
// about one time-out after it stops.
constexpr uint32_t WaitSliceMs = 50;

// The bytes of one piece the socket took; 0 when it failed, took nothing, or took nothing for a
// whole time-out.
std::uint32_t SendPiece(Socket s, const std::uint8_t* bytes, std::uint32_t count,
                        uint32_t timeoutMs) {
    uint32_t waitedMs = 0;
    for (;;) {
        const int sent = send(s, bytes, static_cast<int>(count), 0);
        if (sent > 0) return static_cast<std::uint32_t>(sent);
        if (sent == 0 || WSAGetLastError() != WsaEWouldBlock) return 0;
        const uint32_t slice = std::min(WaitSliceMs, timeoutMs - waitedMs);
        const SocketWaitResult wait = WaitForSocket(s, SocketCondition::Writable, slice);
        if (wait == SocketWaitResult::Failed) return 0;
        if (wait == SocketWaitResult::TimedOut) {
            waitedMs += slice;
            if (waitedMs >= timeoutMs) return 0;
        }
    }
}

// The connection, or nothing with ConnectNetPort's failure code.
struct ConnectedSocket {
    OwnedSocket socket;
    int32_t failure;
};

ConnectedSocket ConnectWithin(uint32_t ip, uint32_t port, uint32_t timeoutMs) {
    const SockAddrIn address = PrinterAddress(ip, port);

    OwnedSocket connection{socket(AfInet, SockStream, 0)};
    if (!connection.IsOpen()) return {std::move(connection), MOX_NET_NO_SOCKET};
    std::uint32_t nonBlocking = 1;
    if (ioctlsocket(connection.Get(), FionBio, &nonBlocking) != 0) {
        return {std::move(connection), MOX_NET_NOT_NONBLOCKING};
    }
    if (connect(connection.Get(), &address, SockAddrInBytes) == SocketError) {
        if (const int32_t failure = WaitForConnection(connection.Get(), timeoutMs)) {
            return {std::move(connection), failure};
        }
    }
    return {std::move(connection), 0};
}

// Netportwrite between its start-up and clean-up: 0, MOX_NET_NOT_CONNECTED or
// MOX_NET_SEND_FAILED. The job's connection holds an entry for as long as the job runs, as if made
// with ConnectNetPort, but is used through the job's own owner: another thread's close may move or
// take the entry meanwhile. The socket is closed on the way out, before the clean-up, unless a
// call on another thread still uses it: then that call closes it as it ends.
int32_t SendJob(uint32_t ip, uint32_t port, uint32_t timeoutMs, uint32_t length, const void* data) {
    ConnectedSocket connected = ConnectWithin(ip, port, timeoutMs);
    if (connected.failure != 0) return MOX_NET_NOT_CONNECTED;
    const SharedSocket owner = Share(connected.socket);
    if (!owner || NetPortTable.AppendEntry({ip, port, 0, owner}) == 0) {
        return MOX_NET_NOT_CONNECTED;
    }
    const Socket connection = owner->Get();
    const bool allSent =
        WriteInPieces(data, length, [&](const std::uint8_t* piece, std::uint32_t count) {
            return SendPiece(connection, piece, count, timeoutMs);
        });
    RemoveOwnEntry(NetPortTable, owner);
    return allSent ? 0 : MOX_NET_SEND_FAILED;
}

}  // namespace

extern "C" {

int32_t MOX_API InitNetSev() {
    return StartSocketsLayer() ? 1 : 0;
}

int32_t MOX_API CloseNetServ() {
    return WSACleanup() == SocketError ? 0 : 1;
}

int32_t MOX_API ConnectNetPort(uint32_t ip, uint32_t port, uint32_t timeoutMs) {
    ConnectedSocket connected = ConnectWithin(ip, port, timeoutMs);
    if (connected.failure != 0) return connected.failure;
    const SharedSocket owner = Share(connected.socket);
    if (!owner) return MOX_NET_NO_SOCKET;
    const std::uint32_t handle = NetPortTable.AppendEntry({ip, port, 0, owner});
    if (handle == 0) return MOX_NET_NO_SOCKET;
    return static_cast<int32_t>(handle);
}

int32_t MOX_API ConnectNetPortEx(uint32_t octet1, uint32_t octet2, uint32_t octet3, uint32_t octet4,
                                 uint32_t port, uint32_t timeoutMs) {
    const uint32_t ip =
        (octet1 << 24) | ((octet2 & 0xFF) << 16) | ((octet3 & 0xFF) << 8) | (octet4 & 0xFF);
    return ConnectNetPort(ip, port, timeoutMs);
}

int32_t MOX_API WriteToNetPort(uint32_t handle, const void* data, uint32_t length) {
    const SharedSocket connection = PortOwner(NetPortTable, handle);
    if (!connection) return MOX_NET_INVALID_HANDLE;
    const int count = static_cast<int>(length & 0xFFFF);
    if (data == nullptr && count != 0) return MOX_NET_WRITE_FAILED;
    return send(connection->Get(), data, count, 0);
}

int32_t MOX_API ReadFromNetPort(uint32_t handle, void* buffer, uint32_t size) {
    const SharedSocket connection = PortOwner(NetPortTable, handle);
    if (!connection) return MOX_NET_INVALID_HANDLE;
    const int count = static_cast<int>(size & 0xFFFF);
    if (buffer == nullptr && count != 0) return MOX_NET_NO_DATA;
    return recv(connection->Get(), buffer, count, 0);
}

int32_t MOX_API CloseNetPor(uint32_t handle) {
    std::optional<NetPortEntry> entry = NetPortTable.TakeEntry(handle);
    if (!entry) return MOX_NET_INVALID_HANDLE;
    return CloseUnlessInUse(std::move(entry->owner), 0) == SocketError ? 0 : 1;
}

int32_t MOX_API Netportwrite(uint32_t ip, uint32_t port, uint32_t timeoutMs, uint32_t length,
                             const void* data) {
    if (data == nullptr && length != 0) return MOX_NET_SEND_FAILED;
    if (!StartSocketsLayer()) return MOX_NET_NOT_STARTED;
    const int32_t result = SendJob(ip, port, timeoutMs, length, data);
    WSACleanup();
    return result;
}

}  // extern "C"

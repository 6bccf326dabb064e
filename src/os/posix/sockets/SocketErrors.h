#pragma once
// Socket failures carry the WinSock error number a Windows caller would see, in the same
// per-thread slot as the Win32 last error: on Windows WSAGetLastError reads that slot too.

#include "os/Platform.h"

namespace mox::platform::posix {

int WsaErrorFromErrno(int error) noexcept;

// Set the last error and give SOCKET_ERROR, in one expression.
int SocketFailure(int wsaError) noexcept;
int SocketFailureFromErrno(int error) noexcept;

}  // namespace mox::platform::posix

#pragma once
// WinSock's start-up count, which the socket calls check the way WinSock does, and the
// descriptor behind a socket value.

#include <optional>

#include "os/Platform.h"

namespace mox::platform::posix {

bool SocketsLayerStarted() noexcept;

// The descriptor a socket value holds; nothing, with WSAENOTSOCK as the last error, for a value
// that is no socket made by socket() and not yet closed.
std::optional<int> SocketDescriptor(Socket s) noexcept;

// Like SocketDescriptor, and nothing, with WSANOTINITIALISED, while the layer is not started.
std::optional<int> StartedSocketDescriptor(Socket s) noexcept;

}  // namespace mox::platform::posix

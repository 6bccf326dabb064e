#pragma once
// The steps every open of a device node shares, for the opens that build their own handle
// record on top.

#include <string>

#include "os/Platform.h"
#include "os/posix/UniqueFd.h"

namespace mox::platform::posix {

// The node opened for reading and writing (a FIFO for writing only), non-blocking, above the
// standard streams and, with share mode 0, locked against every other open through this
// backend. Closed, with the Win32 error number in error, when a step fails.
UniqueFd OpenDeviceNode(const std::string& path, Dword shareMode, Dword& error);

// INVALID_HANDLE_VALUE with the last error set.
OsHandle FailOpen(Dword error) noexcept;

}  // namespace mox::platform::posix

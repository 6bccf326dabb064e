#pragma once
// What Windows keeps for each open handle and Linux does not: the time-outs of the port, and
// whether the open took the terminal for itself. A descriptor's record is made when the backend
// opens it and dropped when it is closed. Like the rest of the library, used from one thread at
// a time.

#include <optional>

#include "core/Platform.h"

namespace mox::platform::posix {

// No handle the backend gives out is below 3: 0 is the null handle, 1 and 2 the standard streams.
inline constexpr int LowestHandle = 3;

// The descriptor a handle holds; nothing for a value the backend never gives out.
inline std::optional<int> DescriptorOf(OsHandle handle) noexcept {
    if (handle < LowestHandle || handle > INT32_MAX) return std::nullopt;
    return static_cast<int>(handle);
}

struct HandleRecord {
    CommTimeouts timeouts{};
    bool terminal = false;
    // TIOCEXCL was set and must be cleared again at close.
    bool exclusiveTerminal = false;
};

// Replaces any record left behind under the same descriptor number; false when memory ran out.
bool StartHandleRecord(int fd, const HandleRecord& record) noexcept;
// Null for a descriptor the backend did not open.
HandleRecord* FindHandleRecord(int fd) noexcept;
void DropHandleRecord(int fd) noexcept;

}  // namespace mox::platform::posix

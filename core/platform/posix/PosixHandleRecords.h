#pragma once
// What Windows keeps for each open handle and Linux does not: the time-outs of the port,
// whether the open took the terminal for itself, whether the descriptor is a socket, and for a USB
// device reached through libusb the claimed interface that its reads and writes go to. A
// descriptor's record is made when the backend opens it and dropped when it is closed. Like the
// rest of the library, used from one thread at a time.

#include <optional>

#include "core/Platform.h"
#include "core/platform/posix/PosixUsbBulk.h"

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
    // The line refused a modem-line ioctl: it has none to read or set.
    bool withoutModemLines = false;
    // Made by socket(): the socket calls know their sockets by this, without asking the system.
    bool socket = false;
    // Set when a USB device is reached through libusb rather than a kernel driver's node: reads
    // and writes are bulk transfers, and dropping the record releases the device before its
    // descriptor is closed.
    UsbBulkDevicePtr usb;
};

// Replaces any record left behind under the same descriptor number; false when memory ran out.
bool StartHandleRecord(int fd, HandleRecord record) noexcept;
// Null for a descriptor the backend did not open.
HandleRecord* FindHandleRecord(int fd) noexcept;
void DropHandleRecord(int fd) noexcept;

}  // namespace mox::platform::posix

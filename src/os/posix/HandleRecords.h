#pragma once
// What Windows keeps for each open handle and Linux does not: the time-outs of the port,
// whether the open took the terminal for itself, whether the descriptor is a socket, and for a USB
// device reached through libusb the claimed interface that its reads and writes go to. A
// descriptor's record is made when the backend opens it and dropped when it is closed.
//
// Any thread may open, use and close descriptors, so each call holds the records' lock for
// itself alone and records leave as copies: no lock is held while a device is waited on.

#include <memory>
#include <optional>

#include "os/Platform.h"
#include "os/posix/usb/UsbBulk.h"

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
    // A FIFO: a write after its reader has gone raises SIGPIPE.
    bool pipe = false;
    // TIOCEXCL was set and must be cleared again at close.
    bool exclusiveTerminal = false;
    // The line refused a modem-line ioctl: it has none to read or set.
    bool withoutModemLines = false;
    // Made by socket(): the socket calls know their sockets by this, without asking the system.
    bool socket = false;
    // Set when a USB device is reached through libusb rather than a kernel driver's node: reads
    // and writes are bulk transfers, and dropping the record releases the device before its
    // descriptor is closed. Shared, so that a transfer that copied the record keeps the device
    // until it ends.
    std::shared_ptr<UsbBulkDevice> usb;
};

// Replaces any record left behind under the same descriptor number; false when memory ran out.
bool StartHandleRecord(int fd, HandleRecord record) noexcept;
// A copy; nothing for a descriptor the backend did not open.
std::optional<HandleRecord> FindHandleRecord(int fd) noexcept;
// False for a descriptor the backend did not open.
bool SetHandleTimeouts(int fd, const CommTimeouts& timeouts) noexcept;
// Notes that the line refused a modem-line ioctl; false for a descriptor the backend did not open.
bool MarkWithoutModemLines(int fd) noexcept;
// Removes the record and hands it over.
std::optional<HandleRecord> TakeHandleRecord(int fd) noexcept;

}  // namespace mox::platform::posix

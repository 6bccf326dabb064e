#pragma once
// The device steps the transports share: open a device by name exclusively (serial and parallel
// ports by their names, USB printers by the path discovery found), set its time-outs (serial and
// parallel), read (all three), and write after dropping unread input (serial and parallel; USB
// writes go straight to WriteFile). The unit tests hold these steps to their exact platform
// calls; tests/conformance holds both binaries to what arrives at the far end; tests/integration
// holds the Linux library to them on files, FIFOs and termios, tests/wine the DLL to the
// time-outs and settings a port holds, and tests/usbfixture and tests/umockdev the USB open.

#include <cstdint>
#include <string>

#include "os/Platform.h"

namespace mox {

// The narrow name widened in the thread's ANSI code page; empty when it is null or does not
// convert exactly: a name with a byte the code page lacks must not open a device whose name has
// a replacement character there.
std::u16string WidenDeviceName(const char* name);

// Open for reading and writing, no sharing, existing devices only, synchronous I/O.
platform::OsHandle OpenDeviceW(const std::u16string& name);
platform::OsHandle OpenDeviceA(const char* name);

// Reads the device's time-outs, replaces all five and writes them back; results are ignored: a
// port that refuses time-outs still works, with the driver's own.
void ApplyCommTimeouts(platform::OsHandle device, const platform::CommTimeouts& timeouts);

// The bytes transferred; 0 for a failure.
std::uint32_t ReadDevice(platform::OsHandle device, void* buffer, std::uint32_t count);
struct DeviceWrite {
    // The bytes that reached the device, even when the write then failed: a caller that took a
    // failure for nothing written would send them again.
    std::uint32_t written;
    bool failed;
};

// Unread input goes first, so that the reply to what is written now is not mistaken for a stale
// one. Output the driver still holds is never dropped: it is the caller's own, on its way.
DeviceWrite DropInputAndWrite(platform::OsHandle device, const void* data, std::uint32_t count);

// A piece for WriteInPieces: 0 once a write failed, so that a job stops at the first failure.
std::uint32_t DropInputAndWritePiece(platform::OsHandle device, const void* data,
                                     std::uint32_t count);

}  // namespace mox

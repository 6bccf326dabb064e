#pragma once
// The records the four port tables hold. The library reads only the owner of the OS handle or
// socket and the last process ID number after an entry is made; the other fields travel with it,
// and the unit tests read them back to check what an open stored. Every call copies the owner out
// of its entry and holds it for as long as it uses the port.

#include <cstdint>

#include "SharedPort.h"

namespace mox {

// The caller's device name as passed, cut to 10 bytes and NUL-terminated.
struct DeviceNameField {
    char bytes[16];
};

struct ComPortEntry {
    DeviceNameField name;
    SharedHandle owner;
    // The number of the port's last process ID, 0 before its first confirmation.
    std::uint32_t lastProcessId = 0;
};

struct LptPortEntry {
    DeviceNameField name;
    // Null once the port is closed: the entry keeps its place.
    SharedHandle owner;
    // The number of the port's last process ID, 0 before its first confirmation.
    std::uint32_t lastProcessId = 0;
};

struct NetPortEntry {
    std::uint32_t ip;
    std::uint32_t port;
    // Always 0 and never read: it keeps the record's fields where the table's layout has them.
    std::uint32_t reserved;
    SharedSocket owner;
    // The number of the port's last process ID, 0 before its first confirmation.
    std::uint32_t lastProcessId = 0;
};

struct UsbPortEntry {
    std::uint16_t vid;
    std::uint16_t pid;
    // Always 0 and never read: it keeps the record's fields where the table's layout has them.
    std::uint8_t reserved[8];
    SharedHandle owner;
    // The number of the port's last process ID, 0 before its first confirmation.
    std::uint32_t lastProcessId = 0;
};

DeviceNameField MakeDeviceNameField(const char* name) noexcept;

}  // namespace mox

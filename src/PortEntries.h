#pragma once
// The records the four port tables hold. The library reads only the OS handle or socket after an
// entry is made; the other fields travel with it, and the unit tests read them back to check what
// an open stored.

#include <cstdint>

#include "os/Platform.h"

namespace mox {

// The caller's device name as passed, cut to 10 bytes and NUL-terminated.
struct DeviceNameField {
    char bytes[16];
};

struct ComPortEntry {
    DeviceNameField name;
    platform::OsHandle osHandle;
};

struct LptPortEntry {
    DeviceNameField name;
    // NullHandle once the port is closed: the entry keeps its place.
    platform::OsHandle osHandle;
};

struct NetPortEntry {
    std::uint32_t ip;
    std::uint32_t port;
    // Always 0 and never read: it keeps the record's fields where the table's layout has them.
    std::uint32_t reserved;
    std::uintptr_t socket;
};

struct UsbPortEntry {
    std::uint16_t vid;
    std::uint16_t pid;
    // Always 0 and never read: it keeps the record's fields where the table's layout has them.
    std::uint8_t reserved[8];
    platform::OsHandle osHandle;
};

DeviceNameField MakeDeviceNameField(const char* name) noexcept;

}  // namespace mox

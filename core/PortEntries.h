#pragma once
// The records the four port tables hold. Only the OS handle or socket is read after an entry is
// made; the other fields travel with it.

#include <cstdint>

#include "core/Platform.h"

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
    std::uint32_t reserved;
    std::uintptr_t socket;
};

struct UsbPortEntry {
    std::uint16_t vid;
    std::uint16_t pid;
    std::uint8_t reserved[8];
    platform::OsHandle osHandle;
};

DeviceNameField MakeDeviceNameField(const char* name) noexcept;

}  // namespace mox

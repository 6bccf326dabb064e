#pragma once
// The open that OpenUsbEx makes, for usbportwrite to write through the device's own owner.

#include <cstdint>

#include "SharedPort.h"

namespace mox {

// What an open entered: the handle of the new entry and the device's owner; or OpenUsbEx's
// failure code, with no owner.
struct EnteredUsbDevice {
    // Implicit, so that the discovery returns its failure codes as they are.
    EnteredUsbDevice(std::int32_t failure) noexcept : result(failure) {}
    EnteredUsbDevice(std::int32_t handle, SharedHandle device) noexcept
        : result(handle), owner(std::move(device)) {}

    std::int32_t result;
    SharedHandle owner;
};

EnteredUsbDevice EnterUsbDevice(std::uint16_t vid, std::uint16_t pid);

}  // namespace mox

#pragma once
// The fake's USB interfaces of the two classes, each with a path that names its IDs, so that a
// test sees which one was opened.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "os/Platform.h"
#include "tests/fake/FakePlatform.h"
#include "tests/fake/Utf8.h"

namespace mox::fake {

// Active, with both IDs known; tag tells apart interfaces of the same IDs.
inline platform::UsbInterface UsbInterfaceWith(std::uint16_t vendorId, std::uint16_t productId,
                                               std::string_view tag = "") {
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", vendorId, productId);
    platform::UsbInterface interface;
    interface.path = Utf8ToUtf16("usb/" + std::string(ids) + std::string(tag));
    interface.vendorId = vendorId;
    interface.productId = productId;
    interface.active = true;
    return interface;
}

// The path as the fake records the name CreateFileW got.
inline std::string NameOf(const platform::UsbInterface& interface) {
    return Utf16ToUtf8(interface.path);
}

inline void AddPrinterInterface(platform::UsbInterface interface) {
    Fake().UsbInterfaces().Add(platform::UsbInterfaceClass::Printer, std::move(interface));
}

inline void AddDeviceInterface(platform::UsbInterface interface) {
    Fake().UsbInterfaces().Add(platform::UsbInterfaceClass::Device, std::move(interface));
}

}  // namespace mox::fake

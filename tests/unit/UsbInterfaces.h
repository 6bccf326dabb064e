#pragma once
// Interface paths as Windows writes them, and the fake's interfaces of the two USB classes.

#include <string>
#include <string_view>

#include "os/Platform.h"
#include "tests/fake/FakePlatform.h"

namespace mox::fake {

inline constexpr std::string_view PrinterClassSuffix = "#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
inline constexpr std::string_view DeviceClassSuffix = "#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

// \\?\usb#<ids>#<instance>#{class}: ids such as vid_1fc9&pid_0001 start at offset 8.
inline std::string UsbPath(std::string_view ids, std::string_view suffix = PrinterClassSuffix,
                           std::string_view instance = "5&2a3b4c&0&1") {
    return std::string("\\\\?\\usb#") + std::string(ids) + "#" + std::string(instance) +
           std::string(suffix);
}

inline void AddPrinterInterface(std::string path, Dword flags = platform::SpintActive,
                                FailingStep failsAt = FailingStep::None) {
    Fake().DeviceSetup().AddInterface(
        {platform::GuidDevinterfaceUsbPrint, std::move(path), flags, failsAt});
}

inline void AddDeviceInterface(std::string path, Dword flags = platform::SpintActive,
                               FailingStep failsAt = FailingStep::None) {
    Fake().DeviceSetup().AddInterface(
        {platform::GuidDevinterfaceUsbDevice, std::move(path), flags, failsAt});
}

}  // namespace mox::fake

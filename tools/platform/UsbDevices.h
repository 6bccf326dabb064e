#pragma once
// The USB devices this machine reports, as the library's discovery looks at them: printer-class
// interfaces and whole devices, each with its IDs and the path it is known by.

#include <cstdint>
#include <string>
#include <vector>

namespace mox::tools {

struct UsbInterface {
    enum class Kind { Printer, Device } kind;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string path;
};

// In the order discovery meets them. False, with the reason in `error`, when the platform
// cannot list its devices.
bool ListUsbInterfaces(std::vector<UsbInterface>& interfaces, std::string& error);

}  // namespace mox::tools

#pragma once
// The printers the backend offers when the spooler asks (run without arguments), one line each
// in the spooler's discovery format: CLASS URI "MAKE-AND-MODEL" "INFO" "DEVICE-ID" "LOCATION".

#include <filesystem>
#include <string>
#include <vector>

#include "platform/UsbDevices.h"

namespace mox::cups {

struct DevicePlaces {
    std::filesystem::path dev = "/dev";
    // Where a serial port says whether a UART is behind it.
    std::filesystem::path ttyClass = "/sys/class/tty";
};

// The network entry first, then USB printers, serial ports that exist (ttyS only where a UART
// answers) and parallel ports.
std::vector<std::string> DiscoveryLines(const DevicePlaces& places,
                                        const std::vector<tools::UsbInterface>& usb);

}  // namespace mox::cups

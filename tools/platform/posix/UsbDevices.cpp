/*
 * Lists USB devices from the sysfs tree. ListUsbInterfaces collects the device folders, sorts them
 * by bus and port and reads their attribute files. The result holds the printers first, then an
 * entry for each device found, so a printer is in both groups. An attribute that cannot be read
 * counts as empty or 0 and does not end the listing.
 */
#include "platform/UsbDevices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace mox::tools {
namespace {

namespace fs = std::filesystem;

constexpr const char* DevicesFolder = "/sys/bus/usb/devices";
constexpr unsigned PrinterClass = 7;

std::string ReadAttribute(const fs::path& folder, const char* name) {
    std::ifstream file(folder / name);
    std::string value;
    std::getline(file, value);
    return value;
}

// stoul throws on empty or non-hex text, which becomes 0 here; "07" gives 7.
unsigned HexAttribute(const fs::path& folder, const char* name) {
    try {
        return static_cast<unsigned>(std::stoul(ReadAttribute(folder, name), nullptr, 16));
    } catch (const std::exception&) {
        return 0;
    }
}

// 1-1.2 comes before 1-1.10 and 2-1: bus first, then port by port.
std::vector<unsigned long> PortNumbers(const std::string& name) {
    // "1-1.10" becomes {1, 1, 10}, and vectors compare element by element; as plain text it would
    // sort before "1-1.2".
    std::vector<unsigned long> numbers;
    std::size_t at = 0;
    while (at < name.size()) {
        std::size_t end = name.find_first_of("-.", at);
        if (end == std::string::npos) end = name.size();
        numbers.push_back(std::strtoul(name.substr(at, end - at).c_str(), nullptr, 10));
        at = end + 1;
    }
    return numbers;
}

// The printer driver's node of an interface (/dev/usb/lp0), or the interface's sysfs folder.
std::string PrinterPath(const fs::path& interfaceFolder) {
    // With an error_code, a missing usbmisc folder makes an empty range instead of an exception,
    // and the interface folder is returned. Otherwise the first node found is the answer.
    std::error_code error;
    for (const auto& node : fs::directory_iterator(interfaceFolder / "usbmisc", error))
        return "/dev/usb/" + node.path().filename().string();
    return interfaceFolder.string();
}

}  // namespace

// The vector is replaced only at the end, so a false return leaves it as it was. A system without
// the sysfs folder gives true and also leaves it unchanged.
bool ListUsbInterfaces(std::vector<UsbInterface>& interfaces, std::string& error) {
    std::error_code failure;
    std::vector<fs::path> devices;
    if (!fs::exists(DevicesFolder)) return true;
    for (const auto& entry : fs::directory_iterator(DevicesFolder, failure)) {
        const std::string name = entry.path().filename().string();
        // Root hubs are usbN; interfaces carry a colon.
        if (name.find(':') == std::string::npos && name.rfind("usb", 0) != 0)
            devices.push_back(entry.path());
    }
    if (failure) {
        error = failure.message();
        return false;
    }
    std::sort(devices.begin(), devices.end(), [](const fs::path& a, const fs::path& b) {
        return PortNumbers(a.filename().string()) < PortNumbers(b.filename().string());
    });

    std::vector<UsbInterface> printers;
    std::vector<UsbInterface> wholeDevices;
    for (const fs::path& device : devices) {
        const auto vendor = static_cast<std::uint16_t>(HexAttribute(device, "idVendor"));
        const auto product = static_cast<std::uint16_t>(HexAttribute(device, "idProduct"));
        const std::string bus = ReadAttribute(device, "busnum");
        const std::string number = ReadAttribute(device, "devnum");
        char node[32];
        // Both numbers are decimal and padded to three digits: bus 1, device 12 gives
        // /dev/bus/usb/001/012.
        std::snprintf(node, sizeof node, "/dev/bus/usb/%03lu/%03lu",
                      std::strtoul(bus.c_str(), nullptr, 10),
                      std::strtoul(number.c_str(), nullptr, 10));
        wholeDevices.push_back({UsbInterface::Kind::Device, vendor, product, node});
        std::vector<fs::path> deviceInterfaces;
        // Interface folders carry their device's name, as 1-1.2:1.0 does for 1-1.2. The colon
        // keeps out devices plugged in behind it, such as 1-1.2.3.
        const std::string prefix = device.filename().string() + ":";
        for (const auto& entry : fs::directory_iterator(device, failure))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                deviceInterfaces.push_back(entry.path());
        // Directory order is unspecified. Sorting makes the choice below repeatable: the first
        // interface of the printer class stands for the device, and the break skips the rest.
        std::sort(deviceInterfaces.begin(), deviceInterfaces.end());
        for (const fs::path& interface : deviceInterfaces) {
            if (HexAttribute(interface, "bInterfaceClass") != PrinterClass) continue;
            printers.push_back(
                {UsbInterface::Kind::Printer, vendor, product, PrinterPath(interface)});
            break;
        }
    }
    interfaces = std::move(printers);
    interfaces.insert(interfaces.end(), wholeDevices.begin(), wholeDevices.end());
    return true;
}

}  // namespace mox::tools

#include "os/posix/usb/UsbPaths.h"

#include <algorithm>
#include <cstdio>

namespace mox::platform::posix {

namespace {

constexpr std::string_view UsbPathPrefix = "\\\\?\\usb#";
constexpr UsbInterfaceKind Kinds[] = {UsbInterfaceKind::Printer, UsbInterfaceKind::Device};

char LowerAscii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

const Guid& GuidOf(UsbInterfaceKind kind) noexcept {
    return kind == UsbInterfaceKind::Printer ? GuidDevinterfaceUsbPrint : GuidDevinterfaceUsbDevice;
}

// In braces and lower case, as Windows writes it into a path.
std::string GuidText(const Guid& guid) {
    char text[39];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  guid.data1, guid.data2, guid.data3, guid.data4[0], guid.data4[1], guid.data4[2],
                  guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return text;
}

// Printable ASCII without the separators of the path.
bool CanStandInPath(std::string_view serial) noexcept {
    return !serial.empty() && std::ranges::all_of(serial, [](char c) {
        return c > ' ' && c <= '~' && c != '#' && c != '\\' && c != '/' && c != ',';
    });
}

std::string InstanceOf(const UsbDeviceEntry& device, const std::vector<UsbDeviceEntry>& present) {
    const bool shared = std::ranges::count_if(present, [&device](const UsbDeviceEntry& other) {
                            return other.vendorId == device.vendorId &&
                                   other.productId == device.productId &&
                                   other.serial == device.serial;
                        }) > 1;
    return CanStandInPath(device.serial) && !shared ? device.serial : device.name;
}

bool HasInterfaceOfKind(const UsbDeviceEntry& device, UsbInterfaceKind kind) noexcept {
    return kind == UsbInterfaceKind::Device || device.PrinterInterface() != nullptr;
}

std::string PathOf(const UsbDeviceEntry& device, const std::vector<UsbDeviceEntry>& present,
                   UsbInterfaceKind kind) {
    char ids[18];
    std::snprintf(ids, sizeof ids, "vid_%04x&pid_%04x", device.vendorId, device.productId);
    return std::string(UsbPathPrefix) + ids + "#" + InstanceOf(device, present) + "#" +
           GuidText(GuidOf(kind));
}

}  // namespace

std::optional<UsbInterfaceKind> UsbInterfaceKindOf(const Guid& interfaceClass) noexcept {
    for (const UsbInterfaceKind kind : Kinds) {
        if (interfaceClass == GuidOf(kind)) return kind;
    }
    return std::nullopt;
}

bool IsUsbDevicePath(std::string_view path) noexcept {
    return path.size() >= UsbPathPrefix.size() &&
           EqualIgnoringCase(path.substr(0, UsbPathPrefix.size()), UsbPathPrefix);
}

std::vector<std::string> UsbInterfacePaths(const std::vector<UsbDeviceEntry>& present,
                                           UsbInterfaceKind kind) {
    std::vector<std::string> paths;
    for (const UsbDeviceEntry& device : present) {
        if (HasInterfaceOfKind(device, kind)) paths.push_back(PathOf(device, present, kind));
    }
    return paths;
}

std::optional<NamedUsbInterface> FindUsbInterface(std::string_view path,
                                                  const std::vector<UsbDeviceEntry>& present) {
    for (const UsbInterfaceKind kind : Kinds) {
        for (const UsbDeviceEntry& device : present) {
            if (HasInterfaceOfKind(device, kind) &&
                EqualIgnoringCase(PathOf(device, present, kind), path)) {
                return NamedUsbInterface{&device, kind};
            }
        }
    }
    return std::nullopt;
}

}  // namespace mox::platform::posix

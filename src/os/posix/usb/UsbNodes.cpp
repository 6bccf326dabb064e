#include "os/posix/usb/UsbNodes.h"

namespace mox::platform::posix {

namespace {

constexpr std::string_view PrinterDriverFolder = "/usb/";
constexpr std::string_view UsbfsFolder = "/bus/usb/";

std::string Below(const UsbRoots& roots, std::string_view folder) {
    return std::string(roots.devices) + std::string(folder);
}

}  // namespace

std::string PrinterDriverNodePath(const UsbRoots& roots, std::string_view node) {
    return Below(roots, PrinterDriverFolder) + std::string(node);
}

std::string UsbfsNodePath(const UsbRoots& roots, std::string_view node) {
    return Below(roots, "/") + std::string(node);
}

std::optional<UsbNodeKind> UsbNodeKindOf(std::string_view path, const UsbRoots& roots) {
    if (path.starts_with(Below(roots, PrinterDriverFolder))) return UsbNodeKind::PrinterDriver;
    if (path.starts_with(Below(roots, UsbfsFolder))) return UsbNodeKind::Usbfs;
    return std::nullopt;
}

}  // namespace mox::platform::posix

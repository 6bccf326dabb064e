// The backend's USB roots for this binary, in place of the machine's /sys and /dev.

#include "tests/usbfixture/FixtureUsbRoots.h"

#include <utility>

#include "os/posix/usb/UsbRoots.h"

namespace mox::test {

namespace {

// Until a test points them somewhere, the roots name nothing.
std::string& SysfsRoot() {
    static std::string root = "/nonexistent/sys";
    return root;
}

std::string& DevicesRoot() {
    static std::string root = "/nonexistent/dev";
    return root;
}

}  // namespace

void PointUsbRootsAt(std::string sysfs, std::string devices) {
    SysfsRoot() = std::move(sysfs);
    DevicesRoot() = std::move(devices);
}

}  // namespace mox::test

namespace mox::platform::posix {

UsbRoots SystemUsbRoots() noexcept {
    return {test::SysfsRoot(), test::DevicesRoot()};
}

}  // namespace mox::platform::posix

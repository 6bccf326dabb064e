#pragma once
// Where this machine describes its USB devices (the sysfs mount) and where their nodes are (the
// device-node folder). The enumerator takes them as parameters, so that tests can point it at a
// copy of the layout; the platform calls ask SystemUsbRoots, which each binary links once.

#include <string_view>

namespace mox::platform::posix {

struct UsbRoots {
    std::string_view sysfs;
    std::string_view devices;
};

UsbRoots SystemUsbRoots() noexcept;

}  // namespace mox::platform::posix

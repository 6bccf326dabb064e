// The roots of the shipped library: the machine's own.

#include "os/posix/usb/UsbRoots.h"

namespace mox::platform::posix {

UsbRoots SystemUsbRoots() noexcept {
    return {"/sys", "/dev"};
}

}  // namespace mox::platform::posix

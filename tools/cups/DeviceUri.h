#pragma once
// The device URIs of the moxprint backend, and the options in their query:
//   moxprint://HOST[:PORT]                     a network printer, port 9100 when left out
//   moxprint:/dev/NAME[?baud=N&format=8N1]     a serial port; a parallel one when NAME is
//                                              lp*, usb/lp* or parport*
//   moxprint:usb  or  moxprint:usb/VID:PID     the first USB printer of a listed vendor, or the
//                                              device with these hex IDs
// Options: confirm=auto|require|off, wait=S, connect=S, timeout=S, confirm-timeout=S.

#include <chrono>
#include <stdexcept>
#include <string>

#include "moxprint/PortAddress.h"

namespace mox::cups {

enum class Confirm {
    Auto,     // where the printer can say so; one that cannot is taken as printed once sent
    Require,  // a printer that cannot say so fails the job
    Off,      // sent is done
};

struct DeviceUri {
    // The network address is resolved only when connecting, so that a name the resolver does
    // not know yet is a connection to retry, not a wrong URI.
    print::PortAddress address;
    std::string host;
    Confirm confirm = Confirm::Auto;
    // How long a trouble a person can fix is waited out before the job goes back to the queue.
    std::chrono::seconds wait{300};
    // How long opening the port is tried again.
    std::chrono::seconds connect{30};
    // The network connect and each wait for a busy printer.
    std::chrono::seconds timeout{3};
    // Printing a long receipt takes longer than connecting.
    std::chrono::seconds confirmTimeout{10};
};

// The message says what is wrong with the URI.
class UriError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* Scheme = "moxprint";

DeviceUri ParseDeviceUri(const std::string& uri);

// Serial and parallel ports by their device name, as the URI tells them apart.
bool IsParallelDevice(const std::string& path);

}  // namespace mox::cups

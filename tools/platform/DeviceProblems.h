#pragma once
// Why a serial or parallel device does not open, from the system's own error, for a message
// after the library's open call has failed: the library reports a failure only.

#include <string>

namespace mox::tools {

// Tries the device the library would open for `name` (COM3, LPT1 or a path) as the library
// does, and says why that fails: "/dev/ttyS2: no such device", "permission denied", "in use by
// another program". Empty when it opens now.
std::string DeviceOpenProblem(const std::string& name);

}  // namespace mox::tools

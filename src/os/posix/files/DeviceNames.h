#pragma once
// Windows device names on Linux: COMn is /dev/ttyS<n-1> and LPTn is /dev/lp<n-1> (n from 1 to
// 256, any letter case); any other name is a path. A leading \\.\ is removed once.

#include <string>
#include <string_view>

namespace mox::platform::posix {

// Throws std::bad_alloc.
std::string DevicePathForName(std::string_view name);

}  // namespace mox::platform::posix

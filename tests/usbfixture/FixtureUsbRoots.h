#pragma once
// This binary's USB roots: where the backend looks for USB devices, set by each test.

#include <string>

namespace mox::test {

void PointUsbRootsAt(std::string sysfs, std::string devices);

}  // namespace mox::test

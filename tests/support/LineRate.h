#pragma once
// The rate a terminal runs at, as a number also for rates without a B constant. Apart because
// <asm/termbits.h> cannot share a file with <termios.h>.

#include <cstdint>

namespace mox::test {

std::uint32_t OutputRateOf(int fd);

}  // namespace mox::test

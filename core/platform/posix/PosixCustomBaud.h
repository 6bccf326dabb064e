#pragma once
// Baud rates as plain numbers, through termios2. Apart from the rest of the line settings
// because <asm/termbits.h> cannot share a file with <termios.h>.

#include <cstdint>

namespace mox::platform::posix {

// Both directions at any rate the driver takes; false with errno set when it refuses.
bool SetBaudRateNumber(int fd, std::uint32_t rate) noexcept;
// The output rate in bits per second, standard or not; false with errno set.
bool ReadBaudRateNumber(int fd, std::uint32_t& rate) noexcept;

}  // namespace mox::platform::posix

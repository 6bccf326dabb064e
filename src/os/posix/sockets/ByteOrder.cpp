// No system header here: glibc makes htons a macro when optimising, and it would rewrite this
// definition.

#include <bit>

#include "os/Platform.h"

namespace mox::platform {

std::uint16_t htons(std::uint16_t hostShort) {
    if constexpr (std::endian::native == std::endian::big) return hostShort;
    return __builtin_bswap16(hostShort);
}

}  // namespace mox::platform

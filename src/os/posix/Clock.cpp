// The millisecond tick of GetTickCount, from the clock that never jumps with the time of day.

#include <time.h>

#include "os/Platform.h"

namespace mox::platform {

Dword GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<Dword>(ms);
}

}  // namespace mox::platform

#pragma once
// What a healthy, idle printer answers to the status requests among the commands it receives.

#include <cstdint>
#include <optional>

#include "escpos/Command.h"

namespace mox::escpos {

// DLE EOT n (n 1 to 4) and GS r n (n 1, 2, 4, 49, 50, 52): online, cover closed, paper loaded,
// no error, drawer closed. Nothing for any other command.
std::optional<std::uint8_t> HealthyStatusReply(const Command& command);

}  // namespace mox::escpos

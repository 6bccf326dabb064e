#include "escpos/StatusReplies.h"

namespace mox::escpos {
namespace {

// Bits 1 and 4 are fixed at 1 in every real-time status byte; all else clear is healthy.
constexpr std::uint8_t HealthyRealTimeStatus = 0x12;
// Paper and drawer sensor bytes: nothing to report.
constexpr std::uint8_t HealthySensorStatus = 0x00;

}  // namespace

std::optional<std::uint8_t> HealthyStatusReply(const Command& command) {
    const std::uint8_t n = command.At(2);
    if (command.id == CommandId::RealTimeStatus && n >= 1 && n <= 4) return HealthyRealTimeStatus;
    if (command.id == CommandId::TransmitStatus) {
        switch (n) {
            case 1:
            case 2:
            case 4:
            case 49:
            case 50:
            case 52:
                return HealthySensorStatus;
            default:
                break;
        }
    }
    return std::nullopt;
}

}  // namespace mox::escpos

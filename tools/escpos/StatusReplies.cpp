#include "escpos/StatusReplies.h"

namespace mox::escpos {
namespace {

// Bits 1 and 4 are fixed at 1 in every real-time status byte.
constexpr std::uint8_t RealTimeFrame = 0x12;
constexpr std::uint8_t OfflineBit = 0x08;
constexpr std::uint8_t CoverOpenBit = 0x04;
constexpr std::uint8_t StoppedByPaperEndBit = 0x20;
constexpr std::uint8_t PaperNearEndBits = 0x0C;
constexpr std::uint8_t PaperEndBits = 0x60;
// GS r 1: the near-end and the end sensors.
constexpr std::uint8_t SensorNearEndBits = 0x03;
constexpr std::uint8_t SensorEndBits = 0x0C;
// GS I 1 to 3: the model, its type (bit 1: an autocutter) and its ROM version.
constexpr std::uint8_t ModelId = 0x20;
constexpr std::uint8_t TypeAutocutter = 0x02;
constexpr std::uint8_t RomVersionId = 0x10;
// GS I 65 to 69 answer "_" text NUL.
constexpr std::uint8_t TextReplyHeader = 0x5F;
// The first byte of the automatic status has bit 4 set, the others bit 4 clear.
constexpr std::uint8_t AutomaticFrame = 0x10;
constexpr std::uint8_t AutomaticCoverOpenBit = 0x20;
constexpr std::uint8_t AutomaticPaperBits = 0x0F;

std::uint8_t RealTimeStatus(std::uint8_t n, const PrinterCondition& c) {
    switch (n) {
        case 1:
            return RealTimeFrame | (c.Ready() ? 0 : OfflineBit);
        case 2:
            return RealTimeFrame | (c.coverOpen ? CoverOpenBit : 0) |
                   (c.paperOut ? StoppedByPaperEndBit : 0);
        case 4:
            return RealTimeFrame | (c.paperOut ? PaperNearEndBits | PaperEndBits : 0);
        default:
            return RealTimeFrame;
    }
}

std::vector<std::uint8_t> TextReply(const std::string& text) {
    std::vector<std::uint8_t> reply;
    reply.reserve(text.size() + 2);
    reply.push_back(TextReplyHeader);
    for (const char c : text) reply.push_back(static_cast<std::uint8_t>(c));
    reply.push_back(0);
    return reply;
}

std::vector<std::uint8_t> PrinterId(std::uint8_t n, const PrinterCondition& c) {
    switch (n) {
        case 1:
        case 49:
            return {ModelId};
        case 2:
        case 50:
            return {TypeAutocutter};
        case 3:
        case 51:
            return {RomVersionId};
        case 65:
            return TextReply(c.firmware);
        case 66:
            return TextReply(c.maker);
        case 67:
            return TextReply(c.model);
        case 68:
            return TextReply(c.serial);
        case 69:
            return TextReply(c.fonts);
        default:
            return {};
    }
}

}  // namespace

std::vector<std::uint8_t> StatusReply(const Command& command, const PrinterCondition& condition) {
    const std::uint8_t n = command.At(2);
    switch (command.id) {
        case CommandId::RealTimeStatus:
            if ((n >= 1 && n <= 4) || (n == 7 && (command.At(3) == 1 || command.At(3) == 2)))
                return {RealTimeStatus(n, condition)};
            return {};
        case CommandId::TransmitStatus:
            switch (n) {
                case 1:
                case 49:
                    return {static_cast<std::uint8_t>(
                        condition.paperOut ? SensorNearEndBits | SensorEndBits : 0)};
                case 2:
                case 4:
                case 50:
                case 52:
                    return {0};
                default:
                    return {};
            }
        case CommandId::PrinterId:
            return PrinterId(n, condition);
        default:
            return {};
    }
}

std::array<std::uint8_t, 4> AutomaticStatus(const PrinterCondition& condition) {
    return {static_cast<std::uint8_t>(AutomaticFrame | (condition.Ready() ? 0 : OfflineBit) |
                                      (condition.coverOpen ? AutomaticCoverOpenBit : 0)),
            0, static_cast<std::uint8_t>(condition.paperOut ? AutomaticPaperBits : 0), 0};
}

}  // namespace mox::escpos

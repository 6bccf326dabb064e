/*
 * Builds the bytes a receipt printer sends back to its host. StatusReply chooses by command id:
 * real-time status and identity requests go on to RealTimeStatus and PrinterId with their number
 * n, while GS r is answered in place. ProcessIdReply echoes an ID out of the command and needs no
 * condition; AutomaticStatus needs no command and packs the condition into four bytes. An empty
 * vector means there is nothing to send. No state is kept between calls, so a reply shows the
 * condition as it is passed in.
 */
#include "escpos/StatusReplies.h"

namespace mox::escpos {
namespace {

// Bits 1 and 4 are fixed at 1 in every real-time status byte.
constexpr std::uint8_t RealTimeFrame = 0x12;
// Of DLE EOT 1 and of the first byte of the automatic status.
constexpr std::uint8_t OfflineBit = 0x08;
// Of DLE EOT 2; the automatic status has its own bit for the cover.
constexpr std::uint8_t CoverOpenBit = 0x04;
constexpr std::uint8_t StoppedByPaperEndBit = 0x20;
constexpr std::uint8_t ErrorBit = 0x40;
// DLE EOT 3 and the second byte of the automatic status.
constexpr std::uint8_t CutterErrorBit = 0x08;
constexpr std::uint8_t UnrecoverableErrorBit = 0x20;
// Two bits for each sensor of DLE EOT 4: bits 2 and 3, then bits 5 and 6, which leaves the frame's
// bits 1 and 4 alone.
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
// GS ( H 06 00 30 30 d1-d4 is answered 37 22 d1-d4 NUL.
constexpr std::uint32_t ProcessIdParams = 6;
constexpr std::uint8_t ProcessIdFunction = 0x30;
constexpr std::uint8_t ProcessIdHeader[] = {0x37, 0x22};

// Carries no frame, because its two users differ: DLE EOT 3 adds its own, and the automatic status
// needs bit 4 clear. Both errors together give 0x08 | 0x20 = 0x28.
std::uint8_t ErrorBits(const PrinterCondition& c) {
    return (c.cutterError ? CutterErrorBit : 0) |
           (c.unrecoverableError ? UnrecoverableErrorBit : 0);
}

// Causes are ORed onto the frame, so one byte can report several: cover open and paper out give
// 0x12 | 0x04 | 0x20 = 0x36 for n = 2.
std::uint8_t RealTimeStatus(std::uint8_t n, const PrinterCondition& c) {
    switch (n) {
        case 1:
            return RealTimeFrame | (c.Ready() ? 0 : OfflineBit);
        case 2:
            return RealTimeFrame | (c.coverOpen ? CoverOpenBit : 0) |
                   (c.paperOut ? StoppedByPaperEndBit : 0) | (c.Failed() ? ErrorBit : 0);
        case 3:
            return RealTimeFrame | ErrorBits(c);
        case 4:
            // The condition knows paper only as in or out, so both sensors change together: 0x12
            // or 0x7E.
            return RealTimeFrame | (c.paperOut ? PaperNearEndBits | PaperEndBits : 0);
        // n = 7 ends up here and is answered with the bare frame.
        default:
            return RealTimeFrame;
    }
}

// "1.00" becomes 5F 31 2E 30 30 00; an empty text still gives 5F 00.
std::vector<std::uint8_t> TextReply(const std::string& text) {
    std::vector<std::uint8_t> reply;
    reply.reserve(text.size() + 2);
    reply.push_back(TextReplyHeader);
    for (const char c : text) reply.push_back(static_cast<std::uint8_t>(c));
    reply.push_back(0);
    return reply;
}

std::vector<std::uint8_t> PrinterId(std::uint8_t n, const PrinterCondition& c) {
    // A profile's answer goes out byte for byte, without the header and NUL of TextReply. The
    // lookup takes n exactly: an answer stored under 1 does not serve 49, although the built-in
    // answers treat the two alike.
    if (const auto answer = c.idAnswers.find(n); answer != c.idAnswers.end())
        return {answer->second.begin(), answer->second.end()};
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
                    // One zero byte is still a reply, unlike the empty vector below.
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

std::vector<std::uint8_t> ProcessIdReply(const Command& command) {
    // The six parameter bytes are 30 30 d1-d4 at offsets 5 to 10, so the length check also vouches
    // for the ID read from offsets 7 to 10.
    const bool processId = command.id == CommandId::ExtendedFunction && command.At(2) == 'H' &&
                           command.Word(3) == ProcessIdParams &&
                           command.At(5) == ProcessIdFunction && command.At(6) == ProcessIdFunction;
    if (!processId) return {};
    return {ProcessIdHeader[0],
            ProcessIdHeader[1],
            command.At(7),
            command.At(8),
            command.At(9),
            command.At(10),
            0};
}

// An open cover also makes Ready() false, so it sets two bits: 0x10 | 0x08 | 0x20 = 0x38. The
// error and paper bytes reach at most 0x28 and 0x0F, which keeps their bit 4 clear as the framing
// requires.
std::array<std::uint8_t, 4> AutomaticStatus(const PrinterCondition& condition) {
    return {static_cast<std::uint8_t>(AutomaticFrame | (condition.Ready() ? 0 : OfflineBit) |
                                      (condition.coverOpen ? AutomaticCoverOpenBit : 0)),
            ErrorBits(condition),
            static_cast<std::uint8_t>(condition.paperOut ? AutomaticPaperBits : 0), 0};
}

}  // namespace mox::escpos

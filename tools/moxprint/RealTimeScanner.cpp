#include "moxprint/RealTimeScanner.h"

#include <algorithm>

#include "escpos/CommandTable.h"

namespace mox::print {
namespace {

constexpr std::uint8_t Eot = 0x04;
constexpr std::uint8_t Enq = 0x05;
constexpr std::uint8_t Dc4 = 0x14;

// DLE DC4 fn and its parameters, as long as the command table says.
std::size_t Dc4Length(std::span<const std::uint8_t> bytes) {
    const escpos::CommandMatch match = escpos::FindCommand(escpos::Dle, bytes.subspan(1, 1));
    const auto params = bytes.subspan(2);
    const escpos::ParamExtent extent = escpos::ParamLength(*match.rule, params);
    if (!extent.length) return 2 + std::max<std::size_t>(extent.needed, params.size() + 1);
    return 2 + static_cast<std::size_t>(*extent.length);
}

// The bytes DLE EOT n, DLE ENQ n and DLE DC4 fn ... take; 0 while `bytes` cannot be the start
// of one.
std::size_t RequestLength(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || (bytes[1] != Eot && bytes[1] != Enq && bytes[1] != Dc4)) return 0;
    if (bytes[1] == Dc4) return Dc4Length(bytes);
    if (bytes.size() < 3) return 3;
    return bytes[1] == Eot && (bytes[2] == 7 || bytes[2] == 8) ? 4 : 3;
}

escpos::CommandId RequestId(std::uint8_t second) {
    return second == Eot   ? escpos::CommandId::RealTimeStatus
           : second == Enq ? escpos::CommandId::RealTimeRequest
                           : escpos::CommandId::RealTimeCommand;
}

}  // namespace

std::vector<RealTimeRequest> RealTimeScanner::Scan(std::span<const std::uint8_t> bytes) {
    std::vector<RealTimeRequest> found;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t byte = bytes[i];
        if (partial_.empty()) {
            if (byte == escpos::Dle) partial_.push_back(byte);
            continue;
        }
        partial_.push_back(byte);
        const std::size_t length = RequestLength(partial_);
        if (length == 0) {
            // DLE DLE: the second may begin a request.
            partial_.clear();
            if (byte == escpos::Dle) partial_.push_back(byte);
            continue;
        }
        if (partial_.size() < length) continue;
        escpos::Command command{RequestId(partial_[1]), 0, std::move(partial_), 0};
        partial_.clear();
        found.push_back({std::move(command), i + 1});
    }
    return found;
}

namespace {

bool CarriesDots(escpos::CommandId id) {
    using escpos::CommandId;
    switch (id) {
        case CommandId::RasterImage:
        case CommandId::BitImage:
        case CommandId::DefineDownloadedImage:
        case CommandId::SymbolFunction:
        case CommandId::GraphicsFunction:
        case CommandId::ExtendedGraphicsFunction:
            return true;
        default:
            return false;
    }
}

// The prefix and the first selector byte, which no request can begin with.
constexpr std::size_t CommandHead = 2;

}  // namespace

std::vector<RealTimeRequest> RealTimeInsideData(const escpos::Command& command) {
    if (!CarriesDots(command.id) || command.bytes.size() <= CommandHead) return {};
    RealTimeScanner scanner;
    return scanner.Scan(std::span(command.bytes).subspan(CommandHead));
}

}  // namespace mox::print

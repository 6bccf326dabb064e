#include "moxprint/RealTimeScanner.h"

#include "escpos/CommandTable.h"

namespace mox::print {
namespace {

constexpr std::uint8_t Eot = 0x04;
constexpr std::uint8_t Enq = 0x05;

// The bytes DLE EOT n and DLE ENQ n take; 0 while `bytes` cannot be the start of either.
std::size_t RequestLength(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || (bytes[1] != Eot && bytes[1] != Enq)) return 0;
    if (bytes.size() < 3) return 3;
    return bytes[1] == Eot && (bytes[2] == 7 || bytes[2] == 8) ? 4 : 3;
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
        escpos::Command command{partial_[1] == Eot ? escpos::CommandId::RealTimeStatus
                                                   : escpos::CommandId::RealTimeRequest,
                                0, std::move(partial_), 0};
        partial_.clear();
        found.push_back({std::move(command), i + 1});
    }
    return found;
}

}  // namespace mox::print

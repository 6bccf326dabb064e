#include "moxprint/CommandBoundaries.h"

namespace mox::print {
namespace {

// Decoded at a time, so that the commands of one slice are all that is held of them.
constexpr std::size_t SliceBytes = 4096;
// Real commands tell their length within a few bytes; only a stream that is no ESC/POS keeps the
// decoder looking for an end this long.
constexpr std::size_t MostPendingBytes = 64 * 1024;

}  // namespace

void CommandBoundaries::Add(std::span<const std::uint8_t> bytes) {
    added_ += bytes.size();
    for (std::size_t at = 0; at < bytes.size() && !lost_; at += SliceBytes) {
        decoded_.clear();
        decoder_.Feed(bytes.subspan(at, std::min(SliceBytes, bytes.size() - at)), decoded_);
        for (const escpos::Command& command : decoded_) {
            const std::uint64_t end = command.offset + command.Length();
            AddSafe(command.id == escpos::CommandId::Text ? command.offset : end, end);
        }
        if (decoder_.PendingBytes() > MostPendingBytes) {
            lost_ = true;
            decoder_ = escpos::Decoder(false);
            decoded_ = {};
            safe_.clear();
        }
    }
}

void CommandBoundaries::AddSafe(std::uint64_t first, std::uint64_t last) {
    if (!safe_.empty() && safe_.back().second >= first) {
        safe_.back().second = std::max(safe_.back().second, last);
        return;
    }
    safe_.emplace_back(first, last);
}

void CommandBoundaries::Forget(std::uint64_t offset) {
    while (!safe_.empty() && safe_.front().second < offset) safe_.pop_front();
}

bool CommandBoundaries::SafeAt(std::uint64_t offset) {
    Forget(offset);
    return !safe_.empty() && safe_.front().first <= offset;
}

std::optional<std::uint64_t> CommandBoundaries::LastSafeIn(std::uint64_t from, std::uint64_t to) {
    Forget(from);
    for (auto range = safe_.rbegin(); range != safe_.rend(); ++range) {
        if (range->first > to) continue;
        const std::uint64_t last = std::min(range->second, to);
        if (last > from) return last;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace mox::print

#include "moxprint/CommandBoundaries.h"

namespace mox::print {

void CommandBoundaries::Add(std::span<const std::uint8_t> bytes) {
    decoded_.clear();
    decoder_.Feed(bytes, decoded_);
    added_ += bytes.size();
    for (const escpos::Command& command : decoded_) {
        const std::uint64_t end = command.offset + command.Length();
        AddSafe(command.id == escpos::CommandId::Text ? command.offset : end, end);
    }
}

void CommandBoundaries::AddSafe(std::uint64_t first, std::uint64_t last) {
    if (!safe_.empty() && safe_.back().second >= first) {
        safe_.back().second = std::max(safe_.back().second, last);
        return;
    }
    safe_.emplace_back(first, last);
}

bool CommandBoundaries::SafeAt(std::uint64_t offset) {
    while (!safe_.empty() && safe_.front().second < offset) safe_.pop_front();
    return !safe_.empty() && safe_.front().first <= offset;
}

std::optional<std::uint64_t> CommandBoundaries::LastSafeIn(std::uint64_t from,
                                                           std::uint64_t to) const {
    for (auto range = safe_.rbegin(); range != safe_.rend(); ++range) {
        if (range->first > to) continue;
        const std::uint64_t last = std::min(range->second, to);
        if (last > from) return last;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace mox::print

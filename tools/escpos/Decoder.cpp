#include "escpos/Decoder.h"

#include <algorithm>
#include <optional>

#include "escpos/CommandTable.h"

namespace mox::escpos {
namespace {

std::optional<CommandId> SingleByteCommand(std::uint8_t byte) {
    switch (byte) {
        case 0x00:
            return CommandId::Nul;
        case 0x09:
            return CommandId::HorizontalTab;
        case 0x0A:
            return CommandId::LineFeed;
        case 0x0C:
            return CommandId::FormFeed;
        case 0x0D:
            return CommandId::CarriageReturn;
        case 0x18:
            return CommandId::Cancel;
        default:
            return std::nullopt;
    }
}

bool IsText(std::uint8_t byte) {
    return byte >= 0x20;
}

struct Step {
    CommandId id;
    // 0 while the command is not complete yet.
    std::uint64_t length;
};

Step NextCommand(std::span<const std::uint8_t> b) {
    const std::uint8_t first = b[0];
    if (IsText(first)) {
        const auto end = std::find_if_not(b.begin(), b.end(), IsText);
        return {CommandId::Text, static_cast<std::uint64_t>(end - b.begin())};
    }
    if (const auto single = SingleByteCommand(first)) return {*single, 1};
    if (!IsCommandPrefix(first)) return {CommandId::Unknown, 1};

    const auto match = FindCommand(first, b.subspan(1));
    switch (match.outcome) {
        case CommandMatch::Outcome::NeedMore:
            return {CommandId::Unknown, 0};
        case CommandMatch::Outcome::Unknown:
            return {CommandId::Unknown, 2};
        case CommandMatch::Outcome::Found:
            break;
    }
    const std::size_t head = 1 + match.rule->selector.size();
    const auto params = ParamLength(*match.rule, b.subspan(head));
    if (!params) return {match.rule->id, 0};
    return {match.rule->id, head + *params};
}

}  // namespace

void Decoder::Feed(std::span<const std::uint8_t> bytes, std::vector<Command>& out) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    std::size_t position = 0;
    while (position < pending_.size()) {
        const auto rest = std::span(pending_).subspan(position);
        const Step step = NextCommand(rest);
        if (step.length == 0 || step.length > rest.size()) break;
        out.push_back(Command{step.id, pendingOffset_ + position,
                              std::vector(rest.begin(), rest.begin() + step.length)});
        position += step.length;
    }
    pending_.erase(pending_.begin(), pending_.begin() + position);
    pendingOffset_ += position;
}

void Decoder::Finish(std::vector<Command>& out) {
    if (pending_.empty()) return;
    out.push_back(Command{CommandId::Truncated, pendingOffset_, std::move(pending_)});
    pendingOffset_ += out.back().bytes.size();
    pending_.clear();
}

std::vector<Command> DecodeAll(std::span<const std::uint8_t> bytes) {
    Decoder decoder;
    std::vector<Command> commands;
    decoder.Feed(bytes, commands);
    decoder.Finish(commands);
    return commands;
}

}  // namespace mox::escpos

#include "escpos/Decoder.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "escpos/ByteRuns.h"
#include "escpos/SpareStorage.h"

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

// Bytes from here up are text.
constexpr std::uint8_t TextStart = 0x20;

bool IsText(std::uint8_t byte) {
    return byte >= TextStart;
}

// A prefix and a byte without a rule: the two are unknown, what follows is new data.
constexpr std::size_t UnknownCommandBytes = 2;

// Buffers kept for reuse: a piece decoded at a time makes no more commands than this in the
// usual run, and a buffer bigger than a line of text is not worth the memory it holds.
constexpr std::size_t MaxSpareBuffers = 256;
constexpr std::size_t MaxSpareCapacity = 512;

}  // namespace

void Decoder::Feed(std::span<const std::uint8_t> bytes, std::vector<Command>& out) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (taken_ > 0) {
            at = ContinueCommand(bytes, at, out);
            continue;
        }
        const std::uint8_t first = bytes[at];
        std::size_t length = 1;
        CommandId id = CommandId::Unknown;
        if (IsText(first)) {
            length = FirstBelow(bytes.subspan(at), TextStart);
            id = CommandId::Text;
        } else if (const auto single = SingleByteCommand(first)) {
            id = *single;
        } else if (IsCommandPrefix(first)) {
            Keep(bytes.subspan(at, 1));
            ++at;
            continue;
        }
        steps_ += length;
        std::vector<std::uint8_t> kept = TakeSpare(spares_);
        kept.assign(bytes.begin() + at, bytes.begin() + at + length);
        out.push_back(Command{id, offset_, std::move(kept)});
        offset_ += length;
        at += length;
    }
}

std::size_t Decoder::ContinueCommand(std::span<const std::uint8_t> bytes, std::size_t at,
                                     std::vector<Command>& out) {
    if (rule_ == nullptr) {
        Keep(bytes.subspan(at++, 1));
        ++steps_;
        const auto match = FindCommand(pending_[0], std::span(pending_).subspan(1));
        if (match.outcome == CommandMatch::Outcome::NeedMore) return at;
        if (match.outcome == CommandMatch::Outcome::Unknown)
            return at - EmitBefore(CommandId::Unknown, pending_.size() - UnknownCommandBytes, out);
        rule_ = match.rule;
        headSize_ = 1 + rule_->selector.size();
        AskLength();
    } else if (!extent_.length) {
        // Up to the bytes the table needs before it can tell more.
        const std::uint64_t held = pending_.size() - headSize_;
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(
            {extent_.needed - held, bytes.size() - at, MaxCommandBytes - pending_.size()}));
        Keep(bytes.subspan(at, count));
        at += count;
        steps_ += count;
        AskLength();
        if (!extent_.length && pending_.size() >= MaxCommandBytes) {
            Emit(CommandId::Truncated, out);
            return at;
        }
    } else {
        const std::uint64_t total = headSize_ + *extent_.length;
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(total - taken_, bytes.size() - at));
        const std::size_t kept =
            bodiesKept_ ? std::min(count, MaxCommandBytes - pending_.size()) : 0;
        Keep(bytes.subspan(at, kept));
        taken_ += count - kept;
        dropped_ += count - kept;
        at += count;
        steps_ += count;
    }
    if (!extent_.length) return at;
    const std::uint64_t total = headSize_ + *extent_.length;
    if (taken_ > total) {
        at -= EmitBefore(rule_->id, static_cast<std::size_t>(taken_ - total), out);
    } else if (taken_ == total) {
        Emit(dropped_ > 0 ? CommandId::Truncated : rule_->id, out);
    } else if (bodiesKept_ &&
               pending_.capacity() < std::min<std::uint64_t>(total, MaxCommandBytes)) {
        pending_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(total, MaxCommandBytes)));
    }
    return at;
}

void Decoder::AskLength() {
    ++steps_;
    const auto params = std::span(pending_).subspan(headSize_);
    extent_ = ParamLength(*rule_, params, scanned_);
    scanned_ = params.size();
}

void Decoder::Keep(std::span<const std::uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    taken_ += bytes.size();
}

void Decoder::Emit(CommandId id, std::vector<Command>& out) {
    out.push_back(Command{id, offset_, std::exchange(pending_, TakeSpare(spares_)), dropped_});
    offset_ += taken_;
    taken_ = 0;
    dropped_ = 0;
    rule_ = nullptr;
    headSize_ = 0;
    extent_ = {};
    scanned_ = 0;
}

std::size_t Decoder::EmitBefore(CommandId id, std::size_t excess, std::vector<Command>& out) {
    pending_.resize(pending_.size() - excess);
    taken_ -= excess;
    Emit(id, out);
    return excess;
}

void Decoder::Recycle(std::vector<std::uint8_t>&& bytes) {
    if (spares_.size() >= MaxSpareBuffers || bytes.capacity() == 0 ||
        bytes.capacity() > MaxSpareCapacity)
        return;
    bytes.clear();
    spares_.push_back(std::move(bytes));
}

void Decoder::Recycle(std::vector<Command>& commands) {
    for (Command& command : commands) Recycle(std::move(command.bytes));
    commands.clear();
}

void Decoder::Finish(std::vector<Command>& out) {
    if (taken_ > 0) Emit(CommandId::Truncated, out);
}

std::vector<Command> DecodeAll(std::span<const std::uint8_t> bytes) {
    Decoder decoder;
    std::vector<Command> commands;
    decoder.Feed(bytes, commands);
    decoder.Finish(commands);
    return commands;
}

}  // namespace mox::escpos

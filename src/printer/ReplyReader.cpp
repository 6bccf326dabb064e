#include "printer/ReplyReader.h"

namespace mox {

namespace {

constexpr std::uint8_t Nul = 0x00;
constexpr std::uint8_t IdBlockStart = 0x37;
constexpr std::uint8_t IdBlockKind = 0x22;
constexpr std::uint8_t TextBlockStart = 0x5F;
constexpr std::uint32_t BlockBytes = 4;

// Bits 1 and 4 set, 0 and 7 clear.
bool IsStatusByte(std::uint8_t byte) {
    return (byte & 0x93) == 0x12;
}
// Bit 4 set, bits 0, 1 and 7 clear: never a status byte, which has bit 1 set.
bool StartsAutomaticStatus(std::uint8_t byte) {
    return (byte & 0x93) == 0x10;
}
// The block's later bytes have bits 4 and 7 clear.
bool ContinuesAutomaticStatus(std::uint8_t byte) {
    return (byte & 0x90) == 0x00;
}
bool IsIdByte(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

}  // namespace

std::optional<Reply> ReplyReader::Begin(std::uint8_t byte) {
    count_ = 0;
    if (IsStatusByte(byte)) {
        state_ = State::Between;
        return Reply{ReplyKind::Status, {byte, 0, 0, 0}};
    }
    if (StartsAutomaticStatus(byte)) {
        state_ = State::Automatic;
        held_ = {byte, 0, 0, 0};
        count_ = 1;
        return std::nullopt;
    }
    if (byte == IdBlockStart) {
        state_ = State::IdHeader;
        return std::nullopt;
    }
    if (byte == TextBlockStart) {
        state_ = State::Block;
        return std::nullopt;
    }
    state_ = State::Between;
    return Reply{ReplyKind::Stray, {}};
}

std::optional<Reply> ReplyReader::Take(std::uint8_t byte) {
    switch (state_) {
        case State::Between:
            return Begin(byte);
        case State::Automatic:
            // A byte that cannot continue the block ends it unfinished and is read afresh.
            if (!ContinuesAutomaticStatus(byte)) return Begin(byte);
            held_[count_++] = byte;
            if (count_ < BlockBytes) return std::nullopt;
            state_ = State::Between;
            return Reply{ReplyKind::AutomaticStatus, held_};
        case State::IdHeader:
            if (byte == Nul) {
                state_ = State::Between;
                return Reply{ReplyKind::Block, {}};
            }
            state_ = byte == IdBlockKind ? State::IdBody : State::Block;
            count_ = 0;
            return std::nullopt;
        case State::IdBody:
            // Not an ID of ours after all: some other block of the same header, read to its NUL.
            if (!IsIdByte(byte)) {
                state_ = State::Block;
                return Take(byte);
            }
            held_[count_++] = byte;
            if (count_ == BlockBytes) state_ = State::IdEnd;
            return std::nullopt;
        case State::IdEnd:
            if (byte == Nul) {
                state_ = State::Between;
                return Reply{ReplyKind::ProcessId, held_};
            }
            state_ = State::Block;
            return std::nullopt;
        case State::Block:
            if (byte == Nul) {
                state_ = State::Between;
                return Reply{ReplyKind::Block, {}};
            }
            if (++count_ >= MaxBlockBytes) {
                state_ = State::Between;
                return Reply{ReplyKind::Stray, {}};
            }
            return std::nullopt;
    }
    return std::nullopt;
}

std::uint32_t ReplyReader::BytesToEndOfReply() const {
    switch (state_) {
        case State::Automatic:
            return BlockBytes - count_;
        case State::IdBody:
            // The rest of the ID and its NUL.
            return BlockBytes - count_ + 1;
        case State::Between:
        case State::IdHeader:
        case State::IdEnd:
        case State::Block:
            break;
    }
    return 1;
}

}  // namespace mox

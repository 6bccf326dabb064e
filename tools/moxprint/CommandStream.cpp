#include "moxprint/CommandStream.h"

#include <algorithm>

namespace mox::print {

CommandStream::CommandStream(Take take, std::size_t pieceBytes)
    : take_(std::move(take)), pieceBytes_(std::max<std::size_t>(pieceBytes, 1)) {}

void CommandStream::Feed(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t count = std::min(pieceBytes_, bytes.size());
        decoder_.Feed(bytes.first(count), decoded_);
        HandOn();
        bytes = bytes.subspan(count);
    }
}

void CommandStream::FeedAll(InputPieces& input) {
    for (auto piece = input.Next(); !piece.empty(); piece = input.Next()) Feed(piece);
}

void CommandStream::Finish() {
    decoder_.Finish(decoded_);
    HandOn();
}

void CommandStream::HandOn() {
    for (const escpos::Command& command : decoded_) take_(command);
    // Cleared, not freed: the next piece's commands reuse the room.
    decoded_.clear();
}

}  // namespace mox::print

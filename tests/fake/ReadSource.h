#pragma once
// What the far end of one handle or socket sends, as the fake's reads deliver it: in pieces, a
// read never taking more than the rest of one, each piece arriving a while after the one before
// it was read (or after it was fed, when nothing was waiting), maybe with the end of the line
// after the last. Time is the fake's clock.

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "os/Platform.h"

namespace mox::fake {

// The fake's clock, for the sources to tell when a piece has arrived.
platform::Dword FakeClockNow();

struct ReadPiece {
    std::string bytes;
    // How long after the piece before it the piece arrives.
    platform::Dword gapMs = 0;
    // The far end closes the line once the piece's bytes are read.
    bool endsLine = false;
};

class ReadSource {
  public:
    // Joins the bytes that came the same way before, so that one read takes as much as it asks.
    void Feed(std::string_view bytes) {
        if (pieces_.empty() || !pieces_.back().joins) Append({{}, 0, false, true});
        pieces_.back().bytes.append(bytes);
    }
    void Feed(const ReadPiece& piece) { Append({piece.bytes, piece.gapMs, piece.endsLine, false}); }

    // How long until a read would give bytes or find the line ended; nothing when no more will
    // come.
    std::optional<platform::Dword> Wait() const {
        if (pieces_.empty()) return ended_ ? std::optional<platform::Dword>{0} : std::nullopt;
        const platform::Dword waited = FakeClockNow() - frontSince_;
        const platform::Dword gap = pieces_.front().gapMs;
        return waited >= gap ? 0 : gap - waited;
    }
    // Up to count bytes of the piece that has arrived; empty while none has, or the line ended.
    std::string Take(std::size_t count) {
        if (Wait() != platform::Dword{0} || pieces_.empty()) return {};
        Piece& front = pieces_.front();
        std::string taken = front.bytes.substr(0, count);
        front.bytes.erase(0, taken.size());
        if (front.bytes.empty()) {
            ended_ = ended_ || front.endsLine;
            pieces_.pop_front();
            frontSince_ = FakeClockNow();
        }
        return taken;
    }
    bool HasEnded() const { return ended_ && pieces_.empty(); }

    // What a test's far end does with the bytes the library wrote: it may answer by feeding.
    using Answer = std::function<void(std::string_view written, ReadSource& replies)>;

  private:
    struct Piece {
        std::string bytes;
        platform::Dword gapMs = 0;
        bool endsLine = false;
        bool joins = false;
    };
    void Append(Piece piece) {
        if (pieces_.empty()) frontSince_ = FakeClockNow();
        pieces_.push_back(std::move(piece));
    }

    std::deque<Piece> pieces_;
    platform::Dword frontSince_ = 0;
    bool ended_ = false;
};

}  // namespace mox::fake

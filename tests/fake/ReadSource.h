#pragma once
// What the far end of one handle or socket sends, as the fake's reads deliver it: in pieces, a
// read never taking more than the rest of one, each piece arriving only after a number of reads
// (or socket waits) have found nothing, and maybe the end of the line after the last.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace mox::fake {

struct ReadPiece {
    std::string bytes;
    // Reads or waits that find nothing before the piece arrives.
    int gap = 0;
    // The far end closes the line once the piece's bytes are read.
    bool endsLine = false;
};

class ReadSource {
  public:
    // Joins the bytes that came the same way before, so that one read takes as much as it asks.
    void Feed(std::string_view bytes) {
        if (pieces_.empty() || !pieces_.back().joins) pieces_.push_back({{}, 0, false, true});
        pieces_.back().bytes.append(bytes);
    }
    void Feed(const ReadPiece& piece) {
        pieces_.push_back({piece.bytes, piece.gap, piece.endsLine});
    }

    // True when a read would give bytes now; a piece still in its gap takes one step closer.
    bool Poll() {
        if (pieces_.empty()) return ended_;
        Piece& front = pieces_.front();
        if (front.gap > 0) {
            --front.gap;
            return false;
        }
        return true;
    }
    // Up to count bytes of the piece that has arrived; empty while none has, or the line ended.
    std::string Take(std::size_t count) {
        if (pieces_.empty() || pieces_.front().gap > 0) return {};
        Piece& front = pieces_.front();
        std::string taken = front.bytes.substr(0, count);
        front.bytes.erase(0, taken.size());
        if (front.bytes.empty()) {
            ended_ = ended_ || front.endsLine;
            pieces_.pop_front();
        }
        return taken;
    }
    bool HasEnded() const { return ended_; }
    // A read that finds nothing: the next piece's gap shrinks.
    void FoundNothing() { Poll(); }

    // What a test's far end does with the bytes the library wrote: it may answer by feeding.
    using Answer = std::function<void(std::string_view written, ReadSource& replies)>;

  private:
    struct Piece {
        std::string bytes;
        int gap = 0;
        bool endsLine = false;
        bool joins = false;
    };
    std::deque<Piece> pieces_;
    bool ended_ = false;
};

}  // namespace mox::fake

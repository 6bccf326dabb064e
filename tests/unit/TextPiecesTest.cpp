// A text taken in pieces: the pieces join to the text up to its end or first NUL, wherever that
// falls against the sixteen-unit steps and the alignment of the text, and a pair never parts.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "os/TextPieces.h"

namespace mox {
namespace {

using platform::TextPieces;

constexpr char16_t High = 0xD83D;
constexpr char16_t Low = 0xDE00;

// Letters, a pair at every fifth place, so that pairs meet every boundary of small pieces.
std::u16string Letters(std::size_t units) {
    std::u16string text;
    while (text.size() < units) {
        if (text.size() % 5 == 3 && text.size() + 2 <= units) {
            text += High;
            text += Low;
        } else {
            text += static_cast<char16_t>(u'a' + text.size() % 26);
        }
    }
    return text;
}

std::vector<std::u16string> PiecesOf(TextPieces& text, std::size_t units) {
    std::vector<std::u16string> pieces;
    for (std::u16string_view piece = text.Next(units); !piece.empty(); piece = text.Next(units))
        pieces.emplace_back(piece);
    return pieces;
}

// Every piece ends with a whole character and takes no more than its units.
void ExpectWholeCharacters(const std::vector<std::u16string>& pieces, std::size_t units) {
    for (const std::u16string& piece : pieces) {
        EXPECT_LE(piece.size(), units);
        EXPECT_FALSE(piece.back() == High) << "a piece ends inside a pair";
        EXPECT_FALSE(piece.front() == Low) << "a piece starts inside a pair";
    }
}

std::u16string Joined(const std::vector<std::u16string>& pieces) {
    std::u16string joined;
    for (const std::u16string& piece : pieces) joined += piece;
    return joined;
}

TEST(TextPieces, UpToNulEndsRightBeforeTheFirstNulWhereverItFalls) {
    for (const std::size_t offset : {0u, 1u, 3u, 7u}) {
        for (const std::size_t units : {2u, 3u, 16u, 17u, 40u}) {
            for (const std::size_t nul : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 100u}) {
                std::u16string storage(offset, u'x');
                const std::u16string text = Letters(nul);
                storage += text;
                storage += u'\0';
                storage += u"after";
                TextPieces pieces = TextPieces::UpToNul(storage.c_str() + offset);
                const std::vector<std::u16string> taken = PiecesOf(pieces, units);
                EXPECT_EQ(Joined(taken), text) << offset << " " << units << " " << nul;
                ExpectWholeCharacters(taken, units);
                EXPECT_TRUE(pieces.Next(units).empty());
            }
        }
    }
}

TEST(TextPieces, AKnownLengthKeepsItsNulsAndEndsAtItsLength) {
    for (const std::size_t units : {2u, 3u, 16u, 33u}) {
        std::u16string text = Letters(70);
        text[20] = u'\0';
        // A text that ends in the first unit of a pair, whose second is beyond it.
        const std::u16string withHigh = text + High;
        TextPieces pieces{std::u16string_view(withHigh)};
        const std::vector<std::u16string> taken = PiecesOf(pieces, units);
        EXPECT_EQ(Joined(taken), withHigh) << units;
        for (std::size_t i = 0; i + 1 < taken.size(); ++i) EXPECT_NE(taken[i].back(), High);
    }
}

TEST(TextPieces, RestTakesTheWholeTextAtOnce) {
    const std::u16string text = Letters(1000);
    std::u16string terminated = text + u'\0' + u"after";
    TextPieces upToNul = TextPieces::UpToNul(terminated.c_str());
    EXPECT_EQ(upToNul.Rest(), text);
    EXPECT_TRUE(upToNul.Rest().empty());
    TextPieces known{std::u16string_view(terminated)};
    EXPECT_EQ(known.Rest(), terminated);
}

TEST(TextScans, BytesBeforeNulFindsTheFirstNulWhereverItFalls) {
    for (const std::size_t size : {0u, 1u, 31u, 32u, 33u, 64u, 100u}) {
        for (std::size_t nul = 0; nul <= size; ++nul) {
            std::string bytes(size, 'a');
            if (nul < size) bytes[nul] = '\0';
            if (nul + 1 < size) bytes[nul + 1] = '\0';
            EXPECT_EQ(platform::BytesBeforeNul(bytes.data(), bytes.size()), nul) << size;
        }
    }
}

}  // namespace
}  // namespace mox

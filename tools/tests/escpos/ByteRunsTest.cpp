// The word-at-a-time searches find the byte a search of one byte at a time finds, wherever it
// stands in a word and whatever the bytes around it.

#include "escpos/ByteRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace mox::escpos::test {
namespace {

struct Search {
    const char* name;
    std::uint8_t limit;
    bool below;
};

// The limits the decoder uses, and the ends of the range each search allows.
constexpr Search Searches[] = {
    {"control byte", 0x20, true}, {"below NUL plus one", 0x01, true}, {"below 0x80", 0x80, true},
    {"above ASCII", 0x7E, false}, {"above NUL", 0x00, false},         {"above 0x7F", 0x7F, false},
};

std::size_t OneAtATime(const std::vector<std::uint8_t>& bytes, const Search& search) {
    return static_cast<std::size_t>(std::find_if(bytes.begin(), bytes.end(),
                                                 [&](std::uint8_t b) {
                                                     return search.below ? b < search.limit
                                                                         : b > search.limit;
                                                 }) -
                                    bytes.begin());
}

std::size_t ByWords(const std::vector<std::uint8_t>& bytes, const Search& search) {
    return search.below ? FirstBelow(bytes, search.limit) : FirstAbove(bytes, search.limit);
}

TEST(ByteRunsTest, FindsWhatOneByteAtATimeFinds) {
    std::mt19937 random(7);
    for (const Search& search : Searches) {
        for (std::size_t size = 0; size <= 40; ++size) {
            for (int round = 0; round < 50; ++round) {
                // Mostly bytes that are not sought, so that the first sought one stands anywhere.
                std::vector<std::uint8_t> bytes(size);
                for (std::uint8_t& byte : bytes) {
                    const unsigned pick = random() % 256;
                    const bool sought = search.below ? pick < search.limit : pick > search.limit;
                    byte = static_cast<std::uint8_t>(sought && random() % 8 != 0 ? random() % 256
                                                                                 : pick);
                }
                EXPECT_EQ(ByWords(bytes, search), OneAtATime(bytes, search))
                    << search.name << ", " << testing::PrintToString(bytes);
            }
        }
    }
}

// Each byte value, alone among bytes not sought, at each place of a word and past it.
TEST(ByteRunsTest, EveryByteValueAtEveryPlace) {
    for (const Search& search : Searches) {
        const std::uint8_t filler = search.below ? 0xFF : 0x00;
        for (int value = 0; value < 256; ++value) {
            for (std::size_t place = 0; place < 17; ++place) {
                std::vector<std::uint8_t> bytes(17, filler);
                bytes[place] = static_cast<std::uint8_t>(value);
                EXPECT_EQ(ByWords(bytes, search), OneAtATime(bytes, search))
                    << search.name << ", value " << value << " at " << place;
            }
        }
    }
}

}  // namespace
}  // namespace mox::escpos::test

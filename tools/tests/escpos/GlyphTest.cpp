// A glyph holds one character in the cell itself: what it is given comes back whole, and text
// too long for it loses whole characters, never a piece of one.

#include <gtest/gtest.h>

#include <string>

#include "escpos/Receipt.h"

namespace mox::escpos::test {
namespace {

struct GlyphCase {
    std::string given;
    std::string kept;
};

TEST(GlyphTest, KeepsWholeCharacters) {
    const GlyphCase cases[] = {
        {"", ""},
        {"a", "a"},
        {"\xc3\xa9", "\xc3\xa9"},                  // two bytes
        {"\xe6\x97\xa5", "\xe6\x97\xa5"},          // a CJK character, three bytes
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // outside the first plane, four bytes
        {"e\xcc\x81", "e\xcc\x81"},                // a letter and its combining mark
        {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5"},
        {"abc\xc3\xa9", "abc"},
        {"abcdx", "abcd"},
    };
    for (const GlyphCase& c : cases) {
        const Glyph glyph(c.given);
        EXPECT_EQ(std::string(glyph.View()), c.kept) << testing::PrintToString(c.given);
        EXPECT_TRUE(glyph == c.kept) << testing::PrintToString(c.given);
    }
}

TEST(GlyphTest, OneCharacterReplacesWhatWasThere) {
    Glyph glyph("\xe6\x97\xa5");
    glyph = 'x';
    EXPECT_EQ(glyph.View(), "x");
    EXPECT_FALSE(glyph == "\xe6\x97\xa5");
    EXPECT_EQ(Glyph('y').View(), "y");
}

}  // namespace
}  // namespace mox::escpos::test

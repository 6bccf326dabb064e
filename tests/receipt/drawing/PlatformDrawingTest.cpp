// Each platform's text drawing held to the same cases (Windows' under Wine, where the host's Noto
// fonts show through): lines in visual order, runs shaped and drawn as dots, and nothing for a
// character no font holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "receipt/TextDrawing.h"

namespace mox::receipt {
namespace {

constexpr std::uint32_t LineHeight = 24;

struct ExpectedRun {
    std::u32string text;
    bool rightToLeft;
};

struct OrderCase {
    const char* name;
    std::u32string line;
    bool rightToLeft;
    std::vector<ExpectedRun> runs;  // left to right
};

TEST(TextDrawingTest, LinesComeInVisualOrderWithTheirParagraphDirection) {
    const OrderCase cases[] = {
        {"latin", U"Total", false, {{U"Total", false}}},
        {"hebrew then latin", U"שלום world", true, {{U"world", false}, {U"שלום ", true}}},
        {"latin then hebrew",
         U"Hello שלום!",
         false,
         {{U"Hello ", false}, {U"שלום", true}, {U"!", false}}},
        {"digits in hebrew", U"שלום 123", true, {{U"123", false}, {U"שלום ", true}}},
        {"digits before hebrew", U"123 שלום", true, {{U" שלום", true}, {U"123", false}}},
        {"arabic", U"سلام عليكم", true, {{U"سلام عليكم", true}}},
        {"neutrals take the first strong", U"- שלום", true, {{U"- שלום", true}}},
        {"empty", U"", false, {}},
    };
    auto drawing = MakeTextDrawing();
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const VisualLine line = drawing->Order(c.line);
        EXPECT_EQ(line.rightToLeft, c.rightToLeft);
        ASSERT_EQ(line.runs.size(), c.runs.size());
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_TRUE(line.runs[i].text == c.runs[i].text) << "run " << i;
            EXPECT_EQ(line.runs[i].rightToLeft, c.runs[i].rightToLeft) << "run " << i;
        }
    }
}

std::vector<std::uint8_t>::const_iterator RowBegin(const DotBitmap& bitmap, std::uint32_t row) {
    return bitmap.dots.begin() + static_cast<std::ptrdiff_t>(std::size_t{row} * bitmap.width);
}

// Rows with at least one black dot, from the first to the last.
std::uint32_t InkedRows(const DotBitmap& bitmap) {
    std::uint32_t first = bitmap.height;
    std::uint32_t last = 0;
    for (std::uint32_t row = 0; row < bitmap.height; ++row) {
        const auto begin = RowBegin(bitmap, row);
        if (std::find(begin, begin + bitmap.width, 1) != begin + bitmap.width) {
            first = std::min(first, row);
            last = row;
        }
    }
    return first > last ? 0 : last - first + 1;
}

struct DrawCase {
    const char* name;
    VisualRun run;
    std::uint32_t minWidth;
    std::uint32_t maxWidth;
};

TEST(TextDrawingTest, RunsDrawAsBandsOfTheLineHeight) {
    const DrawCase cases[] = {
        {"latin", {U"Hgly", false}, 30, 60},
        {"hebrew", {U"שלום", true}, 25, 60},
        {"arabic", {U"سلام", true}, 20, 60},
        {"japanese", {U"日本語", false}, 45, 75},
        {"latin and a symbol no latin face holds", {U"Hi ☺", false}, 30, 70},
    };
    auto drawing = MakeTextDrawing();
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DotBitmap> drawn = drawing->Draw(c.run, LineHeight);
        ASSERT_TRUE(drawn.has_value());
        EXPECT_EQ(drawn->height, LineHeight);
        EXPECT_GE(drawn->width, c.minWidth);
        EXPECT_LE(drawn->width, c.maxWidth);
        ASSERT_EQ(drawn->dots.size(), std::size_t{drawn->width} * drawn->height);
        EXPECT_TRUE(std::all_of(drawn->dots.begin(), drawn->dots.end(),
                                [](std::uint8_t dot) { return dot <= 1; }));
        // The glyphs fill the line rather than sit small in it.
        EXPECT_GE(InkedRows(*drawn), LineHeight / 2);
    }
}

TEST(TextDrawingTest, TwiceTheHeightIsTwiceAsWide) {
    auto drawing = MakeTextDrawing();
    const VisualRun run{U"Receipt", false};
    const std::optional<DotBitmap> small = drawing->Draw(run, LineHeight);
    const std::optional<DotBitmap> large = drawing->Draw(run, 2 * LineHeight);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(large->height, 2 * LineHeight);
    EXPECT_NEAR(static_cast<double>(large->width) / small->width, 2.0, 0.2);
    // Glyphs cut off at the band's edges would grow by more.
    EXPECT_NEAR(InkedRows(*large), 2.0 * InkedRows(*small), 2.0);
}

// The letters joined are not the letters drawn alone side by side: the word is shaped.
TEST(TextDrawingTest, ArabicLettersJoin) {
    auto drawing = MakeTextDrawing();
    const std::u32string word = U"سلام";
    const std::optional<DotBitmap> joined = drawing->Draw({word, true}, LineHeight);
    ASSERT_TRUE(joined.has_value());

    // Right to left: the last letter comes leftmost.
    DotBitmap alone{0, LineHeight, {}};
    std::vector<DotBitmap> letters;
    for (auto letter = word.rbegin(); letter != word.rend(); ++letter) {
        std::optional<DotBitmap> drawn =
            drawing->Draw({std::u32string(1, *letter), true}, LineHeight);
        ASSERT_TRUE(drawn.has_value());
        alone.width += drawn->width;
        letters.push_back(std::move(*drawn));
    }
    for (std::uint32_t row = 0; row < LineHeight; ++row) {
        for (const DotBitmap& letter : letters) {
            const auto begin = RowBegin(letter, row);
            alone.dots.insert(alone.dots.end(), begin, begin + letter.width);
        }
    }
    EXPECT_NE(joined->width, alone.width);
    EXPECT_TRUE(joined->dots != alone.dots);
}

TEST(TextDrawingTest, NothingForACharacterNoFontHolds) {
    const VisualRun cases[] = {
        {U"\uE000", false},          // private use
        {U"Total \uE123", false},    // beside characters a face does hold
        {U"שלום \U000F0001", true},  // supplementary private use, right to left
    };
    auto drawing = MakeTextDrawing();
    for (const VisualRun& run : cases) {
        SCOPED_TRACE(run.text.size());
        EXPECT_FALSE(drawing->Draw(run, LineHeight).has_value());
    }
}

}  // namespace
}  // namespace mox::receipt

// The parts of a line that are drawn, and the ESC * band a drawn part goes in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "receipt/DrawnText.h"
#include "receipt/RealTimeCommands.h"
#include "receipt/ReceiptProfile.h"
#include "tests/receipt/logic/DotRows.h"

namespace mox::receipt {
namespace {

using namespace std::string_literals;

// Pieces as "T:text" (held by the tables) and "D:text" (drawn), with | between.
std::string Written(const std::vector<TablePiece>& pieces) {
    std::string out;
    for (const TablePiece& piece : pieces) {
        if (!out.empty()) out += '|';
        out += piece.held ? "T:" : "D:";
        for (char32_t c : piece.text) out += c < 0x80 ? static_cast<char>(c) : '*';
    }
    return out;
}

struct SplitCase {
    const char* name;
    std::u32string text;
    const char* pieces;
    bool drawn;
};

void PrintTo(const SplitCase& row, std::ostream* out) {
    *out << row.name;
}

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, PiecesWhereTheTablesStopHolding) {
    const ReceiptProfile profile = *FindReceiptProfile(nullptr);
    const TextTables& tables = profile.codeTables;
    EXPECT_EQ(Written(SplitByTables(tables, GetParam().text)), GetParam().pieces);
    EXPECT_EQ(NeedsDrawing(tables, GetParam().text), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Split,
    ::testing::Values(SplitCase{"AllHeld", U"Caf\u00e9 \u20ac", "T:Caf* *", false},
                      SplitCase{"SmileInTheMiddle", U"a \u263a b", "T:a |D:*|T: b", true},
                      SplitCase{"DrawnAtBothEnds", U"\u263ax\u4e2d", "D:*|T:x|D:*", true},
                      // Control characters print as '?' from the tables, never drawn.
                      SplitCase{"ControlsGoWithTheTables", U"a\tb\u0085", "T:a\tb*", false},
                      // Tables hold Hebrew, and it is drawn all the same.
                      SplitCase{"HebrewHeldYetDrawn", U"\u05d0\u05d1", "T:**", true},
                      SplitCase{"Empty", U"", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct BitmapCase {
    const char* name;
    DotBitmap made;
    std::vector<std::string> expected;
};

void PrintTo(const BitmapCase& row, std::ostream* out) {
    *out << row.name;
}

class Bitmaps : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(Bitmaps, DotsWhereExpected) {
    EXPECT_EQ(GetParam().made.dots, FromRows(GetParam().expected).dots);
    EXPECT_EQ(GetParam().made.width, GetParam().expected.front().size());
    EXPECT_EQ(GetParam().made.height, GetParam().expected.size());
}

INSTANTIATE_TEST_SUITE_P(Made, Bitmaps,
                         ::testing::Values(BitmapCase{"MagnifiedTwiceAcrossOnceDown",
                                                      Magnified(FromRows({"#.", ".#"}), 2, 1),
                                                      {"##..", "..##"}},
                                           BitmapCase{"MagnifiedBothWays",
                                                      Magnified(FromRows({"#."}), 2, 3),
                                                      {"##..", "##..", "##.."}},
                                           BitmapCase{"AtTheFootOfATallerBand",
                                                      AtFootOf(FromRows({"#.", ".#"}), 4),
                                                      {"..", "..", "#.", ".#"}},
                                           BitmapCase{"SideBySideLeftToRight",
                                                      SideBySide({FromRows({"#", "."}),
                                                                  FromRows({"..", "##"})}),
                                                      {"#..", ".##"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InlineBitImage, OneBandOfTwentyFourRowsAColumnAtATime) {
    DotBitmap bitmap = AtFootOf(FromRows({"#.", ".#"}), 24);
    // Rows 22 and 23: the third byte of each column, bits 0x02 and 0x01.
    EXPECT_EQ(InlineBitImage(bitmap), "\x1b*\x21\x02\x00\x00\x00\x02\x00\x00\x01"s);
}

TEST(InlineBitImage, NoRealTimeCommandInItsData) {
    // Row 3 and row 13 black in one column: bytes 0x10 0x04, DLE EOT.
    std::vector<std::string> rows(24, ".");
    rows[3] = "#";
    rows[13] = "#";
    const std::string band = InlineBitImage(FromRows(rows));
    EXPECT_FALSE(HoldsRealTimeCommand(band));
    EXPECT_EQ(band.substr(5, 2), "\x00\x04"s);
}

TEST(InlineBitImage, NoRealTimeCommandInItsWidth) {
    // 1040 columns: nL nH would be 0x10 0x04.
    const DotBitmap wide{1040, 24, std::vector<std::uint8_t>(1040 * 24)};
    const std::string band = InlineBitImage(wide);
    EXPECT_FALSE(HoldsRealTimeCommand(band));
    EXPECT_EQ(band.substr(3, 2), "\x11\x04"s);
    EXPECT_EQ(band.size(), 5u + 1041 * 3);
}

}  // namespace
}  // namespace mox::receipt

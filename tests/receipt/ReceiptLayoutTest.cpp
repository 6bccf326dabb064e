// Lines as the builder lays them out: text wrapped at the columns of the font and width in use,
// and table rows whose cells wrap within their columns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

// The narrow profile holds 32 characters of font A; four times as wide, 8.
constexpr uint32_t EightColumnsWidth = 4;
const std::string CompactStart{"\x1b@\x1bt\x13", 5};
const std::string QuadrupleWidth{"\x1d!\x30"};

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

struct WrapCase {
    const char* text;
    std::vector<std::string> lines;
};

class WrappingTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrappingTest, EightColumnsKeepWordsWhole) {
    Builder builder(NarrowProfile);
    ASSERT_EQ(MoxReceiptSetSize(builder, EightColumnsWidth, 1), MOX_RECEIPT_OK);
    ASSERT_EQ(MoxReceiptAddText(builder, GetParam().text), 0);
    EXPECT_EQ(JobBytes(builder), CompactStart + QuadrupleWidth + Joined(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WrappingTest,
    ::testing::Values(WrapCase{"abc def gh", {"abc def", "gh"}}, WrapCase{"abcdefgh", {"abcdefgh"}},
                      WrapCase{"one two three four", {"one two", "three", "four"}},
                      WrapCase{"abcdefghij", {"abcdefgh", "ij"}},
                      WrapCase{"a abcdefghijkl b", {"a", "abcdefgh", "ijkl b"}},
                      WrapCase{"  ab cd", {"  ab cd"}}, WrapCase{"  indented", {"indented"}},
                      WrapCase{"ab      cd", {"ab", "cd"}}, WrapCase{"ab   ", {"ab"}},
                      WrapCase{"", {""}}, WrapCase{"ab\n\ncd ef gh", {"ab", "", "cd ef gh"}},
                      // A no-break space holds its words together.
                      WrapCase{"abcd ef\xc2\xa0gh", {"abcd", "ef\xffgh"}}));

TEST(WrappingTest, FontBAndWidthTogetherSetTheColumns) {
    Builder builder(NarrowProfile);
    // 42 columns of font B, five times as wide: 8.
    ASSERT_EQ(MoxReceiptSetStyle(builder, MOX_RECEIPT_FONT_B), MOX_RECEIPT_OK);
    ASSERT_EQ(MoxReceiptSetSize(builder, 5, 1), MOX_RECEIPT_OK);
    ASSERT_EQ(MoxReceiptAddText(builder, "abcdefgh ijklmnop"), 0);
    EXPECT_EQ(JobBytes(builder), CompactStart + "\x1bM\x01\x1d!\x40" + "abcdefgh\nijklmnop\n");
}

struct RowCase {
    const char* name;
    std::vector<uint32_t> widths;
    std::vector<int32_t> alignments;
    std::vector<const char*> cells;
    std::vector<std::string> lines;
};

class TableRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(TableRowTest, RowTakesTheLinesOfItsTallestCell) {
    const RowCase& row = GetParam();
    Builder builder(NarrowProfile);
    ASSERT_EQ(MoxReceiptSetColumns(builder, static_cast<uint32_t>(row.widths.size()),
                                   row.widths.data(), row.alignments.data()),
              MOX_RECEIPT_OK);
    ASSERT_EQ(MoxReceiptAddRow(builder, row.cells.data()), 0) << MoxReceiptLastError(builder);
    EXPECT_EQ(JobBytes(builder), CompactStart + Joined(row.lines));
}

constexpr int32_t Left = MOX_RECEIPT_ALIGN_LEFT;
constexpr int32_t Centre = MOX_RECEIPT_ALIGN_CENTRE;
constexpr int32_t Right = MOX_RECEIPT_ALIGN_RIGHT;

INSTANTIATE_TEST_SUITE_P(
    Rows, TableRowTest,
    ::testing::Values(RowCase{"CellsOfDifferentHeights",
                              {5, 5},
                              {Left, Right},
                              {"aa bb cc", "d"},
                              {"aa bb     d", "cc         "}},
                      RowCase{"BothCellsWrap",
                              {4, 4},
                              {Right, Left},
                              {"ab cd", "ef gh ij"},
                              {"  ab ef  ", "  cd gh  ", "     ij  "}},
                      RowCase{
                          "LongWordSplitInItsColumn", {4}, {Left}, {"abcdefg"}, {"abcd", "efg "}},
                      RowCase{"CentreLeansLeftWhenOdd", {6}, {Centre}, {"abc"}, {" abc  "}},
                      RowCase{"WholeWidth",
                              {15, 16},
                              {Left, Right},
                              {"Subtotal", "12.50"},
                              {"Subtotal                   12.50"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableRowTest, Utf16CellsAreConvertedAndCountedWhenNotDrawn) {
    Builder builder(NarrowProfile);
    ASSERT_EQ(MoxReceiptSetTextDrawing(builder, 0), MOX_RECEIPT_OK);
    const uint32_t widths[] = {3, 3};
    const int32_t alignments[] = {Left, Left};
    ASSERT_EQ(MoxReceiptSetColumns(builder, 2, widths, alignments), MOX_RECEIPT_OK);
    const MoxWideChar* cells[] = {MOX_WIDE("\u00e9t\u00e9"), MOX_WIDE("\u4e2d")};
    EXPECT_EQ(MoxReceiptAddRowW(builder, cells), 1);
    EXPECT_EQ(JobBytes(builder), CompactStart + "\x82t\x82 ?  \n");
}

TEST(TableRowTest, ColumnsHoldUntilReset) {
    Builder builder(NarrowProfile);
    const uint32_t widths[] = {2};
    const int32_t alignments[] = {Right};
    ASSERT_EQ(MoxReceiptSetColumns(builder, 1, widths, alignments), MOX_RECEIPT_OK);
    const char* first[] = {"a"};
    const char* second[] = {"b"};
    ASSERT_EQ(MoxReceiptAddRow(builder, first), 0);
    ASSERT_EQ(MoxReceiptAddRow(builder, second), 0);
    EXPECT_EQ(JobBytes(builder), CompactStart + " a\n b\n");
    ASSERT_EQ(MoxReceiptReset(builder), MOX_RECEIPT_OK);
    EXPECT_EQ(MoxReceiptAddRow(builder, first), MOX_RECEIPT_NO_COLUMNS);
}

}  // namespace
}  // namespace mox::receipt::test

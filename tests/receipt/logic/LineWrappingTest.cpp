// Lines broken by columns where some characters take two.

#include "receipt/LineWrapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mox::receipt {
namespace {

struct WrapCase {
    const char* name;
    std::u32string text;
    std::uint32_t columns;
    std::vector<std::u32string> expected;
};

// 漢 is wide here, as a Kanji-mode character is; letters take one column.
bool KanIsWide(char32_t c) {
    return c == U'\u6f22';
}

const WrapCase WrapCases[] = {
    {"WideWordFitsExactly", U"ab \u6f22\u6f22", 7, {U"ab \u6f22\u6f22"}},
    {"WideWordToTheNextLine", U"ab \u6f22\u6f22\u6f22", 6, {U"ab", U"\u6f22\u6f22\u6f22"}},
    {"WideWordSplitByColumns", U"ab \u6f22\u6f22\u6f22", 5, {U"ab", U"\u6f22\u6f22", U"\u6f22"}},
    {"OddColumnsLeaveOneFree",
     U"\u6f22\u6f22\u6f22a\u6f22",
     3,
     {U"\u6f22", U"\u6f22", U"\u6f22a", U"\u6f22"}},
    {"WiderThanTheLineStillMovesOn", U"\u6f22\u6f22", 1, {U"\u6f22", U"\u6f22"}},
};

class WideWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WideWrapTest, WideCharactersCountTwoColumns) {
    const WrapCase& c = GetParam();
    const std::vector<std::u32string_view> lines = WrapWords(c.text, c.columns, KanIsWide);
    EXPECT_EQ(std::vector<std::u32string>(lines.begin(), lines.end()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Wrapping, WideWrapTest, ::testing::ValuesIn(WrapCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mox::receipt

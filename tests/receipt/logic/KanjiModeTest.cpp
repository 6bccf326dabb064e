// Kanji mode for each encoding a profile may name: which characters go in it, their bytes, and
// the commands around them.

#include "receipt/KanjiMode.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt {
namespace {

using namespace std::string_literals;

struct KanjiCase {
    const char* name;
    const char* encoding;
    std::u32string text;
    std::string expected;
    std::uint32_t replaced = 0;
};

// 合計 in each; € is two bytes in GB18030 alone, 𠀀 four; half-width ｱ is one in Shift-JIS.
const KanjiCase KanjiCases[] = {
    {"ShiftJisChoosesItsCodeSystem", "Shift_JIS", U"a\u5408\u8a08b",
     "a" + test::KanjiShiftJis + test::KanjiOn + "\x8d\x87\x8c\x76" + test::KanjiOff + "b"},
    {"Gb18030", "GB18030", U"\u5408\u8a08 \u20ac",
     test::KanjiOn + "\xba\xcf\xd3\x8b" + test::KanjiOff + " " + test::KanjiOn + "\xa2\xe3"},
    {"Big5", "Big5", U"\u5408\u8a08", test::KanjiOn + "\xa6\x58\xad\x70"},
    {"FourBytesAreNoKanji", "GB18030", U"\U00020000", "?", 1},
    {"SingleByteKanaIsNoKanji", "Shift_JIS", U"\uff71", "?", 1},
    {"NoSuchEncoding", "KS_C_5601", U"\u5408\u8a08", "??", 2},
    {"NoEncoding", "", U"\u5408\u8a08", "??", 2},
};

class KanjiModeTest : public ::testing::TestWithParam<KanjiCase> {};

TEST_P(KanjiModeTest, CharactersNoTableHoldsGoInKanjiMode) {
    const KanjiCase& c = GetParam();
    const TextTables asciiOnly = IndexTables({{0, nullptr}});
    KanjiMode kanji(c.encoding);
    std::size_t table = 0;
    std::string out;
    EXPECT_EQ(kanji.Append(asciiOnly, table, c.text, out), c.replaced);
    EXPECT_EQ(test::Hex(out), test::Hex(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Encodings, KanjiModeTest, ::testing::ValuesIn(KanjiCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The mode and the code system hold from call to call until the printer is reset.
TEST(KanjiModeStateTest, HeldAcrossCallsUntilReset) {
    const TextTables asciiOnly = IndexTables({{0, nullptr}});
    KanjiMode kanji("Shift_JIS");
    std::size_t table = 0;
    std::string out;
    kanji.Append(asciiOnly, table, U"\u5408", out);
    kanji.Append(asciiOnly, table, U"\u8a08", out);
    kanji.Leave(out);
    kanji.Leave(out);
    kanji.Append(asciiOnly, table, U"\u5408", out);
    kanji.Reset();
    kanji.Append(asciiOnly, table, U"\u5408", out);
    EXPECT_EQ(test::Hex(out), test::Hex(test::KanjiShiftJis + test::KanjiOn + "\x8d\x87\x8c\x76" +
                                        test::KanjiOff + test::KanjiOn + "\x8d\x87" +
                                        test::KanjiShiftJis + test::KanjiOn + "\x8d\x87"));
}

}  // namespace
}  // namespace mox::receipt

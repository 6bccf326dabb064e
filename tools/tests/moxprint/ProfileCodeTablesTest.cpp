// The virtual printer as a profile's model: what the text view prints for the upper halves of
// the tables that model's ESC t selects, and Kanji mode after FS C.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "PrinterProfiles.h"
#include "escpos/Decoder.h"
#include "escpos/ReceiptRenderer.h"
#include "moxprint/ProfileCodeTables.h"

namespace mox::print {
namespace {

using namespace std::string_literals;

struct TableCase {
    const char* name;
    const char* profile;
    std::string bytes;
    // The receipt's first line, as UTF-8.
    std::string printed;
};

const std::vector<TableCase> TableCases = {
    {"437 box drawing", "TM-T88V",
     "\x1bt\x00"s
     "\xb0\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb\xbc\xbd\xbe\xbf"
     "\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf"
     "\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9\xda\xdb\xdc\xdd\xde\xdf\n",
     "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"},
    // The model's page 1 is named CP932: its single bytes, with the lines and blocks below 0xA0.
    {"page 1 named CP932", "TM-T88V", "\x1bt\x01\x80\x87\x8f\x95\x9c\xa1\xb1\xdd\xdf\xf8\n"s,
     "▁█┼─╭｡ｱﾝﾟ〒"},
    {"page 1 named KATAKANA", "KR-306", "\x1bt\x01\x88\x90\x91\xa2\xe8\xf0\n"s, "▏┴┬｢♠╳"},
    {"857 Turkish", "TM-T88V", "\x1bt\x0d\x80\x98\x9e\xa7\n"s, "ÇİŞğ"},
    {"866 Cyrillic", "TM-T88V", "\x1bt\x11\x80\x9f\xa0\xe0\xef\xf0\n"s, "АЯаряЁ"},
    {"1252 Western", "TM-T88V", "\x1bt\x10\x80\xa3\xe9\xfc\x9c\n"s, "€£éüœ"},
    {"the same number on another model", "KR-306", "\x1bt\x0c\x80\xe0\n"s, "Ар"},
    // 857 is no table of this model, and 0xD5 no character of the codec's 857.
    {"a table the model lacks, as bytes", "TM-T88IV",
     "\x1bt\x0d"
     "A\xc4\n"s,
     "A<C4>"},
    {"a byte the table lacks, as bytes", "TM-T88V", "\x1bt\x0d\xd5\n"s, "<D5>"},
    {"Shift-JIS after FS C 1", "TM-T88V",
     "\x1c&\x1c"
     "C\x01\x93\xfa\x96\x7b\n"s,
     "日本"},
    {"JIS after FS C 0", "TM-T88V",
     "\x1c&\x1c"
     "C\x00\x46\x7c\x4b\x5c\n"s,
     "日本"},
};

class ProfileCodeTablesTest : public testing::TestWithParam<TableCase> {};

TEST_P(ProfileCodeTablesTest, TheTextViewPrintsTheTablesCharacters) {
    const profiles::PrinterProfile* profile = profiles::FindProfile(GetParam().profile);
    ASSERT_NE(profile, nullptr);
    const std::string& bytes = GetParam().bytes;
    const auto commands =
        escpos::DecodeAll({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    const auto lines = escpos::RenderReceipt(commands, 48, escpos::KanjiEncoding::ShiftJis,
                                             CodeTablesOf(*profile));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].Text(), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Tables, ProfileCodeTablesTest, testing::ValuesIn(TableCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace mox::print

// The generated code tables held byte by byte against glibc's converter, for every page both
// know.

#include "receipt/CodeTables.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tests/receipt/IconvCharacters.h"

namespace mox::receipt {
namespace {

constexpr char32_t FirstPrintableUpper = 0xA0;

// glibc's name for the profile table's: the same but for the ISO pages' dash.
std::string IconvName(std::string_view encoding) {
    std::string name(encoding);
    if (name.starts_with("ISO_8859-")) name = "ISO-8859-" + name.substr(9);
    return name;
}

struct Disagreement {
    std::string_view encoding;
    int byte;
    char32_t ours;  // Python's codec, after the vendor's own mapping
};

// Where glibc and Python's codecs read a byte differently; glibc takes IBM's overline and
// bullet where the vendor's mapping file has the macron and the middle dot.
constexpr Disagreement KnownDisagreements[] = {{"CP856", 0xEE, U'\xAF'}, {"CP856", 0xFA, U'\xB7'}};

std::optional<char32_t> Disagreed(std::string_view encoding, int byte) {
    for (const Disagreement& known : KnownDisagreements) {
        if (known.encoding == encoding && known.byte == byte) return known.ours;
    }
    return std::nullopt;
}

// A double-byte page whose table is page 1's, not what glibc makes of its single bytes (the
// kana agree; see Page932IsItsSingleBytesAsKatakanaIs).
constexpr std::string_view SingleBytesOfPage1 = "CP932";

TEST(GeneratedCodeTables, EveryUpperByteIsGlibcsCharacterAndComesBackFromIt) {
    std::set<std::string> compared;
    for (const CharacterTable& table : profiles::CharacterTables()) {
        const std::string page = IconvName(table.encoding);
        if (table.encoding == SingleBytesOfPage1 || !test::IconvKnows(page.c_str())) continue;
        compared.insert(std::string(table.encoding));
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const auto theirs =
                test::IconvCharacterOf(page.c_str(), static_cast<unsigned char>(byte));
            // C1 controls are never text, so the tables leave them out.
            const char32_t expected =
                Disagreed(table.encoding, byte)
                    .value_or(theirs && *theirs >= FirstPrintableUpper ? *theirs : 0);
            const char32_t ours = CharacterOfByte(table, static_cast<std::uint8_t>(byte));
            EXPECT_EQ(static_cast<std::uint32_t>(ours), static_cast<std::uint32_t>(expected))
                << page << " byte " << std::hex << byte;
            if (ours == 0) continue;
            EXPECT_EQ(ByteInTable(&table, ours), byte)
                << page << " U+" << std::hex << static_cast<std::uint32_t>(ours);
        }
    }
    // Pages glibc has under these names: none may have been passed over.
    for (const char* page :
         {"CP437", "CP737", "CP850", "CP852", "CP857", "CP858", "CP866", "CP1250", "CP1251",
          "CP1252", "CP1253", "CP1254", "ISO_8859-2", "ISO_8859-7", "ISO_8859-15"}) {
        EXPECT_TRUE(compared.contains(page)) << page;
    }
}

TEST(GeneratedCodeTables, CharactersOutsideTheTableHaveNoByte) {
    const CharacterTable* page858 = profiles::FindCharacterTable("CP858");
    ASSERT_NE(page858, nullptr);
    for (const char32_t c : {U'\x7F', U'\x85', U'\x2600', U'\x4E2D', U'\x1F600', U'\x0394'}) {
        EXPECT_FALSE(ByteInTable(page858, c).has_value())
            << std::hex << static_cast<std::uint32_t>(c);
    }
    EXPECT_EQ(ByteInTable(page858, U'\x20AC'), 0xD5);
    EXPECT_EQ(ByteInTable(nullptr, U'A'), 'A');
    EXPECT_FALSE(ByteInTable(nullptr, U'\xE9').has_value());
}

// A double-byte page's table is its single bytes: CP932's are page 1's kana, lines and blocks,
// as the database gives them under KATAKANA.
TEST(GeneratedCodeTables, Page932IsItsSingleBytesAsKatakanaIs) {
    for (const char* encoding : {"CP932", "KATAKANA"}) {
        const CharacterTable* table = profiles::FindCharacterTable(encoding);
        ASSERT_NE(table, nullptr) << encoding;
        EXPECT_EQ(ByteInTable(table, U'\x2581'), 0x80) << encoding;  // lower one eighth block
        EXPECT_EQ(ByteInTable(table, U'\xFF71'), 0xB1) << encoding;  // halfwidth katakana a
        EXPECT_EQ(ByteInTable(table, U'\xFF9F'), 0xDF) << encoding;
        EXPECT_EQ(ByteInTable(table, U'\x65E5'), 0xF4) << encoding;           // the day sign
        EXPECT_FALSE(ByteInTable(table, U'\x672C').has_value()) << encoding;  // a double byte's
    }
    EXPECT_NE(profiles::FindCharacterTable("CP720"), nullptr);
    EXPECT_EQ(profiles::FindCharacterTable("CP1098"), nullptr);  // no codec and no rows
}

}  // namespace
}  // namespace mox::receipt

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "moxprint/CodePageCheck.h"
#include "moxprint/Failures.h"
#include "moxprint/HexTextCheck.h"
#include "moxprint/Utf16.h"

namespace mox::print {
namespace {

std::u32string Characters(const char* utf8) {
    return *Utf8ToCodePoints(utf8);
}

TEST(CodePageCheckTest, NamesEachCharacterTheCodePageCannotShowWithItsPosition) {
    EXPECT_EQ(
        CharactersNotShown(Characters("Total: 12,70 \xe2\x82\xac, caf\xc3\xa9 \xe4\xb8\xad"), 437),
        "2 characters not in code page 437: '\xe2\x82\xac' at 14, '\xe4\xb8\xad' at 22");
    EXPECT_EQ(CharactersNotShown(Characters("12,70 \xe2\x82\xac"), 850),
              "1 character not in code page 850: '\xe2\x82\xac' at 7");
    EXPECT_EQ(CharactersNotShown(Characters("caf\xc3\xa9\n"), 437), "");
    EXPECT_EQ(CharactersNotShown(Characters("12,70 \xe2\x82\xac"), 858), "");
    EXPECT_EQ(CharactersNotShown(Characters("\xe4\xb8\xad\xf0\x9f\x98\x80"), 65001), "");
    // A look-alike is no substitute: 'ā' is not in 1252, though 'a' is.
    EXPECT_NE(CharactersNotShown(Characters("\xc4\x81"), 1252), "");
}

TEST(CodePageCheckTest, ATextFullOfThemNamesTheFirstFew) {
    const std::string warning = CharactersNotShown(std::u32string(500, U'\u4e2d'), 437);
    EXPECT_EQ(warning.rfind("500 characters not in code page 437: ", 0), 0u) << warning;
    EXPECT_NE(warning.find("' at 10, ..."), std::string::npos) << warning;
}

// What the builder printed as '?' is named where it stands: in a file by line and column, with
// its number for a character that shows nothing.
TEST(CodePageCheckTest, NamesTheCharactersPrintedAsQuestionMarks) {
    const struct {
        const char* text;
        std::size_t count;  // as the builder counted them
        Placing placing;
        const char* warning;
    } cases[] = {
        {"a\tb", 1, Placing::InText, "1 character printed as '?': U+0009 (tab) at 2"},
        {"ab\ncd\tx\n\x02\r\n", 2, Placing::ByLine,
         "2 characters printed as '?': U+0009 (tab) at line 2, column 3, U+0002 at line 3, "
         "column 1"},
        {"\x7f", 1, Placing::ByLine, "1 character printed as '?': U+007F at line 1, column 1"},
        // Where the builder could not draw a character the code page lacks.
        {"caf\xc3\xa9 \xe2\x82\xac\n\t", 2, Placing::ByLine,
         "2 characters printed as '?': '\xe2\x82\xac' at line 1, column 6, U+0009 (tab) at line "
         "2, column 1"},
        // Counts that do not match what this system can tell are only counted.
        {"plain", 3, Placing::InText, "3 characters printed as '?'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharactersReplaced(Characters(c.text), 437, c.count, c.placing), c.warning)
            << c.text;
}

TEST(CodePageCheckTest, RefusesACodePageTheSystemDoesNotKnow) {
    EXPECT_THROW(CheckCodePageKnown(12345), UsageError);
    EXPECT_NO_THROW(CheckCodePageKnown(1252));
}

TEST(HexTextCheckTest, TakesPairsBetweenBlanks) {
    const struct {
        const char* text;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"1B 40", {0x1B, 0x40}},
        {"1b40\r\n1D5601", {0x1B, 0x40, 0x1D, 0x56, 0x01}},
        {" 0a ", {0x0A}},
    };
    for (const auto& c : cases) EXPECT_EQ(HexTextBytes("--hex", c.text), c.bytes) << c.text;
}

// Each refused with the character and its place, where there is one.
TEST(HexTextCheckTest, NamesTheFirstCharacterItRefuses) {
    const struct {
        const char* text;
        const char* words;
    } cases[] = {
        {"1B 4G", "--hex: 'G' at 5 is not a hex digit"},
        {"1B\t40", "--hex: '\t' at 3 is not a hex digit"},
        {"0x1B", "--hex: 'x' at 2 is not a hex digit"},
        // The library would send 04 for "1B 4": a lone digit is a typing slip.
        {"1B 4", "--hex: '4' at 4 stands alone"},
        {"A", "--hex: 'A' at 1 stands alone"},
        {" 0 1 ", "--hex: '0' at 2 stands alone"},
        {"1B4 40", "--hex: '4' at 3 stands alone"},
        {"1B 40 123\n", "--hex: '3' at 9 stands alone"},
        {"", "--hex is empty"},
        {"  \r\n", "--hex has no bytes"},
    };
    for (const auto& c : cases) {
        try {
            CheckHexText(c.text);
            ADD_FAILURE() << c.text << " was taken";
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.words, 0), 0u) << error.what();
        }
    }
}

}  // namespace
}  // namespace mox::print

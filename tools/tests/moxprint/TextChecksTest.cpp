#include <gtest/gtest.h>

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

TEST(CodePageCheckTest, RefusesACodePageTheSystemDoesNotKnow) {
    EXPECT_THROW(CheckCodePageKnown(12345), UsageError);
    EXPECT_NO_THROW(CheckCodePageKnown(1252));
}

TEST(HexTextCheckTest, TakesWhatTheLibraryReads) {
    for (const char* good : {"1B 40", "1b40\r\n1D5601", "A", " 0 1 "})
        EXPECT_NO_THROW(CheckHexText(good)) << good;
}

TEST(HexTextCheckTest, NamesTheFirstCharacterTheLibraryWouldRefuse) {
    try {
        CheckHexText("1B 4G");
        ADD_FAILURE();
    } catch (const UsageError& error) {
        EXPECT_NE(std::string(error.what()).find("'G' at 5 is not a hex digit"), std::string::npos);
    }
    for (const char* bad : {"", "  \r\n", "1B\t40", "0x1B"})
        EXPECT_THROW(CheckHexText(bad), UsageError) << bad;
}

}  // namespace
}  // namespace mox::print

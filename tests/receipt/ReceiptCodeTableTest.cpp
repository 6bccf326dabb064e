// Text converted to each profile's code table, held byte by byte against glibc's converter.

#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "tests/receipt/IconvCharacters.h"
#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

struct ProfilePage {
    const char* profile;
    const char* iconvName;
    std::string start;
};

void PrintTo(const ProfilePage& page, std::ostream* out) {
    *out << page.iconvName;
}

class CodeTableTest : public ::testing::TestWithParam<ProfilePage> {};

TEST_P(CodeTableTest, EveryUpperByteComesFromItsCharacter) {
    const ProfilePage& page = GetParam();
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const auto character = IconvCharacterOf(page.iconvName, static_cast<unsigned char>(byte));
        ASSERT_TRUE(character.has_value()) << page.iconvName << " byte " << byte;
        Builder builder(page.profile);
        const MoxWideChar text[] = {static_cast<MoxWideChar>(*character), 0};
        EXPECT_EQ(MoxReceiptAddTextW(builder, text), 0)
            << "U+" << std::hex << static_cast<std::uint32_t>(*character);
        EXPECT_EQ(Hex(JobBytes(builder)), Hex(page.start + static_cast<char>(byte) + "\n"))
            << "U+" << std::hex << static_cast<std::uint32_t>(*character);
    }
}

TEST_P(CodeTableTest, LackedCharactersAreCountedOncePerCharacter) {
    Builder builder(GetParam().profile);
    // A CJK character, an emoji (two UTF-16 units, four UTF-8 bytes), a tab and a C1 control.
    EXPECT_EQ(MoxReceiptAddText(builder,
                                "a\xe4\xb8\xad"
                                "b\xf0\x9f\x98\x80"
                                "c\td\xc2\x85"),
              4);
    EXPECT_EQ(Hex(JobBytes(builder)), Hex(GetParam().start + "a?b?c?d?\n"));
}

INSTANTIATE_TEST_SUITE_P(Profiles, CodeTableTest,
                         ::testing::Values(ProfilePage{nullptr, "CP858", "\x1b@\x1bt\x13"},
                                           ProfilePage{
                                               Page437Profile, "CP437", {"\x1b@\x1bt\x00", 5}}),
                         [](const auto& info) { return std::string(info.param.iconvName); });

}  // namespace
}  // namespace mox::receipt::test

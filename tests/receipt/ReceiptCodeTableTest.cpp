// Text converted to each profile's code table, held byte by byte against glibc's converter.

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

struct ProfilePage {
    const char* profile;
    const char* iconvName;
    std::string start;
};

// The character glibc reads the byte as, or nothing.
std::optional<char32_t> CharacterOf(const char* page, unsigned char byte) {
    iconv_t converter = iconv_open("UTF-32LE", page);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inAt = in;
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t converted = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1) || outLeft != 0) return std::nullopt;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

void PrintTo(const ProfilePage& page, std::ostream* out) {
    *out << page.iconvName;
}

class CodeTableTest : public ::testing::TestWithParam<ProfilePage> {};

TEST_P(CodeTableTest, EveryUpperByteComesFromItsCharacter) {
    const ProfilePage& page = GetParam();
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const auto character = CharacterOf(page.iconvName, static_cast<unsigned char>(byte));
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

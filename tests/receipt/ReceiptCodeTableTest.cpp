// Text converted to each profile's code table, held byte by byte against glibc's converter.

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

#include "tests/receipt/IconvCharacters.h"
#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

using namespace std::string_literals;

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

TEST_P(CodeTableTest, LackedCharactersAreCountedOncePerCharacterWhenNotDrawn) {
    Builder builder(GetParam().profile);
    ASSERT_EQ(MoxReceiptSetTextDrawing(builder, 0), MOX_RECEIPT_OK);
    // A CJK character, an emoji (two UTF-16 units, four UTF-8 bytes), a tab and a C1 control.
    EXPECT_EQ(MoxReceiptAddText(builder,
                                "a\xe4\xb8\xad"
                                "b\xf0\x9f\x98\x80"
                                "c\td\xc2\x85"),
              4);
    EXPECT_EQ(Hex(JobBytes(builder)), Hex(GetParam().start + "a?b?c?d?\n"));
}

// The virtual printer's ESC t tables that a codec reads, by glibc's names.
constexpr std::pair<int, const char*> VirtualPrinterTables[] = {
    {0, "CP437"},   {2, "CP850"},   {3, "CP860"},       {4, "CP863"},       {5, "CP865"},
    {13, "CP857"},  {14, "CP737"},  {15, "ISO-8859-7"}, {16, "CP1252"},     {17, "CP866"},
    {18, "CP852"},  {19, "CP858"},  {33, "CP775"},      {34, "CP855"},      {35, "CP861"},
    {36, "CP862"},  {37, "CP864"},  {38, "CP869"},      {39, "ISO-8859-2"}, {40, "ISO-8859-15"},
    {44, "CP1125"}, {45, "CP1250"}, {46, "CP1251"},     {47, "CP1253"},     {48, "CP1254"},
    {49, "CP1255"}, {50, "CP1256"}, {51, "CP1257"},     {52, "CP1258"}};
constexpr int VirtualStartTable = 19;

const char* IconvNameOfTable(int number) {
    for (const auto& [table, name] : VirtualPrinterTables) {
        if (table == number) return name;
    }
    return nullptr;
}

// Every character of every table prints (no '?'), and the table the job selects for it reads
// its byte back as that character.
TEST(CodeTableChoice, EveryCharacterOfEveryTableComesBackFromTheTableChosen) {
    for (const auto& [number, page] : VirtualPrinterTables) {
        for (int byte = 0xA0; byte <= 0xFF; ++byte) {
            const auto character = IconvCharacterOf(page, static_cast<unsigned char>(byte));
            if (!character || *character > 0xFFFF) continue;
            Builder builder(VirtualProfile);
            // Hebrew and Arabic are drawn where drawing is on, though tables hold them.
            ASSERT_EQ(MoxReceiptSetTextDrawing(builder, 0), MOX_RECEIPT_OK);
            const MoxWideChar text[] = {static_cast<MoxWideChar>(*character), 0};
            ASSERT_EQ(MoxReceiptAddTextW(builder, text), 0)
                << page << " U+" << std::hex << static_cast<std::uint32_t>(*character);
            std::string job = JobBytes(builder);
            const std::string start = "\x1b@\x1bt"s + static_cast<char>(VirtualStartTable);
            ASSERT_TRUE(job.starts_with(start) && job.ends_with("\n")) << Hex(job);
            job = job.substr(start.size(), job.size() - start.size() - 1);
            int chosen = VirtualStartTable;
            if (job.size() == 4 && job.starts_with("\x1bt")) {
                chosen = static_cast<unsigned char>(job[2]);
                job = job.substr(3);
            }
            ASSERT_EQ(job.size(), 1u) << page << " byte " << std::hex << byte;
            const char* chosenPage = IconvNameOfTable(chosen);
            ASSERT_NE(chosenPage, nullptr) << "ESC t " << chosen;
            EXPECT_EQ(IconvCharacterOf(chosenPage, static_cast<unsigned char>(job[0])), character)
                << page << " byte " << std::hex << byte << " went to " << chosenPage;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, CodeTableTest,
                         ::testing::Values(ProfilePage{nullptr, "CP858", "\x1b@\x1bt\x13"},
                                           ProfilePage{
                                               Page437Profile, "CP437", {"\x1b@\x1bt\x00", 5}}),
                         [](const auto& info) { return std::string(info.param.iconvName); });

}  // namespace
}  // namespace mox::receipt::test

// The run-based conversion against the same conversion one character at a time: texts that put
// the units Windows treats otherwise at the edges of iconv's runs, cut surrogate pairs where a
// run would end, and outgrow every buffer; ASCII shortcuts only where the page keeps ASCII;
// UTF-7 read as Windows reads it.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "os/Platform.h"

namespace mox::platform {
namespace {

// The most the backend gives iconv at once (RunUnits in text/Narrowing.cpp). The cases hold for
// any value; this one puts them where the present backend cuts.
constexpr std::size_t RunUnits = 4096;

std::string Narrow(std::uint32_t codePage, const std::u16string& text) {
    const std::optional<std::string> bytes =
        NarrowToCodePage(codePage, text, Unconvertible::Replace);
    EXPECT_TRUE(bytes.has_value()) << "code page " << codePage;
    return bytes.value_or("");
}

bool StartsPair(const std::u16string& text, std::size_t at) {
    return at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF &&
           text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF;
}

// What Windows' rules give character by character, each converted on its own (once for each
// character the text holds).
std::string NarrowEachCharacter(std::uint32_t codePage, const std::u16string& text) {
    std::map<std::u16string, std::string> converted;
    std::string bytes;
    for (std::size_t at = 0; at < text.size();) {
        const std::u16string character = text.substr(at, StartsPair(text, at) ? 2 : 1);
        auto found = converted.find(character);
        if (found == converted.end()) {
            found = converted.emplace(character, Narrow(codePage, character)).first;
        }
        bytes += found->second;
        at += character.size();
    }
    return bytes;
}

// The first byte where two conversions part, for a readable failure.
std::string FirstDifference(const std::string& got, const std::string& expected) {
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at byte " + std::to_string(at);
}

struct RunCase {
    const char* name;
    std::uint32_t codePage;
    std::u16string text;
};

std::u16string Repeated(const std::u16string& piece, std::size_t units) {
    std::u16string text;
    while (text.size() < units) text += piece;
    text.resize(units);
    return text;
}

// A pair whose high unit is the last of a run of the given length.
std::u16string PairAcrossRun(std::size_t runUnits, const std::u16string& pair) {
    return Repeated(u"ab", runUnits - 1) + pair + Repeated(u"cd", runUnits);
}

std::vector<RunCase> RunCases() {
    const std::u16string western = u"Caf\u00E9 cr\u00E8me \u20AC ";
    return {
        {"UnmappableFirst", 1252, u"\u4E2D" + Repeated(western, 3 * RunUnits)},
        {"UnmappableLast", 1252, Repeated(western, 3 * RunUnits) + u"\u4E2D"},
        {"UnmappableBetweenRuns", 1252,
         Repeated(western, RunUnits) + u"\u4E2D" + Repeated(western, RunUnits)},
        {"UnmappableEveryTwentieth", 1252,
         Repeated(u"Caf\u00E9 cr\u00E8me x 3,20\u20AC\u4E2D", 4 * RunUnits)},
        {"UnmappableCluster", 437, Repeated(u"abc", RunUnits) + Repeated(u"\u4E2D", 100) + u"z"},
        {"RemappedAndPassedUnits", 1252, Repeated(u"x\u0081y\u008Dz\u00E9", 3 * RunUnits)},
        {"JisVariantsAmongKana", 932, Repeated(u"\u3042\u301C\u30A2\u2212a", 3 * RunUnits)},
        {"PairAcrossRunInUtf8", 65001, PairAcrossRun(RunUnits, u"\U0001F600")},
        {"PairAcrossRunInGb18030", 54936, PairAcrossRun(RunUnits, u"\U0001F600")},
        {"PairAcrossRunUnmappable", 1252, PairAcrossRun(RunUnits, u"\U0001F600")},
        {"TagAcrossRun", 1252, PairAcrossRun(RunUnits, u"\U000E0041")},
        {"PairAcrossShortRuns", 65001,
         Repeated(u"\xD800" + Repeated(u"\u00E9", 14) + u"\U0001F600", 4 * RunUnits)},
        {"LoneSurrogatesAtRunEdges", 65001,
         Repeated(u"a", RunUnits - 1) + u"\xD800" + Repeated(u"b", RunUnits) + u"\xDC00"},
        {"DecomposingPage", 1258, Repeated(u"\u1EA0\u00E0\u0103\u20ABa", 3 * RunUnits)},
        // Megabytes, grown into many times over.
        {"LongerThanAnyBuffer", 65001,
         Repeated(u"\u4E2D\u6587 \U0001F9FE Caf\u00E9 \xDC00", 3 * 1024 * 1024)},
    };
}

class CodePageRunsTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(CodePageRunsTest, WholeTextGivesTheBytesOfItsCharacters) {
    const RunCase& run = GetParam();
    const std::string whole = Narrow(run.codePage, run.text);
    const std::string each = NarrowEachCharacter(run.codePage, run.text);
    ASSERT_FALSE(whole.empty());
    EXPECT_TRUE(whole == each) << FirstDifference(whole, each);
}

INSTANTIATE_TEST_SUITE_P(Runs, CodePageRunsTest, ::testing::ValuesIn(RunCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodePageShortcuts, AsciiConvertsUnchangedOnlyWhereThePageKeepsIt) {
    EXPECT_EQ(WidenFromCodePage(CpThreadAcp, "COM3", Unconvertible::Fail), u"COM3");
    EXPECT_EQ(NarrowToCodePage(CpThreadAcp, u"COM3", Unconvertible::Fail), "COM3");
    // glibc's 864 reads 0x25 as the Arabic percent sign, Windows' as the ASCII one: no shortcut
    // there, and Windows' reading.
    EXPECT_EQ(WidenFromCodePage(864, "5%", Unconvertible::Replace), u"5%");
    EXPECT_EQ(NarrowToCodePage(864, u"5%", Unconvertible::Replace), "5%");
}

struct Utf7Reading {
    const char* bytes;
    std::u16string text;
};

// What Windows reads, byte for byte: a run ends at the first byte outside base64 and takes a
// '-' with it, bits short of a unit are dropped, other bytes stand for themselves.
const Utf7Reading Utf7Readings[] = {
    {"+AOk", u"\u00E9"},
    {"+AOk-x", u"\u00E9x"},
    {"+AOkx", u"\u00E9"},
    {"+AOk.x", u"\u00E9.x"},
    {"+AOk!x", u"\u00E9!x"},
    {"+-", u"+"},
    {"-+-+", u"-+"},
    {"+AO", u""},
    {"+AAA-", std::u16string(1, u'\0')},
    {"+2D3eAA", u"\U0001F600"},
    {"+2D0-", u"\xD83D"},
    {"+ZeVnLIqe-", u"\u65E5\u672C\u8A9E"},
    {"+AOk+AOk-", u"\u00E9\u3E00"},
    {"a\x80"
     "b~\\!",
     u"a\u0080b~\\!"},
};

TEST(Utf7, ReadsAsWindowsDoes) {
    for (const Utf7Reading& reading : Utf7Readings) {
        EXPECT_EQ(WidenFromCodePage(65000, reading.bytes, Unconvertible::Replace), reading.text)
            << reading.bytes;
    }
}

TEST(Utf7, RoundTripsEveryUnitAndRefusesExactness) {
    std::u16string every;
    for (char32_t unit = 1; unit <= 0xFFFF; ++unit) every += static_cast<char16_t>(unit);
    const std::optional<std::u16string> back =
        WidenFromCodePage(65000, Narrow(65000, every), Unconvertible::Replace);
    EXPECT_TRUE(back == every);

    // Windows takes no flags for UTF-7, so asking for an exact conversion is refused.
    EXPECT_EQ(NarrowToCodePage(65000, u"a", Unconvertible::Fail), std::nullopt);
    EXPECT_EQ(GetLastError(), ErrorInvalidFlags);
    EXPECT_EQ(WidenFromCodePage(65000, "a", Unconvertible::Fail), std::nullopt);
    EXPECT_EQ(GetLastError(), ErrorInvalidFlags);
}

}  // namespace
}  // namespace mox::platform

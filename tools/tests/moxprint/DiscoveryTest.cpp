// What discover makes of its --net ranges and of the GS I answers printers give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moxprint/Failures.h"
#include "moxprint/NetRange.h"
#include "moxprint/PortAddress.h"
#include "moxprint/PrinterIdentity.h"

namespace mox::print {
namespace {

struct RangeCase {
    const char* text;
    std::size_t count;
    const char* first;
    const char* last;
};

TEST(NetRangeTest, NamesTheAddressesOfEachForm) {
    const RangeCase cases[] = {
        {"192.168.1.0/24", 254, "192.168.1.1", "192.168.1.254"},
        {"192.168.1.77/24", 254, "192.168.1.1", "192.168.1.254"},
        {"10.0.0.0/30", 2, "10.0.0.1", "10.0.0.2"},
        {"10.0.0.4/31", 2, "10.0.0.4", "10.0.0.5"},
        {"10.0.0.9/32", 1, "10.0.0.9", "10.0.0.9"},
        {"10.1.0.0/16", 65534, "10.1.0.1", "10.1.255.254"},
        {"127.0.0.2-127.0.0.9", 8, "127.0.0.2", "127.0.0.9"},
        {"127.0.0.2-9", 8, "127.0.0.2", "127.0.0.9"},
        {"127.0.0.250-127.0.1.3", 10, "127.0.0.250", "127.0.1.3"},
        {"127.0.0.5", 1, "127.0.0.5", "127.0.0.5"},
        {"127.0.0.5,127.0.0.7", 2, "127.0.0.5", "127.0.0.7"},
        {"127.0.0.1-3,127.0.0.2", 3, "127.0.0.1", "127.0.0.3"},
        {"localhost", 1, "127.0.0.1", "127.0.0.1"},
    };
    for (const RangeCase& c : cases) {
        std::vector<std::uint32_t> addresses;
        AddNetAddresses(c.text, addresses);
        // front and back need a list that is not empty, so a wrong count ends the test first.
        ASSERT_EQ(addresses.size(), c.count) << c.text;
        EXPECT_EQ(FormatIpv4(addresses.front()), c.first) << c.text;
        EXPECT_EQ(FormatIpv4(addresses.back()), c.last) << c.text;
    }
}

// The list keeps the order in which addresses were first named and is not sorted: .3 stays in
// front, and 1-4 then adds .1, .2 and .4.
TEST(NetRangeTest, AGivenAgainAddsOnlyNewAddressesInOrder) {
    std::vector<std::uint32_t> addresses;
    AddNetAddresses("127.0.0.3", addresses);
    AddNetAddresses("127.0.0.1-4", addresses);
    std::vector<std::string> dotted;
    for (const auto ip : addresses) dotted.push_back(FormatIpv4(ip));
    EXPECT_EQ(dotted,
              (std::vector<std::string>{"127.0.0.3", "127.0.0.1", "127.0.0.2", "127.0.0.4"}));
}

TEST(NetRangeTest, RefusesTextThatNamesNoAddressOrTooMany) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"192.168.1.0/15", "prefix must be 16 to 32"},
        {"192.168.1.0/x", "prefix must be"},
        {"192.168.1/24", "is no IPv4 address"},
        {"127.0.0.9-2", "ends before it starts"},
        {"127.0.0.2-300", "neither an address nor a last octet"},
        {"127.0.0.1,,127.0.0.2", "empty part"},
        {"", "empty part"},
        {"no-such-host.invalid", "no IPv4 address is known"},
        {"10.0.0.0/16,10.1.0.0/29", "more than 65536 addresses"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> addresses;
        try {
            AddNetAddresses(c.text, addresses);
            ADD_FAILURE() << c.text << " was taken";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
                << c.text << ": " << error.what();
        }
    }
}

PrinterIdentity Answers(std::initializer_list<std::pair<std::uint8_t, std::string>> answers) {
    PrinterIdentity identity;
    for (const auto& [n, bytes] : answers) identity.answers[n] = bytes;
    return identity;
}

// Frames a text answer with an underscore in front and a NUL behind. The NUL is built with a count
// because appending the literal "\0" would add nothing. ID answers such as {1, "\x20"} are bare
// bytes and skip this.
std::string Text(const std::string& text) {
    return "_" + text + std::string(1, '\0');
}

// MatchProfile returns null when no profile agrees; "none" stands for that, so the table can
// compare plain strings.
std::string MatchedName(const PrinterIdentity& identity) {
    const profiles::PrinterProfile* profile = MatchProfile(identity);
    return profile ? std::string(profile->name) : "none";
}

TEST(PrinterIdentityTest, MatchesTheProfileItsAnswersAgreeWith) {
    struct Case {
        const char* what;
        PrinterIdentity identity;
        const char* profile;
    };
    // An answer that contradicts a profile rules it out: model ID 0x21 gives "none" although the
    // model name fits. A different firmware (65) or serial number (68) does not spoil a match, and
    // the firmware alone does not make one.
    const Case cases[] = {
        {"every answer of the virtual printer",
         Answers({{1, "\x20"},
                  {2, "\x02"},
                  {3, "\x10"},
                  {66, Text("MoxPrinter")},
                  {67, Text("MOX-T80 virtual")}}),
         "MOX-T80 virtual"},
        {"another firmware and serial number",
         Answers({{65, Text("9.99")}, {67, Text("MOX-T80 virtual")}, {68, Text("X1")}}),
         "MOX-T80 virtual"},
        {"its byte IDs alone", Answers({{1, "\x20"}, {2, "\x02"}, {3, "\x10"}}), "MOX-T80 virtual"},
        {"a model ID of another", Answers({{1, "\x21"}, {67, Text("MOX-T80 virtual")}}), "none"},
        {"a profile without answers, by its model's name", Answers({{67, Text("TUP500 Series")}}),
         "TUP500"},
        {"by its name, letter case aside", Answers({{67, Text("tep-200m")}}), "TEP-200M"},
        {"a name no profile has", Answers({{67, Text("Z-9000")}}), "none"},
        {"only the firmware", Answers({{65, Text("1.00")}}), "none"},
        {"nothing", Answers({}), "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchedName(c.identity), c.profile) << c.what;
}

TEST(PrinterIdentityTest, TheMakersNameDecidesBetweenProfilesOfOneModelName) {
    // Static, so the lambda below can use it without a capture.
    static constexpr profiles::FontColumns Fonts[] = {{"Font A", 48}};
    const auto make = [](std::string_view name, std::string_view maker) {
        profiles::PrinterProfile p{};
        p.name = name;
        p.model = "P-80";
        p.maker = maker;
        p.fonts = Fonts;
        return p;
    };
    // Both share one model name, so when no maker is answered the earlier one wins; swapping them
    // would break the last expectation.
    const profiles::PrinterProfile candidates[] = {make("first", "Alpha"), make("second", "Beta")};
    const auto beta = Answers({{66, Text("Beta")}, {67, Text("P-80")}});
    const auto unnamed = Answers({{67, Text("P-80")}});
    ASSERT_NE(MatchProfile(beta, candidates), nullptr);
    EXPECT_EQ(MatchProfile(beta, candidates)->name, "second");
    EXPECT_EQ(MatchProfile(unnamed, candidates)->name, "first");
}

// The text of answer 67 goes before the ID byte of answer 1, which is written in hex as the
// fallback. With neither, the name is empty.
TEST(PrinterIdentityTest, NamesTheModelByItsTextElseByItsModelId) {
    EXPECT_EQ(Answers({{1, "\x20"}, {67, Text("P-80")}}).Model(), "P-80");
    EXPECT_EQ(Answers({{1, "\x20"}}).Model(), "model ID 0x20");
    EXPECT_EQ(Answers({}).Model(), "");
    EXPECT_EQ(Answers({{66, Text("Alpha")}}).Maker(), "Alpha");
    // An answer cut off before its NUL names nothing.
    EXPECT_EQ(Answers({{66, "_"}}).Maker(), "");
}

}  // namespace
}  // namespace mox::print

// The fake's own promises: it catches handle misuse and unused scripts, hands out distinct
// handles, reports scripted errors, and converts text the way Windows does.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "tests/fake/FakePlatform.h"
#include "tests/fake/FakePlatformTest.h"
#include "tests/fake/TableContents.h"

namespace mox::fake {
namespace {

using namespace platform;

// Goes through the same platform call as the library, so the fake counts the handle among those it
// handed out. The caller must close it; a failed open gives InvalidHandleValue, with the reason in
// the last error.
OsHandle Open(const char16_t* name) {
    return CreateFileW(name, GenericRead | GenericWrite, 0, nullptr, OpenExisting, 0, NullHandle);
}

// Problems here are the point, so they are inspected, then forgotten.
class FakeSelfTest : public ::testing::Test {
  protected:
    // The misuse cases expect their first handle to be 0x100, so running them in one process
    // relies on a reset starting the numbering over.
    void SetUp() override { Fake().Reset(); }
    // Some cases leave a handle open or a script unused on purpose; without this reset they would
    // carry over into the next test.
    void TearDown() override { Fake().Reset(); }
};

// The problem text is compared whole, so rewording a message of the fake means changing the cases
// too.
struct MisuseCase {
    const char* label;
    std::function<void()> act;
    std::string problem;  // empty: none expected
};

class FakeMisuseTest : public FakeSelfTest, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(FakeMisuseTest, ReportsExactlyTheMisuse) {
    GetParam().act();
    const auto problems = Fake().Problems();
    if (GetParam().problem.empty()) {
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(problems.empty()) << problems.front();
        return;
    }
    // Exactly one problem: a second close, for instance, must not be reported as a leak as well.
    // The assertion also ends the test before an empty list could be indexed.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Misuses, FakeMisuseTest,
    ::testing::Values(MisuseCase{"OpenedAndClosed", [] { CloseHandle(Open(u"COM1")); }, ""},
                      MisuseCase{"NeverClosed", [] { Open(u"COM1"); },
                                 "handle 0x100 from CreateFileW \"COM1\" was never closed"},
                      MisuseCase{"ClosedTwice",
                                 [] {
                                     const OsHandle port = Open(u"COM1");
                                     CloseHandle(port);
                                     CloseHandle(port);
                                 },
                                 "CloseHandle closed handle 0x100 again"},
                      MisuseCase{"UsedAfterClose",
                                 [] {
                                     const OsHandle port = Open(u"COM1");
                                     CloseHandle(port);
                                     PurgeComm(port, PurgeTxClear);
                                 },
                                 "PurgeComm used handle 0x100 after it was closed"},
                      MisuseCase{"NeverHandedOut",
                                 [] { WriteFile(0x7777, "x", 1, nullptr, nullptr); },
                                 "WriteFile used handle 0x7777, which was never handed out"},
                      MisuseCase{"ScriptNeverUsed",
                                 [] { Fake().Script("ReadFile", Fails(ErrorGenFailure)); },
                                 "1 scripted outcome(s) of ReadFile never used"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FakeSelfTest, HandsOutDistinctUsableHandlesAndReportsScriptedErrors) {
    const OsHandle first = Open(u"COM1");
    const OsHandle second = Open(u"COM2");
    // One scripted outcome answers one call. The COM1 open below takes it, so the open of the
    // empty name fails by the fake's own rule, with a different error.
    Fake().Script("CreateFileW", Fails(ErrorSharingViolation));
    EXPECT_EQ(Open(u"COM1"), InvalidHandleValue);
    EXPECT_EQ(GetLastError(), ErrorSharingViolation);
    EXPECT_EQ(Open(u""), InvalidHandleValue);
    EXPECT_EQ(GetLastError(), ErrorPathNotFound);

    EXPECT_NE(first, second);
    for (const OsHandle handle : {first, second}) {
        EXPECT_NE(handle, NullHandle);
        EXPECT_NE(handle, InvalidHandleValue);
        EXPECT_NE(CloseHandle(handle), 0);
    }
    // The two failed opens handed out nothing, so closing first and second leaves no leak to
    // report.
    EXPECT_TRUE(Fake().Problems().empty());
}

TEST_F(FakeSelfTest, ReadFileDeliversTheFedBytesInOrder) {
    const OsHandle port = Open(u"COM1");
    Fake().FeedReads(port, "hello");
    char buffer[8] = {};
    // A start value that no read here can give, so the first check shows that ReadFile stored the
    // count.
    Dword read = 99;
    ASSERT_NE(ReadFile(port, buffer, 3, &read, nullptr), 0);
    EXPECT_EQ(std::string(buffer, read), "hel");
    ASSERT_NE(ReadFile(port, buffer, 8, &read, nullptr), 0);
    // The buffer now holds "lol", its last letter left from the first read, so only the count
    // tells where the new bytes end.
    EXPECT_EQ(std::string(buffer, read), "lo");
    // With the five fed bytes used up, a read still succeeds and reports a count of 0.
    ASSERT_NE(ReadFile(port, buffer, 8, &read, nullptr), 0);
    EXPECT_EQ(read, 0u);
    CloseHandle(port);
}

// narrow and wide are separate inputs, one for each direction; in the malformed case neither is a
// conversion of the other.
struct ConversionCase {
    const char* name;
    std::string narrow;
    std::u16string wide;
    // What each gives with replacement.
    std::u16string widened;
    std::string narrowed;
    // Whether both convert exactly.
    bool exact;
};

class FakeConversionTest : public FakeSelfTest,
                           public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(FakeConversionTest, ConvertsBothWaysReplacingOrFailingAsAsked) {
    const ConversionCase& c = GetParam();
    // Replacing gives a value even for malformed text: the stray byte FF widens to U+FFFD, and the
    // lone surrogate narrows to EF BF BD, the same character in UTF-8.
    EXPECT_EQ(WidenFromCodePage(CpUtf8, c.narrow, Unconvertible::Replace), c.widened);
    EXPECT_EQ(NarrowToCodePage(CpUtf8, c.wide, Unconvertible::Replace), c.narrowed);
    const Dword failure = c.exact ? ErrorSuccess : ErrorNoUnicodeTranslation;
    // Success is told by the optional, not by the length: the empty text converts to an empty
    // string that is present.
    EXPECT_EQ(WidenFromCodePage(CpUtf8, c.narrow, Unconvertible::Fail).has_value(), c.exact);
    EXPECT_EQ(Fake().LastError(), failure);
    EXPECT_EQ(NarrowToCodePage(CpUtf8, c.wide, Unconvertible::Fail).has_value(), c.exact);
    EXPECT_EQ(Fake().LastError(), failure);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FakeConversionTest,
    ::testing::Values(
        ConversionCase{"Ascii", "COM3", u"COM3", u"COM3", "COM3", true},
        ConversionCase{"Empty", "", u"", u"", "", true},
        ConversionCase{"Pair", "caf\xC3\xA9 \xF0\x9F\x96\xA8", u"caf\u00E9 \U0001F5A8",
                       u"caf\u00E9 \U0001F5A8", "caf\xC3\xA9 \xF0\x9F\x96\xA8", true},
        // A byte that starts no sequence, and an unpaired surrogate.
        ConversionCase{"Malformed", "a\xFF", u"a\xD800", u"a\uFFFD", "a\xEF\xBF\xBD", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FakeSelfTest, ConversionsAreRecordedAndAnswerTheirScripts) {
    Fake().Script("NarrowToCodePage", Fails(ErrorInvalidParameter));
    // The scripted result is given as UTF-8 and replaces the real conversion, so the input "x"
    // comes back as U+00E9.
    Fake().Script("WidenFromCodePage", ConvertsTo("\xC3\xA9"));
    EXPECT_EQ(NarrowToCodePage(12345, u"ab", Unconvertible::Replace), std::nullopt);
    EXPECT_EQ(Fake().LastError(), ErrorInvalidParameter);
    EXPECT_EQ(WidenFromCodePage(CpThreadAcp, "x", Unconvertible::Fail), u"\u00E9");
    // The call is recorded although its script made it fail, and its wide text is kept in narrow
    // form.
    EXPECT_EQ(Fake().ArgsOf<ConversionArgs>("NarrowToCodePage"),
              (std::vector<ConversionArgs>{{12345, "ab", Unconvertible::Replace}}));
    EXPECT_EQ(Fake().ArgsOf<ConversionArgs>("WidenFromCodePage"),
              (std::vector<ConversionArgs>{{CpThreadAcp, "x", Unconvertible::Fail}}));
}

// The fixture's own set-up and tear-down, run by hand so that their verdict can be checked.
class FixtureProbe : public FakePlatformTest {
  public:
    using FakePlatformTest::SetUp;
    using FakePlatformTest::TearDown;
    // Test declares this pure virtual, so the probe needs a body before it can be created as a
    // plain object.
    void TestBody() override {}
};

TEST(FakePlatformFixture, ReportsAPortLeftOpenAndDropsMadeUpEntries) {
    FixtureProbe probe;
    probe.SetUp();
    ASSERT_EQ(OpenComW("COM3", 9600, 0, 8, 1, 0), 1);
    // The macro takes in the failure that the tear-down raises and passes only if there is exactly
    // one, containing this text.
    EXPECT_NONFATAL_FAILURE(probe.TearDown(), "CreateFileW \"COM3\" was never closed");
    EXPECT_EQ(ComPortTable.Count(), 0u);

    probe.SetUp();
    // The fake never handed out this handle, so closing it during the tear-down would show up as
    // misuse.
    ComPortTable.AppendEntry({MakeDeviceNameField("DUMMY"), OwnerOf(OsHandle{0x7FFF0000})});
    LptPortTable.AppendEntry({MakeDeviceNameField("LPT1"), nullptr});
    // Run outside the macro this time, so a failure raised here would fail the test itself.
    probe.TearDown();
    EXPECT_EQ(ComPortTable.Count() + LptPortTable.Count(), 0u);
    EXPECT_TRUE(Fake().Problems().empty());
}

}  // namespace
}  // namespace mox::fake

// Printer data through the port-kind dispatch, on the recording fake.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "printer/HexText.h"
#include "tests/fake/CallLists.h"
#include "tests/fake/FakePlatformTest.h"
#include "tests/fake/TableContents.h"

namespace mox {
namespace {

using namespace fake;
using namespace platform;

class PrinterDataTest : public FakePlatformTest {
  protected:
    void SetUp() override {
        FakePlatformTest::SetUp();
        fake.KeepWrittenBytes();
    }

    // A serial port whose handle is 1, with the calls of its opening forgotten.
    OsHandle OpenComPort() {
        EXPECT_EQ(OpenComW("COM3", 9600, 0, 8, 1, 0), 1);
        fake.ForgetCalls();
        return fake::OsHandleAt(ComPortTable, 1);
    }

    OsHandle OpenLptPort() {
        EXPECT_EQ(OpenLptW("LPT1"), 1);
        fake.ForgetCalls();
        return fake::OsHandleAt(LptPortTable, 1);
    }

    void CloseComPort() { EXPECT_NE(CloseCom(1), 0); }
    void CloseLptPort() { EXPECT_EQ(CloseLpt(1), 1); }

    std::vector<Dword> WriteCounts() const {
        std::vector<Dword> counts;
        for (const auto& args : fake.ArgsOf<TransferArgs>("WriteFile"))
            counts.push_back(args.count);
        return counts;
    }
};

// ---- Dispatch ----

struct KindCase {
    const char* name;
    int32_t kind;
    int32_t result;  // on empty tables: the writer's invalid-handle result, or -3
};

class DispatchTest : public PrinterDataTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(DispatchTest, EachKindReachesItsWriterAndNoOtherKindWrites) {
    const KindCase& c = GetParam();
    EXPECT_EQ(SendStringA(c.kind, 0, "text"), c.result);
    EXPECT_EQ(SendCmd_CutPaper(c.kind, 0, 0), c.result);
    EXPECT_EQ(SendCmd_LineFeed(c.kind, 0, 3), c.result);
    EXPECT_EQ(SendHexByStringA(c.kind, 0, "1B 40"), c.result);
    EXPECT_EQ(fake.Functions(), Functions{}) << "an invalid handle never reaches the platform";
}

INSTANTIATE_TEST_SUITE_P(Kinds, DispatchTest,
                         ::testing::Values(KindCase{"Usb", MOX_KIND_USB, MOX_USB_INVALID_HANDLE},
                                           KindCase{"Com", MOX_KIND_COM, 0},
                                           KindCase{"Net", MOX_KIND_NET, MOX_NET_INVALID_HANDLE},
                                           KindCase{"Lpt", MOX_KIND_LPT, 0},
                                           KindCase{"Zero", 0, MOX_KIND_UNKNOWN},
                                           KindCase{"Negative", -1, MOX_KIND_UNKNOWN},
                                           KindCase{"Five", 5, MOX_KIND_UNKNOWN},
                                           KindCase{"HighBitsCount", 0x10001, MOX_KIND_UNKNOWN}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterDataTest, NarrowTextGoesToTheWriterInPlaceWithoutItsTerminator) {
    const OsHandle port = OpenComPort();
    const char* text = "Hello";
    EXPECT_EQ(SendStringA(MOX_KIND_COM, 1, text), 5);
    EXPECT_EQ(fake.ArgsOf<TransferArgs>("WriteFile"),
              (std::vector<TransferArgs>{{port, text, 5, nullptr}}));
    EXPECT_EQ(SendStringA(MOX_KIND_COM, 1, ""), 0);
    EXPECT_EQ(SendStringA(MOX_KIND_COM, 1, nullptr), 0);
    EXPECT_EQ(WriteCounts(), (std::vector<Dword>{5, 0, 0}));
    CloseComPort();
}

TEST_F(PrinterDataTest, LongTextReachesAParallelPortCutToSixteenBitsAndASerialPortWhole) {
    const std::string text(65536 + 100, 'x');
    OpenLptPort();
    EXPECT_EQ(SendStringA(MOX_KIND_LPT, 1, text.c_str()), 100);
    CloseLptPort();
    OpenComPort();
    EXPECT_EQ(SendStringA(MOX_KIND_COM, 0, text.c_str()), 65636);
    CloseComPort();
}

// The text calls hand on the writer's count of a write that failed part-way, so that a caller
// resends only the rest.
TEST_F(PrinterDataTest, TextCallsReportTheBytesOfAWriteThatFailedPartWay) {
    const OsHandle lpt = OpenLptPort();
    fake.Script("WriteFile", FailsAfter(3, ErrorDiskFull));
    EXPECT_EQ(SendStringA(MOX_KIND_LPT, 1, "receipt"), 3);
    fake.Script("WriteFile", FailsAfter(1, ErrorDiskFull));
    EXPECT_EQ(SendHexByStringA(MOX_KIND_LPT, 1, "1B 40"), 1);
    EXPECT_EQ(fake.WrittenTo(lpt), "rec\x1B");
    CloseLptPort();
    const OsHandle com = OpenComPort();
    fake.Script("WriteFile", FailsAfter(2, ErrorGenFailure));
    EXPECT_EQ(SendStringW(MOX_KIND_COM, 1, u"\u00e9t\u00e9", CpUtf8), 2);
    EXPECT_EQ(fake.WrittenTo(com), "\xC3\xA9");
    CloseComPort();
}

// ---- UTF-16 text ----

TEST_F(PrinterDataTest, WideTextIsConvertedInTheCallersCodePageAndSentWithoutTerminator) {
    const OsHandle port = OpenComPort();
    EXPECT_EQ(SendStringW(MOX_KIND_COM, 1, u"\u00e9", CpUtf8), 2);
    EXPECT_EQ(fake.WrittenTo(port), "\xC3\xA9");

    EXPECT_EQ(fake.ArgsOf<ConversionArgs>("NarrowToCodePage"),
              (std::vector<ConversionArgs>{{CpUtf8, "\u00e9", Unconvertible::Replace}}));
    CloseComPort();
}

TEST_F(PrinterDataTest, WideTextInARejectedCodePageCallsTheWriterWithNothing) {
    OpenComPort();
    fake.Script("NarrowToCodePage", Fails(ErrorInvalidParameter));
    EXPECT_EQ(SendStringW(MOX_KIND_COM, 1, u"abc", 12345), 0);
    EXPECT_EQ(WriteCounts(), (std::vector<Dword>{0}));
    CloseComPort();
}

TEST_F(PrinterDataTest, NullWideTextCallsTheWriterWithNothing) {
    OpenComPort();
    EXPECT_EQ(SendStringW(MOX_KIND_COM, 1, nullptr, CpUtf8), 0);
    EXPECT_EQ(WriteCounts(), (std::vector<Dword>{0}));
    EXPECT_EQ(fake.CountOf("NarrowToCodePage"), 0u);
    CloseComPort();
}

TEST_F(PrinterDataTest, WideTextIsSentUpToTheFirstNulOfItsConversion) {
    const OsHandle port = OpenComPort();
    fake.Script("NarrowToCodePage", ConvertsTo(std::string("ab\0cd", 5)));
    EXPECT_EQ(SendStringW(MOX_KIND_COM, 1, u"abcd", 1252), 2);
    EXPECT_EQ(fake.WrittenTo(port), "ab");
    CloseComPort();
}

// Wherever the first NUL falls in a long conversion, in a word the search reads whole or in the
// bytes after the last one, the send stops right before it.
TEST_F(PrinterDataTest, LongWideTextIsSentUpToTheFirstNulWhereverItFalls) {
    const OsHandle port = OpenComPort();
    constexpr std::size_t Length = 45;
    std::string sent;
    for (const std::size_t nul : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 40u, 44u, 45u}) {
        std::string converted(Length, '\x80');
        for (std::size_t i = 0; i < Length; ++i) converted[i] = static_cast<char>(0x41 + i % 26);
        sent += converted.substr(0, nul);
        if (nul < Length) converted[nul] = '\0';
        // Another NUL later, which must not be the one found.
        if (nul + 3 < Length) converted[nul + 3] = '\0';
        fake.ForgetCalls();
        fake.Script("NarrowToCodePage", ConvertsTo(converted));
        EXPECT_EQ(SendStringW(MOX_KIND_COM, 1, u"text", 1252), static_cast<int32_t>(nul)) << nul;
        EXPECT_EQ(WriteCounts(), (std::vector<Dword>{static_cast<Dword>(nul)})) << nul;
    }
    EXPECT_EQ(fake.WrittenTo(port), sent);
    CloseComPort();
}

TEST_F(PrinterDataTest, WideTextWithoutMemoryForItsConversionSendsNothing) {
    OpenComPort();
    fake.Script("NarrowToCodePage", Fails(ErrorNotEnoughMemory));
    EXPECT_EQ(SendStringW(MOX_KIND_COM, 1, u"abc", 1252), MOX_TEXT_NO_BUFFER);
    EXPECT_EQ(fake.CountOf("WriteFile"), 0u);
    CloseComPort();
}

// A long conversion goes in pieces: what the far end gets and the result are those of one
// write of the whole conversion up to its first NUL.
struct PieceCase {
    const char* name;
    int32_t kind;
    std::string converted;
    std::size_t pieceBytes;
    // What the writes do, in turn; the rest succeed.
    std::vector<Outcome> writes;
    int32_t result;
    std::string sent;
    std::vector<Dword> writeCounts;
};

void PrintTo(const PieceCase& c, std::ostream* out) {
    *out << c.name;
}

class WideTextInPiecesTest : public PrinterDataTest,
                             public ::testing::WithParamInterface<PieceCase> {};

// The unread input of a serial port goes once, before the first piece, so that a reply that
// comes while the text is under way is kept.
TEST_P(WideTextInPiecesTest, ReachesThePortAsOneWriteWould) {
    const PieceCase& c = GetParam();
    const OsHandle port = c.kind == MOX_KIND_COM ? OpenComPort() : OpenLptPort();
    fake.Script("NarrowToCodePage", ConvertsInPieces(c.converted, c.pieceBytes));
    for (const Outcome& write : c.writes) fake.Script("WriteFile", write);
    EXPECT_EQ(SendStringW(c.kind, 1, u"text", 1252), c.result);
    EXPECT_EQ(fake.WrittenTo(port), c.sent);
    EXPECT_EQ(WriteCounts(), c.writeCounts);
    EXPECT_EQ(fake.CountOf("PurgeComm"), 1u);
    c.kind == MOX_KIND_COM ? CloseComPort() : CloseLptPort();
}

std::string Letters(std::size_t count) {
    std::string letters(count, 'a');
    for (std::size_t i = 0; i < count; ++i) letters[i] = static_cast<char>('a' + i % 26);
    return letters;
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, WideTextInPiecesTest,
    ::testing::Values(
        PieceCase{"ComWhole", MOX_KIND_COM, Letters(10), 3, {}, 10, Letters(10), {3, 3, 3, 1}},
        PieceCase{"ComStopsAtANulInALaterPiece",
                  MOX_KIND_COM,
                  std::string("abcdefg\0ij", 10),
                  3,
                  {},
                  7,
                  "abcdefg",
                  {3, 3, 1}},
        PieceCase{
            "ComNulOpensAPiece", MOX_KIND_COM, std::string("abc\0ef", 6), 3, {}, 3, "abc", {3, 0}},
        PieceCase{"ComShortWriteEndsTheSend",
                  MOX_KIND_COM,
                  Letters(10),
                  3,
                  {{}, Transfers(1)},
                  4,
                  "abcd",
                  {3, 3}},
        PieceCase{"ComFailurePartWayReportsWhatWent",
                  MOX_KIND_COM,
                  Letters(10),
                  3,
                  {{}, FailsAfter(2, ErrorGenFailure)},
                  5,
                  "abcde",
                  {3, 3}},
        PieceCase{
            "LptTakesThePiecesInOneWrite", MOX_KIND_LPT, Letters(10), 3, {}, 10, Letters(10), {10}},
        // The writer cuts the whole length to 16 bits, not each piece's.
        PieceCase{"LptCutsTheWholeLength",
                  MOX_KIND_LPT,
                  Letters(65536 + 5),
                  4096,
                  {},
                  5,
                  Letters(5),
                  {5}},
        PieceCase{"LptKeepsTheBytesItsCutLengthTakes",
                  MOX_KIND_LPT,
                  Letters(2 * 65536 - 1),
                  1000,
                  {},
                  65535,
                  Letters(65535),
                  {65535}},
        PieceCase{"LptStopsAtANulInALaterPiece",
                  MOX_KIND_LPT,
                  Letters(65536 + 9).replace(65536 + 4, 1, 1, '\0'),
                  1000,
                  {},
                  4,
                  Letters(4),
                  {4}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Hex text ----

struct HexCase {
    const char* name;
    const char* text;
    std::vector<std::uint8_t> bytes;  // empty: the text yields nothing
};

class HexTextTest : public PrinterDataTest, public ::testing::WithParamInterface<HexCase> {};

TEST_P(HexTextTest, ReadsTheFormat) {
    const HexCase& c = GetParam();
    std::vector<std::uint8_t> out(std::string(c.text).size() + 1, 0xEE);
    const std::uint32_t count = HexTextToBytes(c.text, out.data());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + count), c.bytes);
}

TEST_P(HexTextTest, SendsTheBytesOrReportsNoBytesWithoutWriting) {
    const HexCase& c = GetParam();
    const OsHandle port = OpenComPort();
    const int32_t result = SendHexByStringA(MOX_KIND_COM, 1, c.text);
    if (c.bytes.empty()) {
        EXPECT_EQ(result, MOX_HEX_NO_BYTES);
        EXPECT_EQ(fake.Functions(), Functions{});
    } else {
        EXPECT_EQ(result, static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(fake.WrittenTo(port), std::string(c.bytes.begin(), c.bytes.end()));
    }
    CloseComPort();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HexTextTest,
    ::testing::Values(
        HexCase{"Separated", "1B 40", {0x1B, 0x40}}, HexCase{"Adjacent", "1b40", {0x1B, 0x40}},
        HexCase{"OddRun", "1b4", {0x1B, 0x04}}, HexCase{"OddNumber", "123", {0x12, 0x03}},
        HexCase{"SingleDigits", "1 2 3", {0x01, 0x02, 0x03}},
        HexCase{"LoneThenPair", "1 b4", {0x01, 0xB4}}, HexCase{"OneDigit", "A", {0x0A}},
        HexCase{"TrailingZero", "1D 56 0", {0x1D, 0x56, 0x00}},
        HexCase{"Lines", "1B40\r\n1D5601\r\n", {0x1B, 0x40, 0x1D, 0x56, 0x01}},
        HexCase{"Empty", "", {}}, HexCase{"OnlySeparators", " \r\n ", {}},
        HexCase{"Prefixed", "0x1B", {}}, HexCase{"Tab", "1B\t40", {}},
        HexCase{"Comma", "1B,40", {}}, HexCase{"BadLastRun", "12G", {}},
        HexCase{"HighByte", "1B \xC3\xA9", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterDataTest, HexCodesRankNoBytesBeforeAnUnknownKind) {
    EXPECT_EQ(SendHexByStringA(5, 1, "1B 40"), MOX_KIND_UNKNOWN);
    EXPECT_EQ(SendHexByStringA(5, 1, "1B,40"), MOX_HEX_NO_BYTES);
    EXPECT_EQ(SendHexByStringA(5, 1, nullptr), MOX_HEX_NO_BYTES);
    EXPECT_EQ(SendHexByStringW(5, 1, u"zz"), MOX_HEX_NO_BYTES);
    EXPECT_EQ(SendHexByStringW(5, 1, nullptr), MOX_HEX_NO_BYTES);
}

TEST_F(PrinterDataTest, WideHexTextIsReadAfterConversionToTheThreadCodePage) {
    const OsHandle port = OpenComPort();
    EXPECT_EQ(SendHexByStringW(MOX_KIND_COM, 1, u"1D 56 01"), 3);
    EXPECT_EQ(fake.WrittenTo(port), "\x1D\x56\x01");
    EXPECT_EQ(fake.ArgsOf<ConversionArgs>("NarrowToCodePage"),
              (std::vector<ConversionArgs>{{CpThreadAcp, "1D 56 01", Unconvertible::Replace}}));
    CloseComPort();
}

struct NarrowedHexCase {
    const char* name;
    // What the conversion of u"1B" gives.
    std::string converted;
    std::string sent;  // empty: nothing, and no bytes reported
};

class NarrowedHexTest : public PrinterDataTest,
                        public ::testing::WithParamInterface<NarrowedHexCase> {};

// The narrow text must fit the room Windows callers give it, twice the units and a terminator
// (6 bytes for "1B"), and is read up to its first NUL.
TEST_P(NarrowedHexTest, IsReadWithinItsRoomUpToItsNul) {
    const NarrowedHexCase& c = GetParam();
    const OsHandle port = OpenComPort();
    fake.Script("NarrowToCodePage", ConvertsTo(c.converted));
    const int32_t result = SendHexByStringW(MOX_KIND_COM, 1, u"1B");
    if (c.sent.empty()) {
        EXPECT_EQ(result, MOX_HEX_NO_BYTES);
    } else {
        EXPECT_EQ(result, static_cast<int32_t>(c.sent.size()));
    }
    EXPECT_EQ(fake.WrittenTo(port), c.sent);
    CloseComPort();
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, NarrowedHexTest,
    ::testing::Values(NarrowedHexCase{"FillsTheRoom", "1B 40", "\x1B\x40"},
                      NarrowedHexCase{"OneByteTooMany", "1B 40 ", ""},
                      NarrowedHexCase{"NulWithinTheRoom", std::string("1B\0 4", 5), "\x1B"},
                      NarrowedHexCase{"NulBeyondTheRoom", std::string("1B 40\0", 6), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterDataTest, WideHexTextThatDoesNotConvertSendsNothing) {
    const OsHandle port = OpenComPort();
    fake.Script("NarrowToCodePage", Fails(ErrorInvalidParameter));
    EXPECT_EQ(SendHexByStringW(MOX_KIND_COM, 1, u"1B"), MOX_HEX_NO_BYTES);
    EXPECT_EQ(fake.WrittenTo(port), "");
    CloseComPort();
}

// ---- Commands ----

TEST_F(PrinterDataTest, CutPaperSendsGsVWithFullOrPartialCut) {
    const OsHandle port = OpenComPort();
    for (const int32_t mode : {0, 1, 2, -1, 0x100})
        EXPECT_EQ(SendCmd_CutPaper(MOX_KIND_COM, 1, mode), 3);
    EXPECT_EQ(fake.WrittenTo(port), std::string("\x1D\x56\x00"
                                                "\x1D\x56\x01"
                                                "\x1D\x56\x01"
                                                "\x1D\x56\x01"
                                                "\x1D\x56\x01",
                                                15));
    CloseComPort();
}

TEST_F(PrinterDataTest, LineFeedCountsFollowTheTable) {
    const OsHandle port = OpenComPort();
    const std::vector<std::pair<int32_t, Dword>> table = {
        {1, 1}, {99, 99}, {100, 100}, {101, 99}, {1000, 99}, {0, 1}, {-5, 1}};
    std::vector<Dword> expected;
    for (const auto& [count, feeds] : table) {
        EXPECT_EQ(SendCmd_LineFeed(MOX_KIND_COM, 1, count), static_cast<int32_t>(feeds)) << count;
        expected.push_back(feeds);
    }
    EXPECT_EQ(WriteCounts(), expected);
    const std::string written = fake.WrittenTo(port);
    EXPECT_EQ(written.find_first_not_of('\n'), std::string::npos);
    CloseComPort();
}

}  // namespace
}  // namespace mox

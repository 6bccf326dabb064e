// Bad input: each call gives its named code, leaves the job as it was and says why in words.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

const std::string GenericStart{"\x1b@\x1bt\x00", 5};
const uint32_t TwoWidths[] = {10, 10};
const int32_t TwoAlignments[] = {MOX_RECEIPT_ALIGN_LEFT, MOX_RECEIPT_ALIGN_RIGHT};
const char* TwoCells[] = {"a", "b"};
const char* BadSecondCell[] = {"a", "\xff"};
const uint32_t SeventeenWidths[17] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
const int32_t SeventeenAlignments[17] = {};
const uint32_t SecondWidthZero[] = {4, 0};
const uint32_t WiderThanAnyLine[] = {65};
const int32_t SecondAlignmentSeven[] = {0, 7};
const MoxWideChar UnpairedHigh[] = {0xD800, 'a', 0};
const MoxWideChar LoneLow[] = {'a', 0xDC00, 0};

struct BadCall {
    const char* name;
    const char* profile;
    int32_t (*call)(MoxReceipt*);
    int32_t expected;
    // Words the error must hold.
    const char* words;
};

#define MOX_BAD(name, profile, body, code, words)                         \
    BadCall {                                                             \
        name, profile, [](MoxReceipt* r) -> int32_t { body }, code, words \
    }

const BadCall BadCalls[] = {
    MOX_BAD("WidthZero", nullptr, return MoxReceiptSetSize(r, 0, 1);
            , MOX_RECEIPT_BAD_SIZE, "width 0"),
    MOX_BAD("WidthNine", nullptr, return MoxReceiptSetSize(r, 9, 1);
            , MOX_RECEIPT_BAD_SIZE, "1 to 8"),
    MOX_BAD("HeightZero", nullptr, return MoxReceiptSetSize(r, 1, 0);
            , MOX_RECEIPT_BAD_SIZE, "height 0"),
    MOX_BAD("HeightNine", nullptr, return MoxReceiptSetSize(r, 8, 9);
            , MOX_RECEIPT_BAD_SIZE, "height 9"),
    MOX_BAD("UnknownStyleBit", nullptr, return MoxReceiptSetStyle(r, MOX_RECEIPT_BOLD | 0x40);
            , MOX_RECEIPT_BAD_VALUE, "64"),
    MOX_BAD("AlignmentThree", nullptr, return MoxReceiptSetAlignment(r, 3);
            , MOX_RECEIPT_BAD_VALUE, "alignment 3"),
    MOX_BAD("AlignmentNegative", nullptr, return MoxReceiptSetAlignment(r, -1);
            , MOX_RECEIPT_BAD_VALUE, "alignment -1"),
    MOX_BAD("NullText", nullptr, return MoxReceiptAddText(r, nullptr);
            , MOX_RECEIPT_NULL_ARGUMENT, "null"),
    MOX_BAD("NullWideText", nullptr, return MoxReceiptAddTextW(r, nullptr);
            , MOX_RECEIPT_NULL_ARGUMENT, "null"),
    MOX_BAD("StrayContinuationByte", nullptr, return MoxReceiptAddText(r, "ok \x80");
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("OverlongUtf8", nullptr, return MoxReceiptAddText(r, "\xc0\x80");
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("SurrogateInUtf8", nullptr, return MoxReceiptAddText(r, "\xed\xa0\x80");
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("TruncatedUtf8", nullptr, return MoxReceiptAddText(r, "\xe2\x82");
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("BeyondUnicodeUtf8", nullptr, return MoxReceiptAddText(r, "\xf4\x90\x80\x80");
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("UnpairedHighSurrogate", nullptr, return MoxReceiptAddTextW(r, UnpairedHigh);
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("LoneLowSurrogate", nullptr, return MoxReceiptAddTextW(r, LoneLow);
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("NoColumns", nullptr, return MoxReceiptSetColumns(r, 0, TwoWidths, TwoAlignments);
            , MOX_RECEIPT_BAD_SIZE, "0 columns"),
    MOX_BAD("SeventeenColumns", nullptr,
            return MoxReceiptSetColumns(r, 17, SeventeenWidths, SeventeenAlignments);
            , MOX_RECEIPT_BAD_SIZE, "17 columns"),
    MOX_BAD("ColumnWidthZero", nullptr,
            return MoxReceiptSetColumns(r, 2, SecondWidthZero, TwoAlignments);
            , MOX_RECEIPT_BAD_SIZE, "column 2"),
    MOX_BAD("ColumnWiderThanAnyLine", nullptr,
            return MoxReceiptSetColumns(r, 1, WiderThanAnyLine, TwoAlignments);
            , MOX_RECEIPT_BAD_SIZE, "width 65"),
    MOX_BAD("ColumnAlignment", nullptr,
            return MoxReceiptSetColumns(r, 2, TwoWidths, SecondAlignmentSeven);
            , MOX_RECEIPT_BAD_VALUE, "alignment 7"),
    MOX_BAD("NullWidths", nullptr, return MoxReceiptSetColumns(r, 2, nullptr, TwoAlignments);
            , MOX_RECEIPT_NULL_ARGUMENT, "null"),
    MOX_BAD("RowBeforeColumns", nullptr, return MoxReceiptAddRow(r, TwoCells);
            , MOX_RECEIPT_NO_COLUMNS, "no table columns"),
    MOX_BAD("NullCells", nullptr, MoxReceiptSetColumns(r, 2, TwoWidths, TwoAlignments);
            return MoxReceiptAddRow(r, nullptr);, MOX_RECEIPT_NULL_ARGUMENT, "null"),
    // 21 characters of table; at double width a line of font A holds 16.
    MOX_BAD("TableWiderThanLine", NarrowProfile,
            MoxReceiptSetColumns(r, 2, TwoWidths, TwoAlignments);
            MoxReceiptSetSize(r, 2, 1); return MoxReceiptAddRow(r, TwoCells);
            , MOX_RECEIPT_BAD_SIZE, "holds 16"),
    MOX_BAD("BadCellText", nullptr, MoxReceiptSetColumns(r, 2, TwoWidths, TwoAlignments);
            return MoxReceiptAddRow(r, BadSecondCell);, MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("RuleKindZero", nullptr, return MoxReceiptAddRule(r, 0);
            , MOX_RECEIPT_BAD_VALUE, "rule kind 0"),
    MOX_BAD("RuleKindThree", nullptr, return MoxReceiptAddRule(r, 3);
            , MOX_RECEIPT_BAD_VALUE, "rule kind 3"),
    MOX_BAD("FeedZero", nullptr, return MoxReceiptFeed(r, 0);, MOX_RECEIPT_BAD_SIZE, "0 lines"),
    MOX_BAD("Feed256", nullptr, return MoxReceiptFeed(r, 256);, MOX_RECEIPT_BAD_SIZE, "256 lines"),
    MOX_BAD("CutMode", nullptr, return MoxReceiptCut(r, 2);, MOX_RECEIPT_BAD_VALUE, "cut mode 2"),
    MOX_BAD("DrawerPin", nullptr, return MoxReceiptOpenDrawer(r, 3, 100, 100);
            , MOX_RECEIPT_BAD_VALUE, "pin 3"),
    MOX_BAD("DrawerPulseTooShort", nullptr, return MoxReceiptOpenDrawer(r, 2, 0, 100);
            , MOX_RECEIPT_BAD_SIZE, "2 to 510"),
    MOX_BAD("DrawerPauseTooLong", nullptr, return MoxReceiptOpenDrawer(r, 5, 100, 512);
            , MOX_RECEIPT_BAD_SIZE, "512 ms off"),
    MOX_BAD("NoDrawerConnector", "AF-240", return MoxReceiptOpenDrawer(r, 2, 100, 100);
            , MOX_RECEIPT_NOT_SUPPORTED, "AF-240 has no drawer on pin 2"),
    MOX_BAD("NoCutter", NarrowProfile, return MoxReceiptCut(r, MOX_RECEIPT_CUT_PARTIAL);
            , MOX_RECEIPT_NOT_SUPPORTED, "has no partial cut"),
    MOX_BAD("NoFontB", "ZJ-5870", return MoxReceiptSetStyle(r, MOX_RECEIPT_FONT_B);
            , MOX_RECEIPT_NOT_SUPPORTED, "ZJ-5870 has no font B"),
    MOX_BAD("NullRawBytes", nullptr, return MoxReceiptAddRaw(r, nullptr, 3);
            , MOX_RECEIPT_NULL_ARGUMENT, "null"),
    MOX_BAD("NullSize", nullptr, char buffer[16]; return MoxReceiptGetBytes(r, buffer, 16, nullptr);
            , MOX_RECEIPT_NULL_ARGUMENT, "size is null"),
    MOX_BAD("BufferTooSmall", nullptr, char buffer[] = "keep"; uint32_t size = 0;
            const int32_t result = MoxReceiptGetBytes(r, buffer, 4, &size); EXPECT_EQ(size, 5u);
            EXPECT_EQ(std::memcmp(buffer, "keep", 4), 0); return result;
            , MOX_RECEIPT_BUFFER_TOO_SMALL, "holds 4"),
    MOX_BAD("KindZero", nullptr, return MoxReceiptPrint(r, 0, 1);, MOX_RECEIPT_BAD_KIND, "kind 0"),
    MOX_BAD("KindFive", nullptr, return MoxReceiptPrint(r, 5, 1);, MOX_RECEIPT_BAD_KIND, "kind 5"),
    MOX_BAD("NoSuchNetworkPort", nullptr, return MoxReceiptPrint(r, MOX_KIND_NET, 60000);
            , MOX_RECEIPT_PORT_FAILED, "0 of 5 bytes were sent; then WriteToNetPort returned -2"),
    MOX_BAD("NoSuchSerialPort", nullptr, return MoxReceiptPrint(r, MOX_KIND_COM, 60000);
            , MOX_RECEIPT_PORT_FAILED, "WriteCom returned 0"),
    MOX_BAD("NoSuchParallelPort", nullptr, return MoxReceiptPrint(r, MOX_KIND_LPT, 60000);
            , MOX_RECEIPT_PORT_FAILED, "WriteLpt returned 0"),
    MOX_BAD("NoSuchUsbPort", nullptr, return MoxReceiptPrint(r, MOX_KIND_USB, 60000);
            , MOX_RECEIPT_PORT_FAILED, "WriteUsb returned -1"),
};

#undef MOX_BAD

void PrintTo(const BadCall& row, std::ostream* out) {
    *out << row.name;
}

class BadInputTest : public ::testing::TestWithParam<BadCall> {};

TEST_P(BadInputTest, NamedCodeWordsAndTheJobUntouched) {
    const BadCall& row = GetParam();
    Builder builder(row.profile);
    ASSERT_EQ(builder.CreateResult(), MOX_RECEIPT_OK);
    const std::string before = JobBytes(builder);
    EXPECT_EQ(row.call(builder), row.expected);
    EXPECT_NE(std::string(MoxReceiptLastError(builder)).find(row.words), std::string::npos)
        << "words: " << MoxReceiptLastError(builder);
    EXPECT_EQ(Hex(JobBytes(builder)), Hex(before));
}

INSTANTIATE_TEST_SUITE_P(Calls, BadInputTest, ::testing::ValuesIn(BadCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadInputTest, FailedSettingKeepsThePreviousOne) {
    Builder builder(NarrowProfile);
    ASSERT_EQ(MoxReceiptSetSize(builder, 2, 2), MOX_RECEIPT_OK);
    ASSERT_EQ(MoxReceiptSetSize(builder, 2, 9), MOX_RECEIPT_BAD_SIZE);
    ASSERT_EQ(MoxReceiptSetAlignment(builder, MOX_RECEIPT_ALIGN_RIGHT), MOX_RECEIPT_OK);
    ASSERT_EQ(MoxReceiptSetAlignment(builder, 9), MOX_RECEIPT_BAD_VALUE);
    ASSERT_EQ(MoxReceiptAddText(builder, "x"), 0);
    EXPECT_EQ(JobBytes(builder), std::string("\x1b@\x1bt\x13\x1b"
                                             "a\x02\x1d!\x11x\n"));
    EXPECT_STREQ(MoxReceiptLastError(builder), "") << "a success clears the words";
}

TEST(BadInputTest, UnknownProfileGivesNoBuilder) {
    MoxReceipt* receipt = reinterpret_cast<MoxReceipt*>(&receipt);
    EXPECT_EQ(MoxReceiptCreate("no-such-printer", &receipt), MOX_RECEIPT_UNKNOWN_PROFILE);
    EXPECT_EQ(receipt, nullptr);
    EXPECT_EQ(MoxReceiptCreate(nullptr, nullptr), MOX_RECEIPT_NULL_ARGUMENT);
}

// Every call on a null builder.
TEST(BadInputTest, NullBuilderIsNamed) {
    const uint32_t width = 1;
    const int32_t alignment = 0;
    const char* cell = "a";
    const MoxWideChar wideCell[] = {'a', 0};
    const MoxWideChar* wideCells[] = {wideCell};
    uint32_t size = 0;
    const int32_t results[] = {
        MoxReceiptDestroy(nullptr),
        MoxReceiptReset(nullptr),
        MoxReceiptSetStyle(nullptr, 0),
        MoxReceiptSetSize(nullptr, 1, 1),
        MoxReceiptSetAlignment(nullptr, 0),
        MoxReceiptAddText(nullptr, "a"),
        MoxReceiptAddTextW(nullptr, wideCell),
        MoxReceiptSetColumns(nullptr, 1, &width, &alignment),
        MoxReceiptAddRow(nullptr, &cell),
        MoxReceiptAddRowW(nullptr, wideCells),
        MoxReceiptAddRule(nullptr, MOX_RECEIPT_RULE_SINGLE),
        MoxReceiptFeed(nullptr, 1),
        MoxReceiptCut(nullptr, MOX_RECEIPT_CUT_FULL),
        MoxReceiptOpenDrawer(nullptr, 2, 100, 100),
        MoxReceiptAddRaw(nullptr, "a", 1),
        MoxReceiptGetBytes(nullptr, nullptr, 0, &size),
        MoxReceiptPrint(nullptr, MOX_KIND_NET, 1),
    };
    for (std::size_t i = 0; i < std::size(results); ++i) {
        EXPECT_EQ(results[i], MOX_RECEIPT_NO_BUILDER) << "call " << i + 1;
    }
    EXPECT_STREQ(MoxReceiptLastError(nullptr), "the builder is null");
}

}  // namespace
}  // namespace mox::receipt::test

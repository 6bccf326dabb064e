#include <gtest/gtest.h>

#include "moxprint/CommandLine.h"
#include "moxprint/Failures.h"
#include "moxprint/ReceiptPresenter.h"
#include "moxprint/ResultMeanings.h"
#include "moxprint/StatusReport.h"
#include "moxprint/Utf16.h"

namespace mox::print {
namespace {

TEST(Utf16Test, ConvertsEveryLengthOfSequence) {
    EXPECT_EQ(Utf8ToUtf16("A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), u"A\u00e9\u20ac\U0001F600");
    EXPECT_EQ(Utf8ToUtf16(""), u"");
}

TEST(Utf16Test, RefusesWhatIsNotUtf8) {
    for (const char* bad :
         {"\xe9t\xe9", "\xc3", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf8\x88"})
        EXPECT_FALSE(Utf8ToUtf16(bad)) << bad;
}

struct StatusCase {
    std::uint8_t n;
    std::uint8_t byte;
    const char* words;
};

class StatusWordsTest : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusWordsTest, TellsWhatTheByteSays) {
    EXPECT_EQ(DescribeStatus(GetParam().n, GetParam().byte), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, StatusWordsTest,
    testing::Values(StatusCase{1, 0x12, "online"}, StatusCase{1, 0x1A, "offline"},
                    StatusCase{2, 0x12, "no cause to be offline"},
                    StatusCase{2, 0x36, "cover open, printing stopped: paper out"},
                    StatusCase{3, 0x5A, "autocutter error, error that clears by itself"},
                    StatusCase{4, 0x12, "paper present"}, StatusCase{4, 0x1E, "paper near end"},
                    StatusCase{4, 0x72, "paper out"}, StatusCase{7, 0x12, "ink present"},
                    StatusCase{7, 0x72, "ink out"}));

TEST(StatusWordsTest, TellsTheSensorsTheAutomaticStatusAndTheType) {
    EXPECT_EQ(DescribePaperSensor(0x00), "paper present");
    EXPECT_EQ(DescribePaperSensor(0x03), "paper near end");
    EXPECT_EQ(DescribePaperSensor(0x0F), "paper near end, paper out");
    EXPECT_EQ(DescribeDrawer(0x01), "drawer connector pin 3 high");
    const std::uint8_t healthy[] = {0x10, 0, 0, 0};
    const std::uint8_t troubled[] = {0x38, 0x08, 0x0C, 0};
    const std::uint8_t notStatus[] = {0x12, 0, 0, 0};
    EXPECT_TRUE(IsAutomaticStatus(healthy));
    EXPECT_TRUE(IsAutomaticStatus(troubled));
    EXPECT_FALSE(IsAutomaticStatus(notStatus));
    EXPECT_EQ(DescribeAutomaticStatus(healthy), "online, cover closed, paper present, no error");
    EXPECT_EQ(DescribeAutomaticStatus(troubled),
              "offline, cover open, paper out, autocutter error");
    EXPECT_EQ(DescribeTypeId(0x03), "double-byte characters, autocutter");
}

TEST(StatusWordsTest, KnowsAStatusByteByItsFixedBits) {
    EXPECT_TRUE(IsStatusByte(0x12));
    EXPECT_TRUE(IsStatusByte(0x7E));
    EXPECT_FALSE(IsStatusByte(0x00));
    EXPECT_FALSE(IsStatusByte(0x92));
    EXPECT_FALSE(IsStatusByte(0x13));
}

escpos::ReceiptLine StyledLine() {
    // "a", bold "bc", bold and underlined "d", plain "e", reversed "f".
    escpos::ReceiptLine line;
    line.cells = escpos::AsciiCells("a");
    for (const auto& [text, style] : std::initializer_list<std::pair<const char*, std::uint8_t>>{
             {"bc", escpos::Bold},
             {"d", escpos::Bold | escpos::Underlined},
             {"e", 0},
             {"f", escpos::Reversed}}) {
        const auto cells = escpos::AsciiCells(text, style);
        line.cells.insert(line.cells.end(), cells.begin(), cells.end());
    }
    return line;
}

TEST(PaperLineTest, MarksStylesInPlainText) {
    EXPECT_EQ(PaperLine(StyledLine(), 10, StyleShown::Marks), "|a**bc_d_**e==f==    |");
    EXPECT_EQ(PaperLine(StyledLine(), 10, StyleShown::None), "|abcdef    |");
    EXPECT_EQ(PaperLine(StyledLine(), 10, StyleShown::Colours),
              "|a\x1b[0;1mbc\x1b[0;1;4md\x1b[0me\x1b[0;7mf\x1b[0m    |");
}

TEST(PaperLineTest, ADoubleByteCharacterFillsItsTwoColumns) {
    escpos::ReceiptLine line;
    line.cells = {escpos::Cell{"\xe6\x97\xa5", 0, 2, 2}, escpos::Cell{"x", 0, 2, 1}};
    EXPECT_EQ(PaperLine(line, 6, StyleShown::None), "|\xe6\x97\xa5x   |");
}

TEST(ResultMeaningTest, TheStatusCallsShareTheirCodes) {
    for (const char* call : {"QueryPrinterStatus", "ConfirmPrinted", "ReadAutomaticStatus"}) {
        EXPECT_EQ(ResultMeaning(call, -21), "no open port of that kind has the handle") << call;
        EXPECT_EQ(ResultMeaning(call, -24),
                  "a write or read failed, or the printer closed the connection")
            << call;
        EXPECT_EQ(ResultMeaning(call, -3), "the port kind is not 1 to 4") << call;
    }
    EXPECT_EQ(ResultMeaning("QueryPrinterStatus", -25), "a result this call does not document");
}

TEST(ResultMeaningTest, PrinterDataCallsShareTheirWritersCodes) {
    EXPECT_EQ(ResultMeaning("SendStringW", -2, 3), "the handle names no connection");
    EXPECT_EQ(ResultMeaning("SendCmd_CutPaper", -1, 1), "the handle names no open device");
    EXPECT_EQ(ResultMeaning("SendCmd_CutPaper", 0, 2), "the write failed or the port is not open");
    EXPECT_EQ(ResultMeaning("SendHexByStringA", 5, 7), "a result this call does not document");
    EXPECT_EQ(ResultMeaning("SendStringA", -3, 9), "the port kind is not 1 to 4");
    EXPECT_EQ(ResultMeaning("OpenUsbEx", -4, 0),
              "the printer was found but could not be opened (in use, or no permission)");
    EXPECT_EQ(CallFailure("ConnectNetPort", -1).what(),
              std::string("ConnectNetPort returned -1: no socket: the sockets layer is not "
                          "started, or the table is full"));
}

constexpr KnownOption Known[] = {{"--to", true}, {"--feed", true}, {"--pty", false}};

TEST(OptionsTest, TakesBothValueFormsAndFlags) {
    const Options options("print", {"--to", "net:a", "--feed=3", "--pty"}, Known);
    EXPECT_EQ(options.Value("--to"), "net:a");
    EXPECT_EQ(options.Number("--feed", 1, 255, 0), 3);
    EXPECT_TRUE(options.Has("--pty"));
    EXPECT_FALSE(options.HelpAsked());
    EXPECT_TRUE(Options("print", {"-h"}, Known).HelpAsked());
}

TEST(OptionsTest, KeepsTheOrderAndRepeats) {
    constexpr KnownOption known[] = {{"--text", true}, {"--cut", true}, {"--drawer", true, true}};
    const Options options(
        "print", {"--text", "a", "--drawer", "--cut=full", "--text", "b", "--drawer", "5"}, known);
    std::vector<std::string> given;
    for (const GivenOption& option : options.InOrder())
        given.push_back(option.name + "=" + option.value);
    EXPECT_EQ(given, (std::vector<std::string>{"--text=a", "--drawer=", "--cut=full", "--text=b",
                                               "--drawer=5"}));
    EXPECT_EQ(options.Value("--text"), "b");
}

TEST(OptionsTest, RefusesWhatTheCommandDoesNotTake) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--colour"}, {"stray"}, {"--to"}, {"--pty=yes"}})
        EXPECT_THROW(Options("print", args, Known), UsageError) << args[0];
    EXPECT_THROW(Options("print", {"--feed", "-1"}, Known).Number("--feed", 1, 255, 0), UsageError);
    EXPECT_THROW(Options("print", {"--feed", "3x"}, Known).Number("--feed", 1, 255, 0), UsageError);
}

}  // namespace
}  // namespace mox::print

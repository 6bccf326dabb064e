// Kanji mode beside drawn text: on a printer with a Kanji encoding the kanji of a line print in
// Kanji mode whether or not the rest of it is drawn. The drawn dots depend on this system's fonts,
// so only the bytes around them are held to exact values.

#include <gtest/gtest.h>

#include <string>

#include "MoxReceipt.h"
#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

using namespace std::string_literals;

// 合計 and a Hebrew word, in a paragraph that reads left to right.
constexpr const char* KanjiThenHebrew = "\xe5\x90\x88\xe8\xa8\x88 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
const std::string Start = "\x1b@\x1bt\x13"s;
const std::string KanjiPart = KanjiShiftJis + KanjiOn + "\x8d\x87\x8c\x76" + KanjiOff + " ";
const std::string InlineBand = "\x1b*!"s;

struct DrawingCase {
    const char* name;
    int32_t drawing;
    // What follows the kanji: the start of a drawn band, or the Hebrew in CP862.
    std::string after;
};

const DrawingCase DrawingCases[] = {
    {"HebrewDrawn", 1, InlineBand},
    {"HebrewInItsTable", 0, "\x1bt$\x99\x8c\x85\x8d\n"},
};

class KanjiBesideDrawing : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(KanjiBesideDrawing, KanjiStayInKanjiMode) {
    const DrawingCase& c = GetParam();
    Builder builder(VirtualProfile);
    ASSERT_EQ(MoxReceiptSetTextDrawing(builder, c.drawing), MOX_RECEIPT_OK);
    EXPECT_EQ(MoxReceiptAddText(builder, KanjiThenHebrew), 0);
    const std::string job = JobBytes(builder);
    const std::string expected = Start + KanjiPart + c.after;
    ASSERT_GE(job.size(), expected.size());
    EXPECT_EQ(Hex(job.substr(0, expected.size())), Hex(expected));
    EXPECT_EQ(job.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(Drawing, KanjiBesideDrawing, ::testing::ValuesIn(DrawingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mox::receipt::test

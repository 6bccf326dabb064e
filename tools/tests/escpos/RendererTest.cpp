#include "escpos/ReceiptRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "CaseNames.h"
#include "Streams.h"
#include "escpos/Decoder.h"

namespace mox::escpos::test {
namespace {

using namespace std::string_literals;

std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The printed lines: a line the text view folds is one again.
std::vector<std::string> Texts(const std::vector<ReceiptLine>& lines) {
    std::vector<std::string> texts;
    for (const ReceiptLine& line : lines) {
        if (line.continued && !texts.empty())
            texts.back() += line.Text();
        else
            texts.push_back(line.Text());
    }
    return texts;
}

class RenderTest : public testing::TestWithParam<RenderCase> {};

TEST_P(RenderTest, PrintsTheLines) {
    const auto lines =
        RenderReceipt(DecodeAll(AsBytes(GetParam().bytes)), GetParam().columns, GetParam().kanji);
    EXPECT_EQ(Texts(lines), GetParam().lines);
    if (GetParam().styles.empty()) return;
    ASSERT_GE(lines.size(), GetParam().styles.size());
    for (std::size_t i = 0; i < GetParam().styles.size(); ++i)
        EXPECT_EQ(lines[i].Styles(), GetParam().styles[i]) << "line " << i;
}

// A printer that gets its job in small pieces prints the same receipt.
TEST_P(RenderTest, PrintsTheSameLinesFromPieces) {
    Decoder decoder;
    ReceiptRenderer renderer(GetParam().columns, GetParam().kanji);
    std::vector<Command> commands;
    for (const std::uint8_t byte : AsBytes(GetParam().bytes)) {
        decoder.Feed({&byte, 1}, commands);
        for (const Command& command : commands) renderer.Apply(command);
        commands.clear();
    }
    decoder.Finish(commands);
    for (const Command& command : commands) renderer.Apply(command);
    renderer.Finish();
    EXPECT_EQ(Texts(renderer.TakeLines()), GetParam().lines);
}

// serve hands each command and each batch of lines back once it is done with them: the storage
// that comes back must not carry its old bytes or cells into what is decoded and printed next.
TEST_P(RenderTest, PrintsTheSameLinesWithItsStorageHandedBack) {
    const auto whole =
        RenderReceipt(DecodeAll(AsBytes(GetParam().bytes)), GetParam().columns, GetParam().kanji);
    Decoder decoder;
    ReceiptRenderer renderer(GetParam().columns, GetParam().kanji);
    std::vector<Command> commands;
    // Copies, made before the lines are handed back.
    std::vector<ReceiptLine> printed;
    const auto takeLines = [&] {
        std::vector<ReceiptLine> lines = renderer.TakeLines();
        printed.insert(printed.end(), lines.begin(), lines.end());
        renderer.Recycle(std::move(lines));
    };
    const auto bytes = AsBytes(GetParam().bytes);
    // Pieces of a few bytes: several commands and lines in one, and commands cut across two.
    constexpr std::size_t Piece = 3;
    for (std::size_t at = 0; at < bytes.size(); at += Piece) {
        decoder.Feed(bytes.subspan(at, std::min(Piece, bytes.size() - at)), commands);
        for (const Command& command : commands) renderer.Apply(command);
        decoder.Recycle(commands);
        takeLines();
    }
    decoder.Finish(commands);
    for (const Command& command : commands) renderer.Apply(command);
    renderer.Finish();
    takeLines();
    EXPECT_EQ(Texts(printed), Texts(whole));
    ASSERT_EQ(printed.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        EXPECT_EQ(printed[i].Styles(), whole[i].Styles()) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(Streams, RenderTest, testing::ValuesIn(RenderCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST(ReceiptLineTest, KindsTellPrintFromFramesCutsAndNotes) {
    const auto lines = RenderReceipt(
        DecodeAll(AsBytes("a\n\x1dV\x00\x1b*\x00\x01\x00\x01\x1bp\x01\x01\x01"s)), 32);
    std::vector<LineKind> kinds;
    for (const ReceiptLine& line : lines) kinds.push_back(line.kind);
    // The note is wider than the paper, so it takes two lines.
    EXPECT_EQ(kinds, (std::vector{LineKind::Text, LineKind::Cut, LineKind::Box, LineKind::Box,
                                  LineKind::Box, LineKind::Note, LineKind::Note}));
    EXPECT_EQ(lines[lines.size() - 2].Text(), "[ cash drawer pulse on pin 5: ]");
    EXPECT_EQ(lines.back().Text(), "     [ on 2 ms, off 2 ms ]");
}

// Font B prints 64 characters where the text view has 48 columns: the line goes on over the next,
// and an aligned one takes no padding that would push it past the edge.
TEST(FoldTest, FontBLinesFoldAtTheColumns) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
        std::vector<bool> continued;
    };
    const std::vector<Case> cases = {
        {"\x1bM\x01" + std::string(64, 'b') + "\n",
         {std::string(48, 'b'), std::string(16, 'b')},
         {false, true}},
        {"\x1bM\x01\x1b"
         "a\x02" +
             std::string(50, 'b') + "\n",
         {std::string(48, 'b'), std::string(2, 'b')},
         {false, true}},
        // 40 characters of Font B leave the room of 18 of Font A, but only 8 columns.
        {"\x1bM\x01\x1b"
         "a\x02" +
             std::string(40, 'b') + "\n",
         {std::string(8, ' ') + std::string(40, 'b')},
         {false}},
        {"\x1bM\x01\x1b!\x21" + std::string(30, 'b') + "\n",
         {std::string(24, 'b'), std::string(6, 'b')},
         {false, true}},
    };
    for (const Case& c : cases) {
        const auto lines = RenderReceipt(DecodeAll(AsBytes(c.bytes)), 48);
        std::vector<std::string> texts;
        std::vector<bool> continued;
        for (const ReceiptLine& line : lines) {
            texts.push_back(line.Text());
            continued.push_back(line.continued);
        }
        // Double width shows each character and its padding: compare the glyphs only.
        for (std::string& text : texts) std::erase(text, ' ');
        std::vector<std::string> wanted = c.lines;
        for (std::string& text : wanted) std::erase(text, ' ');
        EXPECT_EQ(texts, wanted) << testing::PrintToString(c.bytes);
        EXPECT_EQ(continued, c.continued) << testing::PrintToString(c.bytes);
        for (const ReceiptLine& line : lines) {
            int width = 0;
            for (const Cell& cell : line.cells) width += cell.width;
            EXPECT_LE(width, 48) << testing::PrintToString(c.bytes);
        }
    }
}

struct CutThroughCase {
    const char* name;
    std::string bytes;
    int cutterDots;
    bool cutThrough;
};

void PrintTo(const CutThroughCase& c, std::ostream* out) {
    *out << c.name;
}

class CutThroughTest : public testing::TestWithParam<CutThroughCase> {};

// The knife sits above the print line: a cut with less fed since the last print goes through it.
TEST_P(CutThroughTest, NotesACutThroughPrint) {
    const auto lines = RenderReceipt(DecodeAll(AsBytes(GetParam().bytes)), 32,
                                     KanjiEncoding::ShiftJis, {}, GetParam().cutterDots);
    std::vector<std::string> notes;
    for (const ReceiptLine& line : lines)
        if (line.kind == LineKind::Note) notes.push_back(line.Text());
    if (!GetParam().cutThrough) {
        EXPECT_EQ(notes, std::vector<std::string>{});
        return;
    }
    // Before the cut line, on the receipt the knife spoilt.
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines.back().kind, LineKind::Cut);
    EXPECT_EQ(lines[lines.size() - 2].kind, LineKind::Note);
    std::string said;
    for (const std::string& note : notes) said += note + "\n";
    EXPECT_NE(said.find("cut through"), std::string::npos) << said;
    EXPECT_NE(said.find("10 mm"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, CutThroughTest,
    testing::Values(
        CutThroughCase{"TextThenCut", "Bye\n\x1dV\x01", 80, true},
        CutThroughCase{"UnfedTextThenCut", "Bye\x1dV\x00"s, 80, true},
        CutThroughCase{"TwoLinesShort", "Bye\n\n\n\x1dV\x01", 80, true},
        CutThroughCase{"ImageThenCut", "\x1dv0\x00\x01\x00\x01\x00\xff\x1dV\x01"s, 80, true},
        CutThroughCase{"ThreeLinesPastTheKnife", "Bye\n\n\n\n\x1dV\x01", 80, false},
        CutThroughCase{"UnitsPastTheKnife", "Bye\n\x1bJ\x50\x1dV\x00"s, 80, false},
        CutThroughCase{"CutThatFeedsToTheKnife", "Bye\n\x1dVB\x00"s, 80, false},
        CutThroughCase{"NothingPrinted", "\x1dV\x01", 80, false},
        CutThroughCase{"SecondCutOfBlankPaper", "Bye\n\n\n\n\x1dV\x01\x1dV\x01", 80, false},
        CutThroughCase{"KnifeAtThePrintLine", "Bye\n\x1dV\x01", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mox::escpos::test

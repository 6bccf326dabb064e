#include "escpos/ReceiptRenderer.h"

#include <gtest/gtest.h>

#include "CaseNames.h"
#include "Streams.h"
#include "escpos/Decoder.h"

namespace mox::escpos::test {
namespace {

using namespace std::string_literals;

std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::string> Texts(const std::vector<ReceiptLine>& lines) {
    std::vector<std::string> texts;
    for (const ReceiptLine& line : lines) texts.push_back(line.Text());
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

INSTANTIATE_TEST_SUITE_P(Streams, RenderTest, testing::ValuesIn(RenderCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST(ReceiptLineTest, KindsTellPrintFromFramesCutsAndNotes) {
    const auto lines = RenderReceipt(
        DecodeAll(AsBytes("a\n\x1dV\x00\x1b*\x00\x01\x00\x01\x1bp\x01\x01\x01"s)), 32);
    std::vector<LineKind> kinds;
    for (const ReceiptLine& line : lines) kinds.push_back(line.kind);
    EXPECT_EQ(kinds, (std::vector{LineKind::Text, LineKind::Cut, LineKind::Box, LineKind::Box,
                                  LineKind::Box, LineKind::Note}));
    EXPECT_EQ(lines.back().Text(), "[ cash drawer pulse on pin 5: on 2 ms, off 2 ms ]");
}

}  // namespace
}  // namespace mox::escpos::test

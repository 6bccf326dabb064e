// What one client's bytes can cost the decoder: memory bounded by what one command may hold,
// and work linear in the bytes, counted in the decoder's own steps rather than timed.

#include <gtest/gtest.h>

#include <string>

#include "escpos/Decoder.h"
#include "escpos/ReceiptRenderer.h"

namespace mox::escpos::test {
namespace {

using namespace std::string_literals;

constexpr std::size_t Piece = 4096;
constexpr std::uint64_t MiB = 1 << 20;

struct Outcome {
    std::vector<Command> commands;
    std::size_t mostPending = 0;
    std::uint64_t steps = 0;
    std::uint64_t bytes = 0;
};

// Feeds `head`, then `count` bytes of `fill` in pieces as a connection brings them, then `tail`.
Outcome Decode(const std::string& head, std::uint64_t count, std::uint8_t fill,
               const std::string& tail, std::size_t piece = Piece) {
    Decoder decoder;
    Outcome outcome;
    const auto feed = [&](std::span<const std::uint8_t> bytes) {
        std::vector<Command> commands;
        decoder.Feed(bytes, commands);
        // Only what a test looks at is kept: the commands that are no text.
        for (Command& command : commands)
            if (command.id != CommandId::Text) outcome.commands.push_back(std::move(command));
        outcome.mostPending = std::max(outcome.mostPending, decoder.PendingBytes());
        outcome.bytes += bytes.size();
    };
    feed({reinterpret_cast<const std::uint8_t*>(head.data()), head.size()});
    const std::vector<std::uint8_t> block(piece, fill);
    for (std::uint64_t sent = 0; sent < count; sent += piece)
        feed(std::span(block).first(
            static_cast<std::size_t>(std::min<std::uint64_t>(piece, count - sent))));
    feed({reinterpret_cast<const std::uint8_t*>(tail.data()), tail.size()});
    std::vector<Command> rest;
    decoder.Finish(rest);
    outcome.commands.insert(outcome.commands.end(), rest.begin(), rest.end());
    outcome.steps = decoder.Steps();
    return outcome;
}

TEST(DecoderLimitsTest, AHugeDeclaredLengthIsPassedOverNotKept) {
    const std::uint64_t declared = 64 * MiB;
    const std::string head =
        "\x1d"
        "8L"s +
        std::string{0, 0, 0, 4} + "0p";
    const Outcome outcome = Decode(head, declared - 2, 0x55, "\x1b@");
    ASSERT_EQ(outcome.commands.size(), 2u);
    const Command& image = outcome.commands[0];
    EXPECT_EQ(image.id, CommandId::Truncated);
    EXPECT_EQ(image.bytes.size(), MaxCommandBytes);
    EXPECT_EQ(image.Length(), 7 + declared);
    EXPECT_LE(outcome.mostPending, MaxCommandBytes);
    // The command's declared end is where the next one starts.
    EXPECT_EQ(outcome.commands[1].id, CommandId::Initialize);
    EXPECT_EQ(outcome.commands[1].offset, 7 + declared);
    EXPECT_LE(outcome.steps, 2 * outcome.bytes);

    ReceiptRenderer renderer(48);
    renderer.Apply(image);
    renderer.Finish();
    std::string printed;
    for (const ReceiptLine& line : renderer.TakeLines()) printed += line.Text();
    EXPECT_NE(printed.find("64 MiB long, only the first 4 MiB kept"), std::string::npos) << printed;
}

TEST(DecoderLimitsTest, TabPositionsWithoutANulEndAtTheFirstFall) {
    const Outcome outcome = Decode(
        "\x1b"
        "D",
        16 * MiB, 'A', "\x1b@");
    ASSERT_EQ(outcome.commands.size(), 2u);
    EXPECT_EQ(outcome.commands[0].id, CommandId::TabPositions);
    EXPECT_EQ(outcome.commands[0].bytes.size(), 3u);
    EXPECT_EQ(outcome.commands[1].id, CommandId::Initialize);
    EXPECT_LE(outcome.mostPending, 3u);
    EXPECT_LE(outcome.steps, 2 * outcome.bytes);
}

// The decoder's work for a run of bytes that ends a command only by a byte value.
class EndlessDataTest : public testing::TestWithParam<std::size_t> {};

TEST_P(EndlessDataTest, IsCutOffAtTheCapInLinearSteps) {
    const std::uint64_t count = 16 * MiB;
    const Outcome outcome = Decode("\x1dk\x04", count, '1', "\x1b@", GetParam());
    ASSERT_EQ(outcome.commands.size(), 2u);
    EXPECT_EQ(outcome.commands[0].id, CommandId::Truncated);
    EXPECT_EQ(outcome.commands[0].bytes.size(), MaxCommandBytes);
    EXPECT_EQ(outcome.commands[1].id, CommandId::Initialize);
    EXPECT_EQ(outcome.commands[1].offset, 3 + count);
    EXPECT_LE(outcome.mostPending, MaxCommandBytes);
    EXPECT_LE(outcome.steps, 3 * outcome.bytes);
}

// In connection-sized pieces and in the smallest ones.
INSTANTIATE_TEST_SUITE_P(Pieces, EndlessDataTest, testing::Values(Piece, 1));

}  // namespace
}  // namespace mox::escpos::test

#include "escpos/Decoder.h"

#include <gtest/gtest.h>

#include <span>

#include "CaseNames.h"
#include "Streams.h"
#include "escpos/StatusReplies.h"

namespace mox::escpos::test {
namespace {

std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::string> Describe(const std::vector<Command>& commands) {
    std::vector<std::string> described;
    for (const Command& command : commands)
        described.push_back(CommandName(command) + " " + std::to_string(command.bytes.size()));
    return described;
}

// Text that arrived in pieces joined again, so that streams fed in pieces compare with
// streams fed whole.
std::vector<Command> JoinText(const std::vector<Command>& commands) {
    std::vector<Command> joined;
    for (const Command& command : commands) {
        if (command.id == CommandId::Text && !joined.empty() &&
            joined.back().id == CommandId::Text) {
            joined.back().bytes.insert(joined.back().bytes.end(), command.bytes.begin(),
                                       command.bytes.end());
        } else {
            joined.push_back(command);
        }
    }
    return joined;
}

std::vector<Command> DecodeByteByByte(const std::string& bytes) {
    Decoder decoder;
    std::vector<Command> commands;
    for (const std::uint8_t byte : AsBytes(bytes)) decoder.Feed({&byte, 1}, commands);
    decoder.Finish(commands);
    return commands;
}

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, FindsTheCommands) {
    EXPECT_EQ(Describe(DecodeAll(AsBytes(GetParam().bytes))), GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(Streams, DecodeTest, testing::ValuesIn(DecodeCases),
                         [](const auto& info) { return CaseName(info.param.name); });

std::vector<std::string> EveryStream() {
    std::vector<std::string> streams;
    for (const DecodeCase& c : DecodeCases) streams.push_back(c.bytes);
    for (const RenderCase& c : RenderCases) streams.push_back(c.bytes);
    return streams;
}

class StreamingTest : public testing::TestWithParam<std::string> {};

// Every command covers the bytes after the one before it, whether the stream came whole or one
// byte at a time.
TEST_P(StreamingTest, ByteByByteGivesTheSameCommands) {
    const std::vector<Command> whole = DecodeAll(AsBytes(GetParam()));
    const std::vector<Command> pieces = JoinText(DecodeByteByByte(GetParam()));
    ASSERT_EQ(Describe(pieces), Describe(whole));
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(whole[i].offset, offset);
        EXPECT_EQ(pieces[i].offset, offset);
        EXPECT_EQ(pieces[i].bytes, whole[i].bytes);
        offset += whole[i].bytes.size();
    }
    EXPECT_EQ(offset, GetParam().size());
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamingTest, testing::ValuesIn(EveryStream()));

struct StatusCase {
    std::string request;
    std::optional<std::uint8_t> reply;
};

class StatusReplyTest : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusReplyTest, AnswersAsAHealthyPrinter) {
    const auto commands = DecodeAll(AsBytes(GetParam().request));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(HealthyStatusReply(commands[0]), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, StatusReplyTest,
    testing::Values(StatusCase{"\x10\x04\x01", 0x12}, StatusCase{"\x10\x04\x04", 0x12},
                    StatusCase{"\x10\x04\x05", std::nullopt}, StatusCase{"\x1dr\x01", 0x00},
                    StatusCase{"\x1dr\x34", 0x00}, StatusCase{"\x1dr\x03", std::nullopt},
                    StatusCase{"\x1b@", std::nullopt}));

}  // namespace
}  // namespace mox::escpos::test

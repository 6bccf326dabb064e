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
        described.push_back(CommandName(command) + " " + std::to_string(command.Length()));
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

// A buffer handed back holds a later command: it comes with that command's bytes alone.
TEST_P(StreamingTest, BuffersHandedBackGiveTheSameCommands) {
    Decoder decoder;
    std::vector<Command> commands;
    std::vector<Command> seen;
    for (const std::uint8_t byte : AsBytes(GetParam())) {
        decoder.Feed({&byte, 1}, commands);
        seen.insert(seen.end(), commands.begin(), commands.end());
        decoder.Recycle(commands);
        EXPECT_TRUE(commands.empty());
    }
    decoder.Finish(commands);
    seen.insert(seen.end(), commands.begin(), commands.end());
    const std::vector<Command> expected = DecodeByteByByte(GetParam());
    ASSERT_EQ(Describe(seen), Describe(expected));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].offset, expected[i].offset);
        EXPECT_EQ(seen[i].bytes, expected[i].bytes) << "command " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamingTest, testing::ValuesIn(EveryStream()));

PrinterCondition PaperOut() {
    PrinterCondition condition;
    condition.paperOut = true;
    return condition;
}

PrinterCondition CoverOpen() {
    PrinterCondition condition;
    condition.coverOpen = true;
    return condition;
}

PrinterCondition Offline() {
    PrinterCondition condition;
    condition.offline = true;
    return condition;
}

struct StatusCase {
    const char* name;
    std::string request;
    PrinterCondition condition;
    std::string reply;
};

class StatusReplyTest : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusReplyTest, AnswersAsAPrinterInThatCondition) {
    const auto commands = DecodeAll(AsBytes(GetParam().request));
    ASSERT_EQ(commands.size(), 1u);
    const auto reply = StatusReply(commands[0], GetParam().condition);
    EXPECT_EQ(std::string(reply.begin(), reply.end()), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, StatusReplyTest,
    testing::Values(StatusCase{"healthy printer", "\x10\x04\x01", {}, "\x12"},
                    StatusCase{"healthy paper", "\x10\x04\x04", {}, "\x12"},
                    StatusCase{"no DLE EOT 5", "\x10\x04\x05", {}, ""},
                    StatusCase{"healthy ink", "\x10\x04\x07\x01", {}, "\x12"},
                    StatusCase{"healthy paper sensor", "\x1dr\x01", {}, "\x00"s},
                    StatusCase{"healthy drawer", "\x1dr\x32", {}, "\x00"s},
                    StatusCase{"no GS r 3", "\x1dr\x03", {}, ""},
                    StatusCase{"no reply to ESC @", "\x1b@", {}, ""},
                    StatusCase{"paper out is offline", "\x10\x04\x01", PaperOut(), "\x1a"},
                    StatusCase{"paper out stops printing", "\x10\x04\x02", PaperOut(), "\x32"},
                    StatusCase{"paper out on the roll sensor", "\x10\x04\x04", PaperOut(), "\x7e"},
                    StatusCase{"paper out on GS r", "\x1dr\x01", PaperOut(), "\x0f"},
                    StatusCase{"paper out leaves no error", "\x10\x04\x03", PaperOut(), "\x12"},
                    StatusCase{"cover open is offline", "\x10\x04\x01", CoverOpen(), "\x1a"},
                    StatusCase{"cover open is the cause", "\x10\x04\x02", CoverOpen(), "\x16"},
                    StatusCase{"cover open leaves the paper", "\x1dr\x31", CoverOpen(), "\x00"s},
                    StatusCase{"offline", "\x10\x04\x01", Offline(), "\x1a"},
                    StatusCase{"offline without a cause", "\x10\x04\x02", Offline(), "\x12"},
                    StatusCase{"model ID", "\x1dI\x01", {}, "\x20"},
                    StatusCase{"type ID", "\x1dI\x32", {}, "\x02"},
                    StatusCase{"firmware", "\x1dI\x41", {}, "_1.00\0"s},
                    StatusCase{"maker", "\x1dI\x42", {}, "_MoxPrinter\0"s},
                    StatusCase{"model name", "\x1dI\x43", {}, "_MOX-T80 virtual\0"s},
                    StatusCase{"fonts", "\x1dI\x45", {}, "_KANJI JAPANESE\0"s},
                    StatusCase{"no GS I 70", "\x1dI\x46", {}, ""}),
    [](const auto& info) { return CaseName(info.param.name); });

TEST(AutomaticStatusTest, TellsTheConditionInFourBytes) {
    const auto bytes = [](const PrinterCondition& c) {
        const auto status = AutomaticStatus(c);
        return std::string(status.begin(), status.end());
    };
    EXPECT_EQ(bytes({}), "\x10\0\0\0"s);
    EXPECT_EQ(bytes(PaperOut()), "\x18\0\x0f\0"s);
    EXPECT_EQ(bytes(CoverOpen()), "\x38\0\0\0"s);
    EXPECT_EQ(bytes(Offline()), "\x18\0\0\0"s);
}

}  // namespace
}  // namespace mox::escpos::test

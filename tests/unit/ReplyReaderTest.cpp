// The reader that tells a printer's answers apart, on streams of bytes as printers send them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "printer/ReplyReader.h"

namespace mox {
namespace {

using Bytes = std::string;

// A reply in a form that prints: its kind's letter and its bytes.
std::string Show(const Reply& reply) {
    static constexpr const char* Letters[] = {"S", "A", "I", "B", "x"};
    std::string shown = Letters[static_cast<int>(reply.kind)];
    if (reply.kind == ReplyKind::Status || reply.kind == ReplyKind::AutomaticStatus ||
        reply.kind == ReplyKind::ProcessId) {
        const int count = reply.kind == ReplyKind::Status ? 1 : 4;
        char hex[4];
        for (int i = 0; i < count; ++i) {
            std::snprintf(hex, sizeof hex, " %02x", reply.bytes[i]);
            shown += hex;
        }
    }
    return shown;
}

std::vector<std::string> Replies(ReplyReader& reader, const Bytes& stream) {
    std::vector<std::string> replies;
    for (const char byte : stream) {
        if (const auto reply = reader.Take(static_cast<std::uint8_t>(byte))) {
            replies.push_back(Show(*reply));
        }
    }
    return replies;
}

struct StreamCase {
    const char* name;
    Bytes stream;
    std::vector<std::string> replies;
};

class ReplyStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ReplyStreamTest, TellsEachAnswerApart) {
    ReplyReader reader;
    EXPECT_EQ(Replies(reader, GetParam().stream), GetParam().replies);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ReplyStreamTest,
    ::testing::Values(
        StreamCase{"StatusBytes",
                   Bytes("\x12\x16\x1a\x72\x7e", 5),
                   {"S 12", "S 16", "S 1a", "S 72", "S 7e"}},
        // 0x14 and 0x16 differ in bit 1 only: a block start, a status byte.
        StreamCase{"BlockFirstByteIsNoStatus",
                   Bytes("\x14\x00\x00\x00\x16", 5),
                   {"A 14 00 00 00", "S 16"}},
        StreamCase{"AutomaticStatusBlocks",
                   Bytes("\x10\x00\x00\x00\x3c\x6f\x0f\x0f", 8),
                   {"A 10 00 00 00", "A 3c 6f 0f 0f"}},
        StreamCase{"BlockCutShortByAStatusByte", Bytes("\x10\x00\x12\x12", 4), {"S 12", "S 12"}},
        StreamCase{"ProcessIdAnswer",
                   Bytes("\x37\x22"
                         "ABCD\x00\x12",
                         8),
                   {"I 41 42 43 44", "S 12"}},
        StreamCase{"ProcessIdWithBytesOutsideTheRangeIsAnotherBlock",
                   Bytes("\x37\x22"
                         "A\x01\x12\x12\x00\x12",
                         8),
                   {"B", "S 12"}},
        StreamCase{"ProcessIdWithoutItsNulReadsOnToTheNul",
                   Bytes("\x37\x22"
                         "ABCDE\x00\x12",
                         9),
                   {"B", "S 12"}},
        StreamCase{"OtherBlocksOfTheSameHeader",
                   Bytes("\x37\x25\x12\x10\x00\x37\x00\x12", 8),
                   {"B", "B", "S 12"}},
        // Text answers may hold bytes that look like status or block starts.
        StreamCase{"TextBlockHidesWhatItHolds",
                   Bytes("\x5f"
                         "T\x12\x10\x37\x22"
                         "88\x00\x12",
                         10),
                   {"B", "S 12"}},
        StreamCase{
            "StrayBytes", Bytes("\x00\xff\x80\x13\x01\x12", 6), {"x", "x", "x", "x", "x", "S 12"}},
        StreamCase{"BlockBytesWithoutAStartAreStray",
                   Bytes("\x00\x0f\x6f\x12", 4),
                   {"x", "x", "x", "S 12"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyReaderTest, ABlockWithoutEndIsGivenUpSoThatLaterAnswersAreSeen) {
    ReplyReader reader;
    const Bytes endless = "\x5f" + Bytes(1 << 20, 'A');
    std::vector<std::string> replies = Replies(reader, endless);
    replies.erase(std::remove(replies.begin(), replies.end(), "x"), replies.end());
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(Replies(reader, "\x5f" + Bytes(ReplyReader::MaxBlockBytes, 'A') + "\x12"),
              (std::vector<std::string>{"x", "S 12"}));
}

TEST(ReplyReaderTest, FindsTheAnswerAfterAMegabyteOfRandomJunk) {
    std::mt19937 random(21);
    Bytes junk(1 << 20, '\0');
    for (char& byte : junk) byte = static_cast<char>(random());
    ReplyReader reader;
    Replies(reader, junk);
    // Whatever the junk left the reader in, a NUL ends any block, and what follows is read afresh.
    EXPECT_EQ(Replies(reader, Bytes("\x00\x00\x00\x00\x00\x00", 6) + "\x12").back(), "S 12");
}

struct ReadAheadCase {
    const char* name;
    Bytes before;
    std::uint32_t bytes;
};

class ReadAheadTest : public ::testing::TestWithParam<ReadAheadCase> {};

// Reading more than this would take the first bytes of whatever comes next from the next call.
TEST_P(ReadAheadTest, NeverAsksPastTheEndOfTheAnswerUnderWay) {
    ReplyReader reader;
    Replies(reader, GetParam().before);
    EXPECT_EQ(reader.BytesToEndOfReply(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ReadAheadTest,
    ::testing::Values(ReadAheadCase{"Between", "", 1}, ReadAheadCase{"AfterStatus", "\x12", 1},
                      ReadAheadCase{"InAutomaticStatus", Bytes("\x10\x00", 2), 2},
                      ReadAheadCase{"AfterIdHeader", Bytes("\x37\x22", 2), 5},
                      ReadAheadCase{"InId",
                                    Bytes("\x37\x22"
                                          "AB",
                                          4),
                                    3},
                      ReadAheadCase{"InText",
                                    Bytes("\x5f"
                                          "ab",
                                          3),
                                    1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mox

// WriteInPieces, the loop of every one-shot writer, on its own: what each call is offered and
// when the loop stops.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PieceWriter.h"

namespace mox {
namespace {

using Offered = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

struct PieceCase {
    const char* label;
    std::uint32_t length;
    // What each call takes, in turn; a call beyond the list takes all it is offered.
    std::vector<std::uint32_t> takes;
    // Where each call's bytes began in the buffer, and how many it was offered.
    Offered offered;
    bool allWritten;
};

class WriteInPiecesTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(WriteInPiecesTest, OffersAtMostMaxChunkBytesAndGoesOnWhereTheLastCallStopped) {
    const PieceCase& c = GetParam();
    const std::vector<std::uint8_t> data(c.length, 0x1B);
    Offered offered;
    const bool allWritten =
        WriteInPieces(data.data(), c.length, [&](const std::uint8_t* bytes, std::uint32_t count) {
            const std::size_t call = offered.size();
            offered.emplace_back(static_cast<std::uint32_t>(bytes - data.data()), count);
            return call < c.takes.size() ? c.takes[call] : count;
        });
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(allWritten, c.allWritten);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteInPiecesTest,
    ::testing::Values(
        PieceCase{"Nothing", 0, {}, {}, true}, PieceCase{"OneByte", 1, {}, {{0, 1}}, true},
        PieceCase{"OnePieceExactly", 65535, {}, {{0, 65535}}, true},
        PieceCase{"OneByteMore", 65536, {}, {{0, 65535}, {65535, 1}}, true},
        PieceCase{"ThreePiecesAndSome",
                  3 * 65535 + 10,
                  {},
                  {{0, 65535}, {65535, 65535}, {131070, 65535}, {196605, 10}},
                  true},
        PieceCase{"ShortCallGoesOnWhereItStopped",
                  70000,
                  {1000},
                  {{0, 65535}, {1000, 65535}, {66535, 3465}},
                  true},
        // A call that claims more than it was offered moves on by the piece only.
        PieceCase{
            "CallClaimingMoreTakesThePiece", 70000, {70000}, {{0, 65535}, {65535, 4465}}, true},
        PieceCase{"FirstCallTakesNothing", 100, {0}, {{0, 100}}, false},
        PieceCase{"ShortThenNothing", 200, {50, 0}, {{0, 200}, {50, 150}}, false},
        PieceCase{"SecondPieceTakesNothing", 65540, {65535, 0}, {{0, 65535}, {65535, 5}}, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace mox

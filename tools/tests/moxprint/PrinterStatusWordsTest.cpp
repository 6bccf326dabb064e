// What moxprint makes of a job's command boundaries and of the conditions a printer reports:
// where a status request may go, the words and exit statuses a job ends with, the JSON scripts
// read.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "MoxPrinterDll.h"
#include "moxprint/CommandBoundaries.h"
#include "moxprint/Failures.h"
#include "moxprint/PrinterConditions.h"
#include "moxprint/StatusJson.h"
#include "moxprint/TroubleWait.h"

namespace mox::print {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct BoundaryCase {
    const char* what;
    std::vector<Bytes> pieces;  // added one after the other
    std::vector<std::uint64_t> safe;
    std::vector<std::uint64_t> unsafe;
};

class BoundaryTest : public testing::TestWithParam<BoundaryCase> {};

TEST_P(BoundaryTest, KnowsWhereARequestMayGo) {
    CommandBoundaries boundaries;
    for (const Bytes& piece : GetParam().pieces) boundaries.Add(piece);
    // Asked in increasing order, as a writer asks.
    std::vector<std::pair<std::uint64_t, bool>> asked;
    for (const std::uint64_t offset : GetParam().safe) asked.emplace_back(offset, true);
    for (const std::uint64_t offset : GetParam().unsafe) asked.emplace_back(offset, false);
    std::sort(asked.begin(), asked.end());
    for (const auto& [offset, safe] : asked)
        EXPECT_EQ(boundaries.SafeAt(offset), safe) << GetParam().what << " at " << offset;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, BoundaryTest,
    testing::Values(
        BoundaryCase{"text is safe anywhere", {{'a', 'b', 'c'}}, {0, 1, 2, 3}, {}},
        // ESC 3 n: the printer would take a request's first byte as n.
        BoundaryCase{"inside ESC 3 n", {{'a', 0x1B, '3', 30, 'b'}}, {0, 1, 4, 5}, {2, 3}},
        // GS v 0 with two data bytes, fed in two pieces that cut the command.
        BoundaryCase{"a raster image across pieces",
                     {{0x1D, 'v', '0', 0, 1, 0}, {2, 0, 0xFF, 0xFF, '\n'}},
                     {0, 10, 11},
                     {1, 3, 6, 8, 9}},
        BoundaryCase{"a command cut at the end so far", {{'x', 0x1D, 'V'}}, {0, 1}, {2, 3}}));

TEST(BoundaryTest, EndsAPieceOnTheLastBoundaryInIt) {
    CommandBoundaries boundaries;
    // Text, then ESC 3 n from 2 to 5, then GS v 0 from 5 that runs on past 12.
    boundaries.Add(Bytes{'a', 'b', 0x1B, '3', 30, 0x1D, 'v', '0', 0, 10, 0, 10, 0});
    EXPECT_EQ(boundaries.LastSafeIn(0, 4), 2u);
    EXPECT_EQ(boundaries.LastSafeIn(0, 12), 5u);
    EXPECT_EQ(boundaries.LastSafeIn(1, 1), std::nullopt);
    // Inside the image: no boundary, the piece stays as it is.
    EXPECT_EQ(boundaries.LastSafeIn(5, 12), std::nullopt);
}

TEST(BoundaryTest, FollowsAnImageLargerThanTheDecoderKeeps) {
    // GS v 0, 1024 bytes a row, 100 rows: 102400 data bytes, then text.
    Bytes job{0x1D, 'v', '0', 0, 0, 4, 100, 0};
    job.insert(job.end(), 102400, 0x1D);
    job.push_back('z');
    CommandBoundaries boundaries;
    for (std::size_t at = 0; at < job.size(); at += 65535)
        boundaries.Add(std::span(job).subspan(at, std::min<std::size_t>(65535, job.size() - at)));
    EXPECT_FALSE(boundaries.SafeAt(60000));
    EXPECT_TRUE(boundaries.SafeAt(job.size() - 1));
    EXPECT_TRUE(boundaries.SafeAt(job.size()));
}

struct ConditionCase {
    std::uint32_t conditions;
    const char* troubles;
    const char* remedy;
    int exitStatus;  // of the job not printed for them
};

class ConditionWordsTest : public testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionWordsTest, SaysWhyAndWhatToDo) {
    const ConditionCase& c = GetParam();
    EXPECT_EQ(Troubles(c.conditions), c.troubles);
    if (*c.troubles == '\0') return;
    EXPECT_EQ(Remedy(c.conditions), c.remedy);
    const JobOutcome outcome = NotPrinted(c.conditions);
    EXPECT_EQ(outcome.ExitStatus(), c.exitStatus);
    EXPECT_EQ(std::string(outcome.what()).rfind(std::string("not printed: ") + c.troubles, 0), 0u)
        << outcome.what();
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, ConditionWordsTest,
    testing::Values(
        ConditionCase{MOX_CONDITION_ONLINE, "", "", 0},
        ConditionCase{MOX_CONDITION_ONLINE | MOX_CONDITION_PAPER_NEAR_END, "", "", 0},
        ConditionCase{MOX_CONDITION_PAPER_OUT, "paper out", "put paper in", ExitNotPrinted},
        ConditionCase{MOX_CONDITION_PAPER_OUT | MOX_CONDITION_COVER_OPEN, "paper out, cover open",
                      "put paper in", ExitNotPrinted},
        ConditionCase{MOX_CONDITION_COVER_OPEN, "cover open", "close the cover", ExitNotPrinted},
        ConditionCase{0, "offline", "put the printer online", ExitNotPrinted},
        ConditionCase{MOX_CONDITION_ERROR | MOX_CONDITION_CUTTER_ERROR, "cutter error",
                      "clear the cutter", ExitNotPrinted},
        ConditionCase{MOX_CONDITION_ERROR | MOX_CONDITION_UNRECOVERABLE_ERROR,
                      "unrecoverable error", "switch the printer off and on",
                      ExitUnrecoverableError}));

TEST(StatusJsonTest, NamesEveryConditionAndGivesTheRawBytes) {
    const MoxPrinterStatus status{MOX_CONDITION_PAPER_OUT | MOX_CONDITION_PAPER_NEAR_END,
                                  {0x1A, 0x32, 0x12, 0x7E}};
    const auto object = nlohmann::json::parse(StatusJson("net:10.0.0.9", status));
    EXPECT_EQ(object["port"], "net:10.0.0.9");
    EXPECT_FALSE(object.contains("time"));
    EXPECT_EQ(object["raw"], nlohmann::json::array({0x1A, 0x32, 0x12, 0x7E}));
    EXPECT_EQ(object["troubles"], "paper out");
    ASSERT_EQ(object["conditions"].size(), std::size(ConditionNames));
    for (const ConditionName& condition : ConditionNames)
        EXPECT_EQ(object["conditions"][condition.key],
                  condition.bit == MOX_CONDITION_PAPER_OUT ||
                      condition.bit == MOX_CONDITION_PAPER_NEAR_END)
            << condition.key;
    const auto timed =
        nlohmann::ordered_json::parse(StatusJson("com:COM3", status, "2026-01-02T03:04:05"));
    EXPECT_EQ(timed.begin().key(), "time");
    EXPECT_EQ(timed["time"], "2026-01-02T03:04:05");
}

}  // namespace
}  // namespace mox::print

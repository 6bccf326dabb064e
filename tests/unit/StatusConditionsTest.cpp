// What status answers and automatic status blocks tell, as the callers' condition bits.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "MoxPrinterDll.h"
#include "printer/StatusConditions.h"

namespace mox {
namespace {

struct AnswersCase {
    const char* name;
    std::array<std::uint8_t, 4> raw;
    std::array<bool, 4> answered;
    std::uint32_t conditions;
};

class AnswersTest : public ::testing::TestWithParam<AnswersCase> {};

TEST_P(AnswersTest, GiveTheConditionsOfTheAnswersThatCame) {
    const AnswersCase& c = GetParam();
    StatusAnswers answers;
    for (std::uint8_t n = 1; n <= 4; ++n) {
        if (c.answered[n - 1]) answers.Note(n, c.raw[n - 1]);
    }
    EXPECT_EQ(ConditionsOfAnswers(answers), c.conditions);
}

constexpr std::array<bool, 4> All{true, true, true, true};

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswersTest,
    ::testing::Values(
        AnswersCase{"AllWell", {0x12, 0x12, 0x12, 0x12}, All, MOX_CONDITION_ONLINE},
        AnswersCase{"NoneCame", {}, {}, 0},
        // Without the first answer nothing is known of online, although its byte reads 0.
        AnswersCase{"OnlineUnknownWithoutTheFirstAnswer",
                    {0x00, 0x12, 0x12, 0x12},
                    {false, true, true, true},
                    0},
        AnswersCase{
            "OfflineWithDrawerHigh", {0x1E, 0x12, 0x12, 0x12}, All, MOX_CONDITION_DRAWER_SIGNAL},
        AnswersCase{"CoverOpen", {0x1A, 0x16, 0x12, 0x12}, All, MOX_CONDITION_COVER_OPEN},
        AnswersCase{
            "FedByButton", {0x1A, 0x1A, 0x12, 0x12}, All, MOX_CONDITION_PAPER_FED_BY_BUTTON},
        AnswersCase{"StoppedAtPaperEnd", {0x1A, 0x32, 0x12, 0x72}, All, MOX_CONDITION_PAPER_OUT},
        AnswersCase{"ErrorOnly", {0x1A, 0x52, 0x12, 0x12}, All, MOX_CONDITION_ERROR},
        AnswersCase{"CutterError",
                    {0x1A, 0x52, 0x1A, 0x12},
                    All,
                    MOX_CONDITION_ERROR | MOX_CONDITION_CUTTER_ERROR},
        AnswersCase{"UnrecoverableError",
                    {0x1A, 0x52, 0x32, 0x12},
                    All,
                    MOX_CONDITION_ERROR | MOX_CONDITION_UNRECOVERABLE_ERROR},
        AnswersCase{"RecoverableError",
                    {0x1A, 0x52, 0x52, 0x12},
                    All,
                    MOX_CONDITION_ERROR | MOX_CONDITION_RECOVERABLE_ERROR},
        AnswersCase{"NearEndEitherBit",
                    {0x12, 0x12, 0x12, 0x16},
                    All,
                    MOX_CONDITION_ONLINE | MOX_CONDITION_PAPER_NEAR_END},
        AnswersCase{"NearEndAndOut",
                    {0x1A, 0x12, 0x12, 0x7E},
                    All,
                    MOX_CONDITION_PAPER_NEAR_END | MOX_CONDITION_PAPER_OUT}),
    [](const auto& info) { return std::string(info.param.name); });

struct BlockCase {
    const char* name;
    std::array<std::uint8_t, 4> block;
    std::uint32_t conditions;
};

class AutomaticStatusTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(AutomaticStatusTest, GivesTheConditionsOfTheBlock) {
    EXPECT_EQ(ConditionsOfAutomaticStatus(GetParam().block), GetParam().conditions);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, AutomaticStatusTest,
    ::testing::Values(BlockCase{"AllWell", {0x10, 0x00, 0x00, 0x00}, MOX_CONDITION_ONLINE},
                      BlockCase{"DrawerOfflineCoverOpen",
                                {0x3C, 0x00, 0x00, 0x00},
                                MOX_CONDITION_DRAWER_SIGNAL | MOX_CONDITION_COVER_OPEN},
                      BlockCase{"Errors",
                                {0x18, 0x68, 0x00, 0x00},
                                MOX_CONDITION_ERROR | MOX_CONDITION_CUTTER_ERROR |
                                    MOX_CONDITION_UNRECOVERABLE_ERROR |
                                    MOX_CONDITION_RECOVERABLE_ERROR},
                      BlockCase{"NearEnd",
                                {0x10, 0x00, 0x01, 0x00},
                                MOX_CONDITION_ONLINE | MOX_CONDITION_PAPER_NEAR_END},
                      BlockCase{"PaperOut", {0x18, 0x00, 0x0C, 0x00}, MOX_CONDITION_PAPER_OUT}),
    [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
    std::uint8_t request;
    std::uint8_t byte;
    bool stops;
    bool offline;
};

TEST(StatusAnswerTest, TellsWhichAnswersStopPrintingAndWhichSayOffline) {
    const StopCase cases[] = {
        {1, 0x12, false, false}, {1, 0x1A, false, true},  {2, 0x12, false, false},
        {2, 0x16, true, false},  {2, 0x1A, false, false}, {2, 0x32, true, false},
        {2, 0x52, true, false},  {3, 0x12, false, false}, {3, 0x1A, true, false},
        {3, 0x32, true, false},  {3, 0x52, true, false},  {4, 0x12, false, false},
        {4, 0x1E, false, false}, {4, 0x72, true, false},  {4, 0x32, true, false},
    };
    for (const StopCase& c : cases) {
        EXPECT_EQ(AnswerStopsPrinting(c.request, c.byte), c.stops)
            << "DLE EOT " << int{c.request} << " answered " << std::hex << int{c.byte};
        EXPECT_EQ(AnswerSaysOffline(c.request, c.byte), c.offline)
            << "DLE EOT " << int{c.request} << " answered " << std::hex << int{c.byte};
    }
}

}  // namespace
}  // namespace mox

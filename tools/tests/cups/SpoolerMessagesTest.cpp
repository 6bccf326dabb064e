// What the spooler hears: the state reasons of the printer's conditions, raised and lowered as
// they come and go, the words for people, and the exit status each end of a job gives.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MoxPrinterDll.h"
#include "cups/BackendStatus.h"
#include "cups/SpoolerMessages.h"
#include "moxprint/Failures.h"

namespace mox::cups {
namespace {

using Lines = std::vector<std::string>;

struct ReasonCase {
    const char* what;
    std::uint32_t conditions;
    Lines keywords;
};

class StateReasonTest : public testing::TestWithParam<ReasonCase> {};

TEST_P(StateReasonTest, NamesWhatStopsPrinting) {
    EXPECT_EQ(StateReasons(GetParam().conditions), GetParam().keywords) << GetParam().what;
}

constexpr std::uint32_t Online = MOX_CONDITION_ONLINE;

INSTANTIATE_TEST_SUITE_P(
    Conditions, StateReasonTest,
    testing::Values(
        ReasonCase{"healthy", Online, {}},
        ReasonCase{"near end still prints", Online | MOX_CONDITION_PAPER_NEAR_END, {}},
        // A printer goes offline for its paper: the paper is the reason.
        ReasonCase{
            "paper out", MOX_CONDITION_PAPER_OUT | MOX_CONDITION_PAPER_NEAR_END, {"media-empty"}},
        ReasonCase{"cover open", MOX_CONDITION_COVER_OPEN, {"cover-open"}},
        ReasonCase{"both",
                   MOX_CONDITION_PAPER_OUT | MOX_CONDITION_COVER_OPEN,
                   {"media-empty", "cover-open"}},
        ReasonCase{"offline alone", 0, {"offline-report"}},
        ReasonCase{"cutter", MOX_CONDITION_CUTTER_ERROR | MOX_CONDITION_ERROR, {"other"}},
        ReasonCase{
            "unrecoverable", MOX_CONDITION_UNRECOVERABLE_ERROR | MOX_CONDITION_ERROR, {"other"}},
        ReasonCase{"an error it does not explain", Online | MOX_CONDITION_ERROR, {"other"}}));

struct StatusCase {
    int moxprintExit;
    BackendStatus status;
};

class OutcomeStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(OutcomeStatusTest, LetsTheQueueDecideWhatRetryingCanFix) {
    EXPECT_EQ(StatusForOutcome(GetParam().moxprintExit), GetParam().status)
        << "moxprint exit " << GetParam().moxprintExit;
}

INSTANTIATE_TEST_SUITE_P(Outcomes, OutcomeStatusTest,
                         testing::Values(StatusCase{print::ExitSuccess, BackendOk},
                                         StatusCase{print::ExitPrinterFailure, BackendFailed},
                                         StatusCase{print::ExitUsageError, BackendStop},
                                         StatusCase{print::ExitNotPrinted, BackendFailed},
                                         StatusCase{print::ExitUnrecoverableError, BackendStop},
                                         StatusCase{print::ExitNoAnswer, BackendFailed},
                                         StatusCase{print::ExitConnectionLost, BackendFailed},
                                         StatusCase{print::ExitNoConfirmation, BackendFailed}));

// One step of a job as the trouble wait tells it.
struct Step {
    enum Kind { Waiting, WaitingUnasked, GoingOn, Raise, Lower, LowerAll } kind;
    std::uint32_t conditions = 0;
    std::string words = {};
};

struct MessageCase {
    const char* what;
    std::vector<Step> steps;
    Lines lines;
};

class SpoolerMessagesTest : public testing::TestWithParam<MessageCase> {};

TEST_P(SpoolerMessagesTest, RaisesEachReasonOnceAndLowersItWhenItGoes) {
    Lines lines;
    SpoolerMessages messages([&](const std::string& line) { lines.push_back(line); });
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
            case Step::Waiting:
                messages.Waiting(step.conditions, step.words);
                break;
            case Step::WaitingUnasked:
                messages.Waiting(std::nullopt, step.words);
                break;
            case Step::GoingOn:
                messages.GoingOn(step.words);
                break;
            case Step::Raise:
                messages.Raise(step.words);
                break;
            case Step::Lower:
                messages.Lower(step.words);
                break;
            case Step::LowerAll:
                messages.LowerAll();
                break;
        }
    }
    EXPECT_EQ(lines, GetParam().lines) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SpoolerMessagesTest,
    testing::Values(
        MessageCase{
            "paper out, then in",
            {{Step::Waiting, MOX_CONDITION_PAPER_OUT, "paper out"}, {Step::GoingOn, 0, "going on"}},
            {"STATE: +media-empty", "INFO: paper out", "STATE: -media-empty", "INFO: going on"}},
        MessageCase{"paper out, then the cover opened too, then the paper in",
                    {{Step::Waiting, MOX_CONDITION_PAPER_OUT, "a"},
                     {Step::Waiting, MOX_CONDITION_PAPER_OUT | MOX_CONDITION_COVER_OPEN, "b"},
                     {Step::Waiting, MOX_CONDITION_COVER_OPEN, "c"},
                     {Step::GoingOn, 0, "d"}},
                    {"STATE: +media-empty", "INFO: a", "STATE: +cover-open", "INFO: b",
                     "STATE: -media-empty", "INFO: c", "STATE: -cover-open", "INFO: d"}},
        MessageCase{"a printer that cannot be asked keeps its last reasons",
                    {{Step::Waiting, MOX_CONDITION_PAPER_OUT, "paper out"},
                     {Step::WaitingUnasked, 0, "does not answer"},
                     {Step::LowerAll}},
                    {"STATE: +media-empty", "INFO: paper out", "INFO: does not answer",
                     "STATE: -media-empty"}},
        MessageCase{"connecting: raised once however often tried, lowered once",
                    {{Step::Raise, 0, ConnectingReason},
                     {Step::Raise, 0, ConnectingReason},
                     {Step::Lower, 0, ConnectingReason},
                     {Step::Lower, 0, ConnectingReason}},
                    {"STATE: +connecting-to-device", "STATE: -connecting-to-device"}},
        MessageCase{"a line end in the words stays inside the message",
                    {{Step::GoingOn, 0, "one\ntwo\r"}},
                    {"INFO: one two "}}));

TEST(SpoolerMessagesTest, GivesEachLevelItsPrefix) {
    Lines lines;
    SpoolerMessages messages([&](const std::string& line) { lines.push_back(line); });
    messages.Info("i");
    messages.Warning("w");
    messages.Error("e");
    EXPECT_EQ(lines, (Lines{"INFO: i", "WARNING: w", "ERROR: e"}));
}

}  // namespace
}  // namespace mox::cups

// The virtual printer as a client sees it: what it answers and when, what it prints, and how
// its paper, cover and errors change that.

#include <gtest/gtest.h>

#include <algorithm>

#include "PrinterHarness.h"
#include "moxprint/ControlLines.h"

namespace mox::print::test {
namespace {

using Answer = std::vector<std::uint8_t>;

const std::string StatusOnline = "\x10\x04\x01";
const std::string RecoverAndGoOn = std::string("\x10\x05\x01", 3);
const std::string RecoverClearing = std::string("\x10\x05\x02", 3);

std::string ProcessId(const std::string& id) {
    return std::string("\x1d(H\x06\x00", 5) + "00" + id;
}

Answer ProcessIdAnswer(const std::string& id) {
    Answer answer{0x37, 0x22};
    answer.insert(answer.end(), id.begin(), id.end());
    answer.push_back(0);
    return answer;
}

Answer Joined(std::initializer_list<Answer> parts) {
    Answer all;
    for (const Answer& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string Numbered(int from, int to) {
    std::string text;
    for (int n = from; n <= to; ++n) text += "line " + std::to_string(n) + "\n";
    return text;
}

std::vector<std::string> NumberedLines(int from, int to) {
    std::vector<std::string> lines;
    for (int n = from; n <= to; ++n) lines.push_back("line " + std::to_string(n));
    return lines;
}

// What stops the printer, and what lets it go on.
struct StopCase {
    const char* name;
    PrinterChange stop;
    // Nothing: a DLE ENQ 1 from the client instead.
    std::optional<PrinterChange> goOn;
    std::string why;
};

class ProcessIdTest : public testing::TestWithParam<StopCase> {};

TEST_P(ProcessIdTest, IsAnsweredOnlyOnceWhatCameBeforeHasPrinted) {
    const StopCase& c = GetParam();
    RunningPrinter running(Healthy());
    running.printer.Apply(c.stop);
    running.channel.Send(Bytes("before\n" + ProcessId("AB01") + StatusOnline));
    // The status answer shows the request was read: the process ID is held, not forgotten.
    EXPECT_EQ(running.channel.WaitForAnswers(1), (Answer{0x1A}));
    ASSERT_TRUE(running.sink().WaitFor("stopped: " + c.why));
    EXPECT_TRUE(running.sink().Lines().empty());

    if (c.goOn) {
        running.printer.Apply(*c.goOn);
    } else {
        running.channel.Send(Bytes(RecoverAndGoOn));
    }
    EXPECT_EQ(running.channel.WaitForAnswers(8), Joined({{0x1A}, ProcessIdAnswer("AB01")}));
    EXPECT_EQ(running.sink().Events(),
              (std::vector<std::string>{"stopped: " + c.why, "went on", "|before"}));
}

INSTANTIATE_TEST_SUITE_P(
    Stops, ProcessIdTest,
    testing::Values(
        StopCase{"PaperOut", PrinterChange::PaperOut, PrinterChange::PaperIn, "paper out"},
        StopCase{"CoverOpen", PrinterChange::CoverOpen, PrinterChange::CoverClosed, "cover open"},
        StopCase{"Offline", PrinterChange::Offline, PrinterChange::Online, "offline"},
        StopCase{"CutterError", PrinterChange::CutterError, std::nullopt, "cutter error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintEngineTest, PaperOutMidJobThenPaperInPrintsEveryByteOnce) {
    RunningPrinter running(Healthy());
    const std::string first = Numbered(1, 20) + ProcessId("H001");
    const std::string second = Numbered(21, 40) + ProcessId("H002");
    running.channel.Send(Bytes(first));
    ASSERT_EQ(running.channel.WaitForAnswers(7), ProcessIdAnswer("H001"));

    running.printer.Apply(PrinterChange::PaperOut);
    running.channel.Send(Bytes(second + "\x10\x04\x04"));
    // Paper near end and paper out.
    EXPECT_EQ(running.channel.WaitForAnswers(8).back(), 0x7E);
    ASSERT_TRUE(running.sink().WaitFor("stopped: paper out"));
    EXPECT_EQ(running.sink().Lines(), NumberedLines(1, 20));

    running.printer.Apply(PrinterChange::PaperIn);
    EXPECT_EQ(running.channel.WaitForAnswers(15),
              Joined({ProcessIdAnswer("H001"), {0x7E}, ProcessIdAnswer("H002")}));
    running.channel.Close();
    const std::size_t total = first.size() + second.size() + 3;
    ASSERT_TRUE(running.sink().WaitFor("end: " + std::to_string(total) + " bytes"));
    std::vector<std::string> expected = {};
    for (const std::string& line : NumberedLines(1, 20)) expected.push_back("|" + line);
    expected.push_back("stopped: paper out");
    expected.push_back("went on");
    for (const std::string& line : NumberedLines(21, 40)) expected.push_back("|" + line);
    expected.push_back("end: " + std::to_string(total) + " bytes");
    EXPECT_EQ(running.sink().Events(), expected);
}

TEST(PrintEngineTest, TheRollRunsOutAtItsLengthAndEachNewOneIsAsLong) {
    PrinterSettings settings = Healthy();
    // 800 dots: the 27th line of 30 dots runs past the end.
    settings.paperLengthMm = 100;
    RunningPrinter running(settings);
    running.channel.Send(Bytes(Numbered(1, 60) + ProcessId("R001")));
    int rolls = 0;
    for (const int last : {27, 54}) {
        ++rolls;
        ASSERT_TRUE(running.sink().WaitFor("stopped: paper out", rolls));
        EXPECT_EQ(running.sink().Lines(), NumberedLines(1, last));
        const std::size_t answered = running.channel.Answers().size();
        running.channel.Send(Bytes("\x10\x04\x04"));
        EXPECT_EQ(running.channel.WaitForAnswers(answered + 1).back(), 0x7E);
        running.printer.Apply(PrinterChange::PaperIn);
    }
    EXPECT_EQ(running.channel.WaitForAnswers(9), Joined({{0x7E, 0x7E}, ProcessIdAnswer("R001")}));
    EXPECT_EQ(running.sink().Lines(), NumberedLines(1, 60));
}

TEST(PrintEngineTest, ClearingTheBuffersDropsWhatWaitsAndItsProcessIds) {
    RunningPrinter running(Healthy());
    running.printer.Apply(PrinterChange::CutterError);
    running.channel.Send(Bytes("dropped\n" + ProcessId("D001") + StatusOnline));
    ASSERT_EQ(running.channel.WaitForAnswers(1), (Answer{0x1A}));
    running.channel.Send(Bytes(RecoverClearing + "kept\n" + ProcessId("K001")));
    EXPECT_EQ(running.channel.WaitForAnswers(8), Joined({{0x1A}, ProcessIdAnswer("K001")}));
    EXPECT_EQ(running.sink().Lines(), (std::vector<std::string>{"kept"}));
}

TEST(PrintEngineTest, AnUnrecoverableErrorOutlastsRecoveryAndEveryOtherChange) {
    RunningPrinter running(Healthy());
    running.printer.Apply(PrinterChange::Error);
    running.channel.Send(Bytes("held\n" + ProcessId("E001") + RecoverAndGoOn));
    for (const PrinterChange change :
         {PrinterChange::PaperIn, PrinterChange::CoverClosed, PrinterChange::Online})
        running.printer.Apply(change);
    running.channel.Send(Bytes("\x10\x04\x03"));
    // Unrecoverable error; and nothing else came back.
    EXPECT_EQ(running.channel.WaitForAnswers(1), (Answer{0x32}));
    running.channel.Send(Bytes(StatusOnline));
    EXPECT_EQ(running.channel.WaitForAnswers(2), (Answer{0x32, 0x1A}));
    EXPECT_TRUE(running.sink().Lines().empty());
}

// The condition a list of changes makes, and what the printer says of it: DLE EOT 1-4, and the
// automatic status sent as it changes.
struct ConditionCase {
    const char* name;
    std::vector<PrinterChange> changes;
    Answer realTime;
    Answer automatic;
};

class ConditionTest : public testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTest, StatusBytesAndAutomaticStatusTellIt) {
    const ConditionCase& c = GetParam();
    RunningPrinter running(Healthy());
    running.channel.Send({0x1D, 0x61, 0xFF});
    Answer expected = {0x10, 0, 0, 0};
    ASSERT_EQ(running.channel.WaitForAnswers(4), expected);
    Answer last = expected;
    for (const PrinterChange change : c.changes) {
        running.printer.Apply(change);
        last = running.channel.WaitForAnswers(expected.size() + 4);
        ASSERT_EQ(last.size(), expected.size() + 4);
        expected = last;
    }
    EXPECT_EQ(Answer(last.end() - 4, last.end()), c.automatic);

    running.channel.Send(Bytes("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04"));
    Answer answers = running.channel.WaitForAnswers(expected.size() + 4);
    EXPECT_EQ(Answer(answers.begin() + static_cast<std::ptrdiff_t>(expected.size()), answers.end()),
              c.realTime);
    // Each request is answered once, though a printer that prints reaches it again in its data.
    const bool prints = c.realTime.front() == 0x12;
    running.channel.Send(Bytes(ProcessId("S001") + StatusOnline));
    // The status request is answered as it arrives, the process ID once printed.
    const Answer tail = prints ? Joined({{0x12}, ProcessIdAnswer("S001")}) : Answer{0x1A};
    answers = running.channel.WaitForAnswers(expected.size() + 4 + tail.size());
    EXPECT_EQ(Answer(answers.end() - static_cast<std::ptrdiff_t>(tail.size()), answers.end()),
              tail);
    EXPECT_EQ(answers.size(), expected.size() + 4 + tail.size());
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, ConditionTest,
    testing::Values(
        ConditionCase{"Ready", {}, {0x12, 0x12, 0x12, 0x12}, {0x10, 0, 0, 0}},
        ConditionCase{
            "PaperOut", {PrinterChange::PaperOut}, {0x1A, 0x32, 0x12, 0x7E}, {0x18, 0, 0x0F, 0}},
        ConditionCase{
            "CoverOpen", {PrinterChange::CoverOpen}, {0x1A, 0x16, 0x12, 0x12}, {0x38, 0, 0, 0}},
        ConditionCase{
            "Offline", {PrinterChange::Offline}, {0x1A, 0x12, 0x12, 0x12}, {0x18, 0, 0, 0}},
        ConditionCase{
            "Error", {PrinterChange::Error}, {0x1A, 0x52, 0x32, 0x12}, {0x18, 0x20, 0, 0}},
        ConditionCase{"CutterError",
                      {PrinterChange::CutterError},
                      {0x1A, 0x52, 0x1A, 0x12},
                      {0x18, 0x08, 0, 0}},
        ConditionCase{"PaperOutAndCoverOpen",
                      {PrinterChange::PaperOut, PrinterChange::CoverOpen},
                      {0x1A, 0x36, 0x12, 0x7E},
                      {0x38, 0, 0x0F, 0}},
        ConditionCase{"CoverOpenAndClosed",
                      {PrinterChange::CoverOpen, PrinterChange::CoverClosed},
                      {0x12, 0x12, 0x12, 0x12},
                      {0x10, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintEngineTest, NoAutomaticStatusUntilTheClientTurnsItOn) {
    RunningPrinter running(Healthy());
    running.printer.Apply(PrinterChange::CoverOpen);
    running.printer.Apply(PrinterChange::CoverClosed);
    running.channel.Send(Bytes(StatusOnline));
    ASSERT_EQ(running.channel.WaitForAnswers(1), (Answer{0x12}));
    running.channel.Send(Bytes(ProcessId("N001") + StatusOnline));
    EXPECT_EQ(running.channel.WaitForAnswers(9), Joined({{0x12, 0x12}, ProcessIdAnswer("N001")}));
}

TEST(PrintEngineTest, ASlowPrinterReadsNoMoreThanItsBufferHolds) {
    PrinterSettings settings = Healthy();
    settings.bufferBytes = 1024;
    settings.speedMmPerS = 2000;
    constexpr std::size_t PipeRoom = 256;
    RunningPrinter running(settings, PipeRoom);
    constexpr int LineCount = 600;
    const std::string line = std::string(36, 'x') + "\n";
    int stalls = 0;
    std::uint64_t mostUnprinted = 0;
    for (int n = 0; n < LineCount; ++n) {
        stalls += running.channel.Send(Bytes(line));
        const std::uint64_t taken = running.channel.Taken();
        const std::uint64_t printed = running.sink().LineCount() * line.size();
        mostUnprinted = std::max(mostUnprinted, taken - std::min(taken, printed));
    }
    // Beyond the buffer: at most the line being printed.
    EXPECT_LE(mostUnprinted, settings.bufferBytes + line.size());
    EXPECT_GT(stalls, 0);
    running.channel.Close();
    ASSERT_TRUE(
        running.sink().WaitFor("end: " + std::to_string(LineCount * line.size()) + " bytes"));
    EXPECT_EQ(running.sink().LineCount(), static_cast<std::size_t>(LineCount));
}

TEST(PrintEngineTest, AStoppedPrinterStillReadsPastItsBuffer) {
    PrinterSettings settings = Healthy();
    settings.bufferBytes = 1024;
    settings.holdBytes = 1 << 20;
    RunningPrinter running(settings, 256);
    running.printer.Apply(PrinterChange::PaperOut);
    const std::string job = Numbered(1, 2000);
    running.channel.Send(Bytes(job));
    EXPECT_TRUE(running.channel.WaitUntilTaken());
    EXPECT_TRUE(running.sink().Lines().empty());
    running.printer.Apply(PrinterChange::PaperIn);
    running.channel.Close();
    ASSERT_TRUE(running.sink().WaitFor("end: " + std::to_string(job.size()) + " bytes"));
    EXPECT_EQ(running.sink().Lines(), NumberedLines(1, 2000));
}

TEST(ControlLinesTest, AnswersEveryLineAndTakesOnlyTheChangesItKnows) {
    RunningPrinter running(Healthy());
    const std::string stream = "paper out\n  Cover   OPEN \r\n\n   \npaperout\n" +
                               std::string(5000, 'a') + "\n" + std::string("\x00\xff\x1b[2J\n", 7) +
                               "online\ncover closed";
    std::vector<std::string> answers;
    ControlLineSplitter splitter;
    splitter.Feed({stream.data(), stream.size()}, [&](std::optional<std::string_view> line) {
        if (auto answer = AnswerControlLine(running.printer, line)) answers.push_back(*answer);
    });
    ASSERT_EQ(answers.size(), 6u);
    EXPECT_EQ(answers[0], "ok");
    EXPECT_EQ(answers[1], "ok");
    EXPECT_TRUE(answers[2].starts_with("error: 'paperout' is no change; say one of paper out,"));
    EXPECT_EQ(answers[3], "error: a control line takes at most 256 bytes");
    EXPECT_EQ(answers[4].substr(0, 16), "error: '???[2J' ");
    EXPECT_EQ(answers[5], "ok");
    // The last line has no end yet: the cover stays open.
    const escpos::PrinterCondition condition = running.printer.Condition();
    EXPECT_TRUE(condition.paperOut);
    EXPECT_TRUE(condition.coverOpen);
    EXPECT_FALSE(condition.offline);
}

}  // namespace
}  // namespace mox::print::test

// The status, confirmation and automatic-status calls on the recording fake, with a printer at
// the far end of each port that answers what the library writes.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "tests/fake/FakePlatformTest.h"
#include "tests/fake/TableContents.h"

namespace mox {
namespace {

using namespace fake;
using namespace platform;

using Raw = std::array<std::uint8_t, 4>;

constexpr Raw AllWell{0x12, 0x12, 0x12, 0x12};
constexpr Raw PaperOut{0x1A, 0x32, 0x12, 0x72};
constexpr Raw CoverOpen{0x1A, 0x16, 0x12, 0x12};
constexpr Raw Offline{0x1A, 0x12, 0x12, 0x12};
const std::string ProcessIdHeader("\x1d\x28\x48\x06\x00\x30\x30", 7);
const std::string StatusRequests("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04", 12);
// What a printer may send between a request and its answer: an automatic status block, another
// program's process ID, an identity text.
const std::string Chatter = std::string("\x10\x00\x00\x00", 4) +
                            std::string("\x37\x22zzzz\x00", 7) + std::string("_MOX1\x00", 6);

// The printer behind a fake port. Each answer arrives in pieces of pieceBytes, each gapMs after
// the one before.
struct FarPrinter {
    Raw status = AllWell;
    bool answersStatus = true;
    bool answersIds = true;
    // Answers a process ID request with the ID of the request before it.
    bool answersWithTheLastId = false;
    std::string chatter;
    std::size_t pieceBytes = 64;
    Dword gapMs = 0;
    // The status turns to this once DLE EOT 1 has come this often.
    int roundsUntilChange = -1;
    Raw changedStatus = PaperOut;
    // The line ends after this many writes.
    int writesUntilLineEnds = -1;

    int rounds = 0;
    int writes = 0;
    std::vector<std::string> ids;

    void Send(std::string_view answer, ReadSource& replies) const {
        const std::string all = chatter + std::string(answer);
        for (std::size_t at = 0; at < all.size(); at += pieceBytes) {
            replies.Feed(ReadPiece{all.substr(at, pieceBytes), gapMs});
        }
    }

    void Take(std::string_view written, ReadSource& replies) {
        if (++writes == writesUntilLineEnds) {
            replies.Feed(ReadPiece{{}, 0, true});
            return;
        }
        for (std::size_t i = 0; i < written.size();) {
            const std::string_view rest = written.substr(i);
            if (rest.starts_with("\x10\x04") && rest.size() >= 3) {
                const int n = rest[2];
                if (n == 1 && ++rounds == roundsUntilChange) status = changedStatus;
                if (answersStatus) Send(std::string(1, static_cast<char>(status[n - 1])), replies);
                i += 3;
            } else if (rest.starts_with(ProcessIdHeader) && rest.size() >= 11) {
                ids.emplace_back(rest.substr(7, 4));
                const std::string& answered =
                    answersWithTheLastId && ids.size() > 1 ? ids[ids.size() - 2] : ids.back();
                if (answersIds) Send("\x37\x22" + answered + std::string(1, '\0'), replies);
                i += 11;
            } else {
                ADD_FAILURE() << "the printer got a byte no request starts with: " << int{rest[0]};
                ++i;
            }
        }
    }
};

// A port of one kind, opened on the fake as its open call would, its handle 1.
class PortTest : public FakePlatformTest {
  protected:
    void OpenPort(int32_t kind) {
        kind_ = kind;
        Open();
        fake.ForgetCalls();
    }
    void TearDown() override {
        Close();
        FakePlatformTest::TearDown();
    }

    void Open() {
        switch (kind_) {
            case MOX_KIND_COM:
                ASSERT_EQ(OpenComW("COM3", 9600, 0, 8, 1, 0), 1);
                break;
            case MOX_KIND_LPT:
                ASSERT_EQ(OpenLptW("LPT1"), 1);
                break;
            case MOX_KIND_NET:
                ASSERT_EQ(InitNetSev(), 1);
                ASSERT_EQ(ConnectNetPort(0x7F000001, 9100, 1000), 1);
                break;
            case MOX_KIND_USB:
                ASSERT_EQ(
                    UsbPortTable.AppendEntry({0x0416, 0x5011, {}, OwnerOf(fake.HandOut("USB"))}),
                    1u);
                break;
        }
    }
    void Close() {
        switch (kind_) {
            case MOX_KIND_COM:
                EXPECT_NE(CloseCom(1), 0);
                break;
            case MOX_KIND_LPT:
                EXPECT_EQ(CloseLpt(1), 1);
                break;
            case MOX_KIND_NET:
                EXPECT_EQ(CloseNetPor(1), 1);
                EXPECT_EQ(CloseNetServ(), 1);
                break;
            case MOX_KIND_USB:
                EXPECT_NE(CloseUsb(1), 0);
                break;
        }
    }

    int32_t Kind() const { return kind_; }
    // Closed by the test itself: the tear-down leaves it.
    void ClosePort() {
        Close();
        kind_ = 0;
    }
    bool IsNetwork() const { return kind_ == MOX_KIND_NET; }
    OsHandle Device() const {
        return kind_ == MOX_KIND_COM   ? OsHandleAt(ComPortTable, 1)
               : kind_ == MOX_KIND_LPT ? OsHandleAt(LptPortTable, 1)
                                       : OsHandleAt(UsbPortTable, 1);
    }
    Socket Connection() const { return OsHandleAt(NetPortTable, 1); }

    void Attach(FarPrinter& printer) {
        auto answer = [&printer](std::string_view written, ReadSource& replies) {
            printer.Take(written, replies);
        };
        if (IsNetwork()) {
            fake.Sockets().AnswerSends(Connection(), answer);
        } else {
            fake.AnswerWrites(Device(), answer);
        }
    }
    // What the printer sent before the call.
    void Arrived(const ReadPiece& piece) {
        if (IsNetwork()) {
            fake.Sockets().FeedReceives(Connection(), piece);
        } else {
            fake.FeedReads(Device(), piece);
        }
    }
    std::string Written() const {
        return IsNetwork() ? fake.Sockets().SentTo(Connection()) : fake.WrittenTo(Device());
    }
    std::size_t Transfers() const {
        return fake.CountOf("WriteFile") + fake.CountOf("ReadFile") + fake.CountOf("send") +
               fake.CountOf("recv") + fake.CountOf("WaitForSocket");
    }

    // The fake's milliseconds that call took.
    template <typename Call>
    Dword Timed(Call&& call) {
        const Dword start = fake.Now();
        call();
        return fake.Now() - start;
    }

  private:
    int32_t kind_ = 0;
};

class StatusCallsTest : public PortTest, public ::testing::WithParamInterface<int32_t> {
  protected:
    void SetUp() override {
        PortTest::SetUp();
        OpenPort(GetParam());
    }
};

std::string KindName(int32_t kind) {
    switch (kind) {
        case MOX_KIND_USB:
            return "Usb";
        case MOX_KIND_COM:
            return "Com";
        case MOX_KIND_NET:
            return "Net";
        default:
            return "Lpt";
    }
}

Raw RawOf(const MoxPrinterStatus& status) {
    return {status.raw[0], status.raw[1], status.raw[2], status.raw[3]};
}

// ---- Bad input ----

using StatusCall = int32_t(MOX_API*)(int32_t, uint32_t, uint32_t, MoxPrinterStatus*);

struct Export {
    const char* name;
    StatusCall call;
};
const Export Exports[] = {{"QueryPrinterStatus", QueryPrinterStatus},
                          {"ConfirmPrinted", ConfirmPrinted},
                          {"ReadAutomaticStatus", ReadAutomaticStatus}};

TEST_P(StatusCallsTest, BadInputSendsAndReadsNothing) {
    struct BadCase {
        const char* name;
        int32_t kind;
        uint32_t handle;
        uint32_t timeoutMs;
        bool withStatus;
        int32_t result;
    };
    const int32_t kind = GetParam();
    const BadCase cases[] = {
        {"kind 0", 0, 1, 100, true, MOX_KIND_UNKNOWN},
        {"kind 5", 5, 1, 100, true, MOX_KIND_UNKNOWN},
        {"kind -1", -1, 1, 100, true, MOX_KIND_UNKNOWN},
        {"null status", kind, 1, 100, false, MOX_REPLY_NO_STATUS},
        {"time-out 0", kind, 1, 0, true, MOX_REPLY_BAD_TIMEOUT},
        {"no port 2", kind, 2, 100, true, MOX_REPLY_BAD_HANDLE},
    };
    FarPrinter printer;
    Attach(printer);
    for (const Export& call : Exports) {
        for (const BadCase& c : cases) {
            MoxPrinterStatus status{0xFFFF, {1, 2, 3, 4}};
            EXPECT_EQ(call.call(c.kind, c.handle, c.timeoutMs, c.withStatus ? &status : nullptr),
                      c.result)
                << call.name << ", " << c.name;
        }
    }
    EXPECT_EQ(Transfers(), 0u);
    EXPECT_EQ(Written(), "");
}

TEST_P(StatusCallsTest, AClosedPortIsABadHandleAndNothingReachesIt) {
    ClosePort();
    fake.ForgetCalls();
    for (const Export& call : Exports) {
        MoxPrinterStatus status{};
        EXPECT_EQ(call.call(GetParam(), 1, 100, &status), MOX_REPLY_BAD_HANDLE) << call.name;
    }
    EXPECT_EQ(fake.Functions(), std::vector<std::string>{});
}

// ---- QueryPrinterStatus ----

TEST_P(StatusCallsTest, QueryAsksEachStatusInTurnAndReadsItsAnswer) {
    FarPrinter printer;
    printer.status = {0x16, 0x32, 0x5A, 0x7E};
    Attach(printer);
    MoxPrinterStatus status{};
    EXPECT_EQ(QueryPrinterStatus(GetParam(), 0, 1000, &status), MOX_REPLY_READ);
    EXPECT_EQ(RawOf(status), printer.status);
    EXPECT_EQ(status.conditions,
              static_cast<uint32_t>(MOX_CONDITION_ONLINE | MOX_CONDITION_DRAWER_SIGNAL |
                                    MOX_CONDITION_PAPER_OUT | MOX_CONDITION_ERROR |
                                    MOX_CONDITION_CUTTER_ERROR | MOX_CONDITION_RECOVERABLE_ERROR |
                                    MOX_CONDITION_PAPER_NEAR_END));
    EXPECT_EQ(Written(), StatusRequests);
    EXPECT_EQ(fake.CountOf("PurgeComm"), 0u) << "a pending answer must not be thrown away";
}

TEST_P(StatusCallsTest, QuerySkipsWhatElseArrivesAndAnswersCutIntoPiecesWithGaps) {
    FarPrinter printer;
    printer.status = Offline;
    printer.chatter = Chatter;
    printer.pieceBytes = 3;
    printer.gapMs = 30;
    Attach(printer);
    // Left over from before the call: nothing is dropped, and none of it is taken for an answer.
    Arrived(ReadPiece{std::string("\x10\x00\x00", 3), 10});
    MoxPrinterStatus status{};
    EXPECT_EQ(QueryPrinterStatus(GetParam(), 1, 5000, &status), MOX_REPLY_READ);
    EXPECT_EQ(RawOf(status), Offline);
    EXPECT_EQ(status.conditions, 0u);
}

TEST_P(StatusCallsTest, QueryWithoutAnswerEndsAtItsTimeOut) {
    FarPrinter silent;
    silent.answersStatus = false;
    Attach(silent);
    MoxPrinterStatus status{};
    const Dword took = Timed(
        [&] { EXPECT_EQ(QueryPrinterStatus(GetParam(), 1, 300, &status), MOX_REPLY_NO_ANSWER); });
    EXPECT_GE(took, 300u);
    EXPECT_LT(took, 400u);
    EXPECT_EQ(Written(), StatusRequests.substr(0, 3)) << "the next request waits for the answer";
}

TEST_P(StatusCallsTest, QueryOnALineThatEndsIsAPortFailure) {
    FarPrinter printer;
    printer.writesUntilLineEnds = 3;
    Attach(printer);
    MoxPrinterStatus status{};
    EXPECT_EQ(QueryPrinterStatus(GetParam(), 1, 1000, &status),
              GetParam() == MOX_KIND_LPT ? MOX_REPLY_NO_ANSWER : MOX_REPLY_PORT_FAILED);
    EXPECT_EQ(RawOf(status), (Raw{0x12, 0x12, 0, 0}));
    EXPECT_EQ(status.conditions, static_cast<uint32_t>(MOX_CONDITION_ONLINE));
}

// ---- ConfirmPrinted ----

struct ConfirmCase {
    const char* name;
    FarPrinter printer;
    int32_t result;
    Raw raw;
    // The most the call may take of its 2000 ms, in the fake's time.
    Dword atMostMs;
};

FarPrinter Printer(void (*change)(FarPrinter&)) {
    FarPrinter printer;
    change(printer);
    return printer;
}

const ConfirmCase ConfirmCases[] = {
    {"Printed", {}, MOX_CONFIRM_PRINTED, {}, 100},
    {"PrintedAfterOtherAnswersInPiecesWithGaps",
     Printer([](FarPrinter& p) {
         p.chatter = Chatter;
         p.pieceBytes = 2;
         p.gapMs = 15;
     }),
     MOX_CONFIRM_PRINTED,
     {},
     1000},
    {"PrintedWhileStatusGoesUnanswered",
     Printer([](FarPrinter& p) { p.answersStatus = false; }),
     MOX_CONFIRM_PRINTED,
     {},
     300},
    {"PaperOutMidWait",
     Printer([](FarPrinter& p) {
         p.answersIds = false;
         p.roundsUntilChange = 3;
     }),
     MOX_CONFIRM_NOT_PRINTED,
     {0x1A, 0x32, 0x12, 0x72},
     700},
    // Only the paper sensor tells: the printer has not stopped yet.
    {"PaperSensorOutAlone",
     Printer([](FarPrinter& p) {
         p.answersIds = false;
         p.status = {0x12, 0x12, 0x12, 0x72};
     }),
     MOX_CONFIRM_NOT_PRINTED,
     {0x12, 0x12, 0x12, 0x72},
     100},
    {"CoverOpen",
     Printer([](FarPrinter& p) {
         p.answersIds = false;
         p.status = CoverOpen;
     }),
     MOX_CONFIRM_NOT_PRINTED,
     {0x1A, 0x16, 0x12, 0x12},
     100},
    {"ErrorSaidAmongOtherAnswers",
     Printer([](FarPrinter& p) {
         p.answersIds = false;
         p.chatter = Chatter;
         p.status = {0x1A, 0x12, 0x52, 0x12};
     }),
     MOX_CONFIRM_NOT_PRINTED,
     {0x1A, 0x12, 0x52, 0x12},
     100},
    {"OfflineUntilTheTimeOut", Printer([](FarPrinter& p) {
         p.answersIds = false;
         p.status = Offline;
     }),
     MOX_CONFIRM_NOT_PRINTED, Offline, 2100},
    {"StatusButNoProcessId", Printer([](FarPrinter& p) { p.answersIds = false; }),
     MOX_CONFIRM_NO_PROCESS_ID, AllWell, 2100},
    {"NothingAnswered",
     Printer([](FarPrinter& p) {
         p.answersIds = false;
         p.answersStatus = false;
     }),
     MOX_CONFIRM_UNKNOWN,
     {},
     2100},
    {"LineEndsBeforeTheAnswer",
     Printer([](FarPrinter& p) {
         p.answersIds = false;
         p.writesUntilLineEnds = 2;
     }),
     MOX_CONFIRM_CONNECTION_LOST,
     {},
     100},
};

class ConfirmOutcomeTest : public PortTest,
                           public ::testing::WithParamInterface<std::tuple<int32_t, ConfirmCase>> {
  protected:
    void SetUp() override {
        PortTest::SetUp();
        OpenPort(std::get<0>(GetParam()));
    }
};

TEST_P(ConfirmOutcomeTest, TellsPrintedFromEveryReasonItIsNot) {
    const ConfirmCase& c = std::get<1>(GetParam());
    FarPrinter printer = c.printer;
    Attach(printer);
    MoxPrinterStatus status{0xFFFF, {1, 2, 3, 4}};
    // A parallel port whose line ends can no longer read: that says nothing of the printer.
    const int32_t expected = Kind() == MOX_KIND_LPT && c.result == MOX_CONFIRM_CONNECTION_LOST
                                 ? MOX_CONFIRM_UNKNOWN
                                 : c.result;
    const Dword took =
        Timed([&] { EXPECT_EQ(ConfirmPrinted(Kind(), 1, 2000, &status), expected); });
    EXPECT_LE(took, c.atMostMs);
    if (c.result != MOX_CONFIRM_PRINTED) {
        EXPECT_EQ(RawOf(status), c.raw);
    }
    if (c.result == MOX_CONFIRM_NO_PROCESS_ID) {
        EXPECT_GE(took, 2000u);
    }
    ASSERT_EQ(printer.ids.size(), 1u);
    const std::string written = Written();
    ASSERT_GE(written.size(), 11u);
    EXPECT_EQ(written.substr(0, 11), ProcessIdHeader + printer.ids[0]);
    // Whole rounds of status requests, at most one every 200 ms: none piles up.
    const std::size_t rounds = (written.size() - 11) / StatusRequests.size();
    std::string allRounds;
    for (std::size_t i = 0; i < rounds; ++i) allRounds += StatusRequests;
    EXPECT_EQ(written.substr(11), allRounds);
    EXPECT_LE(rounds, took / 200 + 1);
}

INSTANTIATE_TEST_SUITE_P(KindsAndPrinters, ConfirmOutcomeTest,
                         ::testing::Combine(::testing::Values(MOX_KIND_USB, MOX_KIND_COM,
                                                              MOX_KIND_NET, MOX_KIND_LPT),
                                            ::testing::ValuesIn(ConfirmCases)),
                         [](const auto& info) {
                             return KindName(std::get<0>(info.param)) +
                                    std::get<1>(info.param).name;
                         });

class ConfirmTest : public StatusCallsTest {};

TEST_P(ConfirmTest, EveryConfirmationHasANewPrintableIdAndAStaleAnswerDoesNotCount) {
    FarPrinter printer;
    printer.answersWithTheLastId = true;
    Attach(printer);
    MoxPrinterStatus status{};
    EXPECT_EQ(ConfirmPrinted(GetParam(), 1, 1000, &status), MOX_CONFIRM_PRINTED);
    // Each later request is answered with the ID of the one before: never the one awaited.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ConfirmPrinted(GetParam(), 1, 500, &status), MOX_CONFIRM_NO_PROCESS_ID);
    }
    ASSERT_EQ(printer.ids.size(), 6u);
    for (std::size_t i = 0; i < printer.ids.size(); ++i) {
        for (const char byte : printer.ids[i]) {
            EXPECT_GE(byte, 0x20);
            EXPECT_LE(byte, 0x7E);
        }
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(printer.ids[i], printer.ids[j]);
    }
}

TEST_P(ConfirmTest, AnAnswerLeftFromBeforeIsNotTakenForTheOneAwaited) {
    FarPrinter printer;
    printer.answersIds = false;
    Attach(printer);
    MoxPrinterStatus status{};
    EXPECT_EQ(ConfirmPrinted(GetParam(), 1, 300, &status), MOX_CONFIRM_NO_PROCESS_ID);
    // Now the first request's answer comes, late, during the second confirmation.
    const std::string late = "\x37\x22" + printer.ids[0] + std::string(1, '\0');
    Arrived(ReadPiece{late, 0});
    EXPECT_EQ(ConfirmPrinted(GetParam(), 1, 300, &status), MOX_CONFIRM_NO_PROCESS_ID);
    ASSERT_EQ(printer.ids.size(), 2u);
    EXPECT_NE(printer.ids[0], printer.ids[1]);
}

TEST_P(ConfirmTest, AnswersStillOnTheirWayAreNotLeftForTheNextQuery) {
    FarPrinter printer;
    printer.gapMs = 20;
    Attach(printer);
    MoxPrinterStatus status{};
    EXPECT_EQ(ConfirmPrinted(GetParam(), 1, 1000, &status), MOX_CONFIRM_PRINTED);
    printer.status = Offline;
    EXPECT_EQ(QueryPrinterStatus(GetParam(), 1, 1000, &status), MOX_REPLY_READ);
    EXPECT_EQ(RawOf(status), Offline);
}

// ---- ReadAutomaticStatus ----

TEST_P(StatusCallsTest, AutomaticStatusIsTheNextBlockWhateverComesBeforeIt) {
    // Status bytes, a process ID, a text and a block cut short come first, and the block in
    // pieces with gaps.
    Arrived(ReadPiece{std::string("\x12\x16\x37\x22"
                                  "ABCD\x00_MX\x00\x10\x00",
                                  15),
                      0});
    Arrived(ReadPiece{std::string("\x3c", 1), 40});
    Arrived(ReadPiece{std::string("\x08\x0c", 2), 90});
    Arrived(ReadPiece{std::string("\x00", 1), 15});
    MoxPrinterStatus status{};
    EXPECT_EQ(ReadAutomaticStatus(GetParam(), 1, 1000, &status), MOX_REPLY_READ);
    EXPECT_EQ(RawOf(status), (Raw{0x3C, 0x08, 0x0C, 0x00}));
    EXPECT_EQ(status.conditions,
              static_cast<uint32_t>(MOX_CONDITION_DRAWER_SIGNAL | MOX_CONDITION_COVER_OPEN |
                                    MOX_CONDITION_CUTTER_ERROR | MOX_CONDITION_ERROR |
                                    MOX_CONDITION_PAPER_OUT));
    EXPECT_EQ(fake.CountOf("WriteFile") + fake.CountOf("send"), 0u);
    EXPECT_EQ(fake.CountOf("PurgeComm"), 0u);
}

TEST_P(StatusCallsTest, AutomaticStatusGivesUpAtItsTimeOutEvenOnEndlessJunk) {
    Arrived(ReadPiece{std::string(1 << 20, '\0'), 0});
    MoxPrinterStatus status{0xFFFF, {1, 2, 3, 4}};
    const Dword took = Timed(
        [&] { EXPECT_EQ(ReadAutomaticStatus(GetParam(), 1, 250, &status), MOX_REPLY_NO_ANSWER); });
    EXPECT_GE(took, 250u);
    EXPECT_LT(took, 300u);
    EXPECT_EQ(RawOf(status), Raw{});
    EXPECT_EQ(status.conditions, 0u);
}

const auto AllKinds = ::testing::Values(MOX_KIND_USB, MOX_KIND_COM, MOX_KIND_NET, MOX_KIND_LPT);
const auto NameOfKind = [](const auto& info) { return KindName(info.param); };
INSTANTIATE_TEST_SUITE_P(Kinds, StatusCallsTest, AllKinds, NameOfKind);
INSTANTIATE_TEST_SUITE_P(Kinds, ConfirmTest, AllKinds, NameOfKind);

// ---- Ports that answer nothing, and the writers' drop of input ----

class SerialStatusTest : public FakePlatformTest {};

TEST_F(SerialStatusTest, WriteComsDropOfInputComesBeforeTheJobNotBetweenItAndTheAnswers) {
    ASSERT_EQ(OpenComW("COM3", 9600, 0, 8, 1, 0), 1);
    const OsHandle port = OsHandleAt(ComPortTable, 1);
    FarPrinter printer;
    fake.AnswerWrites(port, [&printer](std::string_view written, ReadSource& replies) {
        if (!written.starts_with("job")) printer.Take(written, replies);
    });
    fake.ForgetCalls();
    EXPECT_EQ(WriteCom(1, "job", 3), 3);
    MoxPrinterStatus status{};
    EXPECT_EQ(ConfirmPrinted(MOX_KIND_COM, 1, 1000, &status), MOX_CONFIRM_PRINTED);
    EXPECT_EQ(fake.ArgsOf<PurgeArgs>("PurgeComm"), (std::vector<PurgeArgs>{{port, PurgeRxClear}}));
    EXPECT_EQ(fake.Functions().front(), "PurgeComm") << "the drop came with the job only";
    EXPECT_NE(CloseCom(1), 0);
}

TEST_F(SerialStatusTest, AParallelPortThatCannotReadAnswersNothingAtOnce) {
    ASSERT_EQ(OpenLptW("LPT1"), 1);
    MoxPrinterStatus status{};
    fake.Script("ReadFile", Fails(ErrorInvalidFunction));
    fake.Script("ReadFile", Fails(ErrorInvalidFunction));
    fake.Script("ReadFile", Fails(ErrorInvalidFunction));
    const Dword start = fake.Now();
    EXPECT_EQ(QueryPrinterStatus(MOX_KIND_LPT, 1, 5000, &status), MOX_REPLY_NO_ANSWER);
    EXPECT_EQ(ConfirmPrinted(MOX_KIND_LPT, 1, 5000, &status), MOX_CONFIRM_UNKNOWN);
    EXPECT_EQ(ReadAutomaticStatus(MOX_KIND_LPT, 1, 5000, &status), MOX_REPLY_NO_ANSWER);
    EXPECT_LT(fake.Now() - start, 100u);
    EXPECT_EQ(CloseLpt(1), 1);
}

}  // namespace
}  // namespace mox

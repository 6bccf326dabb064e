// The status, confirmation and automatic-status calls over a network connection and a serial
// line, with the test playing the printer at the far end.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/conformance/ConformanceTest.h"
#include "tests/conformance/Loopback.h"
#include "tests/conformance/PlayedPrinter.h"

namespace mox::conformance {
namespace {

using namespace std::chrono_literals;
using Raw = std::array<std::uint8_t, 4>;

const std::string Chatter = std::string("\x10\x00\x00\x00", 4) +
                            std::string("\x37\x22zzzz\x00", 7) + std::string("_MOX\x00", 5) +
                            std::string("\x14\x00\x00\x00", 4);

enum class LineKind { Network, Serial };

class StatusTest : public ConformanceTest, public ::testing::WithParamInterface<LineKind> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConformanceTest::SetUp());
        if (IsNetwork()) {
            ASSERT_EQ(api.InitNetSev(), 1);
            listener_ = std::make_unique<Listener>();
            ASSERT_EQ(api.ConnectNetPortEx(127, 0, 0, 1, listener_->Port(), 3000), 1);
            peer_ = std::make_unique<Peer>(listener_->Accept());
            ASSERT_TRUE(peer_->IsConnected());
        } else {
            pair_ = std::make_unique<PortPair>(PairKind::Serial);
            ASSERT_EQ(api.OpenComW(pair_->Name().c_str(), 9600, 0, 8, 1, 0), 1);
        }
    }
    void TearDown() override {
        printer_.reset();
        if (IsNetwork() && api.CloseNetServ != nullptr) {
            EXPECT_EQ(api.CloseNetPor(1), 1);
            EXPECT_EQ(api.CloseNetServ(), 1);
        } else if (pair_ != nullptr && api.CloseCom != nullptr) {
            EXPECT_NE(api.CloseCom(1), 0);
        }
        ConformanceTest::TearDown();
    }

    bool IsNetwork() const { return GetParam() == LineKind::Network; }
    int32_t Kind() const { return IsNetwork() ? MOX_KIND_NET : MOX_KIND_COM; }

    // What the printer sends of its own accord.
    void Send(const std::string& bytes) const {
        if (IsNetwork()) {
            EXPECT_TRUE(peer_->Send(bytes));
        } else {
            pair_->Send(bytes);
        }
    }
    std::string ReceivedWithin(std::chrono::milliseconds wait) const {
        return IsNetwork() ? peer_->ReceiveOnce(64, wait) : pair_->Receive(64, wait);
    }

    const PlayedPrinter& Play(PrinterBehaviour behaviour) {
        PrinterLine line;
        if (IsNetwork()) {
            line = {[this] { return peer_->ReceiveOnce(64, 10ms); },
                    [this](std::string_view bytes) { peer_->Send(std::string(bytes)); },
                    [this] { peer_->Close(); }};
        } else {
            line = {[this] { return pair_->Receive(64, 10ms); },
                    [this](std::string_view bytes) { pair_->Send(bytes); }, [] {}};
        }
        printer_.emplace(std::move(behaviour), std::move(line));
        return *printer_;
    }

  private:
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<Peer> peer_;
    std::unique_ptr<PortPair> pair_;
    std::optional<PlayedPrinter> printer_;
};

Raw RawOf(const MoxPrinterStatus& status) {
    return {status.raw[0], status.raw[1], status.raw[2], status.raw[3]};
}

TEST_P(StatusTest, QueryReadsTheFourAnswersWhateverComesBetween) {
    for (const std::string& chatter : {std::string(), Chatter}) {
        SCOPED_TRACE(chatter.empty() ? "answers alone" : "answers after other answers");
        PrinterBehaviour behaviour;
        behaviour.status = {0x16, 0x12, 0x12, 0x1E};
        behaviour.chatter = chatter;
        const PlayedPrinter& printer = Play(behaviour);
        MoxPrinterStatus status{};
        EXPECT_EQ(api.QueryPrinterStatus(Kind(), 1, 3000, &status), MOX_REPLY_READ);
        EXPECT_EQ(RawOf(status), behaviour.status);
        EXPECT_EQ(status.conditions,
                  static_cast<uint32_t>(MOX_CONDITION_ONLINE | MOX_CONDITION_DRAWER_SIGNAL |
                                        MOX_CONDITION_PAPER_NEAR_END));
        EXPECT_EQ(printer.StatusRequests(), 4);
    }
}

TEST_P(StatusTest, AJobIsConfirmedOnceThePrinterAnswersItsProcessId) {
    for (const std::string& chatter : {std::string(), Chatter}) {
        SCOPED_TRACE(chatter.empty() ? "answer alone" : "answer after other answers");
        PrinterBehaviour behaviour;
        behaviour.chatter = chatter;
        const PlayedPrinter& printer = Play(behaviour);
        EXPECT_EQ(api.SendStringA(Kind(), 1, "receipt\n"), 8);
        MoxPrinterStatus status{};
        EXPECT_EQ(api.ConfirmPrinted(Kind(), 1, 3000, &status), MOX_CONFIRM_PRINTED);
        const std::vector<std::string> ids = printer.ProcessIds();
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(printer.Data(), "receipt\n");
        for (const char byte : ids[0]) {
            EXPECT_TRUE(byte >= 0x20 && byte <= 0x7E) << int{byte};
        }
    }
}

TEST_P(StatusTest, APrinterThatAnswersStatusButIgnoresTheProcessIdRequestRunsIntoTheTimeOut) {
    PrinterBehaviour behaviour;
    behaviour.answersProcessIds = false;
    const PlayedPrinter& printer = Play(behaviour);
    MoxPrinterStatus status{};
    int32_t result = 0;
    const auto took = DurationOf([&] { result = api.ConfirmPrinted(Kind(), 1, 600, &status); });
    EXPECT_EQ(result, MOX_CONFIRM_NO_PROCESS_ID);
    EXPECT_GE(took, EarliestEnd(600ms));
    EXPECT_EQ(RawOf(status), behaviour.status);
    EXPECT_EQ(status.conditions, static_cast<uint32_t>(MOX_CONDITION_ONLINE));
    EXPECT_GE(printer.StatusRequests(), 4);
}

TEST_P(StatusTest, PaperOutDuringTheWaitIsReportedLongBeforeTheTimeOut) {
    PrinterBehaviour behaviour;
    behaviour.answersProcessIds = false;
    behaviour.roundsUntilChange = 2;
    Play(behaviour);
    MoxPrinterStatus status{};
    int32_t result = 0;
    const auto took = DurationOf([&] { result = api.ConfirmPrinted(Kind(), 1, 10000, &status); });
    EXPECT_EQ(result, MOX_CONFIRM_NOT_PRINTED);
    EXPECT_LT(took, 5s);
    EXPECT_TRUE(status.conditions & MOX_CONDITION_PAPER_OUT);
    EXPECT_FALSE(status.conditions & MOX_CONDITION_ONLINE);
}

TEST_P(StatusTest, AConnectionDroppedBeforeTheAnswerIsLost) {
    if (!IsNetwork()) GTEST_SKIP() << "a serial line cannot be hung up from its far end here";
    PrinterBehaviour behaviour;
    behaviour.hangsUpAtProcessIdRequest = true;
    Play(behaviour);
    MoxPrinterStatus status{};
    EXPECT_EQ(api.ConfirmPrinted(Kind(), 1, 3000, &status), MOX_CONFIRM_CONNECTION_LOST);
    EXPECT_EQ(api.QueryPrinterStatus(Kind(), 1, 1000, &status), MOX_REPLY_PORT_FAILED);
}

TEST_P(StatusTest, AutomaticStatusIsTheNextBlockAfterOtherAnswers) {
    Send(std::string("\x12\x37\x22zzzz\x00_MOX\x00", 13) + std::string("\x3c\x00\x0c\x00", 4));
    MoxPrinterStatus status{};
    EXPECT_EQ(api.ReadAutomaticStatus(Kind(), 1, 3000, &status), MOX_REPLY_READ);
    EXPECT_EQ(RawOf(status), (Raw{0x3C, 0x00, 0x0C, 0x00}));
    EXPECT_EQ(status.conditions,
              static_cast<uint32_t>(MOX_CONDITION_DRAWER_SIGNAL | MOX_CONDITION_COVER_OPEN |
                                    MOX_CONDITION_PAPER_OUT));
    int32_t result = 0;
    const auto took =
        DurationOf([&] { result = api.ReadAutomaticStatus(Kind(), 1, 300, &status); });
    EXPECT_EQ(result, MOX_REPLY_NO_ANSWER);
    EXPECT_GE(took, EarliestEnd(300ms));
    EXPECT_EQ(ReceivedWithin(100ms), "") << "waiting for automatic status asks nothing";
}

TEST_P(StatusTest, BadInputSendsNothing) {
    using Call = int32_t(MOX_API*)(int32_t, uint32_t, uint32_t, MoxPrinterStatus*);
    const Call calls[] = {api.QueryPrinterStatus, api.ConfirmPrinted, api.ReadAutomaticStatus};
    for (const Call call : calls) {
        MoxPrinterStatus status{};
        EXPECT_EQ(call(Kind(), 1, 500, nullptr), MOX_REPLY_NO_STATUS);
        EXPECT_EQ(call(Kind(), 1, 0, &status), MOX_REPLY_BAD_TIMEOUT);
        EXPECT_EQ(call(Kind(), 2, 500, &status), MOX_REPLY_BAD_HANDLE);
        EXPECT_EQ(call(0, 1, 500, &status), MOX_KIND_UNKNOWN);
        EXPECT_EQ(call(5, 1, 500, &status), MOX_KIND_UNKNOWN);
    }
    EXPECT_EQ(ReceivedWithin(200ms), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, StatusTest, ::testing::Values(LineKind::Network, LineKind::Serial),
                         [](const auto& info) {
                             return info.param == LineKind::Network ? "Network" : "Serial";
                         });

}  // namespace
}  // namespace mox::conformance

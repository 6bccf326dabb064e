// Every export may be called from any thread. A point-of-sale program polls the printer's status
// from a timer thread while its main thread prints: here one thread asks for the status on serial
// handle 1 again and again while another opens, writes and closes ports of every kind, for a few
// seconds. Each request gets its reply and every byte arrives where it was sent.

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "tests/integration/LibraryTest.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/PseudoTerminal.h"

namespace mox::test {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::seconds ChurnFor{3};
const std::string StatusRequest("\x10\x04\x01", 3);  // DLE EOT 1
constexpr char OnlineStatus = 0x12;

// Everything the listener's next connection sends until it closes.
std::string ReceiveNextConnection(const LoopbackListener& listener) {
    const int connection = listener.Accept(5s);
    std::string received;
    char buffer[4096];
    while (connection >= 0 && ReadableWithin(connection, 5s)) {
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    if (connection >= 0) close(connection);
    return received;
}

class ThreadSafetyTest : public LibraryTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(InitNetSev(), 1);
        otherLine_.MakePortRaw();
    }
    void TearDown() override {
        EXPECT_EQ(CloseNetServ(), 1);
        LibraryTest::TearDown();
    }

    // Answers every status request on the polled line, until stopped; the requests it saw.
    std::size_t AnswerStatusRequests(const std::atomic<bool>& stop) const {
        std::size_t answered = 0;
        while (!stop) {
            const std::string request = polledLine_.ReceiveFromPort(StatusRequest.size(), 20ms);
            if (request.empty()) continue;
            const std::string rest =
                polledLine_.ReceiveFromPort(StatusRequest.size() - request.size(), 1s);
            EXPECT_EQ(request + rest, StatusRequest);
            polledLine_.SendToPort(std::string(1, OnlineStatus));
            ++answered;
        }
        return answered;
    }

    // One request and its reply on serial handle 1; false when it went wrong.
    static bool PollStatus() {
        if (WriteCom(1, StatusRequest.data(), StatusRequest.size()) != 3) return false;
        char reply = 0;
        // Each read waits 22 ms: the reply may take a few.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int32_t got = ReadCom(1, &reply, 1);
            if (got != 0) return got == 1 && reply == OnlineStatus;
        }
        return false;
    }

    // One round of every kind of port; the first thing that went wrong, or nothing.
    std::string ChurnOnce(int round) const {
        const std::string message = "round " + std::to_string(round) + "\n";
        const auto length = static_cast<uint32_t>(message.size());
        const char* path = otherLine_.PortPath().c_str();

        const int32_t serial = OpenComW(path, 9600, 0, 8, 1, 0);
        if (serial != 2) return "OpenComW gave " + std::to_string(serial);
        if (WriteCom(serial, message.data(), length) != static_cast<int32_t>(length)) {
            return "WriteCom";
        }
        if (CloseCom(serial) == 0) return "CloseCom";
        if (otherLine_.ReceiveFromPort(length, 2s) != message) return "serial bytes";

        const int32_t parallel = OpenLptW(path);
        if (parallel < 1) return "OpenLptW";
        if (WriteLpt(parallel, message.data(), length) != static_cast<int32_t>(length)) {
            return "WriteLpt";
        }
        if (CloseLpt(parallel) != 1) return "CloseLpt";
        if (otherLine_.ReceiveFromPort(length, 2s) != message) return "parallel bytes";

        const int32_t net = ConnectNetPortEx(127, 0, 0, 1, printer_.Port(), 3000);
        if (net != 1) return "ConnectNetPortEx gave " + std::to_string(net);
        if (WriteToNetPort(net, message.data(), length) != static_cast<int32_t>(length)) {
            return "WriteToNetPort";
        }
        if (CloseNetPor(net) != 1) return "CloseNetPor";
        if (ReceiveNextConnection(printer_) != message) return "network bytes";

        if (comportwrite(path, 9600, 0, 8, 1, 0, length, message.data()) != 0) {
            return "comportwrite";
        }
        if (otherLine_.ReceiveFromPort(length, 2s) != message) return "comportwrite bytes";
        if (Lptportwrite(path, length, message.data()) != 0) return "Lptportwrite";
        if (otherLine_.ReceiveFromPort(length, 2s) != message) return "Lptportwrite bytes";
        if (Netportwrite(0x7F000001, printer_.Port(), 3000, length, message.data()) != 0) {
            return "Netportwrite";
        }
        if (ReceiveNextConnection(printer_) != message) return "Netportwrite bytes";

        if (WriteUsb(1, message.data(), length) != MOX_USB_INVALID_HANDLE) return "WriteUsb";
        if (CloseUsb(1) != 0) return "CloseUsb";
        return {};
    }

    PseudoTerminal polledLine_;
    PseudoTerminal otherLine_;
    LoopbackListener printer_;
};

TEST_F(ThreadSafetyTest, StatusPollingOnOneThreadAndPrintingOnAnotherDoNotDisturbEachOther) {
    ASSERT_EQ(OpenComW(polledLine_.PortPath().c_str(), 9600, 0, 8, 1, 0), 1);
    // The printer stops answering only after the last poll, which would otherwise go unanswered.
    std::atomic<bool> stopAnswering = false;
    std::size_t answered = 0;
    std::thread printer([&] { answered = AnswerStatusRequests(stopAnswering); });

    std::atomic<bool> stopPolling = false;
    std::size_t polls = 0;
    std::size_t failedPolls = 0;
    std::thread poller([&] {
        while (!stopPolling) {
            ++polls;
            if (!PollStatus()) ++failedPolls;
        }
    });

    int rounds = 0;
    std::string failure;
    const auto end = std::chrono::steady_clock::now() + ChurnFor;
    while (failure.empty() && std::chrono::steady_clock::now() < end) {
        failure = ChurnOnce(++rounds);
    }
    stopPolling = true;
    poller.join();
    stopAnswering = true;
    printer.join();

    EXPECT_EQ(failure, "") << "in round " << rounds;
    EXPECT_GT(rounds, 10);
    EXPECT_GT(polls, 10u);
    EXPECT_EQ(failedPolls, 0u) << "of " << polls << " status polls";
    EXPECT_EQ(answered, polls);
    EXPECT_NE(CloseCom(1), 0);
}

}  // namespace
}  // namespace mox::test

// Every byte a caller hands over arrives: call after call on one open serial or parallel port,
// and one-shot jobs of several pieces, on a pseudo-terminal read as the bytes come; a large
// network job to a printer on 127.0.0.1 that reads slowly but steadily. And no write reports
// success for bytes that go nowhere or to the wrong device.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/LibraryTest.h"
#include "tests/integration/LoopbackListener.h"
#include "tests/integration/PseudoTerminal.h"
#include "tests/integration/TempFolder.h"

namespace mox::test {
namespace {

using namespace std::chrono_literals;

std::string JobBytes(std::size_t size) {
    std::string data(size, '\0');
    std::mt19937 random{23};
    for (char& byte : data) byte = static_cast<char>(random());
    return data;
}

// Where received first differs from sent, when it does.
testing::AssertionResult ArrivedWhole(const std::string& received, const std::string& sent) {
    std::size_t same = 0;
    while (same < received.size() && same < sent.size() && received[same] == sent[same]) ++same;
    if (same == sent.size() && received.size() == sent.size()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << received.size() << " of " << sent.size()
                                       << " bytes arrived, the first " << same << " as sent";
}

class DeliveryTest : public LibraryTest {
  protected:
    // A parallel open sets no line settings of its own.
    void SetUp() override { line_.MakePortRaw(); }

    // What the printer receives while call runs.
    std::string ReceiveDuring(std::size_t count, const std::function<void()>& call) const {
        std::string received;
        std::thread printer([&] { received = line_.ReceiveFromPort(count, 30s); });
        call();
        printer.join();
        return received;
    }

    PseudoTerminal line_;
};

struct PortKind {
    const char* name;
    int32_t (*open)(const char* device);
    int32_t (*write)(uint32_t handle, const void* data, uint32_t count);
    int32_t (*close)(uint32_t handle);
};

const PortKind PortKinds[] = {
    {"serial", [](const char* device) { return OpenComW(device, 115200, 0, 8, 1, 0); }, WriteCom,
     CloseCom},
    {"parallel", OpenLptW, WriteLpt, CloseLpt},
};

// A receipt as a point-of-sale program sends it: call after call on one open port.
TEST_F(DeliveryTest, ConsecutiveWritesOnOnePortArriveByteForByte) {
    constexpr std::size_t Calls = 40, CallBytes = 4096;
    const std::string sent = JobBytes(Calls * CallBytes);
    for (const PortKind& kind : PortKinds) {
        SCOPED_TRACE(kind.name);
        const int32_t port = kind.open(line_.PortPath().c_str());
        ASSERT_GE(port, 1);
        const std::string received = ReceiveDuring(sent.size(), [&] {
            for (std::size_t call = 0; call < Calls; ++call) {
                EXPECT_EQ(kind.write(port, sent.data() + call * CallBytes, CallBytes),
                          static_cast<int32_t>(CallBytes));
            }
        });
        EXPECT_TRUE(ArrivedWhole(received, sent));
        EXPECT_NE(kind.close(port), 0);
    }
}

// Several pieces of 65535 bytes, and the close right after the last one.
TEST_F(DeliveryTest, OneShotJobsOfSeveralPiecesArriveByteForByte) {
    const std::string path = line_.PortPath();
    const std::string serialJob = JobBytes(200000);
    const std::string parallelJob = JobBytes(150000);
    int32_t result = -1;
    EXPECT_TRUE(ArrivedWhole(ReceiveDuring(serialJob.size(),
                                           [&] {
                                               result = comportwrite(
                                                   path.c_str(), 115200, 0, 8, 1, 0,
                                                   static_cast<uint32_t>(serialJob.size()),
                                                   serialJob.data());
                                           }),
                             serialJob));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ArrivedWhole(ReceiveDuring(parallelJob.size(),
                                           [&] {
                                               result = Lptportwrite(
                                                   path.c_str(),
                                                   static_cast<uint32_t>(parallelJob.size()),
                                                   parallelJob.data());
                                           }),
                             parallelJob));
    EXPECT_EQ(result, 0);
}

// A printer at 127.0.0.1 with a small receive buffer that waits a while before its first read,
// so that every buffer on the way fills, then reads a little at a steady pace until stopAfter.
// After that it takes nothing but keeps the connection open until the job has ended.
class PacedPrinter {
  public:
    PacedPrinter(std::chrono::milliseconds firstReadAfter, std::chrono::milliseconds stopAfter)
        : listener_(4096) {
        received_ =
            std::async(std::launch::async, [=, this] { return Read(firstReadAfter, stopAfter); });
    }
    PacedPrinter(const PacedPrinter&) = delete;
    PacedPrinter& operator=(const PacedPrinter&) = delete;
    ~PacedPrinter() {
        if (received_.valid()) Received();
    }

    std::uint16_t Port() const { return listener_.Port(); }
    // Once the library's call has returned.
    std::string Received() {
        jobEnded_ = true;
        return received_.get();
    }

  private:
    // Each read takes at most what the receive buffer holds, a pause of 1 ms after each.
    std::string Read(std::chrono::milliseconds firstReadAfter,
                     std::chrono::milliseconds stopAfter) const {
        const int connection = listener_.Accept(10s);
        if (connection < 0) return {};
        std::this_thread::sleep_for(firstReadAfter);
        const auto start = std::chrono::steady_clock::now();
        std::string received;
        std::vector<char> buffer(16 * 1024);
        while (std::chrono::steady_clock::now() - start < stopAfter &&
               ReadableWithin(connection, 10s)) {
            const ssize_t n = recv(connection, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            received.append(buffer.data(), static_cast<std::size_t>(n));
            std::this_thread::sleep_for(1ms);
        }
        for (int waited = 0; !jobEnded_ && waited < 3000; ++waited) {
            std::this_thread::sleep_for(10ms);
        }
        close(connection);
        return received;
    }

    LoopbackListener listener_;
    std::atomic<bool> jobEnded_ = false;
    std::future<std::string> received_;
};

constexpr uint32_t Loopback = 0x7F000001;

// The printer takes a few megabytes a second, far less than the sender could give, and never
// pauses for as long as the time-out; the job is several times what the buffers on the way hold.
TEST(NetDeliveryTest, NetportwriteGoesOnWhileASlowPrinterKeepsTakingBytes) {
    const std::string job = JobBytes(12 * 1024 * 1024);
    PacedPrinter printer(150ms, 60s);
    const int32_t result =
        Netportwrite(Loopback, printer.Port(), 300, static_cast<uint32_t>(job.size()), job.data());
    const std::string received = printer.Received();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ArrivedWhole(received, job));
}

TEST(NetDeliveryTest, NetportwriteGivesUpAboutATimeOutAfterThePrinterStopsTaking) {
    const std::string job = JobBytes(16 * 1024 * 1024);
    PacedPrinter printer(150ms, 1000ms);
    int32_t result = 0;
    const auto took = DurationOf([&] {
        result = Netportwrite(Loopback, printer.Port(), 1000, static_cast<uint32_t>(job.size()),
                              job.data());
    });
    const std::string received = printer.Received();
    EXPECT_EQ(result, MOX_NET_SEND_FAILED);
    // 0.15 s before the first read, 1 s of reading, then one whole time-out.
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 6000ms);
    EXPECT_EQ(received, job.substr(0, received.size()));
}

// The printer's end of a FIFO goes away: the library is no reader of its own, so the bytes
// written after that are refused instead of taken and lost, and no signal ends the process.
TEST_F(DeliveryTest, AFifoWhoseReaderHasGoneTakesNothing) {
    const TempFolder folder;
    const std::string path = folder.MakeFifo("printer");
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int32_t port = OpenLptW(path.c_str());
    ASSERT_GE(port, 1);
    EXPECT_EQ(WriteLpt(port, "\x1b@", 2), 2);
    char arrived[2] = {};
    EXPECT_EQ(read(reader, arrived, sizeof arrived), 2);
    close(reader);

    const std::string job = JobBytes(60000);
    EXPECT_EQ(WriteLpt(port, job.data(), static_cast<uint32_t>(job.size())), 0);
    EXPECT_EQ(CloseLpt(port), 1);
    EXPECT_EQ(OpenLptW(path.c_str()), MOX_LPT_OPEN_FAILED);
    EXPECT_EQ(Lptportwrite(path.c_str(), static_cast<uint32_t>(job.size()), job.data()),
              MOX_LPT_OPEN_FAILED);
}

// In the C locale the ANSI code page is ASCII: a name with a byte above 0x7F must not open a
// file whose name holds U+FFFD in its place.
TEST_F(DeliveryTest, ANameThatDoesNotConvertExactlyOpensNothing) {
    const TempFolder folder;
    const std::string lookalike = folder.MakeFile("caf\xEF\xBF\xBD");
    const std::string name = folder.PathOf("caf\xE9");
    EXPECT_EQ(OpenLptW(name.c_str()), MOX_LPT_OPEN_FAILED);
    EXPECT_EQ(OpenComW(name.c_str(), 9600, 0, 8, 1, 0), MOX_COM_OPEN_FAILED);
    EXPECT_EQ(Lptportwrite(name.c_str(), 5, "lost\n"), MOX_LPT_OPEN_FAILED);
    EXPECT_EQ(comportwrite(name.c_str(), 9600, 0, 8, 1, 0, 5, "lost\n"), MOX_COM_OPEN_FAILED);
    EXPECT_EQ(ContentsOf(lookalike), "");
    EXPECT_FALSE(Exists(name));
}

// A program that opens and closes LPT1 once per receipt, until the table is full. The parallel
// table is the process's own, so the case runs in a child process and leaves this one's table
// alone; the entries the tests before left are all closed.
std::string OpenAndCloseBeyondAFullTable(const std::string& path, const std::string& other) {
    for (int32_t port = 0; port < 65535;) {
        const int32_t previous = port;
        port = OpenLptW(path.c_str());
        if (port <= previous) return "an open gave " + std::to_string(port);
        if (CloseLpt(port) != 1) return "close " + std::to_string(port);
    }
    if (OpenLptW(path.c_str()) != 1) return "the first closed entry was not taken";
    if (WriteLpt(1, "A", 1) != 1) return "WriteLpt on the reused entry";
    if (Lptportwrite(other.c_str(), 1, "B") != 0) return "Lptportwrite on the full table";
    if (OpenLptW(other.c_str()) != 2) return "the next closed entry was not taken";
    // Handle 0 still names the last entry, which is closed.
    if (CloseLpt(0) != 0) return "handle 0";
    if (CloseLpt(2) != 1 || CloseLpt(1) != 1) return "closing the reused entries";
    return {};
}

TEST(FullParallelTableTest, OpensTakeTheFirstClosedEntry) {
    const TempFolder folder;
    const std::string path = folder.MakeFile("printer.bin");
    const std::string other = folder.MakeFile("other.bin");
    EXPECT_EXIT(
        {
            const std::string failure = OpenAndCloseBeyondAFullTable(path, other);
            if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ContentsOf(path), "A");
    EXPECT_EQ(ContentsOf(other), "B");
}

}  // namespace
}  // namespace mox::test

// Every byte a caller hands over arrives: call after call on one open serial or parallel port,
// and one-shot jobs of several pieces, on a pseudo-terminal read as the bytes come.

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "tests/integration/LibraryTest.h"
#include "tests/integration/PseudoTerminal.h"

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

}  // namespace
}  // namespace mox::test

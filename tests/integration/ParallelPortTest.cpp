// Parallel ports on the same backend: a pseudo-terminal as the printer (with its read and
// write time-outs), an existing file as the target of the one-shot write.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "tests/integration/LibraryTest.h"
#include "tests/integration/PseudoTerminal.h"
#include "tests/integration/TempFolder.h"

namespace mox::test {
namespace {

using namespace std::chrono_literals;

class ParallelPortTest : public LibraryTest {
  protected:
    // A parallel open sets no line settings.
    void SetUp() override { line_.MakePortRaw(); }

    PseudoTerminal line_;
};

TEST_F(ParallelPortTest, WrittenBytesArriveAndAClosedPortTakesNoMore) {
    const int32_t port = OpenLptW(line_.PortPath().c_str());
    ASSERT_GE(port, 1);
    const std::string data("\x1b@\x1dV\x01", 5);
    EXPECT_EQ(WriteLpt(port, data.data(), data.size()), 5);
    EXPECT_EQ(line_.ReceiveAllFromPort(5), data);

    EXPECT_EQ(CloseLpt(port), 1);
    char buffer[4];
    EXPECT_EQ(WriteLpt(port, data.data(), data.size()), 0);
    EXPECT_EQ(ReadLpt(port, buffer, sizeof buffer), 0);
    EXPECT_EQ(CloseLpt(port), 0);
}

TEST_F(ParallelPortTest, ReadReturnsAtOnceWithTheBytesThere) {
    const int32_t port = OpenLptW(line_.PortPath().c_str());
    ASSERT_GE(port, 1);
    line_.SendToPort("\x12\x34\x56");
    line_.WaitForPortInput(3);
    char buffer[3] = {};
    int32_t got = -1;
    const auto elapsed = DurationOf([&] { got = ReadLpt(port, buffer, sizeof buffer); });
    EXPECT_EQ(got, 3);
    EXPECT_EQ(std::string(buffer, 3), "\x12\x34\x56");
    EXPECT_LT(elapsed, 40ms);  // the time-out would be 80 ms
    EXPECT_EQ(CloseLpt(port), 1);
}

TEST_F(ParallelPortTest, ReadOfNothingEndsAfterTwentyMillisecondsPerBytePlusTwenty) {
    const int32_t port = OpenLptW(line_.PortPath().c_str());
    ASSERT_GE(port, 1);
    char buffer[5];
    int32_t got = -1;
    const auto elapsed = DurationOf([&] { got = ReadLpt(port, buffer, sizeof buffer); });
    EXPECT_EQ(got, 0);
    EXPECT_GE(elapsed, 118ms);
    EXPECT_LT(elapsed, 1000ms);
    EXPECT_EQ(CloseLpt(port), 1);
}

TEST_F(ParallelPortTest, WriteToAStalledPrinterEndsAfterItsTimeout) {
    const int32_t port = OpenLptW(line_.PortPath().c_str());
    ASSERT_GE(port, 1);
    line_.FillOutputOfPort();
    int32_t written = -1;
    const auto elapsed = DurationOf([&] { written = WriteLpt(port, "0123456789", 10); });
    EXPECT_LT(written, 10);
    EXPECT_GE(elapsed, 2008ms);  // 1 ms per byte + 2000 ms
    EXPECT_LT(elapsed, 5000ms);
    EXPECT_EQ(CloseLpt(port), 1);
}

TEST_F(ParallelPortTest, OneShotWriteFillsAnExistingFile) {
    const TempFolder folder;
    const std::string path = folder.MakeFile("printer.bin");
    std::string data(150000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    EXPECT_EQ(Lptportwrite(path.c_str(), static_cast<uint32_t>(data.size()), data.data()), 0);
    EXPECT_TRUE(ContentsOf(path) == data);
    EXPECT_EQ(CloseLpt(0), 0);  // its entry stays behind, closed
}

TEST_F(ParallelPortTest, OpenLptAHandsOverABlockingDescriptor) {
    const MoxOsHandle fd = OpenLptA(line_.PortPath().c_str());
    ASSERT_GE(fd, 3);
    const int descriptor = static_cast<int>(fd);
    EXPECT_EQ(fcntl(descriptor, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(write(descriptor, "lp", 2), 2);
    EXPECT_EQ(line_.ReceiveAllFromPort(2), "lp");
    EXPECT_EQ(close(descriptor), 0);
}

}  // namespace
}  // namespace mox::test

// Serial ports on pseudo-terminals: bytes both ways, the read time-out, the purge before a
// write, exclusive opens and the descriptor OpenComA hands over.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/LibraryTest.h"
#include "tests/integration/PseudoTerminal.h"

namespace mox::test {
namespace {

using namespace std::chrono_literals;

// Drives the serial calls against a pseudo-terminal whose far end the test plays: it receives what
// the library writes and sends what the library reads. Most tests open through this helper with
// one fixed format and expect handle 1, which also shows that earlier entries were released. Tests
// that send input wait until it has reached the port before they go on, so that results do not
// hang on timing.
int32_t OpenPort(const PseudoTerminal& line) {
    return OpenComW(line.PortPath().c_str(), 9600, 0, 8, 1, 0);
}

// 20 ms plus 2 ms per byte asked for.
std::chrono::milliseconds SerialReadTimeout(std::uint32_t count) {
    // For example, 50 bytes give 120 ms and 200 bytes give 420 ms.
    return 20ms + 2ms * count;
}

class SerialPortTest : public LibraryTest {
  protected:
    PseudoTerminal line_;
};

TEST_F(SerialPortTest, WrittenBytesArriveUnchanged) {
    const int32_t port = OpenPort(line_);
    ASSERT_EQ(port, 1);
    // Line ends, NUL and high bytes pass untranslated on a raw line.
    const std::string data("\x1b@receipt\r\n\0\xff\n", 14);
    // The data was built with its length, 14, because a plain C string would end at the NUL.
    EXPECT_EQ(WriteCom(port, data.data(), data.size()), static_cast<int32_t>(data.size()));
    EXPECT_EQ(line_.ReceiveAllFromPort(data.size()), data);
    EXPECT_NE(CloseCom(port), 0);
}

TEST_F(SerialPortTest, OneShotWriteOfMegabytesArrivesWhole) {
    std::string data(3 * 1024 * 1024 + 17, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random{7};
    for (char& byte : data) byte = static_cast<char>(random());
    std::string received;
    // The reader must run during the write: the terminal's buffer holds far less than 3 MiB, so a
    // write with no reader could not finish.
    std::thread printer([&] { received = line_.ReceiveFromPort(data.size(), 30s); });
    const int32_t result = comportwrite(line_.PortPath().c_str(), 115200, 0, 8, 1, 0,
                                        static_cast<uint32_t>(data.size()), data.data());
    // The thread fills received, so it may be looked at only after the join.
    printer.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(received.size(), data.size());
    // EXPECT_EQ would print megabytes of random bytes on a mismatch.
    EXPECT_TRUE(received == data);
    // Nothing may follow the data, such as a part sent twice.
    EXPECT_EQ(line_.ReceiveFromPort(1, 100ms), "");
}

struct ReadCase {
    const char* name;
    std::size_t waiting;  // bytes at the port before the read
    std::uint32_t asked;
    // True where fewer bytes wait than are asked for, so the read cannot finish early.
    bool waitsForTimeout;
};

class SerialReadTest : public LibraryTest, public ::testing::WithParamInterface<ReadCase> {
  protected:
    PseudoTerminal line_;
};

TEST_P(SerialReadTest, ReturnsWhenTheCountIsThereOrTheTimeoutPasses) {
    const ReadCase& c = GetParam();
    const int32_t port = OpenPort(line_);
    ASSERT_EQ(port, 1);
    const std::string sent(c.waiting, 's');
    line_.SendToPort(sent);
    // Without this wait the read could start before the bytes are there, and the elapsed time
    // would mean nothing.
    line_.WaitForPortInput(c.waiting);

    std::vector<char> buffer(c.asked);
    int32_t got = -1;
    const auto elapsed = DurationOf([&] { got = ReadCom(port, buffer.data(), c.asked); });

    // With 300 waiting and 200 asked the read gives 200; with 3 waiting and 50 asked it gives 3.
    const std::size_t expected = std::min<std::size_t>(c.waiting, c.asked);
    EXPECT_EQ(got, static_cast<int32_t>(expected));
    EXPECT_EQ(std::string(buffer.data(), expected), sent.substr(0, expected));
    const auto timeout = SerialReadTimeout(c.asked);
    if (c.waitsForTimeout) {
        // The 2 ms allow for timer rounding: a read of 50 bytes must take at least 118 ms.
        EXPECT_GE(elapsed, timeout - 2ms);
        EXPECT_LT(elapsed, 1000ms);
    } else {
        // A read of 200 bytes must be back within 210 ms, half its time-out, which shows that it
        // did not sit the time-out through.
        EXPECT_LT(elapsed, timeout / 2);
    }
    EXPECT_NE(CloseCom(port), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SerialReadTest,
                         ::testing::Values(ReadCase{"AllThere", 200, 200, false},
                                           ReadCase{"MoreThereThanAsked", 300, 200, false},
                                           ReadCase{"NoneThere", 0, 50, true},
                                           ReadCase{"SomeThere", 3, 50, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SerialPortTest, WriteDropsInputNotYetRead) {
    const int32_t port = OpenPort(line_);
    ASSERT_EQ(port, 1);
    line_.SendToPort("stale");
    // The stale bytes must be at the port before the write, or the purge would have nothing to
    // drop and they could arrive after it.
    line_.WaitForPortInput(5);
    EXPECT_EQ(WriteCom(port, "Q", 1), 1);
    line_.SendToPort("fresh");
    line_.WaitForPortInput(5);

    char buffer[16] = {};
    const int32_t got = ReadCom(port, buffer, sizeof buffer);
    // A negative result counts as 0 here; cast to size_t it would become a huge length.
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max(got, 0))), "fresh");
    EXPECT_EQ(line_.ReceiveAllFromPort(1), "Q");
    EXPECT_NE(CloseCom(port), 0);
}

TEST_F(SerialPortTest, OpenPortCannotBeOpenedAgainUntilClosed) {
    const int32_t first = OpenPort(line_);
    ASSERT_EQ(first, 1);
    // All three ways of opening must respect the hold on the line, each with its own failure
    // value.
    EXPECT_EQ(OpenPort(line_), MOX_COM_OPEN_FAILED);
    EXPECT_EQ(OpenComA(line_.PortPath().c_str(), 9600), MOX_INVALID_OS_HANDLE);
    EXPECT_EQ(OpenLptW(line_.PortPath().c_str()), MOX_LPT_OPEN_FAILED);
    EXPECT_NE(CloseCom(first), 0);

    const int32_t again = OpenPort(line_);
    EXPECT_EQ(again, 1);
    EXPECT_NE(CloseCom(again), 0);
}

TEST_F(SerialPortTest, OpenComAHandsOverABlockingDescriptorAndKeepsNoEntry) {
    const MoxOsHandle fd = OpenComA(line_.PortPath().c_str(), 19200);
    ASSERT_GE(fd, 3);
    const int descriptor = static_cast<int>(fd);
    EXPECT_EQ(fcntl(descriptor, F_GETFL) & O_NONBLOCK, 0);
    // cfgetospeed gives a speed code, so it is compared with B19200 and not with 19200.
    const termios settings = line_.PortSettings();
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B19200));

    EXPECT_EQ(write(descriptor, "hello\n", 6), 6);
    EXPECT_EQ(line_.ReceiveAllFromPort(6), "hello\n");
    line_.SendToPort("ok");
    char buffer[16];
    EXPECT_EQ(read(descriptor, buffer, sizeof buffer), 2);  // raw: no wait for a whole line

    // A second terminal is needed, as the descriptor still holds the first. Handle 1 for it shows
    // that OpenComA took no place in the table.
    PseudoTerminal other;
    const int32_t next = OpenPort(other);
    EXPECT_EQ(next, 1);
    EXPECT_NE(CloseCom(next), 0);

    // The caller closes the descriptor with plain close, and that alone must free the line for the
    // next open.
    EXPECT_EQ(close(descriptor), 0);
    const int32_t reopened = OpenPort(line_);
    EXPECT_EQ(reopened, 1);
    EXPECT_NE(CloseCom(reopened), 0);
}

}  // namespace
}  // namespace mox::test

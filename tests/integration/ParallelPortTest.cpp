// Parallel ports on what only Linux names: files and FIFOs as targets, the entries their
// one-shot writes leave, and the blocking descriptor OpenLptA hands over. The behaviour both
// binaries share, on pseudo-terminals, is in tests/conformance.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "tests/integration/LibraryTest.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempFolder.h"

namespace mox::test {
namespace {

using namespace std::chrono_literals;

// What a printer behind a FIFO receives: up to count bytes, within the limit. Opened before the
// writer, so it never waits for one; an end of file only means no writer is there yet.
class FifoPrinter {
  public:
    explicit FifoPrinter(const std::string& path)
        : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    FifoPrinter(const FifoPrinter&) = delete;
    FifoPrinter& operator=(const FifoPrinter&) = delete;
    ~FifoPrinter() {
        if (fd_ >= 0) close(fd_);
    }

    bool IsOpen() const { return fd_ >= 0; }

    std::string Receive(std::size_t count, std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::string received;
        char chunk[65536];
        while (received.size() < count && std::chrono::steady_clock::now() < end) {
            const ssize_t n = read(fd_, chunk, std::min(sizeof chunk, count - received.size()));
            if (n > 0) {
                received.append(chunk, static_cast<std::size_t>(n));
            } else {
                std::this_thread::sleep_for(1ms);
            }
        }
        return received;
    }

  private:
    int fd_;
};

// Bytes every one of which differs from its neighbours, so a lost or repeated piece shows.
std::string CountingBytes(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    return data;
}

class ParallelPortTest : public LibraryTest {
  protected:
    // A parallel open sets no line settings.
    void SetUp() override { line_.MakePortRaw(); }

    PseudoTerminal line_;
};

TEST_F(ParallelPortTest, OneShotWriteFillsAnExistingFile) {
    const TempFolder folder;
    const std::string path = folder.MakeFile("printer.bin");
    const std::string data = CountingBytes(150000);
    EXPECT_EQ(Lptportwrite(path.c_str(), static_cast<uint32_t>(data.size()), data.data()), 0);
    EXPECT_TRUE(ContentsOf(path) == data);
    EXPECT_EQ(CloseLpt(0), 0);  // its entry stays behind, closed
}

TEST_F(ParallelPortTest, OneShotWriteFeedsAFifoAndLeavesAClosedEntry) {
    const TempFolder folder;
    const std::string path = folder.MakeFifo("printer");
    const FifoPrinter printer(path);
    ASSERT_TRUE(printer.IsOpen());
    const int32_t before = OpenLptW(path.c_str());
    ASSERT_GE(before, 1);
    ASSERT_EQ(CloseLpt(before), 1);

    // More than the FIFO holds, so the pieces go through only as the printer takes them.
    const std::string data = CountingBytes(150000);
    std::string received;
    std::thread reader([&] { received = printer.Receive(data.size(), 10s); });
    const int32_t result =
        Lptportwrite(path.c_str(), static_cast<uint32_t>(data.size()), data.data());
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data);

    EXPECT_EQ(CloseLpt(before + 1), 0);  // the one-shot write's entry, closed
    const int32_t after = OpenLptW(path.c_str());
    EXPECT_EQ(after, before + 2);
    EXPECT_EQ(CloseLpt(after), 1);
}

// Opened for writing only: a read has nothing to wait for and returns at once.
TEST_F(ParallelPortTest, FifoTakesBytesAndHasNothingToRead) {
    const TempFolder folder;
    const std::string path = folder.MakeFifo("printer");
    const FifoPrinter printer(path);
    ASSERT_TRUE(printer.IsOpen());
    const int32_t port = OpenLptW(path.c_str());
    ASSERT_GE(port, 1);
    EXPECT_EQ(WriteLpt(port, "\x1b@", 2), 2);
    EXPECT_EQ(printer.Receive(2, 5s), "\x1b@");

    char buffer[3];
    int32_t got = -1;
    const auto elapsed = DurationOf([&] { got = ReadLpt(port, buffer, sizeof buffer); });
    EXPECT_EQ(got, 0);
    EXPECT_LT(elapsed, 1000ms);
    EXPECT_EQ(CloseLpt(port), 1);
}

TEST_F(ParallelPortTest, OpenFileCannotBeOpenedAgainUntilClosed) {
    const TempFolder folder;
    const std::string path = folder.MakeFile("printer.bin");
    const int32_t first = OpenLptW(path.c_str());
    ASSERT_GE(first, 1);
    EXPECT_EQ(OpenLptW(path.c_str()), MOX_LPT_OPEN_FAILED);
    EXPECT_EQ(OpenLptA(path.c_str()), MOX_INVALID_OS_HANDLE);
    EXPECT_EQ(Lptportwrite(path.c_str(), 1, "x"), MOX_LPT_OPEN_FAILED);
    EXPECT_EQ(CloseLpt(first), 1);

    // The refused opens made no entries.
    const int32_t again = OpenLptW(path.c_str());
    EXPECT_EQ(again, first + 1);
    EXPECT_EQ(CloseLpt(again), 1);
}

// The descriptor belongs to the caller, who expects the blocking reads and writes of Windows.
TEST_F(ParallelPortTest, OpenLptAHandsOverABlockingDescriptor) {
    const MoxOsHandle fd = OpenLptA(line_.PortPath().c_str());
    ASSERT_GE(fd, 3);
    const int descriptor = static_cast<int>(fd);
    EXPECT_EQ(fcntl(descriptor, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(close(descriptor), 0);
}

}  // namespace
}  // namespace mox::test

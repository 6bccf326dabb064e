// No write reports success for bytes that go nowhere or to the wrong device, and a program that
// opens a parallel port once per receipt can go on doing so for ever.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/integration/LibraryTest.h"
#include "tests/support/TempFolder.h"

namespace mox::test {
namespace {

std::string JobBytes(std::size_t size) {
    std::string data(size, '\0');
    std::mt19937 random{23};
    for (char& byte : data) byte = static_cast<char>(random());
    return data;
}

using WritesThatGoNowhereTest = LibraryTest;

// The printer's end of a FIFO goes away: the library is no reader of its own, so the bytes
// written after that are refused instead of taken and lost, and no signal ends the process.
TEST_F(WritesThatGoNowhereTest, AFifoWhoseReaderHasGoneTakesNothing) {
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
TEST_F(WritesThatGoNowhereTest, ANameThatDoesNotConvertExactlyOpensNothing) {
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

// Why an open of `path` fails now, as the system says: a rare failure under load is otherwise
// only "-1".
std::string WhyAnOpenFails(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    std::string why = fd < 0 ? std::string("open: ") + std::strerror(errno) : "open succeeds";
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0)
        why += std::string(", flock: ") + std::strerror(errno);
    if (fd >= 0) close(fd);
    std::error_code error;
    const auto descriptors =
        std::distance(std::filesystem::directory_iterator("/proc/self/fd", error),
                      std::filesystem::directory_iterator{});
    return why + ", " + std::to_string(descriptors) + " descriptors open";
}

// A program that opens and closes LPT1 once per receipt, until the table is full. The parallel
// table is the process's own, so the case runs in a child process and leaves this one's table
// alone; the entries the tests before left are all closed.
std::string OpenAndCloseBeyondAFullTable(const std::string& path, const std::string& other) {
    for (int32_t port = 0; port < 65535;) {
        const int32_t previous = port;
        port = OpenLptW(path.c_str());
        if (port <= previous) {
            return "open " + std::to_string(previous + 1) + " gave " + std::to_string(port) + " (" +
                   WhyAnOpenFails(path) + ")";
        }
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

// Regular files and FIFOs opened as ports: bytes go through, the terminal-only calls fail
// unseen, reads still time out, and nothing is ever created.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tests/integration/LibraryTest.h"
#include "tests/support/TempFolder.h"

namespace mox::test {
namespace {

using namespace std::chrono_literals;

// Gives the port calls paths that lead to no terminal and judges the results from outside the
// library: by return value, by what a file holds afterwards, or by what comes out of a FIFO's
// other end. Each test builds its targets in a temporary folder of its own. Every port opened has
// to be closed again before the test ends, because the fixture's teardown counts what is left.
int32_t OpenSerial(const std::string& path) {
    return OpenComW(path.c_str(), 9600, 0, 8, 1, 0);
}

class FileDeviceTest : public LibraryTest {
  protected:
    TempFolder folder_;
};

TEST_F(FileDeviceTest, ExistingFileIsWrittenFromItsStart) {
    const std::string path = folder_.MakeFile("receipt.bin", "------");
    const int32_t port = OpenSerial(path);
    ASSERT_EQ(port, 1);
    EXPECT_EQ(WriteCom(port, "abc", 3), 3);
    EXPECT_NE(CloseCom(port), 0);
    // Only the first three of the six dashes are replaced, so the open neither cuts the file to
    // nothing nor appends to it.
    EXPECT_EQ(ContentsOf(path), "abc---");
}

// A FIFO is opened for writing only, so the library is never its own reader: without the
// printer's end there is no port, and there is nothing to read from it.
TEST_F(FileDeviceTest, FifoTakesBytesForItsReaderAndHasNothingToRead) {
    const std::string path = folder_.MakeFifo("printer");
    // With no reader, a write-only open of a FIFO fails at once only if it is non-blocking; a
    // blocking one would hang here.
    EXPECT_EQ(OpenSerial(path), MOX_COM_OPEN_FAILED);
    // O_NONBLOCK lets this open return before there is a writer; without it the test would wait
    // for the one it opens itself two lines later.
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int32_t port = OpenSerial(path);
    ASSERT_EQ(port, 1);
    EXPECT_EQ(WriteCom(port, "xyz", 3), 3);
    char buffer[8] = {};
    EXPECT_EQ(read(reader, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "xyz");

    // Starts at -1 so that the 0 expected below can only come from ReadCom.
    int32_t got = -1;
    const auto elapsed = DurationOf([&] { got = ReadCom(port, buffer, 10); });
    EXPECT_EQ(got, 0);
    EXPECT_LT(elapsed, 1000ms);
    close(reader);
    EXPECT_NE(CloseCom(port), 0);
}

TEST_F(FileDeviceTest, FolderIsNoDevice) {
    // An empty name gives the path of the folder itself.
    EXPECT_EQ(OpenSerial(folder_.PathOf("")), MOX_COM_OPEN_FAILED);
    EXPECT_EQ(OpenLptW(folder_.PathOf("").c_str()), MOX_LPT_OPEN_FAILED);
}

struct MissingOpen {
    const char* name;
    std::function<bool(const char*)> fails;
};

class MissingPathTest : public LibraryTest, public ::testing::WithParamInterface<MissingOpen> {
  protected:
    TempFolder folder_;
};

TEST_P(MissingPathTest, FailsAndCreatesNothing) {
    // The second path lacks its parent as well, so a call that made folders on the way would show.
    for (const std::string& path :
         {folder_.PathOf("missing"), folder_.PathOf("no-folder/missing")}) {
        EXPECT_TRUE(GetParam().fails(path.c_str())) << path;
        EXPECT_FALSE(Exists(path)) << path;
    }
    EXPECT_FALSE(Exists(folder_.PathOf("no-folder")));
}

// Each row carries its own check because the calls report failure differently, some with -1 and
// others with MOX_INVALID_OS_HANDLE. The row's name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Opens, MissingPathTest,
    ::testing::Values(
        MissingOpen{"OpenComW",
                    [](const char* path) { return OpenComW(path, 9600, 0, 8, 1, 0) == -1; }},
        MissingOpen{"OpenComA",
                    [](const char* path) { return OpenComA(path, 9600) == MOX_INVALID_OS_HANDLE; }},
        MissingOpen{
            "comportwrite",
            [](const char* path) { return comportwrite(path, 9600, 0, 8, 1, 0, 1, "x") == -1; }},
        MissingOpen{"OpenLptW", [](const char* path) { return OpenLptW(path) == -1; }},
        MissingOpen{"OpenLptA",
                    [](const char* path) { return OpenLptA(path) == MOX_INVALID_OS_HANDLE; }},
        MissingOpen{"Lptportwrite",
                    [](const char* path) { return Lptportwrite(path, 1, "x") == -1; }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace mox::test

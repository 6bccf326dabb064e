// A write that the kernel takes part of and then refuses: a file that reaches the process's file
// size limit. The port calls must count the part, so that a caller resends only the rest.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tests/integration/LibraryTest.h"
#include "tests/support/TempFolder.h"

namespace mox::test {
namespace {

constexpr rlim_t FileSizeLimit = 64 * 1024;
constexpr uint32_t WriteSize = 60000;
constexpr std::size_t Writes = 3;

struct PortKind {
    const char* name;
    int32_t (*open)(const std::string& path);
    int32_t (*write)(uint32_t handle, const void* data, uint32_t length);
    int32_t (*close)(uint32_t handle);
};

const PortKind Kinds[] = {
    {"Parallel", [](const std::string& path) { return OpenLptW(path.c_str()); }, WriteLpt,
     CloseLpt},
    {"Serial", [](const std::string& path) { return OpenComW(path.c_str(), 9600, 0, 8, 1, 0); },
     WriteCom, CloseCom},
};

using Results = std::array<int32_t, Writes>;

// In a child, so that the limit and the ignored signal stay out of the test process: the
// results of three writes of WriteSize bytes each, or nothing when the child could not report.
std::optional<Results> WriteUnderLimit(const PortKind& kind, const std::string& path) {
    int report[2];
    if (pipe(report) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{FileSizeLimit, FileSizeLimit};
        Results results{-1, -1, -1};
        const int32_t port = setrlimit(RLIMIT_FSIZE, &limit) == 0 ? kind.open(path) : -1;
        if (port > 0) {
            const std::string data(WriteSize, 'x');
            for (int32_t& result : results) result = kind.write(port, data.data(), WriteSize);
            kind.close(port);
        }
        const bool sent = write(report[1], results.data(), sizeof results) == sizeof results;
        _exit(sent ? 0 : 1);
    }
    close(report[1]);
    Results results{};
    const bool got = child > 0 && read(report[0], results.data(), sizeof results) == sizeof results;
    close(report[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return results;
}

class ShortWriteTest : public LibraryTest, public ::testing::WithParamInterface<PortKind> {};

TEST_P(ShortWriteTest, AWriteThatFailsPartWayCountsTheBytesTheFileGot) {
    const TempFolder folder;
    const std::string path = folder.MakeFile("printer.bin");
    const std::optional<Results> results = WriteUnderLimit(GetParam(), path);
    ASSERT_TRUE(results.has_value());

    struct stat file {};
    ASSERT_EQ(stat(path.c_str(), &file), 0);
    EXPECT_EQ(file.st_size, static_cast<off_t>(FileSizeLimit));
    EXPECT_EQ((*results)[0], static_cast<int32_t>(WriteSize));
    // The kernel takes the bytes up to the limit and then refuses the rest.
    EXPECT_EQ((*results)[1], static_cast<int32_t>(FileSizeLimit - WriteSize));
    EXPECT_EQ((*results)[0] + (*results)[1], file.st_size);
    EXPECT_EQ((*results)[2], 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShortWriteTest, ::testing::ValuesIn(Kinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mox::test

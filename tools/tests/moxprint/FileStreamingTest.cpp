// print --file of a few hundred megabytes, run as its own process against a loopback sink: every
// byte arrives in order, and the process's peak memory does not grow with the file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/Sockets.h"

extern char** environ;

namespace mox::print {
namespace {

constexpr std::uint64_t LargeFileBytes = 300ull << 20;
constexpr std::uint64_t SmallFileBytes = 1000;
// A few pieces more than a small job may take, far below the file.
constexpr long MostGrowthKib = 4 * 1024;
constexpr long MostPeakKib = 16 * 1024;
constexpr const char* Time = "/usr/bin/time";

// The byte at each offset of the test files: not periodic within any piece size.
std::uint8_t PatternByte(std::uint64_t offset) {
    std::uint64_t x = (offset >> 3) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    return static_cast<std::uint8_t>(x >> (8 * (offset & 7)));
}

std::string MakeFile(const std::string& name, std::uint64_t size) {
    const std::string path = std::string(MOX_TEST_WORK_DIR) + "/" + name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20);
    for (std::uint64_t at = 0; at < size; at += block.size()) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - at));
        for (std::size_t i = 0; i < count; ++i) block[i] = static_cast<char>(PatternByte(at + i));
        file.write(block.data(), static_cast<std::streamsize>(count));
    }
    return path;
}

constexpr std::uint8_t StatusRequest[] = {0x10, 0x04, 0x01};
constexpr std::uint8_t Online[] = {0x12};

// Takes one connection and checks every byte of the job against the pattern as it comes.
class CheckingSink {
  public:
    CheckingSink() {
        std::string error;
        listener_ = tools::ListenTcp(0x7F000001, 0, error);
        if (!listener_) throw std::runtime_error(error);
        reader_ = std::thread([this] {
            const auto connection = listener_->Accept();
            if (!connection) return;
            std::vector<std::uint8_t> buffer(1 << 16);
            for (;;) {
                const tools::ReadResult read = connection->Read(buffer, std::chrono::seconds(10));
                if (read.outcome != tools::ReadResult::Outcome::Data) break;
                std::size_t i = 0;
                // The status request moxprint asks before the job, answered as a printer that
                // can print does.
                for (; i < read.count && asked_ < sizeof StatusRequest; ++i, ++asked_) {
                    if (buffer[i] != StatusRequest[asked_] && firstWrong_ < 0) firstWrong_ = 0;
                    if (asked_ + 1 == sizeof StatusRequest)
                        connection->Write(Online, std::chrono::seconds(1));
                }
                for (; i < read.count; ++i, ++received_) {
                    if (buffer[i] != PatternByte(received_) && firstWrong_ < 0)
                        firstWrong_ = static_cast<std::int64_t>(received_);
                }
            }
        });
    }
    ~CheckingSink() {
        listener_->Stop();
        if (reader_.joinable()) reader_.join();
    }
    std::string To() const { return "net:127.0.0.1:" + std::to_string(listener_->Port()); }
    // Once the connection has closed.
    std::uint64_t Received() {
        reader_.join();
        return received_;
    }
    std::int64_t FirstWrongOffset() const { return firstWrong_; }

  private:
    std::unique_ptr<tools::TcpListener> listener_;
    std::thread reader_;
    std::size_t asked_ = 0;
    std::uint64_t received_ = 0;
    std::int64_t firstWrong_ = -1;
};

struct Finished {
    int status = -1;
    long peakKib = 0;  // the process's largest resident set
};

// Through GNU time: a process started straight from this one would count this one's memory as
// its own, which it had until it ran moxprint.
Finished RunMoxprint(std::vector<std::string> args) {
    const std::string peakFile = std::string(MOX_TEST_WORK_DIR) + "/streaming-peak.txt";
    args.insert(args.begin(), {Time, "-f", "%M", "-o", peakFile, MOX_MOXPRINT});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Finished finished;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            finished.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream(peakFile) >> finished.peakKib;
    std::remove(peakFile.c_str());
    return finished;
}

Finished SendFile(const std::string& path, std::uint64_t size) {
    CheckingSink sink;
    const Finished finished = RunMoxprint({"print", "--to", sink.To(), "--file", path});
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(sink.Received(), size);
    EXPECT_EQ(sink.FirstWrongOffset(), -1) << "the bytes differ from there on";
    return finished;
}

TEST(FileStreamingTest, ALargeFileArrivesWholeInTheMemoryOfASmallOne) {
    ASSERT_EQ(access(Time, X_OK), 0) << Time << " is missing; run scripts/install-dependencies.sh";
    const std::string small = MakeFile("streaming-small.bin", SmallFileBytes);
    const std::string large = MakeFile("streaming-large.bin", LargeFileBytes);
    const Finished smallJob = SendFile(small, SmallFileBytes);
    const Finished largeJob = SendFile(large, LargeFileBytes);
    ASSERT_GT(smallJob.peakKib, 0) << "no peak from " << Time;
    std::remove(small.c_str());
    std::remove(large.c_str());
    EXPECT_LT(largeJob.peakKib - smallJob.peakKib, MostGrowthKib)
        << "peak " << largeJob.peakKib << " KiB for " << (LargeFileBytes >> 20) << " MiB, "
        << smallJob.peakKib << " KiB for " << SmallFileBytes << " bytes";
#ifndef MOX_SANITIZED
    // The sanitizers' own memory would not fit.
    EXPECT_LT(largeJob.peakKib, MostPeakKib);
#endif
}

}  // namespace
}  // namespace mox::print

// A port's writes as a watched job sends them: pieces that end between commands, and a printer
// that stops taking bytes heard of with whether a status request may go in now.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "moxprint/Failures.h"
#include "moxprint/PrinterPort.h"

namespace mox::print {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Takes what it is given, except that once `stallAt` bytes are in it takes nothing for
// `stallFor`.
class FakePort final : public PrinterPort {
  public:
    FakePort(PortKind kind, std::uint64_t stallAt = UINT64_MAX,
             std::chrono::milliseconds stallFor = {})
        : PrinterPort(kind, 1, 3000ms), stallAt_(stallAt), stallFor_(stallFor) {}

    Bytes received;
    std::vector<std::uint32_t> offered;

  protected:
    WriteResult WriteSome(const std::uint8_t* bytes, std::uint32_t count) override {
        offered.push_back(count);
        if (received.size() == stallAt_) {
            if (!stalledSince_) stalledSince_ = std::chrono::steady_clock::now();
            if (std::chrono::steady_clock::now() - *stalledSince_ < stallFor_)
                return {-1, std::nullopt, true};
        }
        std::uint64_t take = count;
        if (received.size() < stallAt_)
            take = std::min<std::uint64_t>(take, stallAt_ - received.size());
        received.insert(received.end(), bytes, bytes + take);
        return {static_cast<std::int32_t>(take), static_cast<std::uint32_t>(take)};
    }
    std::uint32_t ReadSome(std::uint8_t*, std::uint32_t) override { return 0; }
    const char* WriteCall() const override { return "FakeWrite"; }

  private:
    std::uint64_t stallAt_;
    std::chrono::milliseconds stallFor_;
    std::optional<std::chrono::steady_clock::time_point> stalledSince_;
};

class RecordingWatcher final : public StallWatcher {
  public:
    explicit RecordingWatcher(bool keepWaiting = true) : keepWaiting_(keepWaiting) {}
    std::vector<bool> stalls;  // atBoundary of each call
    int resumed = 0;

    bool Stalled(bool atBoundary, std::chrono::milliseconds) override {
        stalls.push_back(atBoundary);
        return keepWaiting_;
    }
    void Resumed() override { ++resumed; }

  private:
    bool keepWaiting_;
};

// Ten bytes of text, ESC 3 n, a raster image of 5000 data bytes, twenty bytes of text.
Bytes MixedJob() {
    Bytes job(10, 'a');
    job.insert(job.end(), {0x1B, '3', 30, 0x1D, 'v', '0', 0, 50, 0, 100, 0});
    job.insert(job.end(), 5000, 0x10);  // DLE bytes inside the image are data
    job.insert(job.end(), 20, 'z');
    return job;
}

TEST(StallTest, WatchedPiecesEndBetweenCommandsWhereTheyCan) {
    struct Case {
        bool watched;
        std::vector<std::uint32_t> offered;
    };
    // Serial pieces are 4096 bytes: watched, the first ends before the image, the next is
    // inside it and stays whole, the last ends with the text.
    for (const Case& c : {Case{false, {4096, 945}}, Case{true, {13, 4096, 932}}}) {
        FakePort port(PortKind::Com);
        RecordingWatcher watcher;
        if (c.watched) port.WatchStalls(watcher);
        const Bytes job = MixedJob();
        port.WriteAll(job);
        EXPECT_EQ(port.received, job) << "watched " << c.watched;
        EXPECT_EQ(port.offered, c.offered) << "watched " << c.watched;
    }
}

TEST(StallTest, AStallIsToldWhetherARequestMayGoInNow) {
    struct Case {
        std::uint64_t stallAt;
        bool atBoundary;
    };
    // In the text; after ESC 3, before its n; inside the image.
    for (const Case& c : {Case{5, true}, Case{12, false}, Case{2000, false}}) {
        FakePort port(PortKind::Net, c.stallAt, 1200ms);
        RecordingWatcher watcher;
        port.WatchStalls(watcher);
        const Bytes job = MixedJob();
        port.WriteAll(job);
        EXPECT_EQ(port.received, job) << "stalled at " << c.stallAt;
        EXPECT_EQ(watcher.stalls, std::vector<bool>{c.atBoundary}) << "stalled at " << c.stallAt;
        EXPECT_EQ(watcher.resumed, 1);
    }
}

TEST(StallTest, AWatcherThatGivesUpFailsTheWrite) {
    FakePort port(PortKind::Net, 5, 10s);
    RecordingWatcher watcher(false);
    port.WatchStalls(watcher);
    try {
        port.WriteAll(MixedJob());
        FAIL() << "the write went on";
    } catch (const PrinterFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("FakeWrite returned -1"), std::string::npos)
            << failure.what();
    }
    EXPECT_EQ(port.received.size(), 5u);
    EXPECT_EQ(watcher.stalls.size(), 1u);
}

}  // namespace
}  // namespace mox::print

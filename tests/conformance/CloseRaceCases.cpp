// Closes on one thread against writes and one-shot jobs on others, for every kind with a real
// device: each far end gets only the bytes written to its own port, all of them where the call
// reported success, and the library closes nothing it no longer owns.
//
// Positions stay unambiguous for the writes checked: each kind's checked port is opened first, at
// position 1 (parallel: wherever it lands, as its entries never move), and only closed after the
// race; a closing thread opens a port of its own before it closes handle 0, so the table then
// holds at least two entries and handle 0 never names the checked port.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/conformance/ConformanceTest.h"
#include "tests/conformance/Loopback.h"

namespace mox::conformance {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto RaceTime = 1000ms;
// Between checked writes, so that a far end read on a busy machine keeps up and a socket's buffer
// never fills.
constexpr auto CheckedWritePause = 1ms;
// Between a closing thread's open and its close, so that a one-shot job's entry made meanwhile is
// the last one, also where opens are slow (Wine).
constexpr auto CloseAfter = 2ms;
// Each parallel one-shot job leaves a closed entry for good; a fast machine must not fill the
// table for the cases that follow.
constexpr int MostJobs = 2000;
constexpr std::size_t CheckedWriteBytes = 48;
constexpr std::size_t JobBytes = 700;
constexpr uint32_t NetTimeoutMs = 3000;

// What arrives at a far end while the race runs, read on a thread of its own: each part that
// receiveSome gives, nothing when nothing came for a moment.
class FarEnd {
  public:
    explicit FarEnd(std::function<std::optional<std::string>()> receiveSome)
        : parts_(std::async(std::launch::async, [this, receiveSome] {
              std::vector<std::string> parts;
              // Once stopped, what is still on its way.
              for (bool idle = false; !(stopped_ && idle);) {
                  std::optional<std::string> part = receiveSome();
                  idle = !part;
                  if (part) parts.push_back(std::move(*part));
              }
              return parts;
          })) {}
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;
    ~FarEnd() {
        if (parts_.valid()) Stop();
    }

    std::vector<std::string> Stop() {
        stopped_ = true;
        return parts_.get();
    }
    // Everything that came, as one stream.
    std::string StopAndJoin() {
        std::string all;
        for (const std::string& part : Stop()) all += part;
        return all;
    }

  private:
    std::atomic<bool> stopped_ = false;
    std::future<std::vector<std::string>> parts_;
};

FarEnd ReadingLine(const PortPair& pair) {
    return FarEnd([&pair]() -> std::optional<std::string> {
        std::string part = pair.Receive(4096, 20ms);
        if (part.empty()) return std::nullopt;
        return part;
    });
}

FarEnd ReadingConnection(const Peer& peer) {
    return FarEnd([&peer]() -> std::optional<std::string> {
        std::string part = peer.ReceiveOnce(64 * 1024, 20ms);
        if (part.empty()) return std::nullopt;
        return part;
    });
}

// Every connection the listener gets becomes one part: what came on it until the library closed
// its end or, for a connection nothing is written to, until a short wait ran out.
FarEnd AcceptingConnections(const Listener& listener, std::chrono::milliseconds idleEnd) {
    return FarEnd([&listener, idleEnd]() -> std::optional<std::string> {
        const Peer peer = listener.Accept(20ms);
        if (!peer.IsConnected()) return std::nullopt;
        std::string received;
        for (std::string part; !(part = peer.ReceiveOnce(64 * 1024, idleEnd)).empty();) {
            received += part;
        }
        return received;
    });
}

// Runs body over and over on a thread of its own until the race ends, or rounds times.
std::thread RunUntil(Clock::time_point end, std::function<void()> body,
                     int rounds = std::numeric_limits<int>::max()) {
    return std::thread([end, body, rounds] {
        for (int round = 0; round < rounds && Clock::now() < end; ++round) body();
    });
}

// What the calls of one thread reported.
struct Tally {
    std::atomic<int> succeeded = 0;
    std::atomic<int> failed = 0;
    // A device that is still open refuses an exclusive open: what a one-shot job may meet when a
    // close on another thread still held its previous port for a moment.
    std::atomic<int> refused = 0;
    void Count(bool success) { ++(success ? succeeded : failed); }
    void CountJob(int32_t result, int32_t openRefused) {
        if (result != 0 && result == openRefused) {
            ++refused;
        } else {
            Count(result == 0);
        }
    }
};

// Every far end is written one byte value only, so how many of each value arrived tells all, and
// a failure stays short.
std::string ByteCounts(const std::string& bytes) {
    std::map<char, std::size_t> counts;
    for (const char byte : bytes) ++counts[byte];
    std::string text;
    for (const auto& [byte, count] : counts) {
        text += std::to_string(count) + " x '" + std::string(1, byte) + "' ";
    }
    return text.empty() ? "nothing" : text;
}

std::string ByteCounts(const std::string& payload, int times) {
    return ByteCounts(std::string(payload.size() * static_cast<std::size_t>(times), payload[0]));
}

using CloseRaceTest = ConformanceTest;

TEST_F(CloseRaceTest, ClosesOfOtherPortsNeverMoveAWriteOrCloseAHandleTwice) {
    const PortPair checkedLine(PairKind::Serial), jobLine(PairKind::Serial),
        closedLine(PairKind::Serial);
    const PortPair checkedPrinter(PairKind::Parallel), jobPrinter(PairKind::Parallel),
        closedPrinter(PairKind::Parallel);
    const Listener checkedHost, jobHost(128), closedHost(128);

    ASSERT_EQ(api.InitNetSev(), 1);
    ASSERT_EQ(api.OpenComW(checkedLine.Name().c_str(), 115200, 0, 8, 1, 0), 1);
    // Parallel entries stay after a close, and earlier cases may have left some.
    const int32_t printer = api.OpenLptW(checkedPrinter.Name().c_str());
    ASSERT_GE(printer, 1);
    ASSERT_EQ(api.ConnectNetPortEx(127, 0, 0, 1, checkedHost.Port(), NetTimeoutMs), 1);
    const Peer checkedPeer = checkedHost.Accept();
    ASSERT_TRUE(checkedPeer.IsConnected());

    const std::string checkedBytes[] = {std::string(CheckedWriteBytes, 'S'),
                                        std::string(CheckedWriteBytes, 'P'),
                                        std::string(CheckedWriteBytes, 'N')};
    const std::string jobBytes[] = {std::string(JobBytes, 's'), std::string(JobBytes, 'p'),
                                    std::string(JobBytes, 'n')};
    const auto size = [](const std::string& bytes) { return static_cast<uint32_t>(bytes.size()); };
    Tally checked[3], jobs[3];

    {
        const OwnFiles ownFiles;
        FarEnd checkedEnds[] = {ReadingLine(checkedLine), ReadingLine(checkedPrinter),
                                ReadingConnection(checkedPeer)};
        FarEnd jobEnds[] = {ReadingLine(jobLine), ReadingLine(jobPrinter),
                            AcceptingConnections(jobHost, 2s)};
        FarEnd closedEnds[] = {ReadingLine(closedLine), ReadingLine(closedPrinter),
                               AcceptingConnections(closedHost, 50ms)};
        {
            const auto end = Clock::now() + RaceTime;
            using Write = std::function<int32_t(const std::string&)>;
            const Write checkedWrites[] = {
                [&](const std::string& bytes) {
                    return api.WriteCom(1, bytes.data(), size(bytes));
                },
                [&](const std::string& bytes) {
                    return api.WriteLpt(static_cast<uint32_t>(printer), bytes.data(), size(bytes));
                },
                [&](const std::string& bytes) {
                    return api.WriteToNetPort(1, bytes.data(), size(bytes));
                }};
            const Write jobWrites[] = {
                [&](const std::string& bytes) {
                    return api.comportwrite(jobLine.Name().c_str(), 115200, 0, 8, 1, 0, size(bytes),
                                            bytes.data());
                },
                [&](const std::string& bytes) {
                    return api.Lptportwrite(jobPrinter.Name().c_str(), size(bytes), bytes.data());
                },
                [&](const std::string& bytes) {
                    return api.Netportwrite(0x7F000001, jobHost.Port(), NetTimeoutMs, size(bytes),
                                            bytes.data());
                }};
            std::vector<std::thread> threads;
            for (int k = 0; k < 3; ++k) {
                threads.push_back(RunUntil(end, [&, k] {
                    const std::string& bytes = checkedBytes[k];
                    checked[k].Count(checkedWrites[k](bytes) == static_cast<int32_t>(bytes.size()));
                    std::this_thread::sleep_for(CheckedWritePause);
                }));
                threads.push_back(RunUntil(
                    end,
                    [&, k] {
                        jobs[k].CountJob(jobWrites[k](jobBytes[k]),
                                         k == 0 ? MOX_COM_OPEN_FAILED : 0);
                    },
                    MostJobs));
            }
            // A port still open from an earlier round, whose close took another thread's entry,
            // keeps a second exclusive open out: then position 2, never 1, is closed.
            threads.push_back(RunUntil(end, [&] {
                if (api.OpenComW(closedLine.Name().c_str(), 9600, 0, 8, 1, 0) > 0) {
                    std::this_thread::sleep_for(CloseAfter);
                    api.CloseCom(0);
                } else {
                    api.CloseCom(2);
                }
            }));
            // Parallel entries keep their places, so the port's own handle still names it.
            threads.push_back(RunUntil(end, [&] {
                const int32_t own = api.OpenLptW(closedPrinter.Name().c_str());
                if (own <= 0) return;
                std::this_thread::sleep_for(CloseAfter);
                api.CloseLpt(0);
                api.CloseLpt(static_cast<uint32_t>(own));
            }));
            threads.push_back(RunUntil(end, [&] {
                if (api.ConnectNetPortEx(127, 0, 0, 1, closedHost.Port(), NetTimeoutMs) > 0) {
                    std::this_thread::sleep_for(CloseAfter);
                    api.CloseNetPor(0);
                }
            }));
            for (std::thread& thread : threads) thread.join();
        }
        // What the closing threads left open; the checked ports stay for the census below.
        while (api.CloseCom(2) != 0) {
        }
        while (api.CloseNetPor(2) != MOX_NET_INVALID_HANDLE) {
        }

        const char* kinds[] = {"serial", "parallel", "network"};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(kinds[k]);
            EXPECT_EQ(checked[k].failed.load(), 0) << "writes to the checked port failed";
            EXPECT_GT(checked[k].succeeded.load(), 0);
            EXPECT_EQ(ByteCounts(checkedEnds[k].StopAndJoin()),
                      ByteCounts(checkedBytes[k], checked[k].succeeded))
                << "the checked port got other bytes than its own";
            EXPECT_EQ(jobs[k].failed.load(), 0) << "one-shot jobs failed";
            EXPECT_GT(jobs[k].succeeded.load(), 0);
            EXPECT_EQ(ByteCounts(closedEnds[k].StopAndJoin()), "nothing")
                << "bytes reached a port nothing was written to";
        }
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(ByteCounts(jobEnds[k].StopAndJoin()),
                      ByteCounts(jobBytes[k], jobs[k].succeeded))
                << kinds[k] << " one-shot jobs' bytes went astray";
        }
        // One connection for each job, each with all of the job's bytes and nothing else.
        std::map<std::string, int> connections;
        for (const std::string& connection : jobEnds[2].Stop())
            ++connections[ByteCounts(connection)];
        EXPECT_EQ(connections,
                  (std::map<std::string, int>{{ByteCounts(jobBytes[2]), jobs[2].succeeded.load()}}))
            << "network one-shot jobs' bytes went astray";
        for (const std::string& change : ownFiles.Changes()) ADD_FAILURE() << change;
    }
    EXPECT_EQ(api.CloseCom(1), 1);
    EXPECT_EQ(api.CloseLpt(static_cast<uint32_t>(printer)), 1);
    EXPECT_EQ(api.CloseNetPor(1), 1);
    EXPECT_EQ(api.CloseNetServ(), 1);
}

}  // namespace
}  // namespace mox::conformance

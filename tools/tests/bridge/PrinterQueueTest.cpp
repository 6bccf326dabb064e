/*
 * Checks the queue that prints one printer's jobs in order. Submit puts a job in line and returns
 * its ID with a future for the outcome, while a callback reports each change of state. The printer
 * cannot be reached, so jobs fail fast and the tests can look at order, completeness and stopping
 * without a device. The fixture records the job events under a mutex, because they arrive while
 * the test's own thread is running.
 */
#include "bridge/PrinterQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace mox::bridge {
namespace {

// A printer nobody listens for: every job ends at once as not printed.
PrinterConfig Unreachable() {
    PrinterConfig printer;
    printer.name = "counter";
    printer.to = "net:127.0.0.1:1";
    // Bounds each attempt, so that a run of many jobs stays short even if the connection is not
    // refused at once.
    printer.timeout = std::chrono::milliseconds(200);
    return printer;
}

print::BuiltJob Bytes(const std::string& text) {
    return print::BuiltJob(std::vector<std::uint8_t>(text.begin(), text.end()), 0, {}, text);
}

class PrinterQueueTest : public testing::Test {
  protected:
    std::vector<std::pair<std::string, std::string>> Events() {
        // Returns a copy made under the lock, so a test can walk through it while the callback may
        // still be adding events.
        const std::lock_guard lock(mutex);
        return events;
    }

    // The mutex and the list stand before the queue: they are built first and destroyed last, so
    // the callback finds them alive for as long as the queue exists.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> events;  // job, state
    PrinterQueue queue{Unreachable(),
                       [this](const nlohmann::ordered_json& event) {
                           const std::lock_guard lock(mutex);
                           if (event["type"] == "job")
                               events.emplace_back(event["job"], event["state"]);
                       },
                       [] { return false; }};
};

// The ID a job is given as it takes its place.
std::function<std::string()> Id(const std::string& id) {
    // Captured by value, because the parameter is a reference that may be gone when the queue asks
    // for the ID.
    return [id] { return id; };
}

TEST_F(PrinterQueueTest, JobsEndInTheOrderTheyCameEachOnce) {
    std::vector<std::future<JobResult>> results;
    for (const char* id : {"1", "2", "3"}) {
        auto result = queue.Submit(Id(id), Bytes(id), true);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->id, id);
        results.push_back(std::move(result->outcome));
    }
    // Waiting for every outcome comes before reading the events. This relies on a job's end being
    // reported before its future is filled.
    for (auto& result : results) {
        const JobResult got = result.get();
        EXPECT_EQ(got.outcome, "not printed");
        EXPECT_NE(got.reason.find("could not be reached"), std::string::npos) << got.reason;
    }
    std::vector<std::string> ends;
    // Any state other than "queued" counts as an end, so a job reported twice would show up as an
    // extra entry.
    for (const auto& [job, state] : Events())
        if (state != "queued") ends.push_back(job + " " + state);
    EXPECT_EQ(ends, (std::vector<std::string>{"1 not printed", "2 not printed", "3 not printed"}));
    const auto all = Events();
    EXPECT_EQ(
        std::count(all.begin(), all.end(), std::pair<std::string, std::string>{"1", "queued"}), 1);
}

TEST_F(PrinterQueueTest, StoppingAnswersWhatStillWaitsAndTakesNothingMore) {
    std::vector<std::future<JobResult>> results;
    for (int i = 0; i < 20; ++i) {
        auto result = queue.Submit(Id(std::to_string(i)), Bytes("x"), true);
        ASSERT_TRUE(result);
        results.push_back(std::move(result->outcome));
    }
    auto status = queue.AskStatus();
    ASSERT_TRUE(status);
    queue.Stop();
    for (auto& result : results) {
        // A wait of zero only looks: when Stop returns, each answer has to be there already.
        // ASSERT keeps get from blocking on one that is not.
        ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        EXPECT_EQ(result.get().outcome, "not printed");
    }
    ASSERT_EQ(status->wait_for(std::chrono::seconds(0)), std::future_status::ready);
    // A status question still open at the stop is answered too, but its answer may hold no status.
    EXPECT_FALSE(status->get().status);
    EXPECT_FALSE(queue.Submit(Id("late"), Bytes("x"), true));
}

// Pages submit at once: the IDs, counted across them, follow the order the jobs are printed in.
TEST_F(PrinterQueueTest, JobsSubmittedAtOnceEndInTheOrderOfTheirIds) {
    std::atomic<int> lastId{0};
    std::mutex resultsLock;
    std::vector<std::future<JobResult>> results;
    std::vector<std::thread> pages;
    for (int page = 0; page < 4; ++page) {
        pages.emplace_back([&] {
            for (int job = 0; job < 8; ++job) {
                // The ID is drawn inside Submit, as the job takes its place. Drawn beforehand, two
                // pages could get 5 and 6 and then queue 6 first.
                auto result =
                    queue.Submit([&] { return std::to_string(++lastId); }, Bytes("x"), true);
                // In a thread this leaves only that page's function; the count of 32 below would
                // then fall short as well.
                ASSERT_TRUE(result);
                // Guards the shared list only. Submit stays outside the lock, so that the pages
                // really compete for their places.
                const std::lock_guard lock(resultsLock);
                results.push_back(std::move(result->outcome));
            }
        });
    }
    for (std::thread& page : pages) page.join();
    for (auto& result : results) result.get();
    std::vector<int> ends;
    for (const auto& [job, state] : Events())
        if (state != "queued") ends.push_back(std::stoi(job));
    // 4 pages with 8 jobs each make 32. The count comes first because an empty or short list could
    // also be sorted. The IDs are compared as numbers, since as text "10" would come before "9".
    ASSERT_EQ(ends.size(), 32u);
    EXPECT_TRUE(std::is_sorted(ends.begin(), ends.end()));
}

}  // namespace
}  // namespace mox::bridge

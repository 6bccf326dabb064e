#include "bridge/PrinterQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace mox::bridge {
namespace {

// A printer nobody listens for: every job ends at once as not printed.
PrinterConfig Unreachable() {
    PrinterConfig printer;
    printer.name = "counter";
    printer.to = "net:127.0.0.1:1";
    printer.timeout = std::chrono::milliseconds(200);
    return printer;
}

print::BuiltJob Bytes(const std::string& text) {
    return print::BuiltJob(std::vector<std::uint8_t>(text.begin(), text.end()), 0, {}, text);
}

class PrinterQueueTest : public testing::Test {
  protected:
    std::vector<std::pair<std::string, std::string>> Events() {
        const std::lock_guard lock(mutex);
        return events;
    }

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

TEST_F(PrinterQueueTest, JobsEndInTheOrderTheyCameEachOnce) {
    std::vector<std::future<JobResult>> results;
    for (const char* id : {"1", "2", "3"}) {
        auto result = queue.Submit(id, Bytes(id), true);
        ASSERT_TRUE(result);
        results.push_back(std::move(*result));
    }
    for (auto& result : results) {
        const JobResult got = result.get();
        EXPECT_EQ(got.outcome, "not printed");
        EXPECT_NE(got.reason.find("could not be reached"), std::string::npos) << got.reason;
    }
    std::vector<std::string> ends;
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
        auto result = queue.Submit(std::to_string(i), Bytes("x"), true);
        ASSERT_TRUE(result);
        results.push_back(std::move(*result));
    }
    auto status = queue.AskStatus();
    ASSERT_TRUE(status);
    queue.Stop();
    for (auto& result : results) {
        ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        EXPECT_EQ(result.get().outcome, "not printed");
    }
    ASSERT_EQ(status->wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_FALSE(status->get().status);
    EXPECT_FALSE(queue.Submit("late", Bytes("x"), true));
}

}  // namespace
}  // namespace mox::bridge

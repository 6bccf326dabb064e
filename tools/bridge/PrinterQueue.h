#pragma once
// One printer's jobs and status requests, done in arrival order by its own thread, each exactly
// once; while pages listen for events, the same thread asks the printer's status every few
// seconds and tells them of each change.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "bridge/BridgeConfig.h"
#include "bridge/PrinterAccess.h"

namespace mox::bridge {

class PrinterQueue {
  public:
    using Publish = std::function<void(const nlohmann::ordered_json& event)>;
    static constexpr std::size_t MaxWaiting = 64;
    static constexpr std::chrono::seconds PollInterval{3};

    // `watched` tells whether anyone listens for events now.
    PrinterQueue(PrinterConfig printer, Publish publish, std::function<bool()> watched);
    ~PrinterQueue() { Stop(); }
    PrinterQueue(const PrinterQueue&) = delete;
    PrinterQueue& operator=(const PrinterQueue&) = delete;

    const PrinterConfig& Config() const { return printer_; }
    // Ends the thread after the task it is doing; what still waits is answered as never done,
    // and nothing more is taken.
    void Stop();

    struct Submitted {
        std::string id;
        std::future<JobResult> outcome;
    };
    // Nothing when MaxWaiting jobs and requests already wait. The job's ID comes from `nextId`,
    // asked as the job takes its place, so that the IDs of one printer's jobs are in its order.
    std::optional<Submitted> Submit(const std::function<std::string()>& nextId, print::BuiltJob job,
                                    bool confirm);
    std::optional<std::future<StatusResult>> AskStatus();
    // The last status read, by a request or the polling.
    std::optional<MoxPrinterStatus> LastStatus() const;

  private:
    void Run();
    // `queued` is told while the task cannot start yet, so that it comes before what the task
    // tells.
    // A task is called once: with true to do it, or with false when the queue stops first.
    using Task = std::function<void(bool run)>;
    bool Enqueue(Task task, const std::function<void()>& queued = {});
    void JobEvent(const std::string& id, const std::string& state, const std::string& reason);
    // Keeps it, and tells the listeners when it changed.
    void Seen(const StatusResult& result);

    PrinterConfig printer_;
    Publish publish_;
    std::function<bool()> watched_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::optional<MoxPrinterStatus> last_;
    std::thread worker_;
};

}  // namespace mox::bridge

/*
 * Runs one printer's work on a single thread: callers append tasks to a bounded queue and get
 * futures, and the worker takes them from the front, fulfils their promises and publishes events.
 * When no task waits and someone is listening, the worker reads the status itself. The mutex
 * guards the waiting tasks, the stop flag and the last status; the printer is used outside it, so
 * callers can queue while a job prints. Publish and the watched test can be called with that mutex
 * held, so neither may call back into the queue's locking methods.
 */
#include "bridge/PrinterQueue.h"

#include <cstring>

#include "bridge/StatusObject.h"

namespace mox::bridge {

// The thread can start here because its member is declared last: Run uses the others as soon as it
// begins.
PrinterQueue::PrinterQueue(PrinterConfig printer, Publish publish, std::function<bool()> watched)
    : printer_(std::move(printer)),
      publish_(std::move(publish)),
      watched_(std::move(watched)),
      worker_([this] { Run(); }) {}

void PrinterQueue::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool PrinterQueue::Enqueue(Task task, const std::function<void()>& queued) {
    {
        const std::lock_guard lock(mutex_);
        // The task under way has already left the deque, so it does not count towards the limit.
        if (stopping_ || tasks_.size() >= MaxWaiting) return false;
        tasks_.push_back(std::move(task));
        if (queued) queued();
    }
    wake_.notify_all();
    return true;
}

void PrinterQueue::JobEvent(const std::string& id, const std::string& state,
                            const std::string& reason) {
    nlohmann::ordered_json event;
    event["type"] = "job";
    event["job"] = id;
    event["printer"] = printer_.name;
    event["state"] = state;
    if (!reason.empty()) event["reason"] = reason;
    publish_(event);
}

std::optional<PrinterQueue::Submitted> PrinterQueue::Submit(
    const std::function<std::string()>& nextId, print::BuiltJob job, bool confirm) {
    // A task is a std::function, which must be copyable, and a promise is not; hence the shared
    // pointer.
    auto promise = std::make_shared<std::promise<JobResult>>();
    auto future = promise->get_future();
    auto shared = std::make_shared<print::BuiltJob>(std::move(job));
    // Given under the queue's lock; the task reads it only after taking it from the queue.
    auto id = std::make_shared<std::string>();
    const bool queued = Enqueue(
        [this, id, shared, confirm, promise](bool run) {
            if (!run) {
                promise->set_value({"not printed", "the service stopped before sending it", {}});
                return;
            }
            JobResult result = RunJob(printer_, *shared, confirm,
                                      [&](const std::string& state) { JobEvent(*id, state, {}); });
            if (result.status) Seen({result.status, {}});
            // The event goes out before the future is fulfilled, so whoever waits on it finds the
            // outcome already published; the result is moved only after its last use.
            JobEvent(*id, result.outcome, result.reason);
            promise->set_value(std::move(result));
        },
        [&] {
            *id = nextId();
            JobEvent(*id, "queued", {});
        });
    if (!queued) return std::nullopt;
    return Submitted{*id, std::move(future)};
}

std::optional<std::future<StatusResult>> PrinterQueue::AskStatus() {
    auto promise = std::make_shared<std::promise<StatusResult>>();
    auto future = promise->get_future();
    if (!Enqueue([this, promise](bool run) {
            if (!run) {
                promise->set_value({std::nullopt, "the service is stopping"});
                return;
            }
            StatusResult result = ReadStatus(printer_);
            Seen(result);
            promise->set_value(std::move(result));
        }))
        return std::nullopt;
    return future;
}

std::optional<MoxPrinterStatus> PrinterQueue::LastStatus() const {
    const std::lock_guard lock(mutex_);
    return last_;
}

void PrinterQueue::Seen(const StatusResult& result) {
    if (!result.status) return;
    {
        const std::lock_guard lock(mutex_);
        if (last_ && last_->conditions == result.status->conditions &&
            std::memcmp(last_->raw, result.status->raw, sizeof last_->raw) == 0)
            return;
        last_ = result.status;
    }
    nlohmann::ordered_json event;
    event["type"] = "status";
    event["printer"] = printer_.name;
    event["status"] = StatusObject(*result.status);
    publish_(event);
}

void PrinterQueue::Run() {
    auto nextPoll = std::chrono::steady_clock::now();
    for (;;) {
        Task task;
        {
            // Nothing signals a new listener or a due poll, so the wait ends every 500 ms to test
            // again.
            std::unique_lock lock(mutex_);
            // Polled only while someone listens, so that an idle bridge leaves the printer alone.
            const auto due = [&] {
                return stopping_ || !tasks_.empty() ||
                       (watched_() && std::chrono::steady_clock::now() >= nextPoll);
            };
            while (!due()) wake_.wait_for(lock, std::chrono::milliseconds(500));
            if (stopping_) {
                // With the lock held nothing can be added meanwhile, and each waiting future gets
                // an answer instead of a broken promise.
                for (Task& left : tasks_) left(false);
                return;
            }
            if (!tasks_.empty()) {
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
        }
        if (task) {
            task(true);
        } else {
            Seen(ReadStatus(printer_));
            // Counted from the end of the read, so a slow printer still gets the full interval
            // between polls.
            nextPoll = std::chrono::steady_clock::now() + PollInterval;
        }
    }
}

}  // namespace mox::bridge

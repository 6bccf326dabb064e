#include "tests/conformance/PlayedPrinter.h"

#include <utility>

namespace mox::conformance {

namespace {

const std::string StatusRequest("\x10\x04", 2);
const std::string ProcessIdRequest("\x1d\x28\x48\x06\x00\x30\x30", 7);
constexpr std::size_t ProcessIdRequestBytes = 11;

// True when pending may yet become the request, as far as it goes.
bool MayBecome(const std::string& pending, const std::string& request) {
    return pending.size() < request.size() && request.starts_with(pending);
}

}  // namespace

PlayedPrinter::PlayedPrinter(PrinterBehaviour behaviour, PrinterLine line)
    : behaviour_(std::move(behaviour)), line_(std::move(line)), thread_([this] { Run(); }) {}

PlayedPrinter::~PlayedPrinter() {
    stop_ = true;
    thread_.join();
}

std::string PlayedPrinter::Data() const {
    const std::lock_guard lock{mutex_};
    return data_;
}

std::vector<std::string> PlayedPrinter::ProcessIds() const {
    const std::lock_guard lock{mutex_};
    return ids_;
}

int PlayedPrinter::StatusRequests() const {
    const std::lock_guard lock{mutex_};
    return statusRequests_;
}

void PlayedPrinter::Run() {
    std::string pending;
    while (!stop_ && !hungUp_) {
        pending += line_.receive();
        while (!pending.empty() && !hungUp_ && TakeOne(pending)) {
        }
    }
}

bool PlayedPrinter::TakeOne(std::string& pending) {
    const std::lock_guard lock{mutex_};
    if (pending.starts_with(StatusRequest)) {
        if (pending.size() < 3) return false;
        const int n = pending[2];
        pending.erase(0, 3);
        ++statusRequests_;
        if (n == 1 && ++rounds_ == behaviour_.roundsUntilChange) {
            behaviour_.status = behaviour_.changedStatus;
        }
        if (behaviour_.answersStatus && n >= 1 && n <= 4) {
            line_.send(behaviour_.chatter +
                       std::string(1, static_cast<char>(behaviour_.status[n - 1])));
        }
        return true;
    }
    if (pending.starts_with(ProcessIdRequest)) {
        if (pending.size() < ProcessIdRequestBytes) return false;
        const std::string id = pending.substr(ProcessIdRequest.size(), 4);
        pending.erase(0, ProcessIdRequestBytes);
        ids_.push_back(id);
        if (behaviour_.hangsUpAtProcessIdRequest) {
            line_.hangUp();
            hungUp_ = true;
        } else if (behaviour_.answersProcessIds) {
            line_.send(behaviour_.chatter + "\x37\x22" + id + std::string(1, '\0'));
        }
        return true;
    }
    // The start of a request still on its way waits for the rest of it.
    if (MayBecome(pending, StatusRequest) || MayBecome(pending, ProcessIdRequest)) return false;
    data_ += pending[0];
    pending.erase(0, 1);
    return true;
}

}  // namespace mox::conformance

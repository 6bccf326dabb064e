#include "os/posix/HandleRecords.h"

#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

namespace mox::platform::posix {

namespace {

std::mutex recordsLock;

std::unordered_map<int, HandleRecord>& Records() noexcept {
    static std::unordered_map<int, HandleRecord> records;
    return records;
}

}  // namespace

bool StartHandleRecord(int fd, HandleRecord record) noexcept {
    const std::lock_guard lock{recordsLock};
    try {
        Records().insert_or_assign(fd, std::move(record));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::optional<HandleRecord> FindHandleRecord(int fd) noexcept {
    const std::lock_guard lock{recordsLock};
    const auto found = Records().find(fd);
    if (found == Records().end()) return std::nullopt;
    return found->second;
}

bool SetHandleTimeouts(int fd, const CommTimeouts& timeouts) noexcept {
    const std::lock_guard lock{recordsLock};
    const auto found = Records().find(fd);
    if (found == Records().end()) return false;
    found->second.timeouts = timeouts;
    return true;
}

bool MarkWithoutModemLines(int fd) noexcept {
    const std::lock_guard lock{recordsLock};
    const auto found = Records().find(fd);
    if (found == Records().end()) return false;
    found->second.withoutModemLines = true;
    return true;
}

std::optional<HandleRecord> TakeHandleRecord(int fd) noexcept {
    const std::lock_guard lock{recordsLock};
    const auto found = Records().find(fd);
    if (found == Records().end()) return std::nullopt;
    HandleRecord taken = std::move(found->second);
    Records().erase(found);
    return taken;
}

}  // namespace mox::platform::posix

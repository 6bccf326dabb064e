/*
 * Keeps one record for each descriptor number in a single map shared by the whole process, with no
 * lock around it.
 */
#include "core/platform/posix/PosixHandleRecords.h"

#include <new>
#include <unordered_map>
#include <utility>

namespace mox::platform::posix {

namespace {

std::unordered_map<int, HandleRecord>& Records() noexcept {
    static std::unordered_map<int, HandleRecord> records;
    return records;
}

}  // namespace

bool StartHandleRecord(int fd, HandleRecord record) noexcept {
    try {
        Records().insert_or_assign(fd, std::move(record));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The pointer survives the adding and dropping of other records, even when the map rehashes, but
// not DropHandleRecord for the same descriptor.
HandleRecord* FindHandleRecord(int fd) noexcept {
    const auto found = Records().find(fd);
    return found == Records().end() ? nullptr : &found->second;
}

void DropHandleRecord(int fd) noexcept {
    Records().erase(fd);
}

}  // namespace mox::platform::posix

#include "moxprint/PortHandles.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace mox::print {
namespace {

struct KindTable {
    // Shared by calls, taken alone by a close.
    std::shared_mutex changes;
    // The handles of the open ports; changed by opens, which may run at once.
    std::mutex followedLock;
    std::vector<std::uint32_t*> followed;
};

KindTable& TableOf(PortKind kind) {
    static KindTable tables[4];
    switch (kind) {
        case PortKind::Usb:
            return tables[0];
        case PortKind::Com:
            return tables[1];
        case PortKind::Net:
            return tables[2];
        case PortKind::Lpt:
            break;
    }
    return tables[3];
}

}  // namespace

std::shared_lock<std::shared_mutex> PortHandles::HoldStill(PortKind kind) {
    return std::shared_lock(TableOf(kind).changes);
}

void PortHandles::Follow(PortKind kind, std::uint32_t& handle) {
    KindTable& table = TableOf(kind);
    const std::lock_guard lock(table.followedLock);
    table.followed.push_back(&handle);
}

void PortHandles::Close(PortKind kind, std::uint32_t& handle,
                        const std::function<void(std::uint32_t)>& close) {
    KindTable& table = TableOf(kind);
    const std::unique_lock alone(table.changes);
    close(handle);
    const std::lock_guard lock(table.followedLock);
    std::erase(table.followed, &handle);
    // A closed parallel port keeps its place in the table.
    if (kind == PortKind::Lpt) return;
    for (std::uint32_t* other : table.followed) {
        if (*other > handle) --*other;
    }
}

}  // namespace mox::print

#pragma once
// The owner a port table entry and every call using the port share: the port's handle or socket
// closes when the last of them lets go, so that a close on one thread never pulls a handle away
// from a call still using it on another, nor lets the system hand its number to the next open.

#include <memory>
#include <new>

#include "OwnedResource.h"
#include "os/Platform.h"

namespace mox {

using OwnedHandle =
    OwnedResource<platform::OsHandle, platform::CloseHandle, platform::InvalidHandleValue>;
using OwnedSocket = OwnedResource<platform::Socket, platform::closesocket, platform::InvalidSocket>;

using SharedHandle = std::shared_ptr<OwnedHandle>;
using SharedSocket = std::shared_ptr<OwnedSocket>;

// Null when memory ran out; the resource then stays with owned, which closes it.
template <typename Owned>
std::shared_ptr<Owned> Share(Owned& owned) noexcept {
    try {
        return std::make_shared<Owned>(std::move(owned));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// What a close reports for a port that has left its table: the OS close's result when no call
// uses the port any more, else inUse, and the last call using it closes it as it ends. A copy
// of the owner comes only from a table under its lock, so once the entry is gone none appears.
template <typename Owned, typename Result>
auto CloseUnlessInUse(std::shared_ptr<Owned> owner, Result inUse) noexcept {
    using CloseResult = decltype(owner->Close());
    if (owner.use_count() > 1) return static_cast<CloseResult>(inUse);
    return owner->Close();
}

}  // namespace mox

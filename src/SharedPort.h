#pragma once
// The owner a port table entry and every call using the port share: the port's handle or socket
// closes when the last of them lets go, so that a close on one thread never pulls a handle away
// from a call still using it on another, nor lets the system hand its number to the next open.

#include <memory>
#include <new>
#include <utility>

#include "OwnedResource.h"
#include "os/Platform.h"

namespace mox {

using OwnedHandle =
    OwnedResource<platform::OsHandle, platform::CloseHandle, platform::InvalidHandleValue>;
using OwnedSocket = OwnedResource<platform::Socket, platform::closesocket, platform::InvalidSocket>;

using SharedHandle = std::shared_ptr<OwnedHandle>;
using SharedSocket = std::shared_ptr<OwnedSocket>;

// The shared owners' deleter: the close that finds itself the last user asks it for the OS
// close's result; otherwise the resource just closes with its owner.
template <typename Owned>
struct ReportingDelete {
    using Result = decltype(std::declval<Owned&>().Close());
    Result* report = nullptr;
    void operator()(Owned* owned) const noexcept {
        if (report != nullptr) *report = owned->Close();
        delete owned;
    }
};

// Null when memory ran out: the resource then stays with owned, or was closed already.
template <typename Owned>
std::shared_ptr<Owned> Share(Owned& owned) noexcept {
    Owned* const shared = new (std::nothrow) Owned(std::move(owned));
    if (shared == nullptr) return nullptr;
    try {
        return std::shared_ptr<Owned>(shared, ReportingDelete<Owned>{});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// What a close reports for a port that has left its table: the OS close's result when no call
// uses the port any more, else inUse, and the last call using it closes it as it ends. A copy
// of the owner comes only from a table under its lock, so once the entry is gone a count of one
// stays one; the close then runs as the owner goes, after every earlier user's last use.
template <typename Owned, typename Result>
auto CloseUnlessInUse(std::shared_ptr<Owned> owner, Result inUse) noexcept {
    using CloseResult = typename ReportingDelete<Owned>::Result;
    if (owner.use_count() > 1) return static_cast<CloseResult>(inUse);
    CloseResult result{};
    std::get_deleter<ReportingDelete<Owned>>(owner)->report = &result;
    owner.reset();
    return result;
}

}  // namespace mox

#pragma once
// A handle, socket or descriptor closed by its owner's end, unless handed on before.

#include <atomic>
#include <utility>

namespace mox {

// close(value) closes the resource; empty is the value that holds none.
template <typename Value, auto close, Value empty>
class OwnedResource {
  public:
    explicit OwnedResource(Value value = empty) noexcept : value_(value) {}
    OwnedResource(OwnedResource&& other) noexcept : value_(other.Release()) {}
    OwnedResource(const OwnedResource&) = delete;
    OwnedResource& operator=(const OwnedResource&) = delete;
    OwnedResource& operator=(OwnedResource&&) = delete;
    ~OwnedResource() { Reset(empty); }

    bool IsOpen() const noexcept { return Get() != empty; }
    Value Get() const noexcept { return value_.load(std::memory_order_relaxed); }
    Value Release() noexcept { return value_.exchange(empty, std::memory_order_relaxed); }
    void Reset(Value value) noexcept {
        const Value old = value_.exchange(value, std::memory_order_relaxed);
        if (old != empty) close(old);
    }
    // Closes at once, with the close's own result.
    auto Close() noexcept { return close(Release()); }

  private:
    // Atomic because a port's owner is shared: a close that finds itself the last user takes the
    // value while the call that let go just before may have read it on another thread.
    std::atomic<Value> value_;
};

}  // namespace mox

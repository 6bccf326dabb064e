#pragma once
// A handle, socket or descriptor closed by its owner's end, unless handed on before.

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

    bool IsOpen() const noexcept { return value_ != empty; }
    Value Get() const noexcept { return value_; }
    Value Release() noexcept { return std::exchange(value_, empty); }
    void Reset(Value value) noexcept {
        if (IsOpen()) close(value_);
        value_ = value;
    }
    // Closes at once, with the close's own result.
    auto Close() noexcept { return close(Release()); }

  private:
    Value value_;
};

}  // namespace mox

#pragma once
// Closes an OS handle on every early return until a table entry takes it over.

#include <utility>

#include "os/Platform.h"

namespace mox {

class OwnedHandle {
  public:
    explicit OwnedHandle(platform::OsHandle handle) noexcept : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.Release()) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle& operator=(OwnedHandle&&) = delete;
    ~OwnedHandle() {
        if (IsOpen()) platform::CloseHandle(handle_);
    }

    bool IsOpen() const noexcept {
        return handle_ != platform::InvalidHandleValue && handle_ != platform::NullHandle;
    }
    platform::OsHandle Get() const noexcept { return handle_; }
    platform::OsHandle Release() noexcept {
        return std::exchange(handle_, platform::InvalidHandleValue);
    }

  private:
    platform::OsHandle handle_;
};

}  // namespace mox

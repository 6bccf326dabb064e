#pragma once
// A printer's listening socket on 127.0.0.1, at a port the kernel picks.

#include <chrono>
#include <cstdint>

namespace mox::test {

class LoopbackListener {
  public:
    // A receive buffer of that many bytes, inherited by every connection it accepts, when not 0.
    explicit LoopbackListener(int receiveBuffer = 0);
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    ~LoopbackListener();

    std::uint16_t Port() const { return port_; }
    // The descriptor of the next connection, which the caller closes; -1 when none came in time.
    int Accept(std::chrono::milliseconds wait) const;

  private:
    int fd_;
    std::uint16_t port_ = 0;
};

// Whether fd has something to read (or its end) within the wait.
bool ReadableWithin(int fd, std::chrono::milliseconds wait);

}  // namespace mox::test

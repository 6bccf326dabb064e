#pragma once
// The printer's side of network cases: a listener on 127.0.0.1 and the connections it accepts,
// written once over the runner's socket calls.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <utility>

#include "tests/conformance/Platform.h"

namespace mox::conformance {

// A socket of the test's own, closed at the end of its scope.
class OwnSocket {
  public:
    explicit OwnSocket(SocketValue s = NoSocket) : socket_(s) {}
    OwnSocket(OwnSocket&& other) noexcept : socket_(std::exchange(other.socket_, NoSocket)) {}
    OwnSocket& operator=(OwnSocket&& other) noexcept {
        std::swap(socket_, other.socket_);
        return *this;
    }
    ~OwnSocket() { Close(); }
    SocketValue Get() const { return socket_; }
    bool IsOpen() const { return socket_ != NoSocket; }
    void Close() {
        if (IsOpen()) CloseSocket(std::exchange(socket_, NoSocket));
    }

  private:
    SocketValue socket_;
};

// The printer's end of one connection.
class Peer {
  public:
    explicit Peer(OwnSocket connection) : connection_(std::move(connection)) {}

    bool IsConnected() const { return connection_.IsOpen(); }
    // True when every byte went.
    bool Send(const std::string& bytes) const;
    void Close() { connection_.Close(); }
    // Up to count bytes, waiting at most wait for each part.
    std::string Receive(std::size_t count,
                        std::chrono::milliseconds wait = std::chrono::seconds{5}) const;
    // What one read gives, at most count bytes, once something has come within wait; empty when
    // nothing came or the stream ended.
    std::string ReceiveOnce(std::size_t count, std::chrono::milliseconds wait) const;
    // Everything until the library closes its end, read in small parts with a pause after each,
    // as a slow printer reads.
    std::string ReceiveSlowlyUntilClosed(std::chrono::milliseconds pause) const;
    // The library's end was closed: the next read finds the end of the stream, or a reset.
    bool SeesClosed() const;

  private:
    OwnSocket connection_;
};

// A printer listening on 127.0.0.1. A small receive buffer, inherited by every connection it
// accepts, makes the library's socket buffers fill early.
class Listener {
  public:
    explicit Listener(int backlog = 8, int receiveBuffer = 0);
    std::uint16_t Port() const { return LocalPort(socket_.Get()); }
    // The next connection in the queue; not connected when none comes in time.
    Peer Accept(std::chrono::milliseconds wait = std::chrono::seconds{5}) const;

  private:
    OwnSocket socket_;
};

// A printer at 127.0.0.1 with a small receive buffer that waits a while before its first read,
// so that every buffer on the way fills, then reads a little at a steady pace until stopAfter.
// After that it takes nothing but keeps the connection open until the job has ended.
class PacedPrinter {
  public:
    PacedPrinter(std::chrono::milliseconds firstReadAfter, std::chrono::milliseconds stopAfter);
    PacedPrinter(const PacedPrinter&) = delete;
    PacedPrinter& operator=(const PacedPrinter&) = delete;
    ~PacedPrinter();

    std::uint16_t Port() const { return listener_.Port(); }
    // Once the library's call has returned.
    std::string Received();

  private:
    std::string Read(std::chrono::milliseconds firstReadAfter,
                     std::chrono::milliseconds stopAfter) const;

    Listener listener_;
    std::atomic<bool> jobEnded_ = false;
    std::future<std::string> received_;
};

}  // namespace mox::conformance

#include "tests/conformance/Loopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace mox::conformance {

bool Peer::Send(const std::string& bytes) const {
    return SendBytes(connection_.Get(), bytes.data(), bytes.size()) ==
           static_cast<long>(bytes.size());
}

std::string Peer::Receive(std::size_t count, std::chrono::milliseconds wait) const {
    std::string received;
    char buffer[64 * 1024];
    while (received.size() < count && WaitReadable(connection_.Get(), wait)) {
        const long n = ReceiveBytes(connection_.Get(), buffer,
                                    std::min(sizeof buffer, count - received.size()));
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

std::string Peer::ReceiveOnce(std::size_t count, std::chrono::milliseconds wait) const {
    std::string received(count, '\0');
    const long n = WaitReadable(connection_.Get(), wait)
                       ? ReceiveBytes(connection_.Get(), received.data(), count)
                       : 0;
    received.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return received;
}

std::string Peer::ReceiveSlowlyUntilClosed(std::chrono::milliseconds pause) const {
    std::string received;
    char buffer[16 * 1024];
    while (WaitReadable(connection_.Get(), std::chrono::seconds{10})) {
        const long n = ReceiveBytes(connection_.Get(), buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(pause);
    }
    return received;
}

bool Peer::SeesClosed() const {
    char byte = 0;
    return IsConnected() && WaitReadable(connection_.Get(), std::chrono::seconds{5}) &&
           ReceiveBytes(connection_.Get(), &byte, 1) <= 0;
}

Listener::Listener(int backlog, int receiveBuffer) : socket_(BoundLoopbackSocket()) {
    EXPECT_TRUE(socket_.IsOpen()) << "no socket on 127.0.0.1";
    if (receiveBuffer != 0) SetReceiveBuffer(socket_.Get(), receiveBuffer);
    EXPECT_TRUE(StartListening(socket_.Get(), backlog));
}

Peer Listener::Accept(std::chrono::milliseconds wait) const {
    if (!WaitReadable(socket_.Get(), wait)) return Peer{OwnSocket{}};
    return Peer{OwnSocket{AcceptConnection(socket_.Get())}};
}

PacedPrinter::PacedPrinter(std::chrono::milliseconds firstReadAfter,
                           std::chrono::milliseconds stopAfter)
    : listener_(1, 4096) {
    received_ =
        std::async(std::launch::async, [=, this] { return Read(firstReadAfter, stopAfter); });
}

PacedPrinter::~PacedPrinter() {
    if (received_.valid()) Received();
}

std::string PacedPrinter::Received() {
    jobEnded_ = true;
    return received_.get();
}

// Each read takes at most what the receive buffer holds, a pause of 1 ms after each.
std::string PacedPrinter::Read(std::chrono::milliseconds firstReadAfter,
                               std::chrono::milliseconds stopAfter) const {
    const Peer connection = listener_.Accept(std::chrono::seconds{10});
    if (!connection.IsConnected()) return {};
    std::this_thread::sleep_for(firstReadAfter);
    const auto start = std::chrono::steady_clock::now();
    std::string received;
    while (std::chrono::steady_clock::now() - start < stopAfter) {
        const std::string part = connection.ReceiveOnce(16 * 1024, std::chrono::seconds{10});
        if (part.empty()) break;
        received += part;
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
    for (int waited = 0; !jobEnded_ && waited < 3000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
    return received;
}

}  // namespace mox::conformance

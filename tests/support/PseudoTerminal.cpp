#include "tests/support/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace mox::test {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds TransferLimit{5};

[[noreturn]] void ThrowSystemError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    char name[128] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) ThrowSystemError("openpty");
    portPath_ = name;
    termios raw{};
    tcgetattr(master_, &raw);
    cfmakeraw(&raw);
    tcsetattr(master_, TCSANOW, &raw);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    close(slave_);
    close(master_);
}

void PseudoTerminal::SendToPort(std::string_view bytes) const {
    while (!bytes.empty()) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno != EAGAIN && errno != EINTR) ThrowSystemError("write to master");
        if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
        if (n < 0 && errno == EAGAIN) std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
}

void PseudoTerminal::WaitForPortInput(std::size_t count) const {
    const auto end = Clock::now() + TransferLimit;
    int queued = 0;
    while (ioctl(slave_, FIONREAD, &queued) == 0 && static_cast<std::size_t>(queued) < count) {
        if (Clock::now() > end) throw std::runtime_error("the port's input never arrived");
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
}

std::string PseudoTerminal::ReceiveFromPort(std::size_t count,
                                            std::chrono::milliseconds timeout) const {
    const auto end = Clock::now() + timeout;
    std::string received;
    char chunk[65536];
    while (received.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) break;
        pollfd master{master_, POLLIN, 0};
        if (poll(&master, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = read(master_, chunk, std::min(sizeof chunk, count - received.size()));
        if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    }
    return received;
}

std::string PseudoTerminal::ReceiveAllFromPort(std::size_t count) const {
    std::string received = ReceiveFromPort(count, TransferLimit);
    return received + ReceiveFromPort(1, std::chrono::milliseconds{20});
}

void PseudoTerminal::FillOutputOfPort() const {
    const std::string block(4096, 'x');
    // The kernel moves bytes along the pair a moment later, freeing room again: fill until a
    // pause frees none.
    for (bool roomFreed = true; roomFreed;) {
        roomFreed = false;
        while (write(slave_, block.data(), block.size()) > 0) roomFreed = true;
        std::this_thread::sleep_for(std::chrono::milliseconds{50});
        if (write(slave_, block.data(), 1) > 0) roomFreed = true;
    }
}

void PseudoTerminal::MakePortRaw() const {
    termios settings = PortSettings();
    cfmakeraw(&settings);
    if (tcsetattr(slave_, TCSANOW, &settings) != 0) ThrowSystemError("tcsetattr");
}

termios PseudoTerminal::PortSettings() const {
    termios settings{};
    if (tcgetattr(slave_, &settings) != 0) ThrowSystemError("tcgetattr");
    return settings;
}

}  // namespace mox::test

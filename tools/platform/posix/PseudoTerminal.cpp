#include "platform/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace mox::tools {
namespace {

class PosixPseudoTerminal final : public PseudoTerminal {
  public:
    PosixPseudoTerminal(int master, int slave, std::string name)
        : master_(master), slave_(slave), name_(std::move(name)) {}
    PosixPseudoTerminal(const PosixPseudoTerminal&) = delete;
    PosixPseudoTerminal& operator=(const PosixPseudoTerminal&) = delete;
    ~PosixPseudoTerminal() override {
        close(master_);
        close(slave_);
    }

    const std::string& DeviceName() const override { return name_; }

    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds idle) override {
        pollfd wait{master_, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(idle.count()));
        if (ready == 0 || (ready < 0 && errno == EINTR)) return {ReadResult::Outcome::Idle};
        if (ready < 0) return {ReadResult::Outcome::Failed};
        const ssize_t count = read(master_, buffer.data(), buffer.size());
        if (count > 0) return {ReadResult::Outcome::Data, static_cast<std::size_t>(count)};
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) return {ReadResult::Outcome::Idle};
        return {ReadResult::Outcome::Failed};
    }

    bool Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait) override {
        while (!bytes.empty()) {
            // The pair is held open here, so answers nobody reads pile up until writing
            // blocks; then they go, as on a line nobody listens to.
            pollfd room{master_, POLLOUT, 0};
            if (poll(&room, 1, static_cast<int>(wait.count())) == 0) tcflush(slave_, TCIFLUSH);
            const ssize_t written = write(master_, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        }
        return true;
    }

  private:
    int master_;
    // Held open so that the pair lives on between the application's opens and keeps its raw
    // line settings.
    int slave_;
    std::string name_;
};

}  // namespace

std::unique_ptr<PseudoTerminal> OpenPseudoTerminal(std::string& error) {
    int master = -1;
    int slave = -1;
    char name[PATH_MAX] = {};
    termios raw{};
    cfmakeraw(&raw);
    // Bytes pass unchanged both ways: no echo, no line editing, no newline translation.
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    return std::make_unique<PosixPseudoTerminal>(master, slave, name);
}

}  // namespace mox::tools

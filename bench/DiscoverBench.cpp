// moxprint discover over a /24 of loopback addresses (127.0.1.0/24): 8 virtual printers of
// several profiles and 8 listeners that take connections and never answer; the other addresses
// first refuse at once, then each has a full backlog that drops the connection request, so that
// the connect waits its whole time-out T. For each count of connections at once N and time-out
// T (the answer wait set to T too) it prints the time of the scan against the bound
// (256 / N + 1) x T for the connections plus one more T for naming what answered.
// Run by hand: build/linux/bench/discover_bench

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* Block = "127.0.1.0/24";
constexpr std::uint32_t BlockBase = 0x7F000100;
constexpr const char* Profiles[] = {"MOX-T80 virtual", "TUP500", "TEP-200M", "NT-80-V-UL",
                                    "TM-T88V",         "RP326",  "TSP600",   "CT-S651"};
// Hosts of the block: printers at 10 to 17, silent listeners at 100 to 107.
constexpr int FirstPrinter = 10;
constexpr int PrinterCount = 8;
constexpr int FirstSilent = 100;
constexpr int SilentCount = 8;
constexpr int LastHost = 254;
constexpr int Parallel[] = {16, 64, 256};
constexpr int TimeoutsMs[] = {200, 500};

sockaddr_in Address(int host, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(BlockBase + static_cast<std::uint32_t>(host));
    address.sin_port = htons(port);
    return address;
}

int Listen(int host, std::uint16_t port, int backlog) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = Address(host, port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, backlog) != 0)
        throw std::runtime_error("cannot listen on 127.0.1." + std::to_string(host));
    return fd;
}

bool Connects(int host, std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Address(host, port);
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

std::uint16_t FreePort() {
    const int fd = Listen(FirstPrinter, 0, 1);
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

class Children {
  public:
    ~Children() {
        for (const pid_t pid : pids_) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    void Start(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (auto& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start " + arguments[0]);
        posix_spawn_file_actions_destroy(&actions);
        pids_.push_back(pid);
    }

  private:
    std::vector<pid_t> pids_;
};

// Takes every connection and holds it, answering nothing.
class SilentListener {
  public:
    SilentListener(int host, std::uint16_t port) : fd_(Listen(host, port, 64)) {
        thread_ = std::thread([this] {
            for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0;) held_.push_back(c);
        });
    }
    ~SilentListener() {
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        for (const int c : held_) close(c);
        close(fd_);
    }

  private:
    int fd_;
    std::vector<int> held_;
    std::thread thread_;
};

// Never accepts; one connection fills its backlog, and every later request is dropped unanswered.
class DroppingListener {
  public:
    DroppingListener(int host, std::uint16_t port) : fd_(Listen(host, port, 0)) {
        filler_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Address(host, port);
        connect(filler_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    ~DroppingListener() {
        close(filler_);
        close(fd_);
    }

  private:
    int fd_;
    int filler_;
};

struct Scan {
    double seconds;
    int printers;
};

Scan Discover(std::uint16_t port, int parallel, int timeoutMs) {
    const std::string command =
        std::string(MOX_MOXPRINT) + " discover --only-given --net " + Block + " --port " +
        std::to_string(port) + " --parallel " + std::to_string(parallel) + " --timeout " +
        std::to_string(timeoutMs) + " --wait " + std::to_string(timeoutMs) + " --json";
    const auto started = Clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    pclose(pipe);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // Each printer's entry names its profile once.
    int printers = 0;
    for (std::size_t at = 0; (at = output.find("\"profile\": \"", at)) != std::string::npos; ++at)
        printers += output.compare(at + 12, 8, "unknown\"") != 0;
    return {seconds, printers};
}

}  // namespace

int main() {
    const std::uint16_t port = FreePort();
    Children printers;
    for (int i = 0; i < PrinterCount; ++i)
        printers.Start({MOX_MOXPRINT, "serve", "--listen",
                        "127.0.1." + std::to_string(FirstPrinter + i) + ":" + std::to_string(port),
                        "--profile", Profiles[i]});
    for (int i = 0; i < PrinterCount; ++i)
        while (!Connects(FirstPrinter + i, port))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<std::unique_ptr<SilentListener>> silent;
    for (int i = 0; i < SilentCount; ++i)
        silent.push_back(std::make_unique<SilentListener>(FirstSilent + i, port));
    std::printf("%s port %u: %d printers, %d silent\n", Block, port, PrinterCount, SilentCount);
    std::printf("%-10s %6s %6s %9s %11s %9s %7s\n", "the rest", "N", "T ms", "took s", "connect s",
                "bound s", "named");
    std::vector<std::unique_ptr<DroppingListener>> dropping;
    for (const char* rest : {"refuse", "drop"}) {
        if (rest == std::string("drop")) {
            for (int host = 1; host <= LastHost; ++host) {
                const bool taken = (host >= FirstPrinter && host < FirstPrinter + PrinterCount) ||
                                   (host >= FirstSilent && host < FirstSilent + SilentCount);
                if (!taken) dropping.push_back(std::make_unique<DroppingListener>(host, port));
            }
        }
        for (const int timeoutMs : TimeoutsMs) {
            for (const int parallel : Parallel) {
                const Scan scan = Discover(port, parallel, timeoutMs);
                const double t = timeoutMs / 1000.0;
                const double connectBound = (256.0 / parallel + 1) * t;
                std::printf("%-10s %6d %6d %9.3f %11.3f %9.3f %5d/%d%s\n", rest, parallel,
                            timeoutMs, scan.seconds, connectBound, connectBound + t, scan.printers,
                            PrinterCount,
                            scan.seconds <= connectBound + t ? "" : "  over the bound");
            }
        }
    }
    return 0;
}

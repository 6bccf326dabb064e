/*
 * Repeats the library's open to learn the error behind a failure. The name is first mapped to a
 * device path, then the path is opened and locked without waiting, and the first step that fails
 * has its errno put into words by Reason. An empty string means that both steps worked; the
 * descriptor is closed either way, which also drops the lock.
 */
#include "platform/DeviceProblems.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

namespace mox::tools {
namespace {

constexpr std::string_view DevicePrefix = "\\\\.\\";
constexpr int MostComPorts = 256;

// COMn's or LPTn's n, any letter case; nothing for another name.
std::optional<int> NumberAfter(std::string_view name, std::string_view kind) {
    // One to three characters may follow the kind, so n cannot overflow: COM1000 stops here,
    // COM257 at the range check below.
    if (name.size() <= kind.size() || name.size() > kind.size() + 3) return std::nullopt;
    for (std::size_t i = 0; i < kind.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != kind[i]) return std::nullopt;
    int n = 0;
    for (const char c : name.substr(kind.size())) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > MostComPorts) return std::nullopt;
    return n;
}

// The device the library opens for a name, by the table of device names in the README.
std::string DevicePath(std::string_view name) {
    // The Windows device form is accepted too, so \\.\COM12 is treated as COM12.
    if (name.starts_with(DevicePrefix)) name.remove_prefix(DevicePrefix.size());
    // Windows counts ports from 1 and Linux from 0: COM3 is /dev/ttyS2 and LPT1 is /dev/lp0.
    if (const auto com = NumberAfter(name, "COM")) return "/dev/ttyS" + std::to_string(*com - 1);
    if (const auto lpt = NumberAfter(name, "LPT")) return "/dev/lp" + std::to_string(*lpt - 1);
    return std::string(name);
}

// ENXIO needs the `fifo` flag, because a non-blocking, write-only open of a FIFO gives it when no
// reader is there.
std::string Reason(int error, bool fifo) {
    switch (error) {
        case ENOENT:
            return "no such device";
        case ENXIO:
        case ENODEV:
            return fifo ? "no program reads this FIFO" : "no device answers there";
        case EACCES:
        case EPERM:
            return "permission denied: this user may not open it (the device's group, such as "
                   "dialout or lp, lets its members in)";
        case EBUSY:
        case EWOULDBLOCK:
            return "in use by another program";
        case EISDIR:
            return "a folder, not a device";
        default:
            return std::strerror(error);
    }
}

}  // namespace

std::string DeviceOpenProblem(const std::string& name) {
    const std::string path = DevicePath(name);
    struct stat node {};
    const bool fifo = stat(path.c_str(), &node) == 0 && S_ISFIFO(node.st_mode);
    // As the library opens it: a FIFO for writing only, without waiting for a modem's carrier.
    const int fd =
        open(path.c_str(), (fifo ? O_WRONLY : O_RDWR) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return path + ": " + Reason(errno, fifo);
    // The lock is advisory, so it shows only holders that use flock as well.
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    // Saved first, since close may change errno.
    const int error = errno;
    close(fd);
    return held ? path + ": " + Reason(error, fifo) : std::string{};
}

}  // namespace mox::tools

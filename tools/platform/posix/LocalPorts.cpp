/*
 * Finds ports by scanning the device folders for known name prefixes, and judges one port by
 * opening it briefly. MachinePorts only reads folder entries and opens no device. LookAtPort first
 * sorts out the errors of open, then looks for three signs of another user: a lock file with a
 * living process, exclusive terminal mode and an flock held elsewhere.
 */
#include "platform/LocalPorts.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace mox::tools {
namespace {

namespace fs = std::filesystem;

struct NodeFamily {
    const char* folder;
    const char* prefix;
    bool parallel;
};

// A node belongs to a family when only digits follow the prefix. The order here does not matter,
// as the list is sorted afterwards.
constexpr NodeFamily Families[] = {{"/dev", "ttyS", false},
                                   {"/dev", "ttyUSB", false},
                                   {"/dev", "ttyACM", false},
                                   {"/dev", "lp", true},
                                   {"/dev/usb", "lp", true}};

// The folders where UUCP-style lock files name the process that holds a port.
constexpr const char* LockFolders[] = {"/run/lock", "/var/lock"};

bool DigitsOnly(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// ttyS2 before ttyS10.
bool NameOrder(const LocalPort& a, const LocalPort& b) {
    // "/dev/ttyS10" splits into "/dev/ttyS" and 10, so the numbers compare as numbers. The leading
    // "0" keeps stoul from throwing when a name ends in no digit.
    const auto split = [](const std::string& name) {
        std::size_t digits = name.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
        return std::pair(name.substr(0, digits), std::stoul("0" + name.substr(digits)));
    };
    return split(a.name) < split(b.name);
}

// For /dev/ttyS0 the file is LCK..ttyS0. Signal 0 sends nothing and only asks whether the process
// exists; EPERM means that it does but belongs to another user. A file left by a process that has
// ended therefore does not count.
bool LockFileHeld(const std::string& device) {
    const std::string base = fs::path(device).filename().string();
    for (const char* folder : LockFolders) {
        std::ifstream file(std::string(folder) + "/LCK.." + base);
        long pid = 0;
        if (file >> pid && pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            return true;
    }
    return false;
}

}  // namespace

std::vector<LocalPort> MachinePorts() {
    std::vector<LocalPort> ports;
    for (const NodeFamily& family : Families) {
        // With an error code, a folder that does not exist, such as /dev/usb, adds no ports
        // instead of throwing.
        std::error_code error;
        for (fs::directory_iterator it(family.folder, error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            const std::string prefix = family.prefix;
            // ttyS0 passes; a bare "lp" does not, since at least one digit must follow.
            if (name.rfind(prefix, 0) == 0 && DigitsOnly(name.substr(prefix.size())))
                ports.push_back({it->path().string(), family.parallel});
        }
    }
    std::sort(ports.begin(), ports.end(), NameOrder);
    return ports;
}

PortState LookAtPort(const std::string& name) {
    // Non-blocking: a serial line waits for no carrier, and the open takes no terminal as ours.
    const int fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EBUSY) return PortState::InUse;
        if (errno == EACCES || errno == EPERM) return PortState::Refused;
        return PortState::Absent;
    }
    // The checks below only ever change the state to InUse, so none of them can undo an earlier
    // finding.
    PortState state = LockFileHeld(name) ? PortState::InUse : PortState::Free;
    // A terminal another program took for itself (TIOCEXCL); root may open it all the same.
    int exclusive = 0;
    if (isatty(fd) && ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0)
        state = PortState::InUse;
    // The library's own lock on the ports it opens.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        state = PortState::InUse;
    else
        flock(fd, LOCK_UN);
    close(fd);
    return state;
}

}  // namespace mox::tools

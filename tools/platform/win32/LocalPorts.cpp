/*
 * Offers the names that ports can have and tests one by opening it. MachinePorts just counts
 * through COM1 to COM256 and LPT1 to LPT9, so a listed name need not exist; LookAtPort finds that
 * out.
 */
#include "platform/LocalPorts.h"

#include <windows.h>

namespace mox::tools {
namespace {

constexpr int LastCom = 256;
constexpr int LastLpt = 9;
constexpr const char* DevicePrefix = "\\\\.\\";

}  // namespace

std::vector<LocalPort> MachinePorts() {
    std::vector<LocalPort> ports;
    for (int n = 1; n <= LastCom; ++n) ports.push_back({"COM" + std::to_string(n), false});
    for (int n = 1; n <= LastLpt; ++n) ports.push_back({"LPT" + std::to_string(n), true});
    return ports;
}

PortState LookAtPort(const std::string& name) {
    const std::string path = name.rfind(DevicePrefix, 0) == 0 ? name : DevicePrefix + name;
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // A port is opened by one program at a time: another open is denied.
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
            return PortState::InUse;
        // Any other error ends here too, so Absent means that the port could not be opened, not
        // strictly that it is missing.
        return PortState::Absent;
    }
    CloseHandle(handle);
    return PortState::Free;
}

}  // namespace mox::tools

/*
 * Tests whether a device opens for reading and writing, by opening it and closing it at once, and
 * returns an empty string or a message with the reason. Nothing is held afterwards, so another
 * program may take the device right after the answer.
 */
#include "platform/DeviceProblems.h"

#include <windows.h>

namespace mox::tools {
namespace {

constexpr const char* DevicePrefix = "\\\\.\\";

std::string Reason(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return "no such device";
        // Windows answers a port another program holds with access denied.
        case ERROR_ACCESS_DENIED:
            return "access denied: in use by another program, or not allowed to this user";
        case ERROR_SHARING_VIOLATION:
            return "in use by another program";
        default:
            return "system error " + std::to_string(error);
    }
}

}  // namespace

std::string DeviceOpenProblem(const std::string& name) {
    // Port names from COM10 up open only with this prefix; a name that already has it does not get
    // a second.
    const std::string path = name.rfind(DevicePrefix, 0) == 0 ? name : DevicePrefix + name;
    const HANDLE device = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) return name + ": " + Reason(GetLastError());
    CloseHandle(device);
    return {};
}

}  // namespace mox::tools

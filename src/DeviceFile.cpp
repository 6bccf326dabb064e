#include "DeviceFile.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace mox {

using namespace platform;

std::u16string WidenDeviceName(const char* name) {
    if (name == nullptr) return {};
    const std::size_t bytes = std::strlen(name) + 1;
    if (bytes > INT32_MAX) return {};
    try {
        // One call in the pages in use, where a byte gives at most one UTF-16 unit; a page that
        // gives more is asked for the size first.
        std::u16string wide(bytes, u'\0');
        int units = MultiByteToWideChar(CpThreadAcp, MbErrInvalidChars, name, -1, wide.data(),
                                        static_cast<int>(bytes));
        if (units == 0 && GetLastError() == ErrorInsufficientBuffer) {
            units = MultiByteToWideChar(CpThreadAcp, MbErrInvalidChars, name, -1, nullptr, 0);
            if (units <= 0) return {};
            wide.assign(static_cast<std::size_t>(units), u'\0');
            if (MultiByteToWideChar(CpThreadAcp, MbErrInvalidChars, name, -1, wide.data(), units) !=
                units) {
                return {};
            }
        }
        if (units <= 0) return {};
        wide.resize(static_cast<std::size_t>(units) - 1);  // drop the converted terminator
        return wide;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

OsHandle OpenDeviceW(const std::u16string& name) {
    return CreateFileW(name.c_str(), GenericRead | GenericWrite, 0, nullptr, OpenExisting, 0,
                       NullHandle);
}

OsHandle OpenDeviceA(const char* name) {
    if (name == nullptr) return InvalidHandleValue;
    return CreateFileA(name, GenericRead | GenericWrite, 0, nullptr, OpenExisting, 0, NullHandle);
}

void ApplyCommTimeouts(OsHandle device, const CommTimeouts& timeouts) {
    CommTimeouts block{};
    // Read although every field is replaced, so that drivers see the read-before-write order of
    // Windows programs.
    GetCommTimeouts(device, &block);
    block = timeouts;
    SetCommTimeouts(device, &block);
}

std::uint32_t ReadDevice(OsHandle device, void* buffer, std::uint32_t count) {
    if (buffer == nullptr && count != 0) return 0;
    Dword read = 0;
    return ReadFile(device, buffer, count, &read, nullptr) ? read : 0;
}

std::uint32_t DropInputAndWrite(OsHandle device, const void* data, std::uint32_t count) {
    if (data == nullptr && count != 0) return 0;
    PurgeComm(device, PurgeRxClear);
    Dword written = 0;
    return WriteFile(device, data, count, &written, nullptr) ? written : 0;
}

}  // namespace mox

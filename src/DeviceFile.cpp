#include "DeviceFile.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace mox {

using namespace platform;

std::u16string WidenDeviceName(const char* name) {
    if (name == nullptr) return {};
    const std::string_view bytes(name);
    // Windows counts the name with its terminator in an int.
    if (bytes.size() + 1 > INT32_MAX) return {};
    std::optional<std::u16string> wide = WidenFromCodePage(CpThreadAcp, bytes, Unconvertible::Fail);
    return wide ? std::move(*wide) : std::u16string{};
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

DeviceWrite DropInputAndWrite(OsHandle device, const void* data, std::uint32_t count) {
    if (data == nullptr && count != 0) return {0, true};
    PurgeComm(device, PurgeRxClear);
    Dword written = 0;
    const bool failed = !WriteFile(device, data, count, &written, nullptr);
    return {written, failed};
}

std::uint32_t DropInputAndWritePiece(OsHandle device, const void* data, std::uint32_t count) {
    const DeviceWrite write = DropInputAndWrite(device, data, count);
    return write.failed ? 0 : write.written;
}

}  // namespace mox

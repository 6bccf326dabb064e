/*
 * Lists USB printers and then USB devices through the Windows SetupAPI. ListUsbInterfaces runs
 * ListClass for one interface class after the other, and both append to the caller's vector. The
 * ids are cut out of the device path. If a pass cannot open its set, the listing ends with error
 * filled, and entries added before stay in the vector.
 */
#include "platform/UsbDevices.h"

#include <windows.h>

// After windows.h, which it needs.
#include <setupapi.h>

#include <cstdlib>
#include <memory>

namespace mox::tools {
namespace {

// GUID_DEVINTERFACE_USBPRINT and GUID_DEVINTERFACE_USB_DEVICE.
constexpr GUID UsbPrintInterfaces = {
    0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
constexpr GUID UsbDeviceInterfaces = {
    0xa5dcbf10, 0x6530, 0x11d2, {0x90, 0x1f, 0x00, 0xc0, 0x4f, 0xb9, 0x51, 0xed}};

// The first call counts bytes with the terminating zero, so a size of 1 is an empty text. The
// second writes that zero over the string's own terminator.
std::string Narrow(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string narrow(static_cast<std::size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

// The four hex digits after "vid_" or "pid_" in a device path, in any letter case.
std::uint16_t IdAfter(const std::string& path, const char* key) {
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t at = lower.find(key);
    if (at == std::string::npos) return 0;
    // The + 4 skips the key, which must thus be four characters long, and in lower case to be
    // found: "vid_1a2b" gives 0x1a2b.
    return static_cast<std::uint16_t>(std::strtoul(lower.substr(at + 4, 4).c_str(), nullptr, 16));
}

// Frees the device set on every way out of ListClass. HDEVINFO is a void pointer, so a
// unique_ptr<void> can hold it.
struct DeviceSetCloser {
    void operator()(HDEVINFO set) const { SetupDiDestroyDeviceInfoList(set); }
};

bool ListClass(const GUID& interfaceClass, UsbInterface::Kind kind,
               std::vector<UsbInterface>& interfaces, std::string& error) {
    const HDEVINFO handle = SetupDiGetClassDevsW(&interfaceClass, nullptr, nullptr,
                                                 DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (handle == INVALID_HANDLE_VALUE) {
        error = "SetupDiGetClassDevsW failed with error " + std::to_string(GetLastError());
        return false;
    }
    const std::unique_ptr<void, DeviceSetCloser> set(handle);
    SP_DEVICE_INTERFACE_DATA data{};
    // SetupAPI takes the structure's version from cbSize and fails if it is not set.
    data.cbSize = sizeof data;
    for (DWORD index = 0;
         SetupDiEnumDeviceInterfaces(handle, nullptr, &interfaceClass, index, &data); ++index) {
        DWORD size = 0;
        // With no buffer this call fails as expected and only reports the bytes needed, so its
        // result is not checked. If size stays too small, the entry is skipped.
        SetupDiGetDeviceInterfaceDetailW(handle, &data, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
        std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size]);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block.get());
        // This is the size of the fixed structure, not of the whole block, which also holds the
        // path that runs on behind it.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(handle, &data, detail, size, nullptr, nullptr))
            continue;
        const std::string path = Narrow(detail->DevicePath);
        interfaces.push_back({kind, IdAfter(path, "vid_"), IdAfter(path, "pid_"), path});
    }
    return true;
}

}  // namespace

bool ListUsbInterfaces(std::vector<UsbInterface>& interfaces, std::string& error) {
    return ListClass(UsbPrintInterfaces, UsbInterface::Kind::Printer, interfaces, error) &&
           ListClass(UsbDeviceInterfaces, UsbInterface::Kind::Device, interfaces, error);
}

}  // namespace mox::tools

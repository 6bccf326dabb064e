// USB printers once entered: write, read, close that removes the entry, and the one-shot write
// that finds the device by vendor and product ID given as hex text.

#include <optional>

#include "DeviceFile.h"
#include "MoxPrinterDll.h"
#include "PieceWriter.h"
#include "PortTables.h"
#include "usb/HexId.h"
#include "usb/UsbDiscovery.h"

using namespace mox;
using namespace mox::platform;

namespace {

constexpr std::int32_t MaxUsbId = 0xFFFF;

// The bytes written; nothing when the platform write failed, its reason left in the last error.
std::optional<Dword> WriteToDevice(OsHandle device, const void* data, Dword count) {
    Dword written = 0;
    if (!WriteFile(device, data, count, &written, nullptr)) return std::nullopt;
    return written;
}

}  // namespace

extern "C" {

int32_t MOX_API WriteUsb(uint32_t handle, const void* buffer, uint32_t count) {
    const SharedHandle device = PortOwner(UsbPortTable, handle);
    if (!device) return MOX_USB_INVALID_HANDLE;
    if (buffer == nullptr && (count & 0xFFFF) != 0)
        return static_cast<int32_t>(ErrorInvalidParameter);
    const std::optional<Dword> written = WriteToDevice(device->Get(), buffer, count & 0xFFFF);
    return static_cast<int32_t>(written ? *written : GetLastError());
}

int32_t MOX_API ReadUsb(uint32_t handle, void* buffer, uint32_t count) {
    const SharedHandle device = PortOwner(UsbPortTable, handle);
    if (!device) return 0;
    return static_cast<int32_t>(ReadDevice(device->Get(), buffer, count & 0xFFFF));
}

int32_t MOX_API CloseUsb(uint32_t handle) {
    std::optional<UsbPortEntry> entry = UsbPortTable.TakeEntry(
        handle, [](const UsbPortEntry& named) { return named.owner != nullptr; });
    if (!entry) return 0;
    return CloseUnlessInUse(std::move(entry->owner), Bool{1});
}

int32_t MOX_API usbportwrite(const char* vidText, const char* pidText, uint32_t length,
                             const void* data) {
    const int32_t vid = ParseHexId(vidText);
    if (vid <= 0) return MOX_USB_BAD_VENDOR_ID;
    const int32_t pid = ParseHexId(pidText);
    if (pid <= 0) return MOX_USB_BAD_PRODUCT_ID;
    const int32_t fullResult = vid > MaxUsbId || pid > MaxUsbId ? MOX_USB_ID_CUT_TO_16_BITS : 0;
    if (data == nullptr && length != 0) return MOX_USB_WRITE_FAILED;

    // The device holds an entry for as long as the job runs, as if opened with OpenUsbEx, but every
    // piece goes through the job's own owner: another thread's close may move or take the entry
    // meanwhile, and the device then closes once, when the job lets go.
    const EnteredUsbDevice entered =
        EnterUsbDevice(static_cast<std::uint16_t>(vid), static_cast<std::uint16_t>(pid));
    if (entered.result <= 0) return MOX_USB_WRITE_OPEN_FAILED;
    const OsHandle device = entered.owner->Get();
    const bool allWritten =
        WriteInPieces(data, length, [device](const std::uint8_t* piece, std::uint32_t count) {
            return WriteToDevice(device, piece, count).value_or(0);
        });
    RemoveOwnEntry(UsbPortTable, entered.owner);
    return allWritten ? fullResult : MOX_USB_WRITE_FAILED;
}

}  // extern "C"

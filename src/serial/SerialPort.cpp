// Serial (COM) ports: open with validated line settings, read, write, close, one-shot write.

#include <optional>
#include <utility>

#include "DeviceFile.h"
#include "MoxPrinterDll.h"
#include "PieceWriter.h"
#include "PortTables.h"
#include "serial/LineSettings.h"

using namespace mox;
using namespace mox::platform;

namespace {

constexpr CommTimeouts SerialTimeouts{0, 2, 20, 0, 0};

// COM10 and up open only through the device namespace; COM1 to COM9 need no prefix.
std::u16string ComDevicePath(const char* portName) {
    std::u16string path = WidenDeviceName(portName);
    constexpr std::u16string_view prefix = u"\\\\.\\";
    if (path.size() >= 5 && !path.starts_with(prefix)) {
        try {
            path.insert(0, prefix);
        } catch (const std::bad_alloc&) {
            return {};
        }
    }
    return path;
}

// A block built from nothing, so that no setting of the port survives.
Dcb ReadThenClearCommState(OsHandle port) {
    Dcb block{};
    // Read although its result is dropped, so that drivers see the read-before-write order of
    // Windows programs.
    GetCommState(port, &block);
    block = Dcb{};
    return block;
}

// The open port with its line settings applied, or nothing with OpenComW's failure code.
struct OpenedComPort {
    OwnedHandle port;
    int32_t failure;
};

OpenedComPort OpenWithLineSettings(const char* portName, uint32_t baudRate, uint32_t parity,
                                   uint32_t byteSize, uint32_t dtrControl, uint32_t stopBits) {
    OwnedHandle port{OpenDeviceW(ComDevicePath(portName))};
    if (!port.IsOpen()) return {OwnedHandle{InvalidHandleValue}, MOX_COM_OPEN_FAILED};
    ApplyCommTimeouts(port.Get(), SerialTimeouts);

    Dcb block = ReadThenClearCommState(port.Get());
    if (const int32_t code =
            ValidateLineSettings(baudRate, parity, byteSize, dtrControl, stopBits, block)) {
        return {std::move(port), code};
    }
    SetCommState(port.Get(), &block);
    return {std::move(port), 0};
}

}  // namespace

extern "C" {

int32_t MOX_API OpenComW(const char* portName, uint32_t baudRate, uint32_t parity,
                         uint32_t byteSize, uint32_t dtrControl, uint32_t stopBits) {
    OpenedComPort opened =
        OpenWithLineSettings(portName, baudRate, parity, byteSize, dtrControl, stopBits);
    if (opened.failure != 0) return opened.failure;
    const SharedHandle port = Share(opened.port);
    if (!port) return MOX_COM_OPEN_FAILED;
    const std::uint32_t handle = ComPortTable.AppendEntry({MakeDeviceNameField(portName), port});
    if (handle == 0) return MOX_COM_OPEN_FAILED;
    return static_cast<int32_t>(handle);
}

MoxOsHandle MOX_API OpenComA(const char* portName, uint32_t baudRate) {
    const OsHandle port = OpenDeviceA(portName);
    if (port == InvalidHandleValue) return MOX_INVALID_OS_HANDLE;
    ApplyCommTimeouts(port, SerialTimeouts);

    Dcb block = ReadThenClearCommState(port);
    block.baudRate = baudRate;
    block.fDtrControl = DtrControlEnable;
    block.byteSize = 8;
    block.parity = NoParity;
    block.stopBits = OneStopBit;
    SetCommState(port, &block);
    return reinterpret_cast<MoxOsHandle>(port);
}

int32_t MOX_API ReadCom(uint32_t handle, void* buffer, uint32_t count) {
    const SharedHandle port = PortOwner(ComPortTable, handle);
    if (!port) return 0;
    return static_cast<int32_t>(ReadDevice(port->Get(), buffer, count & 0xFFFF));
}

int32_t MOX_API WriteCom(uint32_t handle, const void* buffer, uint32_t count) {
    const SharedHandle port = PortOwner(ComPortTable, handle);
    if (!port) return 0;
    return static_cast<int32_t>(DropInputAndWrite(port->Get(), buffer, count).written);
}

int32_t MOX_API CloseCom(uint32_t handle) {
    std::optional<ComPortEntry> entry = ComPortTable.TakeEntry(handle);
    if (!entry) return 0;
    return CloseUnlessInUse(std::move(entry->owner), Bool{1});
}

// The job's port holds an entry for as long as the job runs, as if opened with OpenComW, but is
// written through the job's own owner: another thread's close may move or take the entry
// meanwhile, and the port then closes once, when the job lets go.
int32_t MOX_API comportwrite(const char* portName, uint32_t baudRate, uint32_t parity,
                             uint32_t byteSize, uint32_t dtrControl, uint32_t stopBits,
                             uint32_t length, const void* data) {
    if (data == nullptr && length != 0) return MOX_COM_WRITE_FAILED;
    OpenedComPort opened =
        OpenWithLineSettings(portName, baudRate, parity, byteSize, dtrControl, stopBits);
    if (opened.failure != 0) return opened.failure;
    const SharedHandle port = Share(opened.port);
    if (!port) return MOX_COM_OPEN_FAILED;
    if (ComPortTable.AppendEntry({MakeDeviceNameField(portName), port}) == 0) {
        return MOX_COM_OPEN_FAILED;
    }
    const OsHandle device = port->Get();
    const bool allWritten =
        WriteInPieces(data, length, [device](const std::uint8_t* piece, std::uint32_t count) {
            return DropInputAndWritePiece(device, piece, count);
        });
    // A driver that buffers output would lose the tail of the job at the close.
    FlushFileBuffers(device);
    RemoveOwnEntry(ComPortTable, port);
    return allWritten ? 0 : MOX_COM_WRITE_FAILED;
}

}  // extern "C"

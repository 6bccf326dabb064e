// Parallel (LPT) ports: open with fixed time-outs, read, write, close that keeps the entry's
// place, one-shot write.

#include <optional>
#include <utility>

#include "DeviceFile.h"
#include "MoxPrinterDll.h"
#include "PieceWriter.h"
#include "PortTables.h"

using namespace mox;
using namespace mox::platform;

namespace {

// A read of n bytes ends after at most 20 n + 20 ms, a write after n + 2000 ms.
constexpr CommTimeouts ParallelTimeouts{0, 20, 20, 1, 2000};

// The name goes to the platform as widened: a parallel device takes no prefix.
OwnedHandle OpenParallelDevice(const char* name) {
    OwnedHandle device{OpenDeviceW(WidenDeviceName(name))};
    if (device.IsOpen()) ApplyCommTimeouts(device.Get(), ParallelTimeouts);
    return device;
}

}  // namespace

extern "C" {

int32_t MOX_API OpenLptW(const char* name) {
    OwnedHandle device = OpenParallelDevice(name);
    if (!device.IsOpen()) return MOX_LPT_OPEN_FAILED;
    const SharedHandle port = Share(device);
    if (!port) return MOX_LPT_OPEN_FAILED;
    // Closed entries keep their places, so a program that opens and closes a port for every
    // receipt fills the table in time: then the first closed entry takes the port.
    const std::uint32_t handle = LptPortTable.AppendOrReuseEntry(
        {MakeDeviceNameField(name), port}, [](const LptPortEntry& entry) { return !entry.owner; });
    if (handle == 0) return MOX_LPT_OPEN_FAILED;
    return static_cast<int32_t>(handle);
}

MoxOsHandle MOX_API OpenLptA(const char* name) {
    const OsHandle device = OpenDeviceA(name);
    if (device == InvalidHandleValue) return MOX_INVALID_OS_HANDLE;
    ApplyCommTimeouts(device, ParallelTimeouts);
    return reinterpret_cast<MoxOsHandle>(device);
}

int32_t MOX_API ReadLpt(uint32_t handle, void* buffer, uint32_t size) {
    const SharedHandle port = PortOwner(LptPortTable, handle);
    if (!port) return 0;
    return static_cast<int32_t>(ReadDevice(port->Get(), buffer, size & 0xFFFF));
}

int32_t MOX_API WriteLpt(uint32_t handle, const void* data, uint32_t length) {
    const SharedHandle port = PortOwner(LptPortTable, handle);
    if (!port) return 0;
    return static_cast<int32_t>(DropInputAndWrite(port->Get(), data, length & 0xFFFF).written);
}

int32_t MOX_API CloseLpt(uint32_t handle) {
    std::optional<SharedHandle> port = LptPortTable.ChangeEntry(
        handle, [](LptPortEntry& entry) { return std::exchange(entry.owner, nullptr); });
    if (!port || !*port) return 0;
    return CloseUnlessInUse(std::move(*port), Bool{1}) ? 1 : 0;
}

int32_t MOX_API Lptportwrite(const char* name, uint32_t length, const void* data) {
    if (data == nullptr && length != 0) return MOX_LPT_WRITE_FAILED;
    OwnedHandle device = OpenParallelDevice(name);
    if (!device.IsOpen()) return MOX_LPT_OPEN_FAILED;
    // The port is reached through its own handle, not a table position, so that the write works
    // even when the table is too full to name a new entry.
    const bool allWritten =
        WriteInPieces(data, length, [&device](const std::uint8_t* piece, std::uint32_t count) {
            return DropInputAndWritePiece(device.Get(), piece, count);
        });
    // No FlushFileBuffers before the close, unlike comportwrite: it knows no time-out, and a
    // printer that stopped taking bytes would hold the call for ever, where each piece's write
    // already gives up after its own time-out.
    device.Close();
    // Every parallel open leaves its entry behind, emptied; a full table just records no more.
    LptPortTable.AppendEntry({MakeDeviceNameField(name), nullptr});
    return allWritten ? 0 : MOX_LPT_WRITE_FAILED;
}

}  // extern "C"

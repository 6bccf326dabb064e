// The DLL as a loader sees it: the exported names, and the calling convention behind them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ComPorts.h"
#include "MoxDll.h"
#include "StackProbe.h"

namespace {

// One argument as a 32-bit stack slot. The cast keeps the whole address only where pointers have
// 32 bits.
std::uint32_t Arg(const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// No port table ever holds this many entries, so the handle never resolves.
constexpr std::uint32_t UnusedHandle = 0xFFFF;
constexpr const char* MissingFile = "C:\\no-such-printer";

// The two sums differ only in who removes the 12 bytes of arguments: the caller here, the function
// itself in StdcallSum. Adding the values up also shows that all three arrived.
std::int32_t __cdecl CdeclSum(std::int32_t a, std::int32_t b, std::int32_t c) {
    return a + b + c;
}
std::int32_t __stdcall StdcallSum(std::int32_t a, std::int32_t b, std::int32_t c) {
    return a + b + c;
}

TEST(Exports, EveryListedNameResolves) {
    LoadedLibrary library(MoxDllFileName);
    ASSERT_TRUE(library.IsLoaded());
    for (const char* name : mox::conformance::ExportNames) {
        EXPECT_NE(library.Address(name), nullptr) << name;
    }
}

// Exactly the listed names: none decorated (_Name@N), none left over.
TEST(Exports, ExportDirectoryHoldsExactlyTheListedNames) {
    LoadedLibrary library(MoxDllFileName);
    ASSERT_TRUE(library.IsLoaded());
    std::vector<std::string> exported = library.ExportDirectoryNames();
    std::vector<std::string> listed(std::begin(mox::conformance::ExportNames),
                                    std::end(mox::conformance::ExportNames));
    // Sorted because the two lists need not share an order. Comparing whole vectors also catches a
    // surplus or repeated name, which looking up each listed name would not.
    std::sort(exported.begin(), exported.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(exported, listed);
}

// Tests the probe itself, so that a shift of 0 in the export test below can be taken as callee
// cleanup.
TEST(StackProbe, TellsCalleeCleanupFromCallerCleanup) {
    const std::uint32_t arguments[] = {1, 2, 3};
    const ProbedCall cdeclCall =
        CallMeasuringStack(reinterpret_cast<const void*>(&CdeclSum), arguments);
    EXPECT_EQ(cdeclCall.result, 6);
    // Three arguments of 4 bytes are still on the stack when the function returns, hence -12.
    EXPECT_EQ(cdeclCall.stackShift, -12);
    const ProbedCall stdcallCall =
        CallMeasuringStack(reinterpret_cast<const void*>(&StdcallSum), arguments);
    EXPECT_EQ(stdcallCall.result, 6);
    EXPECT_EQ(stdcallCall.stackShift, 0);
}

using ExportCallTest = MoxDllTest;

// Each export, called with arguments it rejects without touching a device, removes exactly its
// own arguments from the stack.
TEST_F(ExportCallTest, ExportsRemoveTheirArgumentsFromTheStack) {
    std::uint8_t buffer[4] = {};
    // INVALID_HANDLE_VALUE, as the 32-bit result register holds it.
    constexpr std::int32_t InvalidHandle = -1;
    // The arguments stand in the order of the C declaration, one slot each. Their number matters
    // as much as their values: a __stdcall function removes a fixed count, so a slot too few or
    // too many here shows up as a shift of 4 bytes.
    struct Case {
        const char* name;
        std::vector<std::uint32_t> arguments;
        std::int32_t result;
    };
    // Each row must fail early, through a name that cannot be opened, a handle that does not
    // resolve or an id that is refused. OpenUsb takes no arguments, so both conventions leave its
    // stack level and its row tells only about the result.
    const Case cases[] = {
        {"OpenComW", {Arg(MissingComPort), 9600, 0, 8, 1, 0}, MOX_COM_OPEN_FAILED},
        {"OpenComA", {Arg(MissingComPort), 9600}, InvalidHandle},
        {"ReadCom", {UnusedHandle, Arg(buffer), sizeof buffer}, 0},
        {"WriteCom", {UnusedHandle, Arg(buffer), sizeof buffer}, 0},
        {"CloseCom", {UnusedHandle}, 0},
        {"comportwrite",
         {Arg(MissingComPort), 9600, 0, 8, 1, 0, sizeof buffer, Arg(buffer)},
         MOX_COM_OPEN_FAILED},
        {"OpenLptW", {Arg(MissingFile)}, MOX_LPT_OPEN_FAILED},
        {"OpenLptA", {Arg(MissingFile)}, InvalidHandle},
        {"ReadLpt", {UnusedHandle, Arg(buffer), sizeof buffer}, 0},
        {"WriteLpt", {UnusedHandle, Arg(buffer), sizeof buffer}, 0},
        {"CloseLpt", {UnusedHandle}, 0},
        {"Lptportwrite", {Arg(MissingFile), sizeof buffer, Arg(buffer)}, MOX_LPT_OPEN_FAILED},
        // No USB device is present under Wine.
        {"OpenUsb", {}, MOX_USB_NOT_FOUND},
        {"OpenUsbEx", {0x1FC9, 1}, MOX_USB_NOT_FOUND},
        {"WriteUsb", {UnusedHandle, Arg(buffer), sizeof buffer}, MOX_USB_INVALID_HANDLE},
        {"ReadUsb", {UnusedHandle, Arg(buffer), sizeof buffer}, 0},
        {"CloseUsb", {UnusedHandle}, 0},
        {"usbportwrite", {Arg("0"), Arg("1"), sizeof buffer, Arg(buffer)}, MOX_USB_BAD_VENDOR_ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Looked up as a bare address and not called through api: in a typed call the compiler
        // would follow the declared convention, and the probe could not measure the stack.
        const void* function = library->Address(c.name);
        ASSERT_NE(function, nullptr);
        const ProbedCall call = CallMeasuringStack(function, c.arguments);
        // An export with caller cleanup would leave its arguments behind: -12 for the three of
        // WriteCom, -32 for the eight of comportwrite.
        EXPECT_EQ(call.stackShift, 0);
        EXPECT_EQ(call.result, c.result);
    }
}

}  // namespace

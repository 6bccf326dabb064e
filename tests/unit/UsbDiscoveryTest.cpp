// OpenUsb and OpenUsbEx on the recording fake: the listing they ask for, which interface they
// take, what is opened and entered, and every failure on the way.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "tests/fake/CallLists.h"
#include "tests/fake/FakePlatformTest.h"
#include "tests/fake/TableContents.h"
#include "tests/unit/UsbInterfaces.h"

namespace mox {
namespace {

using namespace fake;
using namespace platform;

using ::testing::ElementsAre;

const Functions Listed = {"ListUsbInterfaces"};
const Functions Opened = {"CreateFileW"};

constexpr Dword ReadWrite = GenericRead | GenericWrite;
// No more interfaces than these are ever looked at.
constexpr std::size_t ScanBound = 20;

UsbInterface WithoutPath(UsbInterface interface) {
    interface.path.clear();
    return interface;
}

// The same scan through either call: its class, the open, an interface it takes, one it passes
// over, and the IDs the table gets.
struct DiscoveryCall {
    const char* label;
    UsbInterfaceClass interfaceClass;
    void (*add)(UsbInterface interface);
    int32_t (*open)();
    UsbInterface matching;
    UsbInterface other;
    std::uint16_t enteredVid;
    std::uint16_t enteredPid;
};

const DiscoveryCall DiscoveryCalls[] = {
    {"OpenUsb", UsbInterfaceClass::Printer, AddPrinterInterface, [] { return OpenUsb(); },
     UsbInterfaceWith(0x1FC9, 1), UsbInterfaceWith(0x9999, 1), 0, 0},
    {"OpenUsbEx", UsbInterfaceClass::Device, AddDeviceInterface,
     [] { return OpenUsbEx(0x1FC9, 1); }, UsbInterfaceWith(0x1FC9, 1), UsbInterfaceWith(0x1FC9, 2),
     0x1FC9, 1},
};

void PrintTo(const DiscoveryCall& call, std::ostream* out) {
    *out << call.label;
}

class UsbDiscoveryTest : public FakePlatformTest {
  protected:
    static void CloseAllDevices() {
        while (UsbPortTable.Count() != 0) ASSERT_NE(CloseUsb(0), 0);
    }

    std::vector<std::string> OpenedNames() const {
        std::vector<std::string> names;
        for (const auto& args : fake.ArgsOf<CreateFileArgs>("CreateFileW")) {
            names.push_back(args.name);
        }
        return names;
    }
};

class UsbScanTest : public UsbDiscoveryTest, public ::testing::WithParamInterface<DiscoveryCall> {
  protected:
    void Add(const UsbInterface& interface, std::size_t times = 1) const {
        for (std::size_t i = 0; i < times; ++i) GetParam().add(interface);
    }
};

TEST_P(UsbScanTest, NoInterfacePresentIsNotFound) {
    EXPECT_EQ(GetParam().open(), MOX_USB_NOT_FOUND);
    EXPECT_EQ(fake.Functions(), Listed);
    EXPECT_THAT(fake.ArgsOf<ListUsbInterfacesArgs>("ListUsbInterfaces"),
                ElementsAre(ListUsbInterfacesArgs{GetParam().interfaceClass, ScanBound}));
    EXPECT_EQ(UsbPortTable.Count(), 0u);
}

TEST_P(UsbScanTest, OpensTheMatchExclusivelyAndEntersIt) {
    Add(GetParam().other);
    Add(GetParam().matching);
    ASSERT_EQ(GetParam().open(), 1);

    EXPECT_EQ(fake.Functions(), Listed + Opened);
    EXPECT_THAT(fake.ArgsOf<CreateFileArgs>("CreateFileW"),
                ElementsAre(CreateFileArgs{NameOf(GetParam().matching), ReadWrite, 0, nullptr,
                                           OpenExisting, 0, NullHandle}));
    ASSERT_EQ(UsbPortTable.Count(), 1u);
    EXPECT_EQ(fake::OsHandleAt(UsbPortTable, 1), fake.LastHandedOut());
    EXPECT_EQ(UsbPortTable.At(1).vid, GetParam().enteredVid);
    EXPECT_EQ(UsbPortTable.At(1).pid, GetParam().enteredPid);
    CloseAllDevices();
}

TEST_P(UsbScanTest, NeverLooksPastTheTwentiethInterface) {
    Add(GetParam().other, ScanBound);
    Add(GetParam().matching);
    EXPECT_EQ(GetParam().open(), MOX_USB_NOT_FOUND);
    EXPECT_EQ(fake.Functions(), Listed);
    EXPECT_EQ(UsbPortTable.Count(), 0u);
}

TEST_P(UsbScanTest, TakesAMatchThatIsTheTwentiethInterface) {
    Add(GetParam().other, ScanBound - 1);
    Add(GetParam().matching);
    EXPECT_EQ(GetParam().open(), 1);
    EXPECT_EQ(OpenedNames(), std::vector<std::string>{NameOf(GetParam().matching)});
    CloseAllDevices();
}

TEST_P(UsbScanTest, TheFirstMatchWinsEveryTime) {
    UsbInterface first = GetParam().matching;
    first.path += u"A";
    UsbInterface second = GetParam().matching;
    second.path += u"B";
    Add(GetParam().other, 2);
    Add(first);
    Add(GetParam().other, 2);
    Add(second);

    EXPECT_EQ(GetParam().open(), 1);
    EXPECT_EQ(GetParam().open(), 2);
    EXPECT_EQ(OpenedNames(), std::vector<std::string>(2, NameOf(first)));
    EXPECT_NE(fake::OsHandleAt(UsbPortTable, 1), fake::OsHandleAt(UsbPortTable, 2));
    CloseAllDevices();
}

// Active and neither the default nor removed, or passed over.
struct StateCase {
    const char* label;
    bool active;
    bool isDefault;
    bool removed;
};

const StateCase NotExactlyActive[] = {
    {"Inactive", false, false, false},    {"ActiveDefault", true, true, false},
    {"Default", false, true, false},      {"Removed", false, false, true},
    {"ActiveRemoved", true, false, true}, {"ActiveDefaultRemoved", true, true, true},
};

class UsbStateTest : public UsbDiscoveryTest,
                     public ::testing::WithParamInterface<std::tuple<DiscoveryCall, StateCase>> {};

TEST_P(UsbStateTest, AnInterfaceNotExactlyActiveIsPassedOverWithOrWithoutAPath) {
    const auto& [call, state] = GetParam();
    UsbInterface passedOver = call.matching;
    passedOver.active = state.active;
    passedOver.isDefault = state.isDefault;
    passedOver.removed = state.removed;
    call.add(passedOver);
    call.add(WithoutPath(passedOver));
    UsbInterface taken = call.matching;
    taken.path += u"-active";
    call.add(taken);

    EXPECT_EQ(call.open(), 1);
    EXPECT_EQ(OpenedNames(), std::vector<std::string>{NameOf(taken)});
    CloseAllDevices();
}

INSTANTIATE_TEST_SUITE_P(States, UsbStateTest,
                         ::testing::Combine(::testing::ValuesIn(DiscoveryCalls),
                                            ::testing::ValuesIn(NotExactlyActive)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) + "_" +
                                    std::get<1>(info.param).label;
                         });

TEST_P(UsbScanTest, AnExactlyActiveInterfaceWithoutAPathEndsTheScan) {
    // Whether it would have matched plays no part: its turn comes before the match's.
    Add(GetParam().other);
    Add(WithoutPath(GetParam().other));
    Add(GetParam().matching);
    EXPECT_EQ(GetParam().open(), MOX_USB_NO_DEVICE_PATH);
    EXPECT_EQ(fake.Functions(), Listed);
    EXPECT_EQ(UsbPortTable.Count(), 0u);
}

TEST_P(UsbScanTest, AnInterfaceWithoutAPathAfterTheMatchIsNeverReached) {
    Add(GetParam().matching);
    Add(WithoutPath(GetParam().matching));
    EXPECT_EQ(GetParam().open(), 1);
    EXPECT_EQ(OpenedNames(), std::vector<std::string>{NameOf(GetParam().matching)});
    CloseAllDevices();
}

TEST_P(UsbScanTest, NoListIsNoInterfaceList) {
    fake.Script("ListUsbInterfaces", Fails(ErrorGenFailure));
    Add(GetParam().matching);
    EXPECT_EQ(GetParam().open(), MOX_USB_NO_INTERFACE_LIST);
    EXPECT_EQ(fake.Functions(), Listed);
    EXPECT_EQ(UsbPortTable.Count(), 0u);
}

TEST_P(UsbScanTest, AMatchThatCannotBeOpenedEntersNothing) {
    Add(GetParam().matching);
    Add(GetParam().matching);
    fake.Script("CreateFileW", Fails(ErrorSharingViolation));
    EXPECT_EQ(GetParam().open(), MOX_USB_OPEN_FAILED);
    EXPECT_EQ(fake.Functions(), Listed + Opened) << "the next match is not tried";
    EXPECT_EQ(UsbPortTable.Count(), 0u);
}

TEST_P(UsbScanTest, AFullTableClosesWhatWasOpened) {
    // Made-up entries: the fixture drops them without closing anything.
    const SharedHandle madeUp = OwnerOf(OsHandle{0x7FFF0000});
    for (std::uint32_t i = 0; i < UsbPortTable.MaxEntries; ++i) {
        ASSERT_NE(UsbPortTable.AppendEntry({0, 0, {}, madeUp}), 0u);
    }
    Add(GetParam().matching);
    EXPECT_EQ(GetParam().open(), MOX_USB_OPEN_FAILED);
    EXPECT_EQ(fake.Functions(), Listed + Opened + Functions{"CloseHandle"});
    EXPECT_EQ(UsbPortTable.Count(), 65535u);
}

INSTANTIATE_TEST_SUITE_P(Calls, UsbScanTest, ::testing::ValuesIn(DiscoveryCalls),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- OpenUsb: the list of printer vendors ----

struct VendorCase {
    std::optional<std::uint16_t> vendorId;
    bool matches;
};

class VendorListTest : public UsbDiscoveryTest, public ::testing::WithParamInterface<VendorCase> {};

TEST_P(VendorListTest, TakesAPrinterOfAListedVendorWhateverItsProduct) {
    UsbInterface printer = UsbInterfaceWith(0, 0);
    printer.vendorId = GetParam().vendorId;
    printer.productId = std::nullopt;
    AddPrinterInterface(printer);
    EXPECT_EQ(OpenUsb(), GetParam().matches ? 1 : MOX_USB_NOT_FOUND);
    EXPECT_EQ(UsbPortTable.Count(), GetParam().matches ? 1u : 0u);
    CloseAllDevices();
}

INSTANTIATE_TEST_SUITE_P(Vendors, VendorListTest,
                         ::testing::Values(VendorCase{0x067B, true}, VendorCase{0x0416, true},
                                           VendorCase{0x1CBE, true}, VendorCase{0x0483, true},
                                           VendorCase{0x0471, true}, VendorCase{0x1FC9, true},
                                           VendorCase{0x9999, false}, VendorCase{0x067C, false},
                                           VendorCase{0x1FC8, false}, VendorCase{0x0000, false},
                                           VendorCase{0xFFFF, false},
                                           VendorCase{std::nullopt, false}));

TEST_F(UsbDiscoveryTest, OpenUsbTakesTheFirstListedVendorInTheOrderOfTheInterfaces) {
    // 1FC9 comes last in the vendor list, 067B first.
    AddPrinterInterface(UsbInterfaceWith(0x9999, 1));
    AddPrinterInterface(UsbInterfaceWith(0x1FC9, 1));
    AddPrinterInterface(UsbInterfaceWith(0x067B, 0x2305));
    EXPECT_EQ(OpenUsb(), 1);
    EXPECT_EQ(OpenedNames(), std::vector<std::string>{NameOf(UsbInterfaceWith(0x1FC9, 1))});
    CloseAllDevices();
}

// ---- OpenUsbEx: vendor and product ----

struct VendorProductCase {
    uint32_t vid;
    uint32_t pid;
    std::optional<std::uint16_t> vendorId;
    std::optional<std::uint16_t> productId;
    bool matches;
};

class VendorProductTest : public UsbDiscoveryTest,
                          public ::testing::WithParamInterface<VendorProductCase> {};

TEST_P(VendorProductTest, TakesOnlyTheDeviceOfBothIds) {
    UsbInterface device = UsbInterfaceWith(0, 0);
    device.vendorId = GetParam().vendorId;
    device.productId = GetParam().productId;
    AddDeviceInterface(device);
    const int32_t result = OpenUsbEx(GetParam().vid, GetParam().pid);
    if (!GetParam().matches) {
        EXPECT_EQ(result, MOX_USB_NOT_FOUND);
        EXPECT_EQ(UsbPortTable.Count(), 0u);
        return;
    }
    ASSERT_EQ(result, 1);
    EXPECT_EQ(UsbPortTable.At(1).vid, GetParam().vid & 0xFFFF);
    EXPECT_EQ(UsbPortTable.At(1).pid, GetParam().pid & 0xFFFF);
    CloseAllDevices();
}

INSTANTIATE_TEST_SUITE_P(
    Ids, VendorProductTest,
    ::testing::Values(VendorProductCase{0x1FC9, 1, 0x1FC9, 1, true},
                      VendorProductCase{0x1FC9, 1, 0x1FC9, 0x10, false},
                      VendorProductCase{0x1FC9, 1, 0x1FC8, 1, false},
                      VendorProductCase{0x1FC9, 1, 1, 0x1FC9, false},
                      VendorProductCase{0, 0, 0, 0, true},
                      VendorProductCase{0xABCD, 0x12EF, 0xABCD, 0x12EF, true},
                      // Only the low 16 bits are asked for.
                      VendorProductCase{0x11FC9, 0x10001, 0x1FC9, 1, true},
                      // An ID the platform does not know matches none, not even 0.
                      VendorProductCase{0x1FC9, 1, 0x1FC9, std::nullopt, false},
                      VendorProductCase{0x1FC9, 1, std::nullopt, 1, false},
                      VendorProductCase{0, 0, std::nullopt, std::nullopt, false}));

TEST_F(UsbDiscoveryTest, BothCallsAppendToTheOneTable) {
    AddPrinterInterface(UsbInterfaceWith(0x1FC9, 1, "printer"));
    AddDeviceInterface(UsbInterfaceWith(0x1FC9, 1, "device"));
    EXPECT_EQ(OpenUsb(), 1);
    EXPECT_EQ(OpenUsbEx(0x1FC9, 1), 2);
    EXPECT_EQ(OpenedNames(),
              (std::vector<std::string>{NameOf(UsbInterfaceWith(0x1FC9, 1, "printer")),
                                        NameOf(UsbInterfaceWith(0x1FC9, 1, "device"))}));
    EXPECT_EQ(UsbPortTable.At(1).vid, 0);
    EXPECT_EQ(UsbPortTable.At(1).pid, 0);
    EXPECT_EQ(UsbPortTable.At(2).vid, 0x1FC9);
    EXPECT_EQ(UsbPortTable.At(2).pid, 1);
    CloseAllDevices();
}

TEST_F(UsbDiscoveryTest, EachCallSearchesOnlyItsOwnClass) {
    AddDeviceInterface(UsbInterfaceWith(0x067B, 0x2305));
    AddPrinterInterface(UsbInterfaceWith(0x1FC9, 1));
    EXPECT_EQ(OpenUsb(), 1);
    EXPECT_EQ(OpenUsbEx(0x067B, 0x2305), 2);
    EXPECT_EQ(OpenUsbEx(0x1FC9, 1), MOX_USB_NOT_FOUND);
    EXPECT_EQ(OpenedNames(), (std::vector<std::string>{NameOf(UsbInterfaceWith(0x1FC9, 1)),
                                                       NameOf(UsbInterfaceWith(0x067B, 0x2305))}));
    EXPECT_THAT(fake.ArgsOf<ListUsbInterfacesArgs>("ListUsbInterfaces"),
                ElementsAre(ListUsbInterfacesArgs{UsbInterfaceClass::Printer, ScanBound},
                            ListUsbInterfacesArgs{UsbInterfaceClass::Device, ScanBound},
                            ListUsbInterfacesArgs{UsbInterfaceClass::Device, ScanBound}));
    CloseAllDevices();
}

}  // namespace
}  // namespace mox

// OpenUsb and OpenUsbEx on the recording fake: the scan of the interfaces, the two matching
// rules, what is opened and entered, and every failure of the platform on the way.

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
#include "tests/fake/Utf8.h"
#include "tests/unit/UsbInterfaces.h"

namespace mox {
namespace {

using namespace fake;
using namespace platform;

using ::testing::ElementsAre;

const Functions SetMade = {"SetupDiGetClassDevsW"};
const Functions SetDestroyed = {"SetupDiDestroyDeviceInfoList"};
// An index whose interface is passed over, or that ends the list.
const Functions Enumerated = {"SetupDiEnumDeviceInterfaces"};
// An active interface whose path is fetched and narrowed.
const Functions Examined =
    Enumerated + Functions{"SetupDiGetDeviceInterfaceDetailW", "SetupDiGetDeviceInterfaceDetailW",
                           "WideCharToMultiByte"};
const Functions Opened = {"CreateFileW"};

constexpr Dword PresentInterfaces = 0x12;
constexpr Dword ReadWrite = GenericRead | GenericWrite;

const std::string Printer1FC9 = UsbPath("vid_1fc9&pid_0001");
const std::string OtherVendor = UsbPath("vid_9999&pid_0001");
const std::string Device1FC9 = UsbPath("vid_1fc9&pid_0001", DeviceClassSuffix);
const std::string OtherDevice = UsbPath("vid_9999&pid_0001", DeviceClassSuffix);

// The same scan through either call: a class, a way to add its interfaces, and the open.
struct DiscoveryCall {
    const char* label;
    Guid interfaceClass;
    void (*add)(std::string path, Dword flags, FailingStep failsAt);
    int32_t (*open)();
    // An interface path the call takes, and one it passes over.
    std::string matching;
    std::string other;
};

const DiscoveryCall DiscoveryCalls[] = {
    {"OpenUsb", GuidDevinterfaceUsbPrint, AddPrinterInterface, [] { return OpenUsb(); },
     Printer1FC9, OtherVendor},
    {"OpenUsbEx", GuidDevinterfaceUsbDevice, AddDeviceInterface,
     [] { return OpenUsbEx(0x1FC9, 1); }, Device1FC9, OtherDevice},
};

void PrintTo(const DiscoveryCall& call, std::ostream* out) {
    *out << call.label;
}

class UsbDiscoveryTest : public FakePlatformTest {
  protected:
    static void CloseAllDevices() {
        while (UsbPortTable.Count() != 0) ASSERT_NE(CloseUsb(0), 0);
    }

    // The member indexes the scan enumerated, in order.
    std::vector<Dword> EnumeratedIndexes() const {
        std::vector<Dword> indexes;
        for (const auto& args : fake.ArgsOf<EnumInterfacesArgs>("SetupDiEnumDeviceInterfaces")) {
            indexes.push_back(args.memberIndex);
        }
        return indexes;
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
    void Add(const std::string& path, Dword flags = SpintActive,
             FailingStep failsAt = FailingStep::None) const {
        GetParam().add(path, flags, failsAt);
    }
};

TEST_P(UsbScanTest, NoInterfacePresentIsNotFound) {
    EXPECT_EQ(GetParam().open(), MOX_USB_NOT_FOUND);
    EXPECT_EQ(fake.Functions(), SetMade + Enumerated + SetDestroyed);
    const DeviceInfoSet set = fake.ArgsOf<DestroySetArgs>("SetupDiDestroyDeviceInfoList")[0].set;
    EXPECT_THAT(
        fake.ArgsOf<ClassDevsArgs>("SetupDiGetClassDevsW"),
        ElementsAre(ClassDevsArgs{GetParam().interfaceClass, nullptr, nullptr, PresentInterfaces}));
    EXPECT_THAT(fake.ArgsOf<EnumInterfacesArgs>("SetupDiEnumDeviceInterfaces"),
                ElementsAre(EnumInterfacesArgs{set, nullptr, GetParam().interfaceClass, 0, 28}));
    EXPECT_EQ(UsbPortTable.Count(), 0u);
}

TEST_P(UsbScanTest, ExaminesAndOpensExactlyAsTheInterfaceRecordsSay) {
    Add(GetParam().other);
    Add(GetParam().matching);
    ASSERT_EQ(GetParam().open(), 1);

    EXPECT_EQ(fake.Functions(), SetMade + Repeated(Examined, 2) + Opened + SetDestroyed);
    const DeviceInfoSet set = fake.ArgsOf<DestroySetArgs>("SetupDiDestroyDeviceInfoList")[0].set;
    const Guid& guid = GetParam().interfaceClass;
    EXPECT_THAT(fake.ArgsOf<EnumInterfacesArgs>("SetupDiEnumDeviceInterfaces"),
                ElementsAre(EnumInterfacesArgs{set, nullptr, guid, 0, 28},
                            EnumInterfacesArgs{set, nullptr, guid, 1, 28}));
    // A size query, then the fetch into a block of exactly that size.
    const auto fullSize = static_cast<Dword>(4 + 2 * (GetParam().matching.size() + 1));
    const auto details = fake.ArgsOf<InterfaceDetailArgs>("SetupDiGetDeviceInterfaceDetailW");
    ASSERT_EQ(details.size(), 4u);
    EXPECT_EQ(details[2], (InterfaceDetailArgs{set, 28, 1, std::nullopt, 0, 0, nullptr}));
    EXPECT_EQ(details[3], (InterfaceDetailArgs{set, 28, 1, 6, fullSize, 0, nullptr}));
    // The narrow copy gets twice the units and a terminator as room.
    const auto narrowed = fake.ArgsOf<ConversionArgs>("WideCharToMultiByte");
    ASSERT_EQ(narrowed.size(), 2u);
    EXPECT_EQ(
        narrowed[1],
        (ConversionArgs{CpThreadAcp, 0, GetParam().matching, -1, narrowed[1].output,
                        static_cast<int>(2 * (GetParam().matching.size() + 1)), nullptr, nullptr}));
    EXPECT_THAT(fake.ArgsOf<CreateFileArgs>("CreateFileW"),
                ElementsAre(CreateFileArgs{GetParam().matching, ReadWrite, 0, nullptr, OpenExisting,
                                           0, NullHandle}));
    ASSERT_EQ(UsbPortTable.Count(), 1u);
    EXPECT_EQ(fake::OsHandleAt(UsbPortTable, 1), fake.LastHandedOut());
    CloseAllDevices();
}

TEST_P(UsbScanTest, NeverLooksPastIndexNineteen) {
    for (int i = 0; i < 20; ++i) Add(GetParam().other);
    Add(GetParam().matching);
    EXPECT_EQ(GetParam().open(), MOX_USB_NOT_FOUND);
    std::vector<Dword> firstTwenty;
    for (Dword i = 0; i < 20; ++i) firstTwenty.push_back(i);
    EXPECT_EQ(EnumeratedIndexes(), firstTwenty);
    EXPECT_EQ(fake.Functions(), SetMade + Repeated(Examined, 20) + SetDestroyed);
    EXPECT_EQ(UsbPortTable.Count(), 0u);
}

TEST_P(UsbScanTest, TakesAMatchAtIndexNineteen) {
    for (int i = 0; i < 19; ++i) Add(GetParam().other);
    Add(GetParam().matching);
    EXPECT_EQ(GetParam().open(), 1);
    EXPECT_EQ(OpenedNames(), std::vector<std::string>{GetParam().matching});
    CloseAllDevices();
}

TEST_P(UsbScanTest, PassesOverEveryInterfaceNotExactlyActive) {
    for (const Dword flags :
         {0u, SpintActive | SpintDefault, SpintDefault, SpintRemoved, SpintActive | SpintRemoved}) {
        Add(GetParam().matching, flags);
    }
    EXPECT_EQ(GetParam().open(), MOX_USB_NOT_FOUND);
    EXPECT_EQ(fake.Functions(), SetMade + Repeated(Enumerated, 6) + SetDestroyed);
}

TEST_P(UsbScanTest, TheFirstMatchWinsEveryTime) {
    Add(GetParam().other);
    Add(GetParam().other);
    Add(GetParam().matching + "A");
    Add(GetParam().other);
    Add(GetParam().other);
    Add(GetParam().matching + "B");

    EXPECT_EQ(GetParam().open(), 1);
    EXPECT_EQ(GetParam().open(), 2);
    EXPECT_EQ(OpenedNames(), std::vector<std::string>(2, GetParam().matching + "A"));
    EXPECT_EQ(EnumeratedIndexes(), (std::vector<Dword>{0, 1, 2, 0, 1, 2}));
    EXPECT_NE(fake::OsHandleAt(UsbPortTable, 1), fake::OsHandleAt(UsbPortTable, 2));
    CloseAllDevices();
}

TEST_P(UsbScanTest, AFailedEnumerationEndsTheScan) {
    Add(GetParam().other);
    Add(GetParam().matching, SpintActive, FailingStep::Enumeration);
    Add(GetParam().matching);
    EXPECT_EQ(GetParam().open(), MOX_USB_NOT_FOUND);
    EXPECT_EQ(fake.Functions(), SetMade + Examined + Enumerated + SetDestroyed);
}

TEST_P(UsbScanTest, APathTheConversionRefusesIsPassedOver) {
    Add(GetParam().matching);
    Add(GetParam().matching);
    // The first interface's path does not convert: no narrow path, nothing to match.
    fake.Script("WideCharToMultiByte", Fails(ErrorNoUnicodeTranslation));
    EXPECT_EQ(GetParam().open(), 1);
    EXPECT_EQ(fake.Functions(), SetMade + Repeated(Examined, 2) + Opened + SetDestroyed);
    CloseAllDevices();
}

struct DetailFailure {
    const char* label;
    FailingStep step;
};

class UsbDetailFailureTest
    : public UsbDiscoveryTest,
      public ::testing::WithParamInterface<std::tuple<DiscoveryCall, DetailFailure>> {};

TEST_P(UsbDetailFailureTest, GivesNoPathAtOnceAfterDestroyingTheSet) {
    const auto& [call, failure] = GetParam();
    call.add(call.other, SpintActive, FailingStep::None);
    call.add(call.matching, SpintActive, failure.step);
    call.add(call.matching, SpintActive, FailingStep::None);

    EXPECT_EQ(call.open(), MOX_USB_NO_DEVICE_PATH);
    const Functions failedDetail =
        failure.step == FailingStep::DetailSize
            ? Enumerated + Functions{"SetupDiGetDeviceInterfaceDetailW"}
            : Enumerated + Functions(2, "SetupDiGetDeviceInterfaceDetailW");
    EXPECT_EQ(fake.Functions(), SetMade + Examined + failedDetail + SetDestroyed);
    EXPECT_EQ(UsbPortTable.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UsbDetailFailureTest,
    ::testing::Combine(::testing::ValuesIn(DiscoveryCalls),
                       ::testing::Values(DetailFailure{"SizeQuery", FailingStep::DetailSize},
                                         DetailFailure{"Fetch", FailingStep::DetailFetch})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
    });

TEST_P(UsbScanTest, NoSetIsNoInterfaceList) {
    fake.Script("SetupDiGetClassDevsW", Fails(ErrorGenFailure));
    Add(GetParam().matching);
    EXPECT_EQ(GetParam().open(), MOX_USB_NO_INTERFACE_LIST);
    EXPECT_EQ(fake.Functions(), SetMade);
    EXPECT_EQ(UsbPortTable.Count(), 0u);
}

TEST_P(UsbScanTest, AMatchThatCannotBeOpenedEntersNothing) {
    Add(GetParam().matching);
    fake.Script("CreateFileW", Fails(ErrorSharingViolation));
    EXPECT_EQ(GetParam().open(), MOX_USB_OPEN_FAILED);
    EXPECT_EQ(fake.Functions(), SetMade + Examined + Opened + SetDestroyed);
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
    EXPECT_EQ(fake.Functions(),
              SetMade + Examined + Opened + SetDestroyed + Functions{"CloseHandle"});
    EXPECT_EQ(UsbPortTable.Count(), 65535u);
}

INSTANTIATE_TEST_SUITE_P(Calls, UsbScanTest, ::testing::ValuesIn(DiscoveryCalls),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- OpenUsb: the vendor list at offset 8 ----

struct VendorCase {
    std::string path;
    bool matches;
};

class VendorListTest : public UsbDiscoveryTest, public ::testing::WithParamInterface<VendorCase> {};

TEST_P(VendorListTest, ReadsOnlyTheEightCharactersAtOffsetEight) {
    AddPrinterInterface(GetParam().path);
    const int32_t result = OpenUsb();
    EXPECT_EQ(result, GetParam().matches ? 1 : MOX_USB_NOT_FOUND);
    EXPECT_EQ(UsbPortTable.Count(), GetParam().matches ? 1u : 0u);
    CloseAllDevices();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, VendorListTest,
    ::testing::Values(
        VendorCase{UsbPath("VID_1FC9&PID_0001"), true},
        VendorCase{UsbPath("vid_1fc9&pid_0001"), true},
        VendorCase{UsbPath("vid_1FC9&pid_0001"), true},
        VendorCase{UsbPath("vid_067b&pid_2305"), true},
        VendorCase{UsbPath("VID_0416&PID_5011"), true},
        VendorCase{UsbPath("vid_1CBE&pid_0002"), true},
        VendorCase{UsbPath("vid_0483&pid_5720"), true},
        VendorCase{UsbPath("vid_0471&pid_0055"), true},
        // Offsets 0 to 7 and everything after 15 play no part.
        VendorCase{"\\\\?\\USB#vid_0483&PID_5720", true}, VendorCase{"xxxxxxxxvid_0483", true},
        VendorCase{UsbPath("vid_9999&pid_067b"), false},
        VendorCase{UsbPath("vid_9999&pid_0001", PrinterClassSuffix, "vid_067b"), false},
        VendorCase{"\\\\?\\usb##vid_067b&pid_2305", false}, VendorCase{"\\\\?\\usb#vid_067", false},
        VendorCase{"\\\\?\\usb", false}, VendorCase{"", false}));

// ---- OpenUsbEx: vendor and product in the window from offset 8 to 24 ----

struct VendorProductCase {
    uint32_t vid;
    uint32_t pid;
    std::string path;
    bool matches;
};

class VendorProductTest : public UsbDiscoveryTest,
                          public ::testing::WithParamInterface<VendorProductCase> {};

TEST_P(VendorProductTest, FindsBothTextsInsideTheWindow) {
    AddDeviceInterface(GetParam().path);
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
    Paths, VendorProductTest,
    ::testing::Values(
        VendorProductCase{0x1FC9, 1, UsbPath("VID_1FC9&PID_0001", DeviceClassSuffix), true},
        VendorProductCase{0x1FC9, 1, UsbPath("vid_1fc9&pid_0010", DeviceClassSuffix), false},
        VendorProductCase{0, 0, UsbPath("vid_0000&pid_0000", DeviceClassSuffix), true},
        VendorProductCase{0, 0, UsbPath("vid_1fc9&pid_0001", DeviceClassSuffix), false},
        // Only the low 16 bits are searched for.
        VendorProductCase{0x11FC9, 0x10001, UsbPath("vid_1fc9&pid_0001", DeviceClassSuffix), true},
        VendorProductCase{0xABCD, 0x12EF, UsbPath("VID_ABCD&PID_12EF", DeviceClassSuffix), true},
        // Where in the window either stands does not matter...
        VendorProductCase{0x1FC9, 1, "\\\\?\\usb#pid_0001&vid_1fc9#1", true},
        // ...but each must lie wholly inside it.
        VendorProductCase{0x1FC9, 1, "\\\\?\\usb#vid_1fc9&mi_0#pid_0001", false},
        VendorProductCase{0x1FC9, 1, "\\\\?\\usb#vid_1fc9&&pid_0001", false},
        VendorProductCase{0x1FC9, 1, "\\\\?\\usb#vid_1fc9&pid_0001", true},
        VendorProductCase{0x1FC9, 1, "\\\\?\\usb#vid_1fc9&pid_000", false},
        VendorProductCase{0x1FC9, 1, UsbPath("vid_1fc9&pid_0002", DeviceClassSuffix, "pid_0001"),
                          false}));

TEST_F(UsbDiscoveryTest, BothCallsAppendToTheOneTable) {
    AddPrinterInterface(Printer1FC9);
    AddDeviceInterface(Device1FC9);
    EXPECT_EQ(OpenUsb(), 1);
    EXPECT_EQ(OpenUsbEx(0x1FC9, 1), 2);
    EXPECT_EQ(OpenedNames(), (std::vector<std::string>{Printer1FC9, Device1FC9}));
    EXPECT_EQ(UsbPortTable.At(1).vid, 0);
    EXPECT_EQ(UsbPortTable.At(1).pid, 0);
    EXPECT_EQ(UsbPortTable.At(2).vid, 0x1FC9);
    EXPECT_EQ(UsbPortTable.At(2).pid, 1);
    CloseAllDevices();
}

TEST_F(UsbDiscoveryTest, EachCallSearchesOnlyItsOwnClass) {
    AddDeviceInterface(UsbPath("vid_067b&pid_2305", DeviceClassSuffix));
    AddPrinterInterface(UsbPath("vid_1fc9&pid_0001"));
    EXPECT_EQ(OpenUsb(), 1);
    EXPECT_EQ(OpenUsbEx(0x067B, 0x2305), 2);
    EXPECT_EQ(OpenUsbEx(0x1FC9, 1), MOX_USB_NOT_FOUND);
    EXPECT_EQ(OpenedNames(),
              (std::vector<std::string>{UsbPath("vid_1fc9&pid_0001"),
                                        UsbPath("vid_067b&pid_2305", DeviceClassSuffix)}));
    CloseAllDevices();
}

}  // namespace
}  // namespace mox

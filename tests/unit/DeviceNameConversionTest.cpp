// A device name that does not convert exactly from the ANSI code page opens nothing: with a
// replacement character in its place it could name another, existing device.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "tests/fake/FakePlatformTest.h"

namespace mox {
namespace {

using namespace fake;
using namespace platform;

// "café" in a single-byte page, which is no UTF-8, the fake's ANSI code page.
constexpr const char* Unconvertible = "caf\xE9";

struct NameCallCase {
    const char* call;
    std::function<int32_t(const char*)> open;
    int32_t failure;
};

class DeviceNameConversionTest : public FakePlatformTest,
                                 public ::testing::WithParamInterface<NameCallCase> {};

TEST_P(DeviceNameConversionTest, ANameThatDoesNotConvertExactlyOpensNothing) {
    EXPECT_EQ(GetParam().open(Unconvertible), GetParam().failure);
    // The conversion was asked to fail rather than replace.
    const auto conversions = fake.ArgsOf<ConversionArgs>("WidenFromCodePage");
    ASSERT_FALSE(conversions.empty());
    for (const ConversionArgs& conversion : conversions) {
        EXPECT_EQ(conversion.unconvertible, Unconvertible::Fail);
    }
    for (const CreateFileArgs& open : fake.ArgsOf<CreateFileArgs>("CreateFileW")) {
        EXPECT_EQ(open.name, "");
    }
    EXPECT_EQ(fake.CountOf("WriteFile"), 0u);
    EXPECT_EQ(ComPortTable.Count() + LptPortTable.Count(), 0u);
}

const char Job[] = "\x1b@receipt";

INSTANTIATE_TEST_SUITE_P(
    Calls, DeviceNameConversionTest,
    ::testing::Values(
        NameCallCase{"OpenComW", [](const char* name) { return OpenComW(name, 9600, 0, 8, 1, 0); },
                     MOX_COM_OPEN_FAILED},
        NameCallCase{"comportwrite",
                     [](const char* name) {
                         return comportwrite(name, 9600, 0, 8, 1, 0, sizeof Job - 1, Job);
                     },
                     MOX_COM_OPEN_FAILED},
        NameCallCase{"OpenLptW", OpenLptW, MOX_LPT_OPEN_FAILED},
        NameCallCase{"Lptportwrite",
                     [](const char* name) { return Lptportwrite(name, sizeof Job - 1, Job); },
                     MOX_LPT_OPEN_FAILED}),
    [](const auto& info) { return std::string(info.param.call); });

TEST_F(FakePlatformTest, AConvertibleNameStillOpens) {
    ASSERT_EQ(OpenLptW("caf\xC3\xA9"), 1);
    EXPECT_EQ(fake.ArgsOf<CreateFileArgs>("CreateFileW").at(0).name, "caf\xC3\xA9");
    EXPECT_EQ(CloseLpt(1), 1);
}

// The device opened is the one the conversion names, units the name's bytes do not show
// included.
TEST_F(FakePlatformTest, TheDeviceOpenedIsTheConvertedName) {
    fake.Script("WidenFromCodePage", ConvertsTo("\\\\.\\LPT\xE2\x82\x81"));
    ASSERT_EQ(OpenLptW("LPT1"), 1);
    EXPECT_EQ(fake.ArgsOf<CreateFileArgs>("CreateFileW").at(0).name, "\\\\.\\LPT\xE2\x82\x81");
    EXPECT_EQ(CloseLpt(1), 1);
}

}  // namespace
}  // namespace mox

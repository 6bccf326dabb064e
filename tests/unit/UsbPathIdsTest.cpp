// The Windows backend's reading of the IDs from an interface path, which the USB listing gives
// to OpenUsb and OpenUsbEx to match on. Only the rule is held here, apart from SetupAPI.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "os/win32/UsbPathIds.h"
#include "tests/fake/Utf8.h"

namespace mox {
namespace {

using platform::win32::ReadUsbPathIds;
using platform::win32::UsbPathIds;

struct PathCase {
    std::u16string path;
    std::optional<std::uint16_t> vendorId;
    std::optional<std::uint16_t> productId;
};

void PrintTo(const PathCase& pathCase, std::ostream* out) {
    *out << '"' << fake::Utf16ToUtf8(pathCase.path) << '"';
}

class UsbPathIdsTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(UsbPathIdsTest, ReadsEachIdWhereItStandsWhole) {
    const UsbPathIds ids = ReadUsbPathIds(GetParam().path);
    EXPECT_EQ(ids.vendorId, GetParam().vendorId);
    EXPECT_EQ(ids.productId, GetParam().productId);
}

constexpr char16_t Suffix[] = u"#5&2a3b4c&0&1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

INSTANTIATE_TEST_SUITE_P(
    Paths, UsbPathIdsTest,
    ::testing::Values(
        PathCase{std::u16string(u"\\\\?\\usb#vid_1fc9&pid_0001") + Suffix, 0x1FC9, 0x0001},
        PathCase{std::u16string(u"\\\\?\\USB#VID_ABCD&PID_12EF") + Suffix, 0xABCD, 0x12EF},
        PathCase{u"\\\\?\\usb#Vid_1FC9&pId_abcd", 0x1FC9, 0xABCD},
        // Offsets 0 to 7 and the character between the two IDs play no part...
        PathCase{u"xxxxxxxxvid_0483Xpid_5720", 0x0483, 0x5720},
        PathCase{u"xxxxxxxxvid_0483", 0x0483, std::nullopt},
        // ...but each ID must stand whole at its offset.
        PathCase{u"\\\\?\\usb##vid_067b&pid_2305", std::nullopt, std::nullopt},
        PathCase{u"\\\\?\\usb#pid_0001&vid_1fc9#1", std::nullopt, std::nullopt},
        PathCase{u"\\\\?\\usb#vid_1fc9&mi_0#pid_0001", 0x1FC9, std::nullopt},
        PathCase{u"\\\\?\\usb#vid_1fc9&pid_000", 0x1FC9, std::nullopt},
        PathCase{u"\\\\?\\usb#vid_067", std::nullopt, std::nullopt},
        PathCase{u"\\\\?\\usb#vid_12g4&pid_0001", std::nullopt, 0x0001},
        PathCase{u"\\\\?\\usb#vid-1fc9&pid_0001", std::nullopt, 0x0001},
        // A full-width digit is no hex digit.
        PathCase{u"\\\\?\\usb#vid_1fc\uFF19&pid_0001", std::nullopt, 0x0001},
        PathCase{u"\\\\?\\usb", std::nullopt, std::nullopt},
        PathCase{u"", std::nullopt, std::nullopt}));

}  // namespace
}  // namespace mox

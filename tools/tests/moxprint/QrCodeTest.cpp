#include "moxprint/QrCode.h"

#include <gtest/gtest.h>

#include "escpos/Decoder.h"
#include "moxprint/Failures.h"

namespace mox::print {
namespace {

using namespace std::string_literals;

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(QrCodeTest, SendsTheFiveFunctions) {
    EXPECT_EQ(AsText(QrCommands("Hi", 7, QrErrorLevel::Q)),
              "\x1d(k\x04\x00"
              "1A2\x00"s  // model 2
              "\x1d(k\x03\x00"
              "1C\x07"s  // module size 7
              "\x1d(k\x03\x00"
              "1E2"s  // level Q
              "\x1d(k\x05\x00"
              "1P0Hi"s  // store
              "\x1d(k\x03\x00"
              "1Q0"s);  // print
    // A long text's length takes both bytes.
    const std::vector<std::uint8_t> commands =
        QrCommands(std::string(300, 'x'), 3, QrErrorLevel::L);
    const auto decoded = escpos::DecodeAll(commands);
    ASSERT_EQ(decoded.size(), 5u);
    EXPECT_EQ(decoded[3].Word(3), 303u);
    EXPECT_EQ(decoded[2].At(7), '0');
}

TEST(QrCodeTest, ErrorLevelsByLetter) {
    EXPECT_EQ(ParseQrErrorLevel("l"), QrErrorLevel::L);
    EXPECT_EQ(ParseQrErrorLevel("H"), QrErrorLevel::H);
    for (const char* bad : {"", "X", "MM", "15"})
        EXPECT_THROW(ParseQrErrorLevel(bad), UsageError) << bad;
}

TEST(QrCodeTest, RefusesWhatNoQrCodeHolds) {
    EXPECT_THROW(CheckQrText("", QrErrorLevel::M), UsageError);
    EXPECT_NO_THROW(CheckQrText(std::string(2953, 'x'), QrErrorLevel::L));
    EXPECT_THROW(CheckQrText(std::string(2954, 'x'), QrErrorLevel::L), UsageError);
    EXPECT_THROW(CheckQrText(std::string(1274, 'x'), QrErrorLevel::H), UsageError);
}

TEST(QrCodeTest, ImageHasItsQuietZoneAndModuleSize) {
    // "Hi" at level M is a version 1 symbol: 21 modules, 29 with the quiet zone.
    const Bitmap bitmap = QrBitmap("Hi", 4, QrErrorLevel::M, 576);
    EXPECT_EQ(bitmap.width, 29 * 4);
    EXPECT_EQ(bitmap.height, 29 * 4);
    const auto dot = [&](int x, int y) { return bitmap.dots[std::size_t(y) * bitmap.width + x]; };
    // The quiet zone is white; the finder pattern's corner starts after it, 4 dots a module.
    EXPECT_EQ(dot(15, 15), 0);
    for (int d = 16; d < 20; ++d) EXPECT_EQ(dot(d, 16), 1);
    // The finder's white ring, one module in.
    EXPECT_EQ(dot(20, 20), 0);
    EXPECT_THROW(QrBitmap("Hi", 16, QrErrorLevel::M, 384), UsageError);
}

}  // namespace
}  // namespace mox::print

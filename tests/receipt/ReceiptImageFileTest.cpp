// Pictures named by their files: decoded as their bytes are, wherever the name points.

#include <gtest/gtest.h>

#include <string>

#include "tests/receipt/ReceiptByteCases.h"
#include "tests/receipt/ReceiptTestSupport.h"
#include "tests/support/TempFolder.h"

namespace mox::receipt::test {
namespace {

std::string ImageJob(const char* path, uint32_t widthDots, int32_t dithering) {
    Builder builder;
    EXPECT_EQ(MoxReceiptAddImageFile(builder, path, widthDots, dithering), MOX_RECEIPT_OK)
        << MoxReceiptLastError(builder);
    return JobBytes(builder);
}

// 32 x 16: the left half black, the right half white, in the colours print software writes too:
// CMYK and YCCK, each with inks inverted as Adobe's marker says.
TEST(ReceiptImageFileTest, JpegFilesDecodeInEachColourSpace) {
    std::string rows;
    for (int row = 0; row < 16; ++row) rows += "\xff\xff\x00\x00"s;
    for (const char* name : {"/halves.jpg", "/cmyk-halves.jpg", "/ycck-halves.jpg"}) {
        const std::string path = std::string(MOX_IMAGE_FIXTURES_DIR) + name;
        EXPECT_EQ(Hex(ImageJob(path.c_str(), 0, MOX_RECEIPT_DITHER_THRESHOLD)),
                  Hex(Generic + "\x1dv0\x00\x04\x00\x10\x00"s + rows))
            << name;
    }
}

// A name with letters beyond ASCII, given in UTF-8 as on every platform.
TEST(ReceiptImageFileTest, FileMakesTheJobItsBytesMake) {
    const mox::test::TempFolder folder;
    const std::string path = folder.MakeFile("re\xc3\xa7u.png", TinyPng);
    Builder fromBytes;
    ASSERT_EQ(
        MoxReceiptAddImageData(fromBytes, TinyPng.data(), static_cast<uint32_t>(TinyPng.size()),
                               100, MOX_RECEIPT_DITHER_ATKINSON),
        MOX_RECEIPT_OK);
    EXPECT_EQ(Hex(ImageJob(path.c_str(), 100, MOX_RECEIPT_DITHER_ATKINSON)),
              Hex(JobBytes(fromBytes)));
}

}  // namespace
}  // namespace mox::receipt::test

// The DLL's builder drawing, with Windows' own text drawing, the text its printer's tables lack.
// The receipt is kept as drawn-text-job.bin in the working folder, for moxprint render to draw.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

struct DrawnLine {
    const char* name;
    const char* utf8;
};

constexpr DrawnLine DrawnLines[] = {
    {"arabic", "سلام عليكم"},
    {"hebrew", "שלום עולם"},
    {"latin and a symbol", "Merci ☺"},
};

// The bit-image command the drawn band is printed with.
const std::string BitImage = "\x1B*";

TEST(DrawnTextJobTest, TextNoTableHoldsIsDrawnInsteadOfReplaced) {
    for (const DrawnLine& line : DrawnLines) {
        SCOPED_TRACE(line.name);
        Builder drawn;
        ASSERT_EQ(drawn.CreateResult(), MOX_RECEIPT_OK);
        EXPECT_EQ(MoxReceiptAddText(drawn, line.utf8), 0) << MoxReceiptLastError(drawn);
        EXPECT_NE(JobBytes(drawn).find(BitImage), std::string::npos);

        Builder replaced;
        ASSERT_EQ(MoxReceiptSetTextDrawing(replaced, 0), MOX_RECEIPT_OK);
        EXPECT_GE(MoxReceiptAddText(replaced, line.utf8), 0) << MoxReceiptLastError(replaced);
        EXPECT_EQ(JobBytes(replaced).find(BitImage), std::string::npos);
    }
}

TEST(DrawnTextJobTest, TheReceiptIsKeptForItsPicture) {
    Builder receipt;
    ASSERT_EQ(receipt.CreateResult(), MOX_RECEIPT_OK);
    EXPECT_EQ(MoxReceiptAddText(receipt, "Drawn by Windows"), 0);
    for (const DrawnLine& line : DrawnLines) {
        EXPECT_EQ(MoxReceiptAddText(receipt, line.utf8), 0) << line.name;
    }
    EXPECT_EQ(MoxReceiptFeed(receipt, 2), MOX_RECEIPT_OK);
    const std::string job = JobBytes(receipt);
    std::ofstream("drawn-text-job.bin", std::ios::binary) << job;
    std::ifstream written("drawn-text-job.bin", std::ios::binary);
    const std::string readBack((std::istreambuf_iterator<char>(written)),
                               std::istreambuf_iterator<char>());
    EXPECT_EQ(readBack, job);
}

}  // namespace
}  // namespace mox::receipt::test

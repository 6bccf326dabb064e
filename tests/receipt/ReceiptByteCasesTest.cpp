// The shared table of calls and bytes, run against whichever binary this program is linked to.

#include <gtest/gtest.h>

#include "tests/receipt/ReceiptByteCases.h"
#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

class ReceiptBytesTest : public ::testing::TestWithParam<ByteCase> {};

TEST_P(ReceiptBytesTest, CallsMakeExactlyTheseBytes) {
    const ByteCase& row = GetParam();
    Builder builder(row.profile);
    ASSERT_EQ(builder.CreateResult(), MOX_RECEIPT_OK);
    std::vector<int32_t> results;
    row.calls(builder, results);
    int32_t replaced = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_GE(results[i], 0) << "call " << i + 1 << ": " << MoxReceiptLastError(builder);
        replaced += results[i];
    }
    EXPECT_EQ(replaced, row.replaced);
    EXPECT_EQ(Hex(JobBytes(builder)), Hex(row.expected));
}

INSTANTIATE_TEST_SUITE_P(BothProfiles, ReceiptBytesTest, ::testing::ValuesIn(ByteCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mox::receipt::test

// Builders on many threads at once: each thread's jobs come out as one thread alone makes them.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

constexpr int Threads = 8;
constexpr int JobsPerThread = 50;

// A receipt that takes every part of the builder, for profile; empty when a call failed.
std::string WholeReceipt(const char* profile, int number) {
    Builder builder(profile);
    if (builder.CreateResult() != MOX_RECEIPT_OK) return {};
    const uint32_t widths[] = {12, 6, 8};
    const int32_t alignments[] = {MOX_RECEIPT_ALIGN_LEFT, MOX_RECEIPT_ALIGN_CENTRE,
                                  MOX_RECEIPT_ALIGN_RIGHT};
    const std::string order = "Order " + std::to_string(number);
    const char* row[] = {"Caf\xc3\xa9 cr\xc3\xa8me with extra milk", "2", "\xe2\x82\xac 7.00"};
    const MoxWideChar thanks[] = {'M', 'e', 'r', 'c', 'i', ' ', 0x00E0, ' ', 0x4E2D, 0};
    // Printed by the printer, and drawn with libqrencode and zint where DLE EOT is in the data.
    const std::string link = "https://example.com/r/" + std::to_string(number);
    const std::string hidden = order + "\x10\x04";
    const std::string digits = "1604" + std::to_string(1000 + number);
    const int32_t results[] = {
        MoxReceiptSetAlignment(builder, MOX_RECEIPT_ALIGN_CENTRE),
        MoxReceiptSetStyle(builder, MOX_RECEIPT_BOLD | MOX_RECEIPT_DOUBLE_UNDERLINE),
        MoxReceiptSetSize(builder, 2, 2),
        MoxReceiptAddText(builder, order.c_str()),
        MoxReceiptSetSize(builder, 1, 1),
        MoxReceiptSetStyle(builder, 0),
        MoxReceiptSetColumns(builder, 3, widths, alignments),
        MoxReceiptAddRow(builder, row),
        MoxReceiptAddRule(builder, MOX_RECEIPT_RULE_DOUBLE),
        MoxReceiptAddTextW(builder, thanks),
        MoxReceiptAddQrCode(builder, link.c_str(), 4, MOX_RECEIPT_QR_LEVEL_M),
        MoxReceiptAddQrCode(builder, hidden.c_str(), 3, MOX_RECEIPT_QR_LEVEL_Q),
        MoxReceiptAddPdf417(builder, link.c_str(), 2, 3),
        MoxReceiptAddBarcode(builder, MOX_RECEIPT_BARCODE_CODE128, digits.c_str(), 2, 60,
                             MOX_RECEIPT_DIGITS_BELOW),
        MoxReceiptFeed(builder, 2),
        MoxReceiptCut(builder, MOX_RECEIPT_CUT_PARTIAL),
    };
    for (int32_t result : results) {
        if (result < 0) return {};
    }
    return JobBytes(builder);
}

const char* ProfileOf(int thread) {
    return thread % 2 == 0 ? nullptr : VirtualProfile;
}

TEST(ReceiptThreadsTest, BuildersOnManyThreadsMakeWhatOneThreadMakes) {
    std::vector<std::vector<std::string>> expected(Threads);
    for (int t = 0; t < Threads; ++t) {
        for (int job = 0; job < JobsPerThread; ++job) {
            expected[t].push_back(WholeReceipt(ProfileOf(t), t * JobsPerThread + job));
            ASSERT_FALSE(expected[t].back().empty());
        }
    }
    std::vector<std::vector<std::string>> made(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([t, &made] {
            for (int job = 0; job < JobsPerThread; ++job) {
                made[t].push_back(WholeReceipt(ProfileOf(t), t * JobsPerThread + job));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(made[t], expected[t]) << "thread " << t;
}

}  // namespace
}  // namespace mox::receipt::test

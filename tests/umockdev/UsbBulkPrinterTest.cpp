// The shipped library on a USB printer that no kernel driver holds, so that it is reached
// through libusb: umockdev stands in for sysfs and the usbfs node, and the test plays the
// printer behind the ioctls.

#include <dirent.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "MoxPrinterDll.h"
#include "tests/support/Timing.h"
#include "tests/umockdev/EmulatedUsbPrinter.h"

namespace mox::test {
namespace {

using namespace std::chrono_literals;

int ThreadCount() {
    int threads = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (const dirent* entry = readdir(tasks)) threads += entry->d_name[0] != '.';
    closedir(tasks);
    return threads;
}

class UsbBulkPrinterTest : public ::testing::Test {
  protected:
    void TearDown() override {
        int leftOpen = 0;
        while (CloseUsb(0) != 0) ++leftOpen;
        EXPECT_EQ(leftOpen, 0) << "the test left USB devices open";
        EXPECT_TRUE(printer.ClaimedInterfaces().empty());
        for (const unsigned long request : printer.UnknownRequests()) {
            ADD_FAILURE() << "the emulation does not know request 0x" << std::hex << request;
        }
    }

    EmulatedUsbPrinter printer;
};

TEST_F(UsbBulkPrinterTest, OpenUsbClaimsThePrinterInterfaceWithoutThreadsOfLibusb) {
    // umockdev starts threads of its own as the emulation begins; once it has, an open must
    // start none.
    ASSERT_EQ(OpenUsb(), 1);
    ASSERT_NE(CloseUsb(1), 0);
    const int threadsBefore = ThreadCount();
    ASSERT_EQ(OpenUsb(), 1);
    EXPECT_EQ(printer.ClaimedInterfaces(), std::vector<unsigned>{0});
    EXPECT_EQ(ThreadCount(), threadsBefore);
    EXPECT_NE(CloseUsb(1), 0);
    EXPECT_TRUE(printer.ClaimedInterfaces().empty());
}

TEST_F(UsbBulkPrinterTest, WritesAreBulkTransfersThatArriveWhole) {
    ASSERT_EQ(OpenUsbEx(0x0483, 0x5720), 1);
    EXPECT_EQ(WriteUsb(1, "\x1B@receipt\n", 10), 10);
    EXPECT_EQ(printer.Received(), "\x1B@receipt\n");
    EXPECT_NE(CloseUsb(1), 0);
}

TEST_F(UsbBulkPrinterTest, ReadsGiveWhatThePrinterAnswers) {
    ASSERT_EQ(OpenUsb(), 1);
    printer.Answer("\x12");
    char status[4] = {};
    EXPECT_EQ(ReadUsb(1, status, 1), 1);
    EXPECT_EQ(status[0], '\x12');

    int32_t result = -1;
    // 20 ms for the byte asked for and 20 ms more.
    const auto waited = DurationOf([&] { result = ReadUsb(1, status, 1); });
    EXPECT_EQ(result, 0);
    EXPECT_GE(waited, 40ms);
    EXPECT_LT(waited, 2000ms);
    EXPECT_NE(CloseUsb(1), 0);
}

TEST_F(UsbBulkPrinterTest, UsbPortWriteSendsEveryByte) {
    std::string data(200000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 + i / 251);
    EXPECT_EQ(usbportwrite("0483", "5720", static_cast<uint32_t>(data.size()), data.data()), 0);
    const std::string received = printer.Received();
    ASSERT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data) << "the bytes arrived changed";
}

TEST_F(UsbBulkPrinterTest, TheInterfaceIsClaimedForOneHolderOnly) {
    ASSERT_EQ(OpenUsb(), 1);
    EXPECT_EQ(OpenUsb(), MOX_USB_OPEN_FAILED);
    EXPECT_NE(CloseUsb(1), 0);
}

}  // namespace
}  // namespace mox::test

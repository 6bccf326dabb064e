// The library moves the handles of later ports down when one closes: the tool's ports follow, so
// each keeps writing to its own connection, and several threads can print at once.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "moxprint/PortAddress.h"
#include "moxprint/PrinterPort.h"
#include "VirtualPrinterFixture.h"

namespace mox::print::test {
namespace {

using std::chrono::milliseconds;

std::unique_ptr<PrinterPort> OpenTo(const VirtualPrinterFixture& printer) {
    return PrinterPort::Open(ParsePortAddress(printer.To()), milliseconds(3000));
}

void Write(PrinterPort& port, const std::string& text) {
    port.WriteAll({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The printer serves its connections in turn, so what it received shows which connection
// each write went to.
TEST(PortHandlesTest, PortsOpenedAfterAClosedOneWriteToTheirOwnConnections) {
    VirtualPrinterFixture printer;
    auto first = OpenTo(printer);
    auto second = OpenTo(printer);
    auto third = OpenTo(printer);
    Write(*first, "one\n");
    first.reset();
    Write(*second, "two\n");
    Write(*third, "three\n");
    second.reset();
    third.reset();
    printer.WaitForJobs(3);
    EXPECT_EQ(printer.Received(), "one\ntwo\nthree\n");
}

TEST(PortHandlesTest, ThreadsOpeningWritingAndClosingAtOnceLoseNothing) {
    VirtualPrinterFixture printer;
    constexpr int Threads = 4;
    constexpr int JobsEach = 10;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&printer, t] {
            for (int job = 0; job < JobsEach; ++job) {
                auto port = OpenTo(printer);
                Write(*port, "job " + std::to_string(t) + "." + std::to_string(job) + "\n");
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    printer.WaitForJobs(Threads * JobsEach);
    const std::string received = printer.Received();
    for (int t = 0; t < Threads; ++t) {
        for (int job = 0; job < JobsEach; ++job) {
            const std::string line = "job " + std::to_string(t) + "." + std::to_string(job) + "\n";
            EXPECT_NE(received.find(line), std::string::npos) << line;
        }
    }
    EXPECT_EQ(received.size(),
              static_cast<std::size_t>(Threads * JobsEach) * std::string("job 0.0\n").size());
}

}  // namespace
}  // namespace mox::print::test

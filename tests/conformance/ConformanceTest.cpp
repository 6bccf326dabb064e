#include "tests/conformance/ConformanceTest.h"

namespace mox::conformance {

void ConformanceTest::SetUp() {
    std::string failure;
    binary_ = LoadBinaryUnderTest(failure);
    ASSERT_NE(binary_, nullptr) << failure;
    const std::vector<std::string> missing =
        ResolveExports(api, [this](const char* name) { return binary_->Find(name); });
    for (const std::string& name : missing) ADD_FAILURE() << "the binary exports no " << name;
    ASSERT_TRUE(missing.empty());
}

void ConformanceTest::TearDown() {
    if (binary_ == nullptr || api.CloseCom == nullptr) return;
    int serialLeftOpen = 0, networkLeftOpen = 0, usbLeftOpen = 0;
    while (api.CloseCom(0) != 0) ++serialLeftOpen;
    while (api.CloseNetPor(0) != MOX_NET_INVALID_HANDLE) ++networkLeftOpen;
    while (api.CloseUsb(0) != 0) ++usbLeftOpen;
    EXPECT_EQ(serialLeftOpen, 0) << "the test left serial ports open";
    EXPECT_EQ(networkLeftOpen, 0) << "the test left connections open";
    EXPECT_EQ(usbLeftOpen, 0) << "the test left USB devices open";
    EXPECT_EQ(api.CloseLpt(0), 0) << "the test left its last parallel port open";
}

std::string TestBytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(i < 256 ? i : state >> 16);
    }
    return bytes;
}

std::string ReceiveAll(const PortPair& pair, std::size_t count) {
    std::string received = pair.Receive(count, std::chrono::seconds{5});
    return received + pair.Receive(1, std::chrono::milliseconds{50});
}

}  // namespace mox::conformance

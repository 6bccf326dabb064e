#include "tests/fake/FakePlatformTest.h"

#include "core/PortTables.h"

namespace mox::fake {

namespace {

// From the end, so that each removal moves nothing.
template <typename Table>
void DropEntries(Table& table) {
    while (table.Count() != 0) table.RemoveEntry(table.Count());
}

}  // namespace

void DropAllPortEntries() {
    DropEntries(ComPortTable);
    DropEntries(LptPortTable);
    DropEntries(NetPortTable);
    DropEntries(UsbPortTable);
}

void FakePlatformTest::SetUp() {
    fake.Reset();
    DropAllPortEntries();
}

void FakePlatformTest::TearDown() {
    DropAllPortEntries();
    for (const std::string& problem : fake.Problems()) ADD_FAILURE() << problem;
}

void ExpectNameReadInTheThreadsAnsiCodePage(const char* name) {
    const auto widened = Fake().ArgsOf<ConversionArgs>("MultiByteToWideChar");
    EXPECT_FALSE(widened.empty()) << "the name was never widened";
    for (const ConversionArgs& args : widened) {
        EXPECT_EQ(args.codePage, platform::CpThreadAcp);
        EXPECT_EQ(args.input, name);
    }
}

}  // namespace mox::fake

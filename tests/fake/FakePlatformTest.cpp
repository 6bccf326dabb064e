#include "tests/fake/FakePlatformTest.h"

#include "PortTables.h"

namespace mox::fake {

namespace {

// From the end, so that each removal moves nothing; each owner is abandoned, not closed.
template <typename Table>
void DropEntries(Table& table) {
    while (const auto entry = table.TakeEntry(0)) {
        if (entry->owner) entry->owner->Release();
    }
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
    const auto widened = Fake().ArgsOf<ConversionArgs>("WidenFromCodePage");
    EXPECT_FALSE(widened.empty()) << "the name was never widened";
    for (const ConversionArgs& args : widened) {
        // A name that does not convert exactly must open nothing, not a look-alike.
        EXPECT_EQ(args,
                  (ConversionArgs{platform::CpThreadAcp, name, platform::Unconvertible::Fail}));
    }
}

}  // namespace mox::fake

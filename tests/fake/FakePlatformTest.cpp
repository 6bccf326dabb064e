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
    const auto widened = Fake().ArgsOf<ConversionArgs>("MultiByteToWideChar");
    EXPECT_FALSE(widened.empty()) << "the name was never widened";
    for (const ConversionArgs& args : widened) {
        EXPECT_EQ(args.codePage, platform::CpThreadAcp);
        // A name that does not convert exactly must open nothing, not a look-alike.
        EXPECT_EQ(args.flags, platform::MbErrInvalidChars);
        EXPECT_EQ(args.input, name);
    }
}

}  // namespace mox::fake

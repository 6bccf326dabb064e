#include "tests/fake/FakePlatformTest.h"

#include "core/PortTables.h"

namespace mox::fake {

namespace {

// From the end, so that each removal moves nothing.
template <typename Table>
void DropEntries(Table& table) {
    while (table.TakeEntry(0)) {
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

}  // namespace mox::fake

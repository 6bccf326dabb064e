#pragma once
// What the port tables hold, for tests that check the entries an operation left behind.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PortEntries.h"

namespace mox::fake {

template <typename Table>
std::vector<platform::OsHandle> OsHandlesIn(const Table& table) {
    std::vector<platform::OsHandle> handles;
    for (std::uint32_t p = 1; p <= table.Count(); ++p) handles.push_back(table.At(p).osHandle);
    return handles;
}

// The stored name up to its terminator, which must lie inside the field.
inline std::string StoredName(const DeviceNameField& field) {
    const auto* end = std::find(std::begin(field.bytes), std::end(field.bytes), '\0');
    EXPECT_NE(end, std::end(field.bytes)) << "name without terminator";
    return {std::begin(field.bytes), end};
}

}  // namespace mox::fake

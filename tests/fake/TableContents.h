#pragma once
// What the port tables hold, for tests that check the entries an operation left behind.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "PortEntries.h"

namespace mox::fake {

// The OS handle or socket the entry at a position holds; NullHandle for an emptied entry.
template <typename Table>
auto OsHandleAt(const Table& table, std::uint32_t position) {
    const auto owner = table.At(position).owner;
    return owner ? owner->Get() : decltype(owner->Get()){platform::NullHandle};
}

template <typename Table>
auto OsHandlesIn(const Table& table) {
    std::vector<decltype(OsHandleAt(table, 1))> handles;
    for (std::uint32_t p = 1; p <= table.Count(); ++p) handles.push_back(OsHandleAt(table, p));
    return handles;
}

// An owner for an entry a test makes up itself; null for NullHandle. Closed when the last holder
// lets go, unless the test's tear-down drops its entry first.
template <typename Value>
auto OwnerOf(Value value) {
    using Owned =
        std::conditional_t<std::is_same_v<Value, platform::Socket>, OwnedSocket, OwnedHandle>;
    if (value == Value{platform::NullHandle}) return std::shared_ptr<Owned>{};
    Owned owned{value};
    return Share(owned);
}

// The stored name up to its terminator, which must lie inside the field.
inline std::string StoredName(const DeviceNameField& field) {
    const auto* end = std::find(std::begin(field.bytes), std::end(field.bytes), '\0');
    EXPECT_NE(end, std::end(field.bytes)) << "name without terminator";
    return {std::begin(field.bytes), end};
}

}  // namespace mox::fake

#pragma once
// The pieces of a caller's buffer that reached WriteFile: where each began in the buffer and how
// many bytes it offered, all on one device.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/fake/FakePlatform.h"

namespace mox::fake {

using Pieces = std::vector<std::pair<std::size_t, platform::Dword>>;

// Each piece went to device as a pointer into the caller's buffer, never a copy.
inline void ExpectPiecesWritten(const FakePlatform& fake, platform::OsHandle device,
                                const std::vector<std::uint8_t>& data, const Pieces& pieces) {
    std::vector<TransferArgs> expected;
    for (const auto& [offset, count] : pieces) {
        expected.push_back({device, data.data() + offset, count, nullptr});
    }
    EXPECT_EQ(fake.ArgsOf<TransferArgs>("WriteFile"), expected);
}

}  // namespace mox::fake

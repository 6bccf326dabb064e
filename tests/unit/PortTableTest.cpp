// Handle resolution, removal and the size cap, on a table of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/PortTable.h"

namespace mox {
namespace {

struct Tagged {
    char tag;
};

using Table = PortTable<Tagged>;

Table TableOf(const std::string& tags) {
    Table table;
    for (const char tag : tags) table.AppendEntry({tag});
    return table;
}

// The tags of the table's entries from position 1 up.
std::string TagsOf(const Table& table) {
    std::string tags;
    for (std::uint32_t position = 1; position <= table.Count(); ++position) {
        tags += table.At(position).tag;
    }
    return tags;
}

// The tag the handle names, or nothing when it does not resolve.
std::optional<char> Named(const Table& table, std::uint32_t handle) {
    const auto position = table.ResolveEntry(handle);
    if (!position) return std::nullopt;
    return table.At(*position).tag;
}

struct ResolveCase {
    std::string tags;
    std::uint32_t handle;
    std::optional<char> named;
};

class ResolveEntryTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveEntryTest, NamesThePositionOrNothing) {
    const Table table = TableOf(GetParam().tags);
    EXPECT_EQ(Named(table, GetParam().handle), GetParam().named);
}

INSTANTIATE_TEST_SUITE_P(
    Handles, ResolveEntryTest,
    ::testing::Values(ResolveCase{"", 0, std::nullopt}, ResolveCase{"", 1, std::nullopt},
                      ResolveCase{"", 65536, std::nullopt}, ResolveCase{"ABC", 3, 'C'},
                      ResolveCase{"ABC", 0, 'C'}, ResolveCase{"ABC", 1, 'A'},
                      ResolveCase{"ABC", 2, 'B'}, ResolveCase{"ABC", 4, std::nullopt},
                      ResolveCase{"ABC", 0x00010002, 'B'}, ResolveCase{"ABC", 0x00030000, 'C'},
                      ResolveCase{"ABC", 0xFFFF0001, 'A'},
                      ResolveCase{"ABC", 0x00010004, std::nullopt}));

struct RemoveCase {
    std::uint32_t handle;
    std::string left;
};

class RemoveEntryTest : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveEntryTest, LaterEntriesMoveDownOnePlace) {
    Table table = TableOf("ABC");
    table.RemoveEntry(*table.ResolveEntry(GetParam().handle));
    const std::string& left = GetParam().left;
    ASSERT_EQ(TagsOf(table), left);
    EXPECT_EQ(Named(table, 0), left.back());
    EXPECT_EQ(Named(table, 3), std::nullopt);
    EXPECT_EQ(table.AppendEntry({'D'}), 3u);
    EXPECT_EQ(TagsOf(table), left + 'D');
}

INSTANTIATE_TEST_SUITE_P(Removals, RemoveEntryTest,
                         ::testing::Values(RemoveCase{1, "BC"}, RemoveCase{2, "AC"},
                                           RemoveCase{3, "AB"}, RemoveCase{0, "AB"}));

TEST(PortTableTest, AppendReturnsTheNewCount) {
    Table table;
    EXPECT_EQ(table.AppendEntry({'A'}), 1u);
    EXPECT_EQ(table.AppendEntry({'B'}), 2u);
    EXPECT_EQ(table.Count(), 2u);
}

TEST(PortTableTest, AFullTableRefusesAndStaysAsItWas) {
    Table table;
    for (std::uint32_t i = 1; i <= Table::MaxEntries; ++i) {
        ASSERT_EQ(table.AppendEntry({static_cast<char>('a' + i % 26)}), i);
    }
    ASSERT_EQ(table.Count(), 65535u);
    const char last = table.At(65535).tag;

    EXPECT_EQ(table.AppendEntry({'X'}), 0u);
    EXPECT_EQ(table.Count(), 65535u);
    EXPECT_EQ(Named(table, 0), last);
    EXPECT_EQ(Named(table, 0xFFFF), last);

    table.RemoveEntry(1);
    EXPECT_EQ(table.AppendEntry({'X'}), 65535u);
}

}  // namespace
}  // namespace mox

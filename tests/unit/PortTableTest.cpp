// Handle resolution, removal and the size cap, on a table of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "PortTable.h"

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
    ASSERT_TRUE(table.TakeEntry(GetParam().handle));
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

    ASSERT_TRUE(table.TakeEntry(1));
    EXPECT_EQ(table.AppendEntry({'X'}), 65535u);
}

TEST(PortTableTest, TakeEntryHandsBackWhatItRemovesAndLeavesWhatItMayNotTake) {
    Table table = TableOf("ABC");
    const auto isB = [](const Tagged& entry) { return entry.tag == 'B'; };
    EXPECT_FALSE(table.TakeEntry(1, isB));
    EXPECT_FALSE(table.TakeEntry(4));
    EXPECT_EQ(TagsOf(table), "ABC");
    const std::optional<Tagged> taken = table.TakeEntry(2, isB);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->tag, 'B');
    EXPECT_EQ(TagsOf(table), "AC");
}

TEST(PortTableTest, ChangeEntryChangesTheNamedEntryOnly) {
    Table table = TableOf("ABC");
    const auto lower = [](Tagged& entry) { return std::exchange(entry.tag, 'x'); };
    EXPECT_EQ(table.ChangeEntry(0, lower), 'C');
    EXPECT_EQ(table.ChangeEntry(0x00010001, lower), 'A');
    EXPECT_EQ(table.ChangeEntry(4, lower), std::nullopt);
    EXPECT_EQ(TagsOf(table), "xBx");
}

// A one-shot writer's entry is found by what it holds, wherever it has moved.
TEST(PortTableTest, RemoveFirstEntryRemovesTheFirstMatchOnly) {
    Table table = TableOf("ABAB");
    const auto isB = [](const Tagged& entry) { return entry.tag == 'B'; };
    EXPECT_TRUE(table.RemoveFirstEntry(isB));
    EXPECT_EQ(TagsOf(table), "AAB");
    EXPECT_FALSE(table.RemoveFirstEntry([](const Tagged& entry) { return entry.tag == 'Z'; }));
    EXPECT_EQ(TagsOf(table), "AAB");
}

struct ReuseCase {
    const char* label;
    std::string freeTags;
    std::uint32_t handle;
};

class AppendOrReuseTest : public ::testing::TestWithParam<ReuseCase> {};

// A full table gives the new entry the first free place; handle 0 still names the last entry.
TEST_P(AppendOrReuseTest, AFullTableReusesTheFirstFreeEntry) {
    Table table;
    for (std::uint32_t i = 1; i <= Table::MaxEntries; ++i) table.AppendEntry({'o'});
    for (std::size_t i = 0; i < GetParam().freeTags.size(); ++i) {
        table.ChangeEntry(static_cast<std::uint32_t>(100 * (i + 1)),
                          [&](Tagged& entry) { return entry.tag = GetParam().freeTags[i]; });
    }
    const auto isFree = [](const Tagged& entry) { return entry.tag == '-'; };
    EXPECT_EQ(table.AppendOrReuseEntry({'N'}, isFree), GetParam().handle);
    EXPECT_EQ(table.Count(), Table::MaxEntries);
    if (GetParam().handle != 0) {
        EXPECT_EQ(Named(table, GetParam().handle), 'N');
    }
    EXPECT_EQ(Named(table, 0), 'o');
}

INSTANTIATE_TEST_SUITE_P(Tables, AppendOrReuseTest,
                         ::testing::Values(ReuseCase{"NoneFree", "", 0},
                                           ReuseCase{"OneFree", "-", 100},
                                           ReuseCase{"FirstOfTwo", "o--", 200}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PortTableTest, AppendOrReuseAppendsWhileThereIsRoom) {
    Table table = TableOf("-A");
    EXPECT_EQ(table.AppendOrReuseEntry({'N'}, [](const Tagged& e) { return e.tag == '-'; }), 3u);
    EXPECT_EQ(TagsOf(table), "-AN");
}

}  // namespace
}  // namespace mox

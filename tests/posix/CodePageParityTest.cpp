// The shared code-page table against this backend's conversion with replacement: the bytes
// Windows writes, except in the rows that name what this backend writes instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/Platform.h"
#include "tests/codepages/vectors.h"
#include "tests/codepages/writing.h"

namespace mox::platform {
namespace {

using test::CodePageVector;
using test::CodePageVectors;

std::string Hex(std::string_view bytes) {
    std::string hex;
    for (const char byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(byte));
        hex += digits;
    }
    return hex;
}

// A row's name in test output: its page and its place in its table.
template <typename Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    return "Page" + std::to_string(info.param.codePage) + "Row" + std::to_string(info.index);
}

class CodePageParityTest : public ::testing::TestWithParam<CodePageVector> {};

TEST_P(CodePageParityTest, WritesTheTablesBytes) {
    const CodePageVector& row = GetParam();
    const std::string expected = row.posixBytes != nullptr ? row.posixBytes : row.windowsBytes;
    const std::optional<std::string> bytes =
        NarrowToCodePage(row.codePage, row.text, Unconvertible::Replace);
    ASSERT_TRUE(bytes.has_value()) << "error " << GetLastError();
    EXPECT_EQ(Hex(*bytes), Hex(expected));
}

INSTANTIATE_TEST_SUITE_P(Table, CodePageParityTest, ::testing::ValuesIn(CodePageVectors),
                         RowName<CodePageVector>);

TEST(CodePageTable, CoversEveryPageOfTheBackend) {
    for (const std::uint32_t page :
         {2u,     437u,   737u,   775u,   850u,   852u,   855u,   857u,   858u,   860u,   861u,
          862u,   863u,   864u,   865u,   866u,   869u,   874u,   932u,   936u,   949u,   950u,
          1250u,  1251u,  1252u,  1253u,  1254u,  1255u,  1256u,  1257u,  1258u,  20127u, 20866u,
          21866u, 28591u, 28592u, 28593u, 28594u, 28595u, 28596u, 28597u, 28598u, 28599u, 28600u,
          28601u, 28603u, 28604u, 28605u, 28606u, 54936u, 65000u, 65001u, 10000u}) {
        EXPECT_TRUE(std::any_of(std::begin(CodePageVectors), std::end(CodePageVectors),
                                [page](const CodePageVector& row) { return row.codePage == page; }))
            << page;
    }
}

// The reverse: what Windows reads from the table's bytes, with replacement and exactly.
class ReadingParityTest : public ::testing::TestWithParam<test::ReadingVector> {};

TEST_P(ReadingParityTest, ReadsTheTablesText) {
    const test::ReadingVector& row = GetParam();
    EXPECT_EQ(WidenFromCodePage(row.codePage, row.bytes, Unconvertible::Replace), row.text);
    const std::optional<std::u16string> exact =
        WidenFromCodePage(row.codePage, row.bytes, Unconvertible::Fail);
    if (row.exact) {
        EXPECT_EQ(exact, row.text);
    } else {
        EXPECT_EQ(exact, std::nullopt);
        EXPECT_EQ(GetLastError(), ErrorNoUnicodeTranslation);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ReadingParityTest, ::testing::ValuesIn(test::ReadingVectors),
                         RowName<test::ReadingVector>);

// Every page of single bytes the backend has and Wine too, and the double-byte pages.
TEST(ReadingTable, CoversEveryPageWindowsReadsHere) {
    for (const std::uint32_t page :
         {437u,   737u,   775u,   850u,   852u,   855u,   857u,   860u,   861u,   862u,   863u,
          864u,   865u,   866u,   869u,   874u,   932u,   936u,   949u,   950u,   1250u,  1251u,
          1252u,  1253u,  1254u,  1255u,  1256u,  1257u,  1258u,  10000u, 20127u, 20866u, 21866u,
          28591u, 28592u, 28593u, 28594u, 28595u, 28596u, 28597u, 28598u, 28599u, 28603u, 28605u}) {
        EXPECT_TRUE(
            std::any_of(std::begin(test::ReadingVectors), std::end(test::ReadingVectors),
                        [page](const test::ReadingVector& row) { return row.codePage == page; }))
            << page;
    }
}

// The conversion for writing against the conversion into a string.
TEST(ConversionInPieces, AgreesWithTheConversionIntoAString) {
    for (const test::WritingCase& c : test::WritingCases()) {
        EXPECT_EQ(test::WritingDifference(c, [] { return GetLastError(); }), std::nullopt)
            << c.codePage;
    }
}

}  // namespace
}  // namespace mox::platform

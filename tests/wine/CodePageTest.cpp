// The shared code-page table against Windows' own conversion, as Wine has it: the bytes that
// WideCharToMultiByte writes with flags 0 and no default character, and a size query that
// agrees with them to the byte.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "../codepages/vectors.h"

namespace {

using mox::test::CodePageVector;
using mox::test::CodePageVectors;
using mox::test::ReadingVector;
using mox::test::ReadingVectors;

// Pages that Windows has and Wine 8 does not: their rows cannot be confirmed here.
bool WineLacks(std::uint32_t codePage) {
    return codePage == 858 || codePage == 54936;
}

std::string Hex(std::string_view bytes) {
    std::string hex;
    for (const char byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(byte));
        hex += digits;
    }
    return hex;
}

int SizeOf(const CodePageVector& row) {
    return WideCharToMultiByte(row.codePage, 0, reinterpret_cast<const wchar_t*>(row.text), -1,
                               nullptr, 0, nullptr, nullptr);
}

// A row's name in test output: its page and its place in its table.
template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& info) {
    return "Page" + std::to_string(info.param.codePage) + "Row" + std::to_string(info.index);
}

class CodePageTest : public testing::TestWithParam<CodePageVector> {};

TEST_P(CodePageTest, SizeQueryAndConversionAgreeOnTheBytes) {
    const CodePageVector& row = GetParam();
    if (row.windowsBytes == nullptr ||
        (WineLacks(row.codePage) && !IsValidCodePage(row.codePage))) {
        EXPECT_EQ(SizeOf(row), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        if (row.windowsBytes != nullptr) GTEST_SKIP() << "Wine has no code page " << row.codePage;
        return;
    }
    const std::string expected = std::string(row.windowsBytes) + '\0';
    const int size = SizeOf(row);
    ASSERT_EQ(size, static_cast<int>(expected.size()));

    constexpr char Untouched = '\xEE';
    std::string buffer(expected.size() + 1, Untouched);
    EXPECT_EQ(WideCharToMultiByte(row.codePage, 0, reinterpret_cast<const wchar_t*>(row.text), -1,
                                  buffer.data(), size, nullptr, nullptr),
              size);
    EXPECT_EQ(Hex(buffer.substr(0, expected.size())), Hex(expected));
    EXPECT_EQ(buffer.back(), Untouched) << "written beyond the room given";
}

INSTANTIATE_TEST_SUITE_P(Table, CodePageTest, testing::ValuesIn(CodePageVectors),
                         RowName<CodePageVector>);

// The reverse: what MultiByteToWideChar reads, with flags 0 and with MB_ERR_INVALID_CHARS.
class ReadingTest : public testing::TestWithParam<ReadingVector> {};

TEST_P(ReadingTest, ReadsTheTablesText) {
    const ReadingVector& row = GetParam();
    const int size = static_cast<int>(row.bytes.size());
    wchar_t read[512];
    const int units = MultiByteToWideChar(row.codePage, 0, row.bytes.data(), size, read, 512);
    ASSERT_GT(units, 0) << "error " << GetLastError();
    EXPECT_EQ(std::u16string_view(reinterpret_cast<const char16_t*>(read), units), row.text);

    SetLastError(ERROR_SUCCESS);
    const int exact =
        MultiByteToWideChar(row.codePage, MB_ERR_INVALID_CHARS, row.bytes.data(), size, read, 512);
    if (row.exact) {
        EXPECT_EQ(std::u16string_view(reinterpret_cast<const char16_t*>(read), exact), row.text);
    } else {
        EXPECT_EQ(exact, 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ReadingTest, testing::ValuesIn(ReadingVectors),
                         RowName<ReadingVector>);

}  // namespace

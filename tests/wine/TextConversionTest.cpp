// The Windows backend's text conversions, compiled into this program, on Windows' converters as
// Wine has them: the shared code-page table, exact conversions and what Windows refuses.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../codepages/exactness.h"
#include "../codepages/vectors.h"
#include "../codepages/writing.h"
#include "os/Platform.h"

namespace {

using namespace mox::platform;
using mox::test::CodePageVectors;

// CP_MACCP names the locale's Mac page and is no page itself: IsValidCodePage refuses it.
bool WineHas(std::uint32_t codePage) {
    return codePage == CP_MACCP || IsValidCodePage(codePage);
}

TEST(BackendConversion, WritesTheTablesWindowsBytes) {
    for (const auto& row : CodePageVectors) {
        if (row.windowsBytes == nullptr || !WineHas(row.codePage)) continue;
        EXPECT_EQ(NarrowToCodePage(row.codePage, row.text, Unconvertible::Replace),
                  row.windowsBytes)
            << "code page " << row.codePage;
    }
}

TEST(BackendConversion, ExactConversionRefusesWhatWouldBeReplaced) {
    for (const mox::test::InexactText& inexact : mox::test::InexactTexts) {
        if (!WineHas(inexact.codePage)) continue;
        EXPECT_EQ(NarrowToCodePage(inexact.codePage, inexact.text, Unconvertible::Fail),
                  std::nullopt)
            << inexact.codePage;
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION))
            << inexact.codePage;
    }
    for (const mox::test::ExactText& exact : mox::test::ExactTexts) {
        EXPECT_EQ(NarrowToCodePage(exact.codePage, exact.text, Unconvertible::Fail), exact.bytes)
            << exact.codePage;
    }
    EXPECT_EQ(WidenFromCodePage(CP_UTF8, "a\xFF", Unconvertible::Fail), std::nullopt);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(WidenFromCodePage(CP_UTF8, "a\xFF", Unconvertible::Replace), u"a\uFFFD");
}

// The conversion for writing, one WideCharToMultiByte call into room of its own, against the
// conversion into a string.
TEST(BackendConversion, ConversionInPiecesAgreesWithTheConversionIntoAString) {
    for (const mox::test::WritingCase& c : mox::test::WritingCases()) {
        if (!WineHas(c.codePage)) continue;
        const auto lastError = [] { return static_cast<std::uint32_t>(::GetLastError()); };
        EXPECT_EQ(mox::test::WritingDifference(c, lastError), std::nullopt) << c.codePage;
    }
}

TEST(BackendConversion, RefusesWhatWindowsRefuses) {
    EXPECT_EQ(NarrowToCodePage(12345, u"a", Unconvertible::Replace), std::nullopt);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WidenFromCodePage(12345, "a", Unconvertible::Replace), std::nullopt);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(NarrowToCodePage(CP_UTF7, u"a", Unconvertible::Fail), std::nullopt);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(WidenFromCodePage(CP_UTF7, "a", Unconvertible::Fail), std::nullopt);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(BackendConversion, EmptyAndUnitlessTextsConvertToNothing) {
    EXPECT_EQ(NarrowToCodePage(12345, u"", Unconvertible::Fail), "");
    EXPECT_EQ(WidenFromCodePage(12345, "", Unconvertible::Fail), u"");
    // Bits of a base64 run that make no whole unit are dropped: no units, and no failure.
    EXPECT_EQ(WidenFromCodePage(CP_UTF7, "+AO", Unconvertible::Replace), u"");
}

}  // namespace

// The DLL's version resource, read back the way Windows' file properties read it.

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <vector>

#include "MoxDll.h"

namespace {

class VersionResource : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests can count on a filled
    // block_.
    void SetUp() override {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(MoxDllFileName, &ignored);
        ASSERT_NE(size, 0u) << "no version resource, error " << GetLastError();
        block_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(MoxDllFileName, 0, size, block_.data()));
    }

    // The string under NAME in the U.S. English, Unicode table; empty when missing.
    std::string Text(const char* name) {
        // 0409 is the language and 04B0 the code page in hex, 1200.
        const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
        char* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(block_.data(), path.c_str(), reinterpret_cast<void**>(&value),
                            &length) ||
            length == 0) {
            return {};
        }
        // Copies the text out of block_, up to its NUL.
        return std::string(value);
    }

    // VerQueryValueA returns pointers into this buffer, so it must not be resized while one is in
    // use.
    std::vector<char> block_;
};

TEST_F(VersionResource, NamesTheFileTheProductAndTheProjectVersion) {
    EXPECT_EQ(Text("FileVersion"), MOX_PROJECT_VERSION);
    EXPECT_EQ(Text("ProductVersion"), MOX_PROJECT_VERSION);
    EXPECT_EQ(Text("ProductName"), "MoxPrinterDll");
    EXPECT_EQ(Text("OriginalFilename"), "MoxPrinterDll.dll");
    // Text gives "" for a missing string too, so this fails on both a missing and an empty one.
    EXPECT_NE(Text("FileDescription"), "");
}

TEST_F(VersionResource, FixedPartCarriesTheSameNumbers) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block_.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two parts, the first in the high word. 0x00010002 and 0x00030000 give
    // "1.2.3"; the fourth part, the low word of the second, is left out.
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, MOX_PROJECT_VERSION);
    // Comparing whole DWORDs covers the fourth part as well.
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

}  // namespace

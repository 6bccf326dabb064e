#pragma once
// The DLL under test, loaded afresh for every test so that each starts with empty port tables,
// and its exports as typed function pointers found by name.

#include <gtest/gtest.h>

#include <memory>

#include "MoxPrinterDll.h"
#include "tests/conformance/Exports.h"
#include "tests/support/LoadedLibrary.h"

inline constexpr const char* MoxDllFileName = "MoxPrinterDll.dll";

using mox::conformance::MoxApi;

class MoxDllTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Load()); }
    // Unloads the DLL and loads it again.
    void Reload();

    std::unique_ptr<LoadedLibrary> library;
    MoxApi api;

  private:
    void Load();
};

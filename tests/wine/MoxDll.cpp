/*
 * Loads the DLL and binds its exports into api, once before each test and again whenever a test
 * calls Reload, which must unload the old module first to get fresh state.
 */
#include "MoxDll.h"

void MoxDllTest::Load() {
    library = std::make_unique<LoadedLibrary>(MoxDllFileName);
    ASSERT_TRUE(library->IsLoaded()) << MoxDllFileName << " did not load: " << GetLastError();
    const auto missing = mox::conformance::ResolveExports(api, [this](const char* name) {
        return library->Resolve<mox::conformance::ExportAddress>(name);
    });
    // Every missing name is reported before the assertion below ends the load.
    for (const auto& name : missing) ADD_FAILURE() << MoxDllFileName << " exports no " << name;
    ASSERT_TRUE(missing.empty());
}

void MoxDllTest::Reload() {
    // These pointers lead into the module, so they are cleared before it is freed.
    api = {};
    ASSERT_TRUE(library->Free());
    library.reset();
    ASSERT_NO_FATAL_FAILURE(Load());
}

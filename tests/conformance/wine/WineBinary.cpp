// The Wine runner's binary: MoxPrinterDll.dll loaded with LoadLibraryA for every test, so that
// each starts with empty port tables, its exports found with GetProcAddress.

#include "tests/conformance/Platform.h"
#include "tests/support/LoadedLibrary.h"

namespace mox::conformance {
namespace {

class Dll : public LoadedBinary {
  public:
    Dll() : library_("MoxPrinterDll.dll") {}
    bool IsLoaded() const { return library_.IsLoaded(); }
    ExportAddress Find(const char* name) const override {
        return library_.Resolve<ExportAddress>(name);
    }

  private:
    LoadedLibrary library_;
};

}  // namespace

std::unique_ptr<LoadedBinary> LoadBinaryUnderTest(std::string& failure) {
    auto dll = std::make_unique<Dll>();
    if (dll->IsLoaded()) return dll;
    failure = "MoxPrinterDll.dll did not load: error " + std::to_string(GetLastError());
    return nullptr;
}

}  // namespace mox::conformance

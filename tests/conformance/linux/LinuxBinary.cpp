// The Linux runner's binary: libMoxPrinterDll.so loaded with dlopen as an application loads it,
// each export found with dlsym; and its dynamic symbol table held to the export list.

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/conformance/Platform.h"

namespace mox::conformance {
namespace {

// Loaded once: the process keeps it, as unloading a library with C++ statics is not assured.
void* LibraryHandle(std::string& failure) {
    static void* const handle = dlopen(MOX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) failure = std::string("dlopen ") + MOX_LIBRARY_PATH + ": " + dlerror();
    return handle;
}

class SharedLibrary : public LoadedBinary {
  public:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    ExportAddress Find(const char* name) const override {
        return reinterpret_cast<ExportAddress>(dlsym(handle_, name));
    }

  private:
    void* handle_;
};

// The names of the defined global and weak symbols in the file's dynamic symbol table.
std::vector<std::string> DynamicSymbolNames(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr)) return names;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
    for (unsigned i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM) continue;
        const Elf64_Shdr& strings = sections[sections[i].sh_link];
        const auto* symbols =
            reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
        const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (std::size_t s = 1; s < count; ++s) {
            const unsigned bind = ELF64_ST_BIND(symbols[s].st_info);
            if (symbols[s].st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK))
                continue;
            names.emplace_back(image.data() + strings.sh_offset + symbols[s].st_name);
        }
    }
    return names;
}

// Exactly the listed names leave the library: none missing, none of its own.
TEST(Exports, DynamicSymbolTableHoldsExactlyTheListedNames) {
    std::vector<std::string> exported = DynamicSymbolNames(MOX_LIBRARY_PATH);
    std::vector<std::string> listed(std::begin(ExportNames), std::end(ExportNames));
    std::sort(exported.begin(), exported.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(exported, listed);
}

}  // namespace

std::unique_ptr<LoadedBinary> LoadBinaryUnderTest(std::string& failure) {
    void* const handle = LibraryHandle(failure);
    if (handle == nullptr) return nullptr;
    return std::make_unique<SharedLibrary>(handle);
}

}  // namespace mox::conformance

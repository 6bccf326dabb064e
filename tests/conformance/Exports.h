#pragma once
// Every export of the binary under test as typed pointers, each found by its name in the list
// generated from MoxPrinterDll.def.

#include <string>
#include <vector>

#include "ExportTable.h"
#include "MoxPrinterDll.h"

namespace mox::conformance {

// What GetProcAddress and dlsym give, as one function pointer type that converts to the others.
using ExportAddress = void (*)();

struct MoxApi {
#define MOX_EXPORT_POINTER(name) decltype(&::name) name = nullptr;
    MOX_FOR_EACH_EXPORT(MOX_EXPORT_POINTER)
#undef MOX_EXPORT_POINTER
};

inline constexpr const char* ExportNames[] = {
#define MOX_EXPORT_NAME(name) #name,
    MOX_FOR_EACH_EXPORT(MOX_EXPORT_NAME)
#undef MOX_EXPORT_NAME
};

// Fills every pointer with find(name), which gives an ExportAddress or null; the names that
// were not found.
template <typename Find>
std::vector<std::string> ResolveExports(MoxApi& api, Find&& find) {
    std::vector<std::string> missing;
#define MOX_EXPORT_RESOLVE(name)                                  \
    api.name = reinterpret_cast<decltype(api.name)>(find(#name)); \
    if (api.name == nullptr) missing.emplace_back(#name);
    MOX_FOR_EACH_EXPORT(MOX_EXPORT_RESOLVE)
#undef MOX_EXPORT_RESOLVE
    return missing;
}

}  // namespace mox::conformance

#pragma once
// A DLL loaded with LoadLibraryA and freed again on destruction; functions are found by their
// exported names only.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <vector>

class LoadedLibrary {
  public:
    explicit LoadedLibrary(const char* fileName) : module_(LoadLibraryA(fileName)) {}
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    ~LoadedLibrary() { Free(); }

    bool IsLoaded() const { return module_ != nullptr; }
    // True when FreeLibrary succeeded; the DLL is then unloaded unless loaded elsewhere too.
    bool Free();

    // The address GetProcAddress gives, as a pointer of the declared type; null when missing.
    template <typename Function>
    Function Resolve(const char* name) const {
        // Through void(*)(), which converts to and from every function pointer type.
        return reinterpret_cast<Function>(
            reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
    }
    const void* Address(const char* name) const {
        return reinterpret_cast<const void*>(GetProcAddress(module_, name));
    }

    // Every name in the module's export directory, as the image holds it.
    std::vector<std::string> ExportDirectoryNames() const;

  private:
    HMODULE module_;
};

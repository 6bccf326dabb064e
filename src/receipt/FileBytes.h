#pragma once
// A whole file read into memory, for the calls that take a file's name.

#include <cstdint>
#include <string>
#include <vector>

namespace mox::receipt {

struct FileBytes {
    std::vector<std::uint8_t> bytes;
    // Why the file could not be read; empty when it was.
    std::string failure;
};

// The path is UTF-8 on every platform.
FileBytes ReadFileBytes(const char* utf8Path);

}  // namespace mox::receipt
